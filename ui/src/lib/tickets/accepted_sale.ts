import type { QueryClient } from '@tanstack/svelte-query';
import { query_keys } from '$lib/api/query_keys';
import type { Game, Ticket } from '$lib/api/records';
import { ticketService } from '$lib/services/ticket_service';
import type { Period } from './period';

/** The round on sale as the page knows it; 0 before the first answer. */
export function active_round(client: QueryClient): number {
	return client.getQueryData<Game>(query_keys.game_active())?.round ?? 0;
}

/**
 * What is printed for an accepted sale: the record built from the answer, or, when the answer
 * left fields out, the ticket as the back office holds it, so no receipt goes out with a guessed
 * coupon or round.
 */
export function printable(ticket: Ticket, complete: boolean): Ticket | (() => Promise<Ticket>) {
	return complete ? ticket : () => ticketService.get_ticket(ticket.id);
}

/** A row built from an answer that left fields out is replaced by the back office's list. */
export function read_list_again_unless(complete: boolean, client: QueryClient, period: Period): void {
	if (!complete) void client.invalidateQueries({ queryKey: query_keys.tickets(period.start, period.end), exact: true });
}
