import { mutationOptions } from '@tanstack/svelte-query';
import { toast } from 'svelte-sonner';
import type { ApiResponse, Ticket } from '$lib/api/records';
import { error_text } from '$lib/notices/error_text';
import { expect_code } from '$lib/services/envelope';
import { ticketService } from '$lib/services/ticket_service';
import { replace_ticket } from './paged_tickets';
import type { Period } from './period';
import {
	read_again_if_unknown,
	read_entries,
	restore_entries,
	take_in,
	update_tickets,
	type ShiftEntries
} from './shift_entries';

/** Cancels a pending ticket: its stake goes back as its prize, before the back office answers. */
export const cancel_ticket_action = (period: Period) =>
	mutationOptions<ApiResponse, Error, Ticket, ShiftEntries>({
		onMutate: (ticket, { client }) => {
			const saved = read_entries(client, period);
			const cancelled: Ticket = { ...ticket, state: 'CANCELED', win: ticket.total, datePay: new Date().toISOString() };
			update_tickets(client, period, (value) => replace_ticket(value, cancelled));
			take_in(client, period, -ticket.total);
			return saved;
		},
		mutationFn: async (ticket) => {
			const answer = await ticketService.cancel_ticket(ticket.id);
			expect_code(answer, 200);
			return answer;
		},
		// The back office words the success itself.
		onSuccess: (answer) => {
			toast.success(answer.message);
		},
		onError: (error, _ticket, saved, { client }) => {
			if (saved) restore_entries(client, period, saved);
			toast.error(error_text(error));
			read_again_if_unknown(error, client, period);
		}
	});
