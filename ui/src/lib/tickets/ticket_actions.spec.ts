import { describe, expect, it } from 'vitest';
import { sale_answer } from './ticket_records';

describe('reading what an accepted sale answered', () => {
	const bets = [{ nums: [4, 8], money: 500 }];
	it.each([
		{
			name: 'a complete answer',
			data: { cupon: '000123456789', round: 12, bets },
			read: { cupon: '000123456789', round: 12, bets }
		},
		{ name: 'a numeric coupon', data: { cupon: 123456789, round: 12 }, read: { round: 12 } },
		{ name: 'a round as text', data: { cupon: '12', round: '#12' }, read: { cupon: '12' } },
		{ name: 'a fractional round', data: { cupon: '12', round: 12.5 }, read: { cupon: '12' } },
		{
			name: 'bets that are not lines',
			data: { cupon: '12', round: 1, bets: [{ nums: 'x', money: 1 }] },
			read: { cupon: '12', round: 1 }
		},
		{ name: 'no data', data: null, read: {} },
		{ name: 'a text as data', data: 'creado', read: {} }
	])('$name', ({ data, read }) => {
		expect(sale_answer(data)).toEqual(read);
	});
});
