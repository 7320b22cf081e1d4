import type { InfiniteData } from '@tanstack/svelte-query';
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
