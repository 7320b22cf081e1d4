import { mutationOptions } from '@tanstack/svelte-query';
import { toast } from 'svelte-sonner';
import type { Ticket } from '$lib/api/records';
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

/** Pays a winning ticket; the row and the figures change before the back office answers. */
export const pay_ticket_action = (period: Period) =>
	mutationOptions<void, Error, Ticket, ShiftEntries>({
		onMutate: (ticket, { client }) => {
			const saved = read_entries(client, period);
			const paid: Ticket = { ...ticket, state: 'PAYED', datePay: new Date().toISOString() };
			update_tickets(client, period, (value) => replace_ticket(value, paid));
			take_in(client, period, -ticket.win);
			return saved;
		},
		mutationFn: async (ticket) => {
			expect_code(await ticketService.pay_ticket(ticket.id), 200);
		},
		onSuccess: () => {
			toast.success('Ticket pagado correctamente.');
		},
		onError: (error, _ticket, saved, { client }) => {
			if (saved) restore_entries(client, period, saved);
			toast.error(error_text(error));
			read_again_if_unknown(error, client, period);
		}
	});
