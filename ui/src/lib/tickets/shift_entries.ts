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

const entry_keys = (period: Period) => [
	query_keys.tickets(period.start, period.end),
	query_keys.profit(period.start, period.end)
];

/**
 * Reads the list and the figures again from the back office, at once where they are shown;
 * settles once the reads have ended, retries included, whether or not they succeeded.
 */
export async function read_entries_again(client: QueryClient, period: Period): Promise<void> {
	await Promise.all(entry_keys(period).map((key) => client.invalidateQueries({ queryKey: key, exact: true })));
}

/** The clients whose list and figures are being read until a read succeeds. */
const reading_until_known = new WeakSet<QueryClient>();
// Between two rounds of reads, each of which already waits out the cache's retries.
const READ_AGAIN_PAUSE_MS = 1000;

/**
 * An action whose answer never came (or came as a server error) may have been made all the same:
 * the list and the figures are read again at once, and again while the back office stays out of
 * reach (each read with the cache's own retries) for as long as the page shows them, so that a
 * sale the back office made is listed before the operator sells the same slip a second time.
 */
export function read_again_if_unknown(error: unknown, client: QueryClient, period: Period): void {
	if (!outcome_unknown(error)) return;
	if (reading_until_known.has(client)) {
		void read_entries_again(client, period);
		return;
	}
	reading_until_known.add(client);
	void read_until_known(client, period).finally(() => reading_until_known.delete(client));
}

async function read_until_known(client: QueryClient, period: Period): Promise<void> {
	const keys = entry_keys(period);
	const shown = () =>
		keys.some((key) => (client.getQueryCache().find({ queryKey: key, exact: true })?.getObserversCount() ?? 0) > 0);
	const failed = () => keys.some((key) => client.getQueryState(key)?.error);
	for (;;) {
		await read_entries_again(client, period);
		if (!shown() || !failed()) return;
		await new Promise((pause) => setTimeout(pause, READ_AGAIN_PAUSE_MS));
	}
}
