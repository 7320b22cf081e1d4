import { mutationOptions } from '@tanstack/svelte-query';
import { toast } from 'svelte-sonner';
import type { PayAllResult } from '$lib/api/records';
import { format_cop } from '$lib/format/format_cop';
import { error_text } from '$lib/notices/error_text';
import { expect_code } from '$lib/services/envelope';
import { ticketService } from '$lib/services/ticket_service';
import { map_tickets } from './paged_tickets';
import type { Period } from './period';
import { read_entries, restore_entries, take_in, update_tickets, type ShiftEntries } from './shift_entries';

/**
 * Pays every winning ticket of the period. Only the loaded pages can be marked here; the notice
 * gives the back office's own count and amount.
 */
export const pay_all_action = (period: Period) =>
	mutationOptions<PayAllResult, Error, void, ShiftEntries>({
		onMutate: (_none, { client }) => {
			const saved = read_entries(client, period);
			const datePay = new Date().toISOString();
			let paid_out = 0;
			update_tickets(client, period, (value) =>
				map_tickets(value, (ticket) => {
					if (ticket.state !== 'WINNING') return ticket;
					paid_out += ticket.win;
					return { ...ticket, state: 'PAYED', datePay };
				})
			);
			take_in(client, period, -paid_out);
			return saved;
		},
		mutationFn: async () =>
			expect_code<PayAllResult>(await ticketService.pay_all_tickets(period.start, period.end), 200),
		onSuccess: (result) => {
			toast.success(`Cupones pagados: ${result.ticketsPaid} por un total de ${format_cop(result.totalPaid)} COP`);
		},
		onError: (error, _none, saved, { client }) => {
			if (saved) restore_entries(client, period, saved);
			toast.error(error_text(error));
		}
	});
