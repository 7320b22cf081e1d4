const RESET_EVERY_MS = 1000;

/**
 * While bets are closed the slip is emptied at once and then once a second, so lines loaded
 * meanwhile are gone at the next second. The page's own timer stands in for the clock's ticks:
 * a tick lowers and raises the flag in one go, which a reactive read cannot see.
 */
export function keep_slip_reset(in_progress: () => boolean, reset: () => void): void {
	$effect(() => {
		if (!in_progress()) return;
		reset();
		const timer = setInterval(reset, RESET_EVERY_MS);
		return () => clearInterval(timer);
	});
}
