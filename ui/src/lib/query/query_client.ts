import { QueryClient } from '@tanstack/svelte-query';

/**
 * The pages rely on the cache's own defaults, which are the till's rules: stale at once, re-read
 * on mount, visibility and reconnection, three retries after 1, 2 and 4 s, unchanged answers kept
 * as the same value, unused keys dropped after 5 minutes, actions never retried. One is changed:
 * actions are sent at once whatever the web view says of the network, and succeed or fail on
 * their own answer. Held back while offline, a sale would go out when the network returns,
 * possibly rounds later and after the customer has left; reads still wait for the network.
 */
export function create_query_client(): QueryClient {
	return new QueryClient({ defaultOptions: { mutations: { networkMode: 'always' } } });
}
