import type { TimerWorker } from '$lib/game_clock/round_clock';

/** A timer worker that records what it was told and ticks when the test says so. */
export class FakeWorker implements TimerWorker {
	readonly messages: string[] = [];
	terminated = false;
	onmessage: ((event: MessageEvent) => void) | null = null;
	postMessage(message: string) {
		this.messages.push(message);
	}
	terminate() {
		this.terminated = true;
	}
	tick() {
		this.onmessage?.({ data: 'tick' } as MessageEvent);
	}
}

/** Makes fake workers for a clock under test, each kept in `workers` in the order made. */
export function fake_workers(workers: FakeWorker[]): () => FakeWorker {
	return () => {
		const worker = new FakeWorker();
		workers.push(worker);
		return worker;
	};
}
