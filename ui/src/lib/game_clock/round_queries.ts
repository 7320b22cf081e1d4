import { queryOptions } from '@tanstack/svelte-query';
import { query_keys } from '$lib/api/query_keys';
import { empty_game, empty_jackpot, type User } from '$lib/api/records';
import { gameService } from '$lib/services/game_service';
import { jackpotService } from '$lib/services/jackpot_service';

/** The round now on sale; the empty game until the first answer. */
export const game_active_query = () =>
	queryOptions({
		queryKey: query_keys.game_active(),
		queryFn: ({ signal }) => gameService.getActive({ signal }),
		initialData: empty_game
	});

/** The last round drawn; the empty game until the first answer. */
export const game_latest_query = () =>
	queryOptions({
		queryKey: query_keys.game_latest(),
		queryFn: ({ signal }) => gameService.getLastest({ signal }),
		initialData: empty_game
	});

/** The club's jackpot; the club is the signed-in user's at the time of each request, so it is not in the key. */
export const jackpot_query = () =>
	queryOptions({
		queryKey: query_keys.jackpot(),
		queryFn: ({ client, signal }) => {
			const club_id = client.getQueryData<User>(query_keys.user())?.metadata.club_id ?? '';
			return jackpotService.getJackpotActive(club_id, { signal });
		},
		initialData: empty_jackpot
	});
