import { QueryClient } from '@tanstack/svelte-query';
import { describe, expect, it, vi } from 'vitest';
import { today } from '$lib/testing/today';
import { install_host_stub } from '$lib/testing/host_stub';

const env = vi.hoisted(() => ({}) as Record<string, string>);
vi.mock('$env/dynamic/public', () => ({ env }));
vi.mock('$app/navigation', () => ({ goto: vi.fn(() => Promise.resolve()) }));

import { query_keys } from '$lib/api/query_keys';
import type { Ticket } from '$lib/api/records';
import type { PagedTickets } from './paged_tickets';
import type { Period } from './period';
import { shift_tickets_query } from './shift_tickets_query';

const period: Period = today();

describe('a ticket page the table cannot draw', () => {
	it('fails the read and keeps what the list held', async () => {
		const { start_fake_peer } = await import('$lib/testing/fake_peer');
		const peer = await start_fake_peer({
			'keno4min/tickets': (_request, response) =>
				response
					.writeHead(200, { 'Content-Type': 'application/json' })
					.end('{"code":200,"message":"","data":{"cursor":""}}')
		});
		env.PUBLIC_BASE_URL = peer.base_url;
		install_host_stub();
		const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
		const held: PagedTickets = { pages: [{ cursor: '', tickets: [{ id: 'held' } as Ticket] }], pageParams: [''] };
		client.setQueryData(query_keys.tickets(period.start, period.end), held);

		await expect(client.fetchInfiniteQuery(shift_tickets_query(period))).rejects.toThrow('Lista de tickets no válida');
		expect(client.getQueryData(query_keys.tickets(period.start, period.end))).toBe(held);
		await peer.stop();
	});
});
