import { QueryClient } from '@tanstack/svelte-query';
import { RoundClock } from '$lib/game_clock/round_clock';
import { fake_workers, type FakeWorker } from './fake_worker';

/** The shift period of the clocks the rig builds. */
export const PERIOD = { start: new Date('2025-03-01T05:00:00.000Z'), end: new Date('2025-03-02T04:59:59.999Z') };

/** A round clock on a fresh query cache, with fake timer workers and a local time the test moves. */
export function round_clock_rig(now: { local: number }) {
	const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
	const workers: FakeWorker[] = [];
	const sink = { countdown: { current: undefined as number | undefined }, game_in_progress: { current: false } };
	const clock = new RoundClock(client, PERIOD, fake_workers(workers), sink, () => now.local);
	return { client, workers, sink, clock };
}
