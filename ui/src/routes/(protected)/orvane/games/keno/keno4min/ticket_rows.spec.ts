import { describe, expect, it } from 'vitest';
import type { Ticket, TicketState } from '$lib/api/records';
import { format_cop } from '$lib/format/format_cop';
import { format_date_time } from '$lib/game_clock/format_date_time';
import { coupon_parts } from '$lib/components/keno/coupon_parts';
import { pay_cell, pay_date_cell, prize_cell, row_background, STRIPES, table_rows } from './ticket_rows';

const ticket = (state: TicketState, extra: Partial<Ticket> = {}): Ticket => ({
	id: '01JNQ0000000000000000000AA',
	state,
	round: 12,
	total: 3000,
	win: 0,
	jackpot: 0,
	balls: [],
	bets: [{ nums: [3], money: 3000 }],
	cupon: '123456789012',
	createdAt: '2025-03-02T00:05:00.000Z',
	createdBy: 'u-1',
	...extra
});

const LIGHT_RED = 'var(--color-row-cancelled)';
const LIGHT_GREEN = 'var(--color-row-won)';
const WHITE = 'var(--color-surface)';
const GREY = 'var(--color-row-stripe)';

describe('a row by the state of its ticket', () => {
	it.each([
		{ state: 'WINNING', cell: { kind: 'pay' }, odd: LIGHT_GREEN, even: LIGHT_GREEN },
		{ state: 'PENDING', cell: { kind: 'cancel' }, odd: WHITE, even: GREY },
		{ state: 'PAYED', cell: { kind: 'text', text: 'Operador laura' }, odd: LIGHT_GREEN, even: LIGHT_GREEN },
		{ state: 'DRAWING', cell: { kind: 'text', text: 'En partida' }, odd: GREY, even: GREY },
		{ state: 'LOSS', cell: { kind: 'text', text: '-' }, odd: WHITE, even: GREY },
		{ state: 'CANCELED', cell: { kind: 'text', text: '-' }, odd: LIGHT_RED, even: LIGHT_RED }
	] as const)('$state: "Pagó" cell and background on odd and even rows', ({ state, cell, odd, even }) => {
		expect(pay_cell(ticket(state, { payedBy: 'Operador laura' }))).toEqual(cell);
		expect(row_background(state) ?? STRIPES.odd).toBe(odd);
		expect(row_background(state) ?? STRIPES.even).toBe(even);
	});

	it('a paid ticket without a payer shows an empty "Pagó" cell, as after an optimistic pay', () => {
		expect(pay_cell(ticket('PAYED'))).toEqual({ kind: 'text', text: '' });
	});

	it('an unknown state shows "-" on a striped row', () => {
		expect(pay_cell(ticket('OTHER' as TicketState))).toEqual({ kind: 'text', text: '-' });
		expect(row_background('OTHER' as TicketState)).toBeUndefined();
	});
});

describe('the rows of the table', () => {
	const a = ticket('PENDING', { id: 'a' });
	const b = ticket('LOSS', { id: 'b' });
	const c = ticket('WINNING', { id: 'c' });
	it.each([
		{ name: 'no list yet', pages: undefined, ids: [] },
		{ name: 'pages in order', pages: [{ tickets: [a, b] }, { tickets: [c] }], ids: ['a', 'b', 'c'] },
		{
			name: 'a ticket on two pages, where first listed',
			pages: [{ tickets: [a, b] }, { tickets: [b, c] }],
			ids: ['a', 'b', 'c']
		}
	])('$name', ({ pages, ids }) => {
		expect(table_rows(pages).map((t) => t.id)).toEqual(ids);
	});
});

describe('the prize, pay date and coupon cells', () => {
	it.each([
		{ name: 'no jackpot', win: 7000, jackpot: 0, expected: { jackpot: false, amount: format_cop(7000) } },
		{
			name: 'a jackpot adds up and is flagged',
			win: 7000,
			jackpot: 250_000,
			expected: { jackpot: true, amount: format_cop(257_000) }
		},
		{ name: 'a jackpot alone', win: 0, jackpot: 1, expected: { jackpot: true, amount: format_cop(1) } }
	])('prize with $name', ({ win, jackpot, expected }) => {
		expect(prize_cell(ticket('WINNING', { win, jackpot }))).toEqual(expected);
	});

	it('a cancelled ticket shows its stake as the prize', () => {
		expect(prize_cell(ticket('CANCELED', { win: 3000 })).amount).toBe(format_cop(3000));
	});

	it('the pay date is the local date-time text, or "-" without one', () => {
		const datePay = '2025-03-02T15:04:05.000Z';
		expect(pay_date_cell(ticket('PAYED', { datePay }))).toBe(format_date_time(datePay));
		expect(pay_date_cell(ticket('PAYED'))).toBe('-');
	});

	it.each([
		{ cupon: '123456789012', head: '12345678', tail: '9012' },
		{ cupon: '12345', head: '1', tail: '2345' },
		{ cupon: '1234', head: '', tail: '1234' },
		{ cupon: '12', head: '', tail: '12' },
		{ cupon: '', head: '', tail: '' }
	])('coupon "$cupon" stands out as "$tail"', ({ cupon, head, tail }) => {
		expect(coupon_parts(cupon)).toEqual({ head, tail });
	});
});
