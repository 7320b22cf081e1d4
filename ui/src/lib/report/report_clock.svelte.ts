import dayjs from 'dayjs';
import { server_now } from '$lib/game_clock/server_now';

const clock_text = (ms: number) => dayjs(ms).format('hh:mm:ss A');

/**
 * The report's clock: the till's own time when it starts, then the back-office time once a
 * second, with whatever offset was last measured (0 until the host has answered).
 */
export class ReportClock {
	text = $state(clock_text(Date.now()));

	constructor(private readonly offset: () => number) {}

	/** Starts the ticking; returns the function that stops it. */
	start(): () => void {
		const timer = setInterval(() => {
			this.text = clock_text(server_now(this.offset()));
		}, 1000);
		return () => clearInterval(timer);
	}
}
