import { mutationOptions } from '@tanstack/svelte-query';
import { toast } from 'svelte-sonner';
import { query_keys } from '$lib/api/query_keys';
import type { Ticket, User } from '$lib/api/records';
import type { Bet } from '$lib/host/records';
import { error_text } from '$lib/notices/error_text';
import { expect_code } from '$lib/services/envelope';
import { ticketService } from '$lib/services/ticket_service';
import { current_settings } from './current_settings';
import { prepend_ticket } from './paged_tickets';
import type { Period } from './period';
import { take_in, update_tickets } from './shift_entries';
import { new_ticket_id } from './ticket_id';
import { checked_created, sold_ticket } from './ticket_records';

/**
 * Sells the bet lines as one ticket. The list and the figures change only once the back office
 * has accepted the sale; the print is started first and never awaited. Resolves with the new row;
 * after its own notice a failure reaches the caller too.
 */
export const create_ticket_action = (period: Period) =>
	mutationOptions<Ticket, Error, Bet[]>({
		mutationFn: async (bets, { client }) => {
			// A failed attempt is never sent again under the same identifier.
			const id = new_ticket_id();
			const answer = checked_created(expect_code(await ticketService.create_ticket(id, { bets }), 201));
			const seller = client.getQueryData<User>(query_keys.user())?.userId ?? '';
			return sold_ticket(id, bets, answer, seller, new Date());
		},
		onSuccess: (ticket, _bets, _none, { client }) => {
			void ticketService.print_ticket(ticket, current_settings(client));
			update_tickets(client, period, (value) => prepend_ticket(value, ticket));
			take_in(client, period, ticket.total);
			toast.success('Ticket creado correctamente');
		},
		onError: (error) => {
			toast.error(error_text(error));
		}
	});
