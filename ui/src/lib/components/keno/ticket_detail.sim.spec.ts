import { QueryClient, QueryObserver } from '@tanstack/svelte-query';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { start_backoffice_sim, type RunningSim } from '$lib/testing/backoffice_sim';
import { sign_in_seller } from '$lib/testing/signed_in_seller';

const env = vi.hoisted(() => ({}) as Record<string, string>);
vi.mock('$env/dynamic/public', () => ({ env }));
// Starting the simulator and signing in hash passwords, slow by design; a draw takes a round.
vi.setConfig({ testTimeout: 40_000, hookTimeout: 60_000 });
vi.mock('$app/navigation', () => ({ goto: vi.fn(() => Promise.resolve()) }));

import type { Ticket } from '$lib/api/records';
import { ticketService } from '$lib/services/ticket_service';
import { ticket_query } from '$lib/tickets/ticket_query';
import { new_ticket_id } from '$lib/tickets/ticket_id';
import { detail_line } from './ticket_detail';

describe('the card against the back office', () => {
	let sim: RunningSim;

	beforeAll(async () => {
		sim = await start_backoffice_sim(['--round-seconds', '1.5', '--close-seconds', '0.3']);
		await sign_in_seller(sim.base_url);
	});
	afterAll(() => sim.stop());

	// No retries, so a failed read settles at once.
	const client = () => new QueryClient({ defaultOptions: { queries: { retry: false } } });

	async function sold(bets: Ticket['bets']): Promise<string> {
		for (let attempt = 1; ; attempt++) {
			const id = new_ticket_id();
			try {
				await ticketService.create_ticket(id, { bets });
				return id;
			} catch (error) {
				// A sale that lands as bets close is refused; the next round takes it.
				if (attempt === 10) throw error;
			}
		}
	}

	it("the lines' prizes add up to the prize the back office settled", async () => {
		// Long lines so that both hits and misses come up; 100-peso stakes keep every prize whole.
		const bets = [
			{ nums: [1, 2, 3, 4, 5, 6, 7, 8, 9, 10], money: 100 },
			{ nums: [11, 12, 13, 14, 15, 16, 17], money: 100 },
			{ nums: [21, 22, 23, 24, 25], money: 100 },
			{ nums: [31, 32], money: 100 },
			{ nums: [80], money: 100 }
		];
		const id = await sold(bets);
		const observer = new QueryObserver(client(), ticket_query(id));
		const unsubscribe = observer.subscribe(() => {});
		const drawn = await vi.waitFor(
			async () => {
				const read = await observer.refetch();
				if (!read.data || read.data.balls.length === 0) throw new Error('not drawn yet');
				return read.data;
			},
			{ timeout: 20_000, interval: 250 }
		);
		unsubscribe();
		expect(drawn.bets).toEqual(bets);
		const prizes = drawn.bets.map((bet) => detail_line(bet, drawn.balls).prize);
		expect(prizes.reduce((a, b) => a + b, 0)).toBe(drawn.win);
	});

	it('a later card of the same ticket shows what was read while reading it again', async () => {
		const id = await sold([{ nums: [7], money: 1000 }]);
		const cache = client();
		const first = new QueryObserver(cache, ticket_query(id));
		const stop_first = first.subscribe(() => {});
		await vi.waitFor(() => expect(first.getCurrentResult().data?.id).toBe(id));
		stop_first();

		const again = new QueryObserver(cache, ticket_query(id));
		const stop_again = again.subscribe(() => {});
		expect(again.getCurrentResult()).toMatchObject({ isFetching: true, data: { id } });
		await vi.waitFor(() => expect(again.getCurrentResult().isFetching).toBe(false));
		stop_again();
	});
});
