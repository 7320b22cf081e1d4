import { apiClient, type RequestOptions } from '$lib/api/api_client';
import type { ApiResponse, CreatedTicket, PayAllResult, RepeatedTicket, Ticket, TicketPage } from '$lib/api/records';
import type { Bet } from '$lib/host/records';
import { print_ticket } from '$lib/tickets/print_ticket';
import { expect_code } from './envelope';

export const TICKETS_PER_PAGE = 15;

// The actions test the codes themselves, so these calls hand back the envelope as it came.
// Identifiers and the cursor come from the back office and are encoded, so none can change the request.
export const ticketService = {
	async get_ticket(id: string, options?: RequestOptions): Promise<Ticket> {
		return expect_code(
			await apiClient.get(`keno4min/tickets/${encodeURIComponent(id)}`, options),
			200,
			'Failed to get ticket'
		);
	},

	async get_tickets(
		start: Date,
		end: Date,
		limit = TICKETS_PER_PAGE,
		cursor = '',
		options?: RequestOptions
	): Promise<ApiResponse<TicketPage>> {
		const query = `startedAt=${start.toISOString()}&endedAt=${end.toISOString()}&limit=${limit}&cursor=${encodeURIComponent(cursor)}`;
		return (await apiClient.get(`keno4min/tickets?${query}`, options)) as ApiResponse<TicketPage>;
	},

	async create_ticket(newId: string, body: { bets: Bet[] }): Promise<ApiResponse<CreatedTicket>> {
		return (await apiClient.put(`keno4min/tickets/${encodeURIComponent(newId)}`, body)) as ApiResponse<CreatedTicket>;
	},

	async repeat_ticket(newId: string, ticketId: string): Promise<ApiResponse<RepeatedTicket>> {
		return (await apiClient.put(
			`keno4min/tickets/${encodeURIComponent(ticketId)}/repeat/${encodeURIComponent(newId)}`,
			{}
		)) as ApiResponse<RepeatedTicket>;
	},

	async pay_ticket(id: string): Promise<ApiResponse> {
		return (await apiClient.put(`keno4min/tickets/pay/${encodeURIComponent(id)}`, {})) as ApiResponse;
	},

	async cancel_ticket(id: string): Promise<ApiResponse> {
		return (await apiClient.put(`keno4min/tickets/cancel/${encodeURIComponent(id)}`, {})) as ApiResponse;
	},

	async pay_all_tickets(start: Date, end: Date): Promise<ApiResponse<PayAllResult>> {
		const body = { startDate: start.toISOString(), endDate: end.toISOString() };
		return (await apiClient.post('keno4min/tickets/pay_all', body)) as ApiResponse<PayAllResult>;
	},

	print_ticket
};
