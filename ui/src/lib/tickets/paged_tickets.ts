import { replaceEqualDeep, type InfiniteData } from '@tanstack/svelte-query';
import type { Ticket, TicketPage } from '$lib/api/records';

/** The shift's ticket list as the cache holds it: pages in fetch order and the cursor each was asked for. */
export type PagedTickets = InfiniteData<TicketPage, string>;

const EMPTY: PagedTickets = { pages: [], pageParams: [] };

/** Puts a new ticket first; a list that has not been read yet becomes a page of that ticket alone. */
export function prepend_ticket(value: PagedTickets | undefined, ticket: Ticket): PagedTickets {
	if (!value || value.pages.length === 0) return { pages: [{ cursor: '', tickets: [ticket] }], pageParams: [] };
	const [first, ...rest] = value.pages;
	return { pages: [{ ...first!, tickets: [ticket, ...first!.tickets] }, ...rest], pageParams: value.pageParams };
}

/** Replaces, in every page, the ticket with the same id by the given record. */
export function replace_ticket(value: PagedTickets | undefined, ticket: Ticket): PagedTickets {
	if (!value) return EMPTY;
	return map_tickets(value, (row) => (row.id === ticket.id ? ticket : row));
}

/** Gives every loaded ticket to `change`; pages that change nothing keep their identity. */
export function map_tickets(value: PagedTickets | undefined, change: (ticket: Ticket) => Ticket): PagedTickets {
	if (!value) return EMPTY;
	return {
		pages: value.pages.map((page) => {
			const tickets = page.tickets.map(change);
			return tickets.every((ticket, i) => ticket === page.tickets[i]) ? page : { ...page, tickets };
		}),
		pageParams: value.pageParams
	};
}

const is_paged = (value: unknown): value is PagedTickets =>
	typeof value === 'object' &&
	value !== null &&
	Array.isArray((value as PagedTickets).pages) &&
	(value as PagedTickets).pages.every((page) => Array.isArray(page?.tickets));

/**
 * The list's structural sharing, by ticket id instead of by position: every ticket equal to one
 * already held keeps the held object, every page whose tickets all stay keeps its identity, and a
 * value equal to the held one is the held one, so its users are not told. A prepend therefore
 * leaves every row below it as it was; sharing by position would compare each ticket with its
 * neighbour and rebuild them all.
 */
export function share_tickets(held: unknown, next: unknown): unknown {
	if (!is_paged(held) || !is_paged(next)) return replaceEqualDeep(held, next);
	const known = new Map<string, Ticket>();
	for (const page of held.pages) for (const ticket of page.tickets) known.set(ticket.id, ticket);
	let same = held.pages.length === next.pages.length;
	const pages = next.pages.map((page, i) => {
		const tickets = page.tickets.map((ticket) => {
			const before = known.get(ticket?.id);
			return before === undefined ? ticket : replaceEqualDeep(before, ticket);
		});
		const before = held.pages[i];
		if (
			before &&
			before.cursor === page.cursor &&
			before.tickets.length === tickets.length &&
			tickets.every((ticket, j) => ticket === before.tickets[j])
		) {
			return before;
		}
		same = false;
		return tickets.every((ticket, j) => ticket === page.tickets[j]) ? page : { ...page, tickets };
	});
	const pageParams = replaceEqualDeep(held.pageParams, next.pageParams);
	return same && pageParams === held.pageParams ? held : { pages, pageParams };
}

/** The first `count` pages, and their parameters; the value itself when it holds no more. */
export function keep_pages(value: PagedTickets | undefined, count: number): PagedTickets | undefined {
	if (!value || value.pages.length <= count) return value;
	return { pages: value.pages.slice(0, count), pageParams: value.pageParams.slice(0, count) };
}
