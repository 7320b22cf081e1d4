import { describe, expect, it, vi } from 'vitest';

const env = vi.hoisted(() => ({}) as Record<string, string>);
vi.mock('$env/dynamic/public', () => ({ env }));
vi.mock('$app/navigation', () => ({ goto: vi.fn(() => Promise.resolve()) }));

import type { Ticket, TicketState } from '$lib/api/records';
import { EMPTY_TICKET } from '$lib/tickets/ticket_query';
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
