import { queryOptions } from '@tanstack/svelte-query';
import { query_keys } from '$lib/api/query_keys';
import { empty_report } from '$lib/api/records';
import { reportService } from '$lib/services/report_service';

/** Income, payments and profit of a period; a new period shows zeros until its own answer. */
export const report_query = (start: Date, end: Date) =>
	queryOptions({
		queryKey: query_keys.report_by_orvane(start, end),
		queryFn: ({ signal }) => reportService.getReportByOrvane(start, end, { signal }),
		initialData: empty_report
	});
