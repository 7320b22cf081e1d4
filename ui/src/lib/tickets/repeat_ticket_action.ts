import { mutationOptions } from '@tanstack/svelte-query';
import { toast } from 'svelte-sonner';
import type { Ticket } from '$lib/api/records';
import { error_text } from '$lib/notices/error_text';
import { expect_code } from '$lib/services/envelope';
import { ticketService } from '$lib/services/ticket_service';
import { current_settings } from './current_settings';
import { prepend_ticket } from './paged_tickets';
import type { Period } from './period';
import { take_in, update_tickets } from './shift_entries';
import { new_ticket_id } from './ticket_id';
import { checked_repeated, repeated_ticket } from './ticket_records';

/** Sells a ticket again in the active round; the list and the figures change only after the back office's answer. */
export const repeat_ticket_action = (period: Period) =>
	mutationOptions<Ticket, Error, Ticket>({
		mutationFn: async (ticket) => {
			const id = new_ticket_id();
			const answer = checked_repeated(expect_code(await ticketService.repeat_ticket(id, ticket.id), 201));
			return repeated_ticket(ticket, id, answer);
		},
		onSuccess: (ticket, _original, _none, { client }) => {
			update_tickets(client, period, (value) => prepend_ticket(value, ticket));
			take_in(client, period, ticket.total);
			void ticketService.print_ticket(ticket, current_settings(client));
			toast.success('Ticket repetido correctamente');
		},
		onError: (error) => {
			toast.error(error_text(error));
		}
	});
