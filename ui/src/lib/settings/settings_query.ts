import { queryOptions } from '@tanstack/svelte-query';
import { query_keys } from '$lib/api/query_keys';
import { DEFAULT_SETTINGS } from './settings';
import { read_settings } from './settings_store';

/** The print settings, read anew from the store whenever a reader mounts or the window shows again. */
export const settings_query = () =>
	queryOptions({ queryKey: query_keys.settings(), queryFn: read_settings, initialData: DEFAULT_SETTINGS });
