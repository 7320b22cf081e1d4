import { apiClient, type RequestOptions } from '$lib/api/api_client';
import type { GameJackpot, Jackpot } from '$lib/api/records';
import { expect_code } from './envelope';

export const jackpotService = {
	async getJackpotActive(club_id: string, options?: RequestOptions): Promise<Jackpot> {
		return expect_code(await apiClient.get(`keno4min/clubs/${encodeURIComponent(club_id)}/jackpot`, options), 200);
	},

	async getJackpotByGameId(club_id: string, gameId: string, options?: RequestOptions): Promise<GameJackpot> {
		const path = `keno4min/clubs/${encodeURIComponent(club_id)}/get_jackpot_by_game_id/${encodeURIComponent(gameId)}`;
		return expect_code(await apiClient.get(path, options), 200);
	}
};
