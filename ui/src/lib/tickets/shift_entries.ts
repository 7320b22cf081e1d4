import type { QueryClient } from '@tanstack/svelte-query';
import { outcome_unknown } from '$lib/api/back_office_error';
import { query_keys } from '$lib/api/query_keys';
import type { Profit } from '$lib/api/records';
import type { PagedTickets } from './paged_tickets';
import type { Period } from './period';

/** The two cache entries every ticket action keeps in step: the shift's list and its figures. */
export interface ShiftEntries {
	tickets: PagedTickets | undefined;
	profit: Profit | undefined;
}

export function read_entries(client: QueryClient, period: Period): ShiftEntries {
	return {
		tickets: client.getQueryData<PagedTickets>(query_keys.tickets(period.start, period.end)),
		profit: client.getQueryData<Profit>(query_keys.profit(period.start, period.end))
	};
}

/** Puts back what an optimistic action saved, undoing whatever changed the entries since. */
export function restore_entries(client: QueryClient, period: Period, saved: ShiftEntries): void {
	client.setQueryData(query_keys.tickets(period.start, period.end), saved.tickets);
	client.setQueryData(query_keys.profit(period.start, period.end), saved.profit);
}

export function update_tickets(
	client: QueryClient,
	period: Period,
	change: (value: PagedTickets | undefined) => PagedTickets
): void {
	client.setQueryData<PagedTickets>(query_keys.tickets(period.start, period.end), change);
}

/** Money taken in raises the profit and lowers the balance; money paid out does the opposite. */
export function take_in(client: QueryClient, period: Period, amount: number): void {
	client.setQueryData<Profit>(query_keys.profit(period.start, period.end), (profit) =>
		profit ? { balance: profit.balance - amount, profit: profit.profit + amount } : profit
	);
}

/** Reads the list and the figures again from the back office, at once where they are shown. */
export function read_entries_again(client: QueryClient, period: Period): void {
	void client.invalidateQueries({ queryKey: query_keys.tickets(period.start, period.end), exact: true });
	void client.invalidateQueries({ queryKey: query_keys.profit(period.start, period.end), exact: true });
}

/**
 * An action whose answer never came (or came as a server error) may have been made all the same:
 * the list and the figures are read again at once, so that a sale the back office made is listed
 * before the operator sells the same slip a second time.
 */
export function read_again_if_unknown(error: unknown, client: QueryClient, period: Period): void {
	if (outcome_unknown(error)) read_entries_again(client, period);
}
