import { QueryClient, QueryObserver } from '@tanstack/svelte-query';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { start_backoffice_sim, type RunningSim } from '$lib/testing/backoffice_sim';
import { sign_in_seller } from '$lib/testing/signed_in_seller';

const env = vi.hoisted(() => ({}) as Record<string, string>);
vi.mock('$env/dynamic/public', () => ({ env }));
// Starting the simulator and signing in hash passwords, slow by design; a draw takes a round.
vi.setConfig({ testTimeout: 40_000, hookTimeout: 60_000 });
vi.mock('$app/navigation', () => ({ goto: vi.fn(() => Promise.resolve()) }));

import type { Ticket, TicketState } from '$lib/api/records';
import { ticketService } from '$lib/services/ticket_service';
import { EMPTY_TICKET, ticket_query } from '$lib/tickets/ticket_query';
import { new_ticket_id } from '$lib/tickets/ticket_id';
import { pay_table_rows } from './pay_table_cells';
import { detail_date, detail_heading, detail_line } from './ticket_detail';

const ticket = (state: TicketState, extra: Partial<Ticket> = {}): Ticket => ({
	...EMPTY_TICKET,
	state,
	bets: [
		{ nums: [1, 2], money: 100 },
		{ nums: [3], money: 100 },
		{ nums: [4, 5, 6], money: 100 }
	],
	...extra
});

describe('the heading of the card', () => {
	it.each([
		{ state: 'LOSS', win: 500, expected: 'Felicitaciones' },
		{ state: 'PAYED', win: 500, expected: 'Felicitaciones' },
		{ state: 'WINNING', win: 0, expected: 'Felicitaciones' },
		{ state: 'LOSS', win: 0, expected: 'Intenta de nuevo (3)' },
		{ state: 'CANCELED', win: 0, expected: 'Cancelada (3)' },
		{ state: 'PENDING', win: 0, expected: 'Apuesta (3)' },
		{ state: 'DRAWING', win: 0, expected: 'Apuesta (3)' },
		{ state: 'PAYED', win: 0, expected: 'Apuesta (3)' }
	] as const)('$state with a prize of $win: "$expected"', ({ state, win, expected }) => {
		expect(detail_heading(ticket(state, { win }))).toBe(expected);
	});

	it('the placeholder reads "Apuesta (0)"', () => {
		expect(detail_heading(EMPTY_TICKET)).toBe('Apuesta (0)');
	});
});

describe('a bet line and what it pays', () => {
	const seq = (n: number) => Array.from({ length: n }, (_, i) => i + 1);

	it.each([
		{
			name: '5 picked, all drawn, 100 pesos',
			nums: seq(5),
			balls: seq(20),
			money: 100,
			multiplier: 150,
			prize: 15_000
		},
		{ name: '7 picked before the draw', nums: seq(7), balls: [], money: 2000, multiplier: 1, prize: 2000 },
		{ name: '9 picked before the draw', nums: seq(9), balls: [], money: 500, multiplier: 2, prize: 1000 },
		{ name: '1 picked, drawn', nums: [80], balls: [80], money: 1000, multiplier: 3.5, prize: 3500 },
		{ name: '3 picked, none drawn', nums: [1, 2, 3], balls: [4, 5], money: 1000, multiplier: 0, prize: 0 },
		{ name: '10 picked, all drawn', nums: seq(10), balls: seq(20), money: 100, multiplier: 10_000, prize: 1_000_000 },
		{ name: '4 picked, 2 drawn', nums: [10, 20, 30, 40], balls: [40, 1, 10], money: 300, multiplier: 1, prize: 300 }
	])('$name', ({ nums, balls, money, multiplier, prize }) => {
		const line = detail_line({ nums, money }, balls);
		expect(line).toMatchObject({ money, multiplier, prize });
		expect(line.nums.map((num) => num.n)).toEqual(nums);
	});

	it('marks the drawn numbers and keeps the stored order', () => {
		const line = detail_line({ nums: [40, 3, 17], money: 100 }, [17, 40]);
		expect(line.nums).toEqual([
			{ n: 40, drawn: true },
			{ n: 3, drawn: false },
			{ n: 17, drawn: true }
		]);
	});

	it('the date is the es-CO local text of the web view', () => {
		const at = new Date(2025, 2, 2, 13, 5, 9);
		expect(detail_date(at.toISOString())).toMatch(/^2\/3\/2025, 1:05:09\sp\.\s?m\.$/);
	});
});

describe('the pay table grid', () => {
	const rows = pay_table_rows();

	it('has 11 rows of 10 values, 150 where 5 picked meet 5 matched, "-" for every zero', () => {
		expect(rows.map((row) => row.matched)).toEqual([0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10]);
		expect(rows.every((row) => row.cells.length === 10)).toBe(true);
		expect(rows[5]!.cells[4]).toEqual({ text: '150', kind: 'odd' });
		expect(rows[1]!.cells[0]).toEqual({ text: '3.5', kind: 'odd' });
		expect(rows[10]!.cells[9]).toEqual({ text: '10000', kind: 'even' });
		expect(rows[0]!.cells[6]).toEqual({ text: '1', kind: 'even' });
		for (const cell of rows.flatMap((row) => row.cells)) {
			expect(cell.text === '-').toBe(cell.kind === 'zero');
		}
		expect(rows[0]!.cells[0]).toEqual({ text: '-', kind: 'zero' });
	});
});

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
