// The countdown as the terminal shows it. Durations are whole milliseconds; components truncate
// toward zero, so 179.6 s reads 02:59 and an hour and more drops its hours.

const SECONDS_SHOWN_AS_FULL = 180;

function components(ms: number): { minutes: number; seconds: number } {
	return { minutes: Math.trunc(ms / 60_000) % 60, seconds: Math.trunc(ms / 1000) % 60 };
}

/** "mm:ss", or nothing while there is no countdown yet. */
export function timer_text(ms: number | undefined): string | undefined {
	if (ms === undefined) return undefined;
	const { minutes, seconds } = components(ms);
	return `${String(minutes).padStart(2, '0')}:${String(seconds).padStart(2, '0')}`;
}

/** How far the last three minutes have gone, 0 to 100; negative with more left, and deliberately not clamped. */
export function progress_of(ms: number | undefined): number {
	if (ms === undefined) return 0;
	const { minutes, seconds } = components(ms);
	return 100 - ((minutes * 60 + seconds) / SECONDS_SHOWN_AS_FULL) * 100;
}
