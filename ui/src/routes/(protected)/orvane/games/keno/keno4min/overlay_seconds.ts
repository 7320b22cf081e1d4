import { server_now } from '$lib/game_clock/server_now';

/**
 * The overlay's figure: the seconds part of the time left to the round's end (59 down to 0, the
 * minutes dropped). Once the end has passed the figure stays as it was.
 */
export function overlay_seconds(
	previous: number,
	end_at: string,
	offset: number,
	local_now: number = Date.now()
): number {
	const seconds = Math.trunc((Date.parse(end_at) - server_now(offset, local_now)) / 1000) % 60;
	if (!(seconds >= 0)) return previous;
	return seconds + 0;
}
