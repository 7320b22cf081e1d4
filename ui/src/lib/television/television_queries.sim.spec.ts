import { QueryClient } from '@tanstack/svelte-query';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { query_keys } from '$lib/api/query_keys';
import { start_backoffice_sim, type RunningSim } from '$lib/testing/backoffice_sim';
import { sign_in_seller } from '$lib/testing/signed_in_seller';

const env = vi.hoisted(() => ({}) as Record<string, string>);
vi.mock('$env/dynamic/public', () => ({ env }));
vi.mock('$app/navigation', () => ({ goto: vi.fn(() => Promise.resolve()) }));

import { game_latest_query } from '$lib/game_clock/round_queries';
import { result_row } from './draw_plan';
import { game_jackpot_query, games_query } from './television_queries';

async function signed_in_client(base_url: string): Promise<QueryClient> {
	const { session } = await sign_in_seller(base_url);
	const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
	client.setQueryData(query_keys.user(), session.user);
	return client;
}

describe('the television data against the simulator', () => {
	let sim: RunningSim;
	let client: QueryClient;

	beforeAll(async () => {
		sim = await start_backoffice_sim();
		client = await signed_in_client(sim.base_url);
	});
	afterAll(() => sim.stop());

	it('the results are the last six rounds, the latest among them, each with its balls in ascending order', async () => {
		const games = await client.fetchQuery(games_query());
		const latest = await client.fetchQuery(game_latest_query());
		expect(games).toHaveLength(6);
		expect(games.map((game) => game.id)).toContain(latest.id);
		for (const game of games) {
			const row = result_row(game);
			expect(row.balls).toHaveLength(20);
			expect(row.balls).toEqual([...game.balls].sort((a, b) => a - b));
		}
	});

	it('asks the jackpot of the latest round under the signed-in club', async () => {
		const latest = await client.fetchQuery(game_latest_query());
		const won = await client.fetchQuery(game_jackpot_query(latest.id));
		expect(won).toEqual({ cupon: expect.any(String), value: expect.any(Number) });
	});

	it('does not ask for a round jackpot before the latest round is known', () => {
		expect(game_jackpot_query('').enabled).toBe(false);
	});
});

describe('the television data when the service answers with a wrong code', () => {
	let sim: RunningSim;

	beforeAll(async () => {
		sim = await start_backoffice_sim(['--wrong-code', '--fault-path', 'keno4min/games']);
	});
	afterAll(() => sim.stop());

	it('fails the results with the service message and keeps their initial data', async () => {
		const client = await signed_in_client(sim.base_url);
		await expect(client.fetchQuery(games_query())).rejects.toThrow('Código de respuesta inesperado');
		// Initial data stay for the page until a read succeeds.
		expect(client.getQueryData(query_keys.games())).toEqual([]);
	});
});
