import { mutationOptions } from '@tanstack/svelte-query';
import { toast } from 'svelte-sonner';
import type { Ticket } from '$lib/api/records';
import { error_text } from '$lib/notices/error_text';
import { expect_code } from '$lib/services/envelope';
import { ticketService } from '$lib/services/ticket_service';
import { active_round, printable, read_list_again_unless } from './accepted_sale';
import { current_settings } from './current_settings';
import { prepend_ticket } from './paged_tickets';
import type { Period } from './period';
import { read_again_if_unknown, take_in, update_tickets } from './shift_entries';
import { new_ticket_id } from './ticket_id';
import { answer_complete, repeated_ticket, REPEAT_FIELDS, sale_answer } from './ticket_records';

/**
 * Sells a ticket again in the active round; the list and the figures change only after the back
 * office's answer, and an accepted repeat stands even when its answer cannot fill the row.
 */
export const repeat_ticket_action = (period: Period) =>
	mutationOptions<Ticket, Error, Ticket>({
		mutationFn: async (original, { client }) => {
			const id = new_ticket_id();
			const answer = sale_answer(expect_code(await ticketService.repeat_ticket(id, original.id), 201));
			const complete = answer_complete(answer, REPEAT_FIELDS);
			const ticket = repeated_ticket(original, id, answer, active_round(client));
			update_tickets(client, period, (value) => prepend_ticket(value, ticket));
			take_in(client, period, ticket.total);
			void ticketService.print_ticket(printable(ticket, complete), current_settings(client));
			toast.success('Ticket repetido correctamente');
			read_list_again_unless(complete, client, period);
			return ticket;
		},
		onError: (error, _input, _context, { client }) => {
			toast.error(error_text(error));
			read_again_if_unknown(error, client, period);
		}
	});
