import { QueryClient } from '@tanstack/svelte-query';

/**
 * The pages rely on the cache's own defaults, which are the till's rules: stale at once, re-read
 * on mount, visibility and reconnection, three retries after 1, 2 and 4 s, unchanged answers kept
 * as the same value, unused keys dropped after 5 minutes, actions never retried.
 */
export function create_query_client(): QueryClient {
	return new QueryClient();
}
