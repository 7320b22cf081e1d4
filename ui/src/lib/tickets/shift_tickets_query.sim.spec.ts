import { InfiniteQueryObserver, QueryClient } from '@tanstack/svelte-query';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { today } from '$lib/testing/today';
import { start_backoffice_sim, type RunningSim } from '$lib/testing/backoffice_sim';
import { sign_in_seller } from '$lib/testing/signed_in_seller';
import type { HostStub } from '$lib/testing/host_stub';

const env = vi.hoisted(() => ({}) as Record<string, string>);
vi.mock('$env/dynamic/public', () => ({ env }));
// Starting the simulator and signing in hash passwords, slow by design; with every spec file
// running at once the steps take far longer than alone.
vi.setConfig({ testTimeout: 30_000, hookTimeout: 60_000 });
vi.mock('$app/navigation', () => ({ goto: vi.fn(() => Promise.resolve()) }));

import { query_keys } from '$lib/api/query_keys';
import type { Ticket, TicketPage } from '$lib/api/records';
import { ticketService } from '$lib/services/ticket_service';
import { prepend_ticket, type PagedTickets } from './paged_tickets';
import type { Period } from './period';
import { shift_tickets_query } from './shift_tickets_query';
import { new_ticket_id } from './ticket_id';

const period: Period = today();

const list_requests = (host: HostStub) =>
	host.requests.filter((r) => r.method === 'GET' && r.url.includes('keno4min/tickets?')).map((r) => new URL(r.url));

describe('the shift ticket list', () => {
	let sim: RunningSim;
	let host: HostStub;
	const sold: string[] = [];

	beforeAll(async () => {
		sim = await start_backoffice_sim(['--round-seconds', '900', '--close-seconds', '1']);
		({ host } = await sign_in_seller(sim.base_url));
		for (let i = 0; i < 16; i++) {
			const id = new_ticket_id();
			await ticketService.create_ticket(id, { bets: [{ nums: [i + 1], money: 500 }] });
			sold.unshift(id);
		}
	});
	afterAll(() => sim.stop());

	async function observe(client: QueryClient) {
		const observer = new InfiniteQueryObserver(client, shift_tickets_query(period));
		const unsubscribe = observer.subscribe(() => {});
		await vi.waitFor(() => expect(observer.getCurrentResult().isFetching).toBe(false));
		return { observer, unsubscribe };
	}
	const ids = (value: { pages: TicketPage[] } | undefined) => value?.pages.flatMap((p) => p.tickets.map((t) => t.id));

	it('reads 15 tickets a page, pages on by the cursor, and stops at an empty cursor', async () => {
		const client = new QueryClient();
		host.requests.length = 0;
		const { observer, unsubscribe } = await observe(client);

		expect(observer.getCurrentResult().data!.pages[0]!.tickets).toHaveLength(15);
		expect(observer.getCurrentResult().hasNextPage).toBe(true);
		await observer.fetchNextPage();
		const result = observer.getCurrentResult();
		expect(ids(result.data)).toEqual(sold);
		expect(result.hasNextPage).toBe(false);
		expect(result.data!.pageParams).toEqual(['', result.data!.pages[0]!.cursor]);

		const [first] = list_requests(host);
		expect([...first!.searchParams.keys()]).toEqual(['startedAt', 'endedAt', 'limit', 'cursor']);
		expect(first!.searchParams.get('startedAt')).toBe(period.start.toISOString());
		expect(first!.searchParams.get('endedAt')).toBe(period.end.toISOString());
		expect(first!.searchParams.get('limit')).toBe('15');
		expect(first!.searchParams.get('cursor')).toBe('');
		expect(client.getQueryData(query_keys.tickets(period.start, period.end))).toBe(result.data);
		unsubscribe();
	});

	it('a re-read fetches as many pages as are loaded, each with the cursor just received', async () => {
		const client = new QueryClient();
		const { observer, unsubscribe } = await observe(client);
		await observer.fetchNextPage();
		const newest = new_ticket_id();
		await ticketService.create_ticket(newest, { bets: [{ nums: [60], money: 500 }] });
		host.requests.length = 0;

		await client.invalidateQueries({ queryKey: ['tickets'] });
		await vi.waitFor(() => expect(observer.getCurrentResult().isFetching).toBe(false));

		const requests = list_requests(host);
		expect(requests).toHaveLength(2);
		const data = observer.getCurrentResult().data!;
		expect(requests[1]!.searchParams.get('cursor')).toBe(data.pages[0]!.cursor);
		expect(ids(data)).toEqual([newest, ...sold]);
		unsubscribe();
	});

	it('a sale listed before the first read ends is replaced by that read', async () => {
		const client = new QueryClient();
		const key = query_keys.tickets(period.start, period.end);
		const early = { id: 'early' } as Ticket;
		client.setQueryData<PagedTickets>(key, (value) => prepend_ticket(value, early));
		expect(client.getQueryData(key)).toEqual({ pages: [{ cursor: '', tickets: [early] }], pageParams: [] });

		const { observer, unsubscribe } = await observe(client);
		expect(ids(observer.getCurrentResult().data)).not.toContain('early');
		expect(observer.getCurrentResult().data!.pages[0]!.tickets).toHaveLength(15);
		unsubscribe();
	});
});
