import type { Game } from '$lib/api/records';
import { server_now } from './server_now';

/**
 * The start, in seconds on a fresh timeline, of each ball of the latest round: one a second from
 * a second after its end; balls already due when the timeline is built all start at once.
 */
export function draw_schedule(latest: Game, time_offset: number, local_now: number = Date.now()): number[] {
	const late = Math.trunc((server_now(time_offset, local_now) - Date.parse(latest.endAt)) / 1000);
	// An end time that cannot be read shows the result at once rather than never.
	if (!Number.isFinite(late)) return latest.balls.map(() => 0);
	return latest.balls.map((_, i) => Math.max(i + 1 - late, 0));
}

/** Each ball animates for this long from its start. */
export const BALL_SECONDS = 1;
