import { apiClient, type RequestOptions } from '$lib/api/api_client';
import type { Game } from '$lib/api/records';
import { expect_code } from './envelope';

const LATEST_GAMES = 6;

async function latest(options?: RequestOptions): Promise<Game> {
	return expect_code(await apiClient.get('keno4min/games/latest', options), 200);
}

export const gameService = {
	async getActive(options?: RequestOptions): Promise<Game> {
		return expect_code(await apiClient.get('keno4min/games/active', options), 200);
	},

	/** The last round drawn, as the terminal asks for it. */
	getLastest: latest,

	/** The last round drawn, as the television page asks for it. */
	getLatest: latest,

	async getLatests(options?: RequestOptions): Promise<Game[]> {
		return expect_code(await apiClient.get(`keno4min/games?limit=${LATEST_GAMES}`, options), 200);
	},

	async get(id: string, options?: RequestOptions): Promise<Game> {
		return expect_code(await apiClient.get(`keno4min/games/${encodeURIComponent(id)}`, options), 200);
	}
};
