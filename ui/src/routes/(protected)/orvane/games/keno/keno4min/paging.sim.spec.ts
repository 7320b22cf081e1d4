import { InfiniteQueryObserver, QueryClient } from '@tanstack/svelte-query';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { today } from '$lib/testing/today';
import { start_backoffice_sim, type RunningSim } from '$lib/testing/backoffice_sim';
import { sign_in_seller } from '$lib/testing/signed_in_seller';
import type { HostStub } from '$lib/testing/host_stub';

const env = vi.hoisted(() => ({}) as Record<string, string>);
vi.mock('$env/dynamic/public', () => ({ env }));
// Starting the simulator and signing in hash passwords, slow by design.
vi.setConfig({ testTimeout: 30_000, hookTimeout: 60_000 });
vi.mock('$app/navigation', () => ({ goto: vi.fn(() => Promise.resolve()) }));

import { ticketService } from '$lib/services/ticket_service';
import type { Period } from '$lib/tickets/period';
import { shift_tickets_query } from '$lib/tickets/shift_tickets_query';
import { new_ticket_id } from '$lib/tickets/ticket_id';
import { ask_next_page } from './next_page';

describe('paging the shift list against the back office', () => {
	let sim: RunningSim;
	let host: HostStub;
	const period: Period = today();

	beforeAll(async () => {
		sim = await start_backoffice_sim(['--round-seconds', '900', '--close-seconds', '1']);
		({ host } = await sign_in_seller(sim.base_url));
		for (let i = 0; i < 16; i++) {
			await ticketService.create_ticket(new_ticket_id(), { bets: [{ nums: [i + 1], money: 500 }] });
		}
	});
	afterAll(() => sim.stop());
	afterEach(() => {
		host.requests.length = 0;
	});

	const list_requests = () => host.requests.filter((r) => r.url.includes('keno4min/tickets?')).length;

	async function first_page() {
		const observer = new InfiniteQueryObserver(new QueryClient(), shift_tickets_query(period));
		const unsubscribe = observer.subscribe(() => {});
		await vi.waitFor(() => expect(observer.getCurrentResult().isFetching).toBe(false));
		host.requests.length = 0;
		return { observer, unsubscribe, list: () => observer.getCurrentResult() };
	}

	it('rows reporting in view while the next page loads ask once; after the last page nothing more', async () => {
		const { list, unsubscribe } = await first_page();
		ask_next_page(list());
		ask_next_page(list());
		ask_next_page(list());
		await vi.waitFor(() => expect(list().isFetching).toBe(false));
		expect(list_requests()).toBe(1);
		expect(list().data!.pages.flatMap((p) => p.tickets)).toHaveLength(16);

		ask_next_page(list());
		expect(list_requests()).toBe(1);
		unsubscribe();
	});

	it('a row in view during a read of the whole list asks for nothing', async () => {
		const { observer, list, unsubscribe } = await first_page();
		const read = observer.refetch();
		ask_next_page(list());
		await read;
		expect(list_requests()).toBe(1);
		expect(list().data!.pages).toHaveLength(1);
		unsubscribe();
	});
});
