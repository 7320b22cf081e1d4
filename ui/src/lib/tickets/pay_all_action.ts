import { mutationOptions } from '@tanstack/svelte-query';
import { toast } from 'svelte-sonner';
import type { PayAllResult } from '$lib/api/records';
import { format_cop } from '$lib/format/format_cop';
import { error_text } from '$lib/notices/error_text';
import { expect_code } from '$lib/services/envelope';
import { ticketService } from '$lib/services/ticket_service';
import { map_tickets } from './paged_tickets';
import type { Period } from './period';
import {
	read_again_if_unknown,
	read_entries,
	read_entries_again,
	restore_entries,
	take_in,
	update_tickets,
	type ShiftEntries
} from './shift_entries';

interface PayAllContext {
	saved: ShiftEntries;
	/** What the loaded pages held to be paid: the winners marked here and their prizes. */
	marked: PayAllResult;
}

/**
 * The back office's figures of an accepted pay-all, each that the answer does not carry as a
 * number taken from what was marked on the page.
 */
export function paid_figures(data: unknown, marked: PayAllResult): PayAllResult & { complete: boolean } {
	const answer = (typeof data === 'object' && data !== null ? data : {}) as Record<string, unknown>;
	const count = (value: unknown) => typeof value === 'number' && Number.isFinite(value);
	return {
		ticketsPaid: count(answer.ticketsPaid) ? (answer.ticketsPaid as number) : marked.ticketsPaid,
		totalPaid: count(answer.totalPaid) ? (answer.totalPaid as number) : marked.totalPaid,
		complete: count(answer.ticketsPaid) && count(answer.totalPaid)
	};
}

/**
 * Pays every winning ticket of the period. Only the loaded pages can be marked here; the notice
 * gives the back office's own count and amount. A pay-all the back office accepted stands
 * whatever its answer holds; when the answer lacks its figures, the list and the figures are read
 * again, as the back office may have paid tickets of pages not loaded.
 */
export const pay_all_action = (period: Period) =>
	mutationOptions<unknown, Error, void, PayAllContext>({
		onMutate: (_none, { client }) => {
			const saved = read_entries(client, period);
			const datePay = new Date().toISOString();
			const marked: PayAllResult = { ticketsPaid: 0, totalPaid: 0 };
			update_tickets(client, period, (value) =>
				map_tickets(value, (ticket) => {
					if (ticket.state !== 'WINNING') return ticket;
					marked.ticketsPaid += 1;
					marked.totalPaid += ticket.win;
					return { ...ticket, state: 'PAYED', datePay };
				})
			);
			take_in(client, period, -marked.totalPaid);
			return { saved, marked };
		},
		mutationFn: async () => expect_code(await ticketService.pay_all_tickets(period.start, period.end), 200),
		onSuccess: (data, _none, context, { client }) => {
			const figures = paid_figures(data, context?.marked ?? { ticketsPaid: 0, totalPaid: 0 });
			toast.success(`Cupones pagados: ${figures.ticketsPaid} por un total de ${format_cop(figures.totalPaid)} COP`);
			if (!figures.complete) void read_entries_again(client, period);
		},
		onError: (error, _none, context, { client }) => {
			if (context) restore_entries(client, period, context.saved);
			toast.error(error_text(error));
			read_again_if_unknown(error, client, period);
		}
	});
