import { queryOptions } from '@tanstack/svelte-query';
import { query_keys } from '$lib/api/query_keys';
import type { Ticket } from '$lib/api/records';
import { ticketService } from '$lib/services/ticket_service';

// Taken once, when the page's script loads: the placeholder's date stays put while a card waits.
const LOADED_AT = new Date().toISOString();

/** What a ticket card shows while nothing has been read of its ticket (a failed read included). */
export const EMPTY_TICKET: Ticket = Object.freeze({
	id: '',
	// No state yet: the heading falls back to "Apuesta".
	state: '' as Ticket['state'],
	cupon: '',
	createdBy: '',
	round: 0,
	total: 0,
	win: 0,
	jackpot: 0,
	balls: [],
	bets: [],
	createdAt: LOADED_AT
});

/**
 * One ticket as the back office holds it. Its key holds "tickets", so the game clock's
 * invalidation after a round reads it again and an open card follows the draw.
 */
export const ticket_query = (id: string) =>
	queryOptions({
		queryKey: query_keys.ticket(id),
		queryFn: ({ signal }) => ticketService.get_ticket(id, { signal })
	});
