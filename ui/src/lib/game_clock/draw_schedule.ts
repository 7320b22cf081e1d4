import type { Game } from '$lib/api/records';
import { server_now } from './server_now';

/**
 * The start, in seconds on a fresh timeline, of each ball of the latest round: one a second from
 * a second after its end; balls already due when the timeline is built all start at once.
 */
export function draw_schedule(latest: Game, time_offset: number, local_now: number = Date.now()): number[] {
	const late = seconds_late(latest, time_offset, local_now);
	// An end time that cannot be read shows the result at once rather than never.
	if (!Number.isFinite(late)) return latest.balls.map(() => 0);
	return latest.balls.map((_, i) => Math.max(i + 1 - late, 0));
}

/**
 * The instant, on the till's own clock, that a schedule's timeline zero stands for: the round's
 * end plus the whole seconds it was late. A timeline played from there puts ball i at its place
 * on the back-office clock, the end plus i + 1 s, whatever fraction of a second it was built late.
 */
export function draw_origin(latest: Game, time_offset: number, local_now: number = Date.now()): number {
	const late = seconds_late(latest, time_offset, local_now);
	if (!Number.isFinite(late)) return local_now;
	return Date.parse(latest.endAt) + late * 1000 + time_offset;
}

/** Whole seconds from the round's end to now on the back-office clock, truncated toward zero. */
export function seconds_late(latest: Game, time_offset: number, local_now: number): number {
	return Math.trunc((server_now(time_offset, local_now) - Date.parse(latest.endAt)) / 1000);
}

/** Each ball animates for this long from its start. */
export const BALL_SECONDS = 1;
