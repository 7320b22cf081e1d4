import { infiniteQueryOptions } from '@tanstack/svelte-query';
import { query_keys } from '$lib/api/query_keys';
import type { TicketPage } from '$lib/api/records';
import { ticketService } from '$lib/services/ticket_service';
import { share_tickets } from './paged_tickets';
import type { Period } from './period';

export const INVALID_TICKET_PAGE = 'Lista de tickets no válida';

// The answer's code is not looked at, but a page the table cannot draw fails the read, so the
// list keeps what it held.
function checked_page(data: unknown): TicketPage {
	const page = data as Partial<TicketPage> | null;
	if (typeof page !== 'object' || page === null || !Array.isArray(page.tickets)) {
		throw new Error(INVALID_TICKET_PAGE);
	}
	return page as TicketPage;
}

/** The shift's tickets, 15 a page; a re-read fetches as many pages as are loaded, each with the cursor just received. */
export const shift_tickets_query = (period: Period) =>
	infiniteQueryOptions({
		queryKey: query_keys.tickets(period.start, period.end),
		queryFn: async ({ pageParam, signal }) =>
			checked_page((await ticketService.get_tickets(period.start, period.end, undefined, pageParam, { signal })).data),
		initialPageParam: '' as string,
		getNextPageParam: (last: TicketPage): string | undefined =>
			typeof last.cursor === 'string' && last.cursor !== '' ? last.cursor : undefined,
		structuralSharing: share_tickets
	});
