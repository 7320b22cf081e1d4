import type { Game } from '$lib/api/records';
import { draw_origin, draw_schedule, seconds_late } from '$lib/game_clock/draw_schedule';

/** After this many seconds past the round's end the big-ball stage no longer replays. */
export const STAGE_SECONDS = 20;

export interface DrawPlan {
	/** Whole seconds from the latest round's end to now, truncated toward zero. */
	late: number;
	/** Timeline position of each ball, by its place in draw order. */
	starts: number[];
	/** The instant on the till's clock that the timelines' zero stands for (`draw_origin`). */
	origin: number;
}

export function draw_plan(latest: Game, time_offset: number, local_now: number = Date.now()): DrawPlan {
	return {
		late: seconds_late(latest, time_offset, local_now),
		starts: draw_schedule(latest, time_offset, local_now),
		origin: draw_origin(latest, time_offset, local_now)
	};
}

/** A number that has a cell on the board and a ball of its own. */
export function is_drawable(ball: unknown): ball is number {
	return Number.isInteger(ball) && (ball as number) >= 1 && (ball as number) <= 80;
}

/**
 * The stage's pops: each ball still to come, at its position. Nothing (the running stage
 * timeline goes on) once the draw is 20 s old.
 */
export function stage_pops(plan: DrawPlan): { index: number; at: number }[] | undefined {
	if (!(plan.late < STAGE_SECONDS)) return undefined;
	return plan.starts.flatMap((at, index) => (at > 0 ? [{ index, at }] : []));
}

/** A result row: the round and its balls in ascending order. */
export function result_row(game: Game): { round: number; balls: number[] } {
	const balls = Array.isArray(game.balls) ? game.balls.filter((ball) => typeof ball === 'number') : [];
	return { round: game.round, balls: [...balls].sort((a, b) => a - b) };
}
