import type { QueryClient } from '@tanstack/svelte-query';
import { query_keys } from '$lib/api/query_keys';
import type { PrintSettings } from './print_ticket';

const PRINTING_OFF = { printer: { enabled: false } } as PrintSettings;

/** The settings query's value at this moment; before the store has been read, printing is off. */
export function current_settings(client: QueryClient): PrintSettings {
	return client.getQueryData<PrintSettings>(query_keys.settings()) ?? PRINTING_OFF;
}
