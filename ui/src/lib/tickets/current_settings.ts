import type { QueryClient } from '@tanstack/svelte-query';
import { query_keys } from '$lib/api/query_keys';
import { DEFAULT_SETTINGS, type Settings } from '$lib/settings/settings';

/** The settings query's value at this moment: the defaults, printing off, until the store has been read. */
export function current_settings(client: QueryClient): Settings {
	return client.getQueryData<Settings>(query_keys.settings()) ?? DEFAULT_SETTINGS;
}
