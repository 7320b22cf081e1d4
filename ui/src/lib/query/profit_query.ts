import { queryOptions } from '@tanstack/svelte-query';
import { query_keys } from '$lib/api/query_keys';
import { empty_profit } from '$lib/api/records';
import { profitService } from '$lib/services/profit_service';

/** Balance and profit of a period; the ticket actions adjust the cached value in place. */
export const profit_query = (start: Date, end: Date) =>
	queryOptions({
		queryKey: query_keys.profit(start, end),
		queryFn: ({ signal }) => profitService.getProfit(start, end, { signal }),
		initialData: empty_profit
	});
