import { queryOptions } from '@tanstack/svelte-query';
import { query_keys } from '$lib/api/query_keys';
import { empty_game_jackpot, type Game, type User } from '$lib/api/records';
import { gameService } from '$lib/services/game_service';
import { jackpotService } from '$lib/services/jackpot_service';

const NO_GAMES: Game[] = [];

/** The last six rounds for the results table. */
export const games_query = () =>
	queryOptions({
		queryKey: query_keys.games(),
		queryFn: async ({ signal }) => {
			const games: unknown = await gameService.getLatests({ signal });
			// The table walks the list; anything else keeps the last good results on show.
			if (!Array.isArray(games)) throw new Error('La lista de rondas no es una lista');
			return games as Game[];
		},
		initialData: NO_GAMES
	});

/** The jackpot won in one round; asked only once the latest round is known. */
export const game_jackpot_query = (gameId: string) =>
	queryOptions({
		queryKey: query_keys.game_jackpot(gameId),
		queryFn: ({ client, signal }) => {
			const club_id = client.getQueryData<User>(query_keys.user())?.metadata.club_id ?? '';
			return jackpotService.getJackpotByGameId(club_id, gameId, { signal });
		},
		initialData: empty_game_jackpot,
		enabled: gameId !== ''
	});
