import { mutationOptions } from '@tanstack/svelte-query';
import { toast } from 'svelte-sonner';
import { query_keys } from '$lib/api/query_keys';
import type { Ticket, User } from '$lib/api/records';
import type { Bet } from '$lib/host/records';
import { error_text } from '$lib/notices/error_text';
import { expect_code } from '$lib/services/envelope';
import { ticketService } from '$lib/services/ticket_service';
import { active_round, printable, read_list_again_unless } from './accepted_sale';
import { current_settings } from './current_settings';
import { prepend_ticket } from './paged_tickets';
import type { Period } from './period';
import { read_again_if_unknown, take_in, update_tickets } from './shift_entries';
import { new_ticket_id } from './ticket_id';
import { answer_complete, sale_answer, SALE_FIELDS, sold_ticket } from './ticket_records';

/**
 * Sells the bet lines as one ticket. The list and the figures change only once the back office
 * has accepted the sale; the print is started first and never awaited. Resolves with the new row;
 * after its own notice a failure reaches the caller too. An accepted sale always stands, even when
 * its answer cannot fill the row.
 */
export const create_ticket_action = (period: Period) =>
	mutationOptions<Ticket, Error, Bet[]>({
		mutationFn: async (bets, { client }) => {
			// A failed attempt is never sent again under the same identifier.
			const id = new_ticket_id();
			const answer = sale_answer(expect_code(await ticketService.create_ticket(id, { bets }), 201));
			const complete = answer_complete(answer, SALE_FIELDS);
			const seller = client.getQueryData<User>(query_keys.user())?.userId ?? '';
			const ticket = sold_ticket(id, bets, answer, seller, new Date(), active_round(client));
			void ticketService.print_ticket(printable(ticket, complete), current_settings(client));
			update_tickets(client, period, (value) => prepend_ticket(value, ticket));
			take_in(client, period, ticket.total);
			toast.success('Ticket creado correctamente');
			read_list_again_unless(complete, client, period);
			return ticket;
		},
		onError: (error, _input, _context, { client }) => {
			toast.error(error_text(error));
			read_again_if_unknown(error, client, period);
		}
	});
