import { InfiniteQueryObserver, QueryClient } from '@tanstack/svelte-query';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { start_backoffice_sim, type RunningSim } from '$lib/testing/backoffice_sim';
import { sign_in_seller } from '$lib/testing/signed_in_seller';
import { type HostStub } from '$lib/testing/host_stub';

const env = vi.hoisted(() => ({}) as Record<string, string>);
vi.mock('$env/dynamic/public', () => ({ env }));
// Starting the simulator and signing in hash passwords, slow by design.
vi.setConfig({ testTimeout: 30_000, hookTimeout: 60_000 });
vi.mock('$app/navigation', () => ({ goto: vi.fn(() => Promise.resolve()) }));

import { ticketService } from '$lib/services/ticket_service';
import type { Period } from '$lib/tickets/period';
import { shift_tickets_query } from '$lib/tickets/shift_tickets_query';
import { new_ticket_id } from '$lib/tickets/ticket_id';
import { end_of_list, near_view } from './in_view';
import { ask_next_page } from './next_page';

describe('the end of the list watching the visible area', () => {
	interface FakeObserver {
		callback: (entries: { isIntersecting: boolean }[]) => void;
		options: IntersectionObserverInit;
		observed: unknown[];
		disconnected: boolean;
	}
	let observers: FakeObserver[];

	// The end of the list inside a scrolling frame, 400 px high from 100 px down the window.
	const listeners = new Map<string, () => void>();
	const frame = {
		parentElement: null,
		overflowY: 'auto',
		getBoundingClientRect: () => ({ top: 100, bottom: 500 }),
		addEventListener: (type: string, listener: () => void) => listeners.set(type, listener),
		removeEventListener: (type: string) => listeners.delete(type)
	};
	const table_box = { parentElement: frame, overflowY: 'visible' };
	let end_top = 0;
	const end = { parentElement: table_box, getBoundingClientRect: () => ({ top: end_top, bottom: end_top + 1 }) };
	const node = end as unknown as Element;

	beforeAll(() => {
		vi.stubGlobal('requestAnimationFrame', (run: () => void) => {
			run();
			return 0;
		});
		vi.stubGlobal('cancelAnimationFrame', () => {});
		vi.stubGlobal(
			'getComputedStyle',
			(node: { overflowY: string }) => ({ overflowY: node.overflowY }) as CSSStyleDeclaration
		);
		vi.stubGlobal(
			'IntersectionObserver',
			class {
				record: FakeObserver;
				constructor(callback: FakeObserver['callback'], options: IntersectionObserverInit) {
					this.record = { callback, options, observed: [], disconnected: false };
					observers.push(this.record);
				}
				observe(node: unknown) {
					this.record.observed.push(node);
				}
				disconnect() {
					this.record.disconnected = true;
				}
			}
		);
	});
	afterAll(() => vi.unstubAllGlobals());

	it('watches with a 300 px margin around the scrolling frame, reports only coming near, and stops when it goes', () => {
		observers = [];
		const onnear = vi.fn();
		const action = end_of_list(node, onnear)!;
		const [observer] = observers;
		expect(observer!.options).toEqual({ root: frame, rootMargin: '300px', threshold: 0 });
		expect(observer!.observed).toEqual([node]);
		observer!.callback([{ isIntersecting: false }]);
		expect(onnear).not.toHaveBeenCalled();
		observer!.callback([{ isIntersecting: true }]);
		expect(onnear).toHaveBeenCalledTimes(1);
		action.destroy!();
		expect(observer!.disconnected).toBe(true);
		expect(listeners.has('scroll')).toBe(false);
	});

	it('every scroll of the frame that leaves it near reports, however the observer saw it', () => {
		observers = [];
		const onnear = vi.fn();
		const action = end_of_list(node, onnear)!;
		end_top = 2000;
		listeners.get('scroll')!();
		expect(onnear).not.toHaveBeenCalled();
		end_top = 480;
		listeners.get('scroll')!();
		listeners.get('scroll')!();
		expect(onnear).toHaveBeenCalledTimes(2);
		action.destroy!();
	});

	it.each([
		{ where: 'inside the frame', top: 300, near: true },
		{ where: '300 px below the frame', top: 800, near: true },
		{ where: '301 px below the frame', top: 801, near: false },
		{ where: '300 px above the frame', top: -201, near: true },
		{ where: 'far above the frame', top: -1000, near: false }
	])('$where it is near: $near', ({ top, near }) => {
		end_top = top;
		expect(near_view(node)).toBe(near);
	});
});

describe('asking for the next page', () => {
	const idle = { hasNextPage: true, isFetchingNextPage: false, isFetching: false };

	it.each([
		{ name: 'a next page and an idle list', state: idle, asks: true },
		{ name: 'no next page', state: { ...idle, hasNextPage: false }, asks: false },
		{ name: 'a next page being fetched', state: { ...idle, isFetchingNextPage: true, isFetching: true }, asks: false },
		{ name: 'the list being read again', state: { ...idle, isFetching: true }, asks: false }
	])('with $name asks: $asks', ({ state, asks }) => {
		const fetchNextPage = vi.fn(() => Promise.resolve());
		ask_next_page({ ...state, fetchNextPage });
		expect(fetchNextPage).toHaveBeenCalledTimes(asks ? 1 : 0);
	});
});

describe('paging the shift list against the back office', () => {
	let sim: RunningSim;
	let host: HostStub;
	const period: Period = (() => {
		const start = new Date();
		start.setHours(0, 0, 0, 0);
		const end = new Date();
		end.setHours(23, 59, 59, 999);
		return { start, end };
	})();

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
