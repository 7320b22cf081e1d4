import { describe, expect, it } from 'vitest';
import type { Ticket } from '$lib/api/records';
import { map_tickets, prepend_ticket, replace_ticket, type PagedTickets } from './paged_tickets';

const ticket = (id: string, state: Ticket['state'] = 'PENDING'): Ticket => ({
	id,
	state,
	round: 7,
	total: 1000,
	win: 0,
	jackpot: 0,
	balls: [],
	bets: [{ nums: [1], money: 1000 }],
	cupon: `c-${id}`,
	createdAt: '2025-03-02T00:05:00.000Z',
	createdBy: 'u-1'
});

const two_pages = (): PagedTickets => ({
	pages: [
		{ cursor: 'next', tickets: [ticket('a'), ticket('b')] },
		{ cursor: '', tickets: [ticket('c')] }
	],
	pageParams: ['', 'next']
});

describe('prepend_ticket', () => {
	it.each([
		{ name: 'no value', value: undefined },
		{ name: 'no pages', value: { pages: [], pageParams: [] } }
	])('with $name gives one page of the ticket, cursor ""', ({ value }) => {
		expect(prepend_ticket(value, ticket('n'))).toEqual({
			pages: [{ cursor: '', tickets: [ticket('n')] }],
			pageParams: []
		});
	});

	it('puts the ticket first in the first page and keeps the cursors, the other pages and the page parameters', () => {
		const value = two_pages();
		const result = prepend_ticket(value, ticket('n'));
		expect(result.pages[0]).toEqual({ cursor: 'next', tickets: [ticket('n'), ticket('a'), ticket('b')] });
		expect(result.pages[1]).toBe(value.pages[1]);
		expect(result.pageParams).toEqual(['', 'next']);
		expect(value.pages[0]!.tickets).toHaveLength(2);
	});
});

describe('replace_ticket', () => {
	it('replaces the matching ticket wherever it is', () => {
		const paid = { ...ticket('c'), state: 'PAYED' as const };
		const result = replace_ticket(two_pages(), paid);
		expect(result.pages[1]!.tickets).toEqual([paid]);
		expect(result.pages[0]).toEqual(two_pages().pages[0]);
	});

	it('changes nothing when no ticket matches, and gives an empty value for no value', () => {
		expect(replace_ticket(two_pages(), ticket('zz'))).toEqual(two_pages());
		expect(replace_ticket(undefined, ticket('a'))).toEqual({ pages: [], pageParams: [] });
	});
});

describe('map_tickets', () => {
	it('keeps pages that nothing changed as they were', () => {
		const value = two_pages();
		const result = map_tickets(value, (t) => (t.id === 'a' ? { ...t, state: 'DRAWING' } : t));
		expect(result.pages[0]!.tickets[0]!.state).toBe('DRAWING');
		expect(result.pages[1]).toBe(value.pages[1]);
	});
});
