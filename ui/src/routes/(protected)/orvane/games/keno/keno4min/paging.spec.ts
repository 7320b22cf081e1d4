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
import { in_view, watch_options } from './in_view';
import { ask_next_page } from './next_page';

describe('a row watching the viewport', () => {
	interface FakeObserver {
		callback: (entries: { isIntersecting: boolean }[]) => void;
		options: IntersectionObserverInit;
		observed: unknown[];
		disconnected: boolean;
	}
	let observers: FakeObserver[];

	// A row inside a scrolling frame inside the document.
	const frame = { parentElement: null, overflowY: 'auto' };
	const cell_parent = { parentElement: frame, overflowY: 'visible' };
	const row = { parentElement: cell_parent } as unknown as Element;

	beforeAll(() => {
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

	function watch(last: boolean) {
		observers = [];
		const onvisible = vi.fn();
		const action = in_view(row, { options: watch_options(last), onvisible });
		return { onvisible, observer: observers[0]!, action: action! };
	}

	it.each([
		{ last: true, rootMargin: '300px', threshold: 0.1 },
		{ last: false, rootMargin: '0px', threshold: 0 }
	])('last row $last: margin $rootMargin, threshold $threshold, measured against the scrolling frame', (c) => {
		const { observer } = watch(c.last);
		expect(observer.options).toEqual({ rootMargin: c.rootMargin, threshold: c.threshold, root: frame });
		expect(observer.observed).toEqual([row]);
	});

	it('reports only changes that leave the row in view, and stops watching when the row goes', () => {
		const { onvisible, observer, action } = watch(true);
		observer.callback([{ isIntersecting: false }]);
		expect(onvisible).not.toHaveBeenCalled();
		observer.callback([{ isIntersecting: true }]);
		observer.callback([{ isIntersecting: true }]);
		expect(onvisible).toHaveBeenCalledTimes(2);
		action.destroy!();
		expect(observer.disconnected).toBe(true);
	});

	it('keeps the watch it was drawn with when its parameters change', () => {
		const { observer, action } = watch(true);
		expect(action.update).toBeUndefined();
		expect(observers).toEqual([observer]);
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
