/** Starts a new timer worker (idle until it is sent "start"). */
export function create_timer_worker(options: { name?: string } = {}): Worker {
	return new Worker(new URL('./timer.worker.ts', import.meta.url), { type: 'module', name: options.name });
}
