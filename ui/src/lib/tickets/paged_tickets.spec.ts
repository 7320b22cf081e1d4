import { describe, expect, it } from 'vitest';
import type { Ticket } from '$lib/api/records';
import {
	keep_pages,
	map_tickets,
	prepend_ticket,
	replace_ticket,
	share_tickets,
	type PagedTickets
} from './paged_tickets';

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

describe('share_tickets', () => {
	it('after a prepend every ticket below the new one keeps the held object, and so do the other pages', () => {
		const held = two_pages();
		const next = structuredClone(prepend_ticket(held, ticket('n')));
		const shared = share_tickets(held, next) as PagedTickets;
		expect(shared).toEqual(next);
		expect(shared.pages[0]!.tickets.slice(1)).toEqual(held.pages[0]!.tickets);
		shared.pages[0]!.tickets.slice(1).forEach((t, i) => expect(t).toBe(held.pages[0]!.tickets[i]));
		expect(shared.pages[1]).toBe(held.pages[1]);
	});

	it('a read equal to what is held gives the held value itself, so its users are not told', () => {
		const held = two_pages();
		expect(share_tickets(held, structuredClone(held))).toBe(held);
	});

	it('a changed ticket is the new record, its unchanged neighbours and pages stay', () => {
		const held = two_pages();
		const next = structuredClone(held);
		next.pages[0]!.tickets[1] = { ...ticket('b'), state: 'LOSS' };
		const shared = share_tickets(held, next) as PagedTickets;
		expect(shared.pages[0]!.tickets[0]).toBe(held.pages[0]!.tickets[0]);
		expect(shared.pages[0]!.tickets[1]).toEqual({ ...ticket('b'), state: 'LOSS' });
		expect(shared.pages[1]).toBe(held.pages[1]);
	});

	it.each([
		{ name: 'fewer pages', change: (v: PagedTickets) => ({ pages: v.pages.slice(0, 1), pageParams: [''] }) },
		{
			name: 'another cursor',
			change: (v: PagedTickets) => ({ ...v, pages: [{ ...v.pages[0]!, cursor: 'x' }, v.pages[1]!] })
		},
		{ name: 'other page parameters', change: (v: PagedTickets) => ({ ...v, pageParams: ['', 'other'] }) }
	])('a value with $name is a new value', ({ change }) => {
		const held = two_pages();
		const next = change(structuredClone(held));
		const shared = share_tickets(held, next);
		expect(shared).not.toBe(held);
		expect(shared).toEqual(next);
	});

	it('values that are no paged list are shared as the cache does by default', () => {
		expect(share_tickets(undefined, two_pages())).toEqual(two_pages());
		const held = { a: [1, 2] };
		expect(share_tickets(held, { a: [1, 2] })).toBe(held);
	});
});

describe('keep_pages', () => {
	it.each([
		{ count: 1, pages: 1 },
		{ count: 2, pages: 2 },
		{ count: 5, pages: 2 }
	])('keeping $count of two pages leaves $pages', ({ count, pages }) => {
		const value = two_pages();
		const kept = keep_pages(value, count)!;
		expect(kept.pages).toEqual(value.pages.slice(0, pages));
		expect(kept.pageParams).toEqual(value.pageParams.slice(0, pages));
		if (pages === 2) expect(kept).toBe(value);
	});

	it('no value stays no value', () => {
		expect(keep_pages(undefined, 1)).toBeUndefined();
	});
});
