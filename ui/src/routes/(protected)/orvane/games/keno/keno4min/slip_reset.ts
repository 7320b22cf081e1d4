const RESET_EVERY_MS = 1000;

/**
 * While bets are closed the slip is emptied at once and then once a second, so lines loaded
 * meanwhile are gone at the next second. This timer stands in for the clock's ticks: a tick
 * lowers and raises the flag in one go, which a reactive read of the flag cannot see.
 */
export class SlipReset {
	#timer: ReturnType<typeof setInterval> | undefined;

	constructor(private readonly reset: () => void) {}

	/** Called with the flag on showing the page and at each of its changes. */
	follow(in_progress: boolean): void {
		if (in_progress === (this.#timer !== undefined)) return;
		if (!in_progress) {
			this.stop();
			return;
		}
		this.reset();
		this.#timer = setInterval(this.reset, RESET_EVERY_MS);
	}

	stop(): void {
		clearInterval(this.#timer);
		this.#timer = undefined;
	}
}
