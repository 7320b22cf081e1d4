import { queryOptions } from '@tanstack/svelte-query';
import { query_keys } from '$lib/api/query_keys';
import { printerService } from './printer_service';

/** The printer list, enumerated by the host at each read; no list until it first answers. */
export const printers_query = () =>
	queryOptions({ queryKey: query_keys.printers(), queryFn: () => printerService.get_printers() });
