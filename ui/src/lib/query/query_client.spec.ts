import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

// The cache keeps other defaults on a server (no retries, no collection); it must see a page, as in the web view.
vi.hoisted(() => {
	Object.assign(globalThis, { window: globalThis });
});

import { onlineManager, QueryObserver, type QueryClient } from '@tanstack/svelte-query';
import { create_query_client } from './query_client';

// The pages build on these rules of the window's cache; a change of its options would break them.
// Each read goes through an observer, as a component's query does.
function observe<T>(client: QueryClient, key: string[], read: () => Promise<T>) {
	const observer = new QueryObserver(client, { queryKey: key, queryFn: read });
	const unsubscribe = observer.subscribe(() => undefined);
	return { observer, unsubscribe };
}

describe('the window query cache', () => {
	let client: QueryClient;

	beforeEach(() => {
		vi.useFakeTimers();
		client = create_query_client();
	});
	afterEach(() => {
		client.clear();
		vi.useRealTimers();
	});

	it('tries a failed read three more times, after 1, 2 and 4 seconds', async () => {
		const start = Date.now();
		const attempts: number[] = [];
		const { observer } = observe(client, ['profit'], () => {
			attempts.push(Date.now() - start);
			return Promise.reject(new Error('down'));
		});
		await vi.advanceTimersByTimeAsync(20_000);
		expect(attempts).toEqual([0, 1000, 3000, 7000]);
		expect(observer.getCurrentResult().status).toBe('error');
	});

	it('counts data as stale at once, and keeps the same value when a re-read answers the same record', async () => {
		const { observer } = observe(client, ['game_active'], async () => ({ id: 'g1', balls: [1, 2] }));
		await vi.advanceTimersByTimeAsync(0);
		const first = observer.getCurrentResult();
		expect(first.isStale).toBe(true);
		await observer.refetch();
		expect(observer.getCurrentResult().data).toBe(first.data);
	});

	it('drops a key five minutes after its last user went away', async () => {
		const { unsubscribe } = observe(client, ['jackpot'], async () => ({ value: 1 }));
		await vi.advanceTimersByTimeAsync(0);
		unsubscribe();
		await vi.advanceTimersByTimeAsync(5 * 60 * 1000 - 1);
		expect(client.getQueryData(['jackpot'])).toEqual({ value: 1 });
		await vi.advanceTimersByTimeAsync(2);
		expect(client.getQueryData(['jackpot'])).toBeUndefined();
	});

	it('never retries an action', async () => {
		let calls = 0;
		const mutation = client.getMutationCache().build(client, {
			mutationFn: () => {
				calls++;
				return Promise.reject(new Error('refused'));
			}
		});
		const failed = expect(mutation.execute(undefined)).rejects.toThrow('refused');
		await vi.advanceTimersByTimeAsync(10_000);
		await failed;
		expect(calls).toBe(1);
	});
});

describe('the window query cache while the web view reports no network', () => {
	let client: QueryClient;

	// Mounted, as the window's provider mounts it: only then does it follow the network's return.
	beforeEach(() => {
		client = create_query_client();
		client.mount();
		onlineManager.setOnline(false);
	});
	afterEach(() => {
		onlineManager.setOnline(true);
		client.unmount();
		client.clear();
	});

	it('sends an action at once and fails it on its own answer, never sending it again', async () => {
		let calls = 0;
		const mutation = client.getMutationCache().build(client, {
			mutationFn: () => {
				calls++;
				return Promise.reject(new Error('no connection'));
			}
		});
		await expect(mutation.execute(undefined)).rejects.toThrow('no connection');
		expect(calls).toBe(1);
		onlineManager.setOnline(true);
		await new Promise((settle) => setTimeout(settle, 10));
		expect(calls).toBe(1);
	});

	it('completes an action that its answer accepts', async () => {
		const mutation = client.getMutationCache().build(client, { mutationFn: async () => 'sold' });
		await expect(mutation.execute(undefined)).resolves.toBe('sold');
	});

	it('holds a read until the network returns', async () => {
		let reads = 0;
		const { observer, unsubscribe } = observe(client, ['profit'], async () => ++reads);
		await new Promise((settle) => setTimeout(settle, 10));
		expect({ reads, fetching: observer.getCurrentResult().fetchStatus }).toEqual({ reads: 0, fetching: 'paused' });
		onlineManager.setOnline(true);
		await vi.waitFor(() => expect(observer.getCurrentResult().data).toBe(1));
		unsubscribe();
	});
});
