import { queryOptions } from '@tanstack/svelte-query';
import { query_keys } from '$lib/api/query_keys';
import { empty_user } from '$lib/api/records';
import { read_user } from './session_store';

/** The stored operator, read from store.bin again whenever a component starts using it. */
export const user_query = () =>
	queryOptions({
		queryKey: query_keys.user(),
		queryFn: read_user,
		initialData: empty_user
	});
