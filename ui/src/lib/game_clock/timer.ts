export type TimerMessage = 'start' | 'stop' | 'tick';

/**
 * The timer worker's whole behaviour, apart from the worker's own messaging so it can run anywhere:
 * "start" (re)starts a 1000 ms interval that posts "tick", "stop" ends it, anything else is ignored.
 */
export function timer_handler(post: (message: 'tick') => void): (message: unknown) => void {
	let interval: ReturnType<typeof setInterval> | undefined;
	const stop = () => {
		if (interval !== undefined) clearInterval(interval);
		interval = undefined;
	};
	return (message) => {
		if (message === 'start') {
			stop();
			interval = setInterval(() => post('tick'), 1000);
		} else if (message === 'stop') {
			stop();
		}
	};
}
