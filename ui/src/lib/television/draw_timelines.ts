// The three draw animations of the television page, each on a fresh timeline from a draw plan,
// played on the clock from the plan's origin.
import { gsap } from 'gsap';
import { theme_colour } from '$lib/components/theme_colour';
import { play_on_the_clock, type Discardable } from '$lib/game_clock/clocked_timeline';
import { BALL_SECONDS } from '$lib/game_clock/draw_schedule';
import { stage_pops, type DrawPlan } from './draw_plan';

const FADE_SECONDS = 0.5;

/** Turns each drawn number's cell gold at its time, after the previous round's colours are cleared. */
export function paint_board(
	cells: HTMLElement[],
	cell_of: (ball: number) => HTMLElement | undefined,
	balls: number[],
	plan: DrawPlan
): Discardable {
	const unpainted = { backgroundColor: theme_colour('tv-cell'), color: theme_colour('on-fill') };
	const painted = { backgroundColor: theme_colour('tv-drawn'), color: theme_colour('tv-on-gold') };
	const timeline = gsap.timeline();
	timeline.set(cells, { clearProps: 'all' }, 0);
	balls.forEach((ball, i) => {
		const cell = cell_of(ball);
		if (!cell) return;
		timeline.fromTo(
			cell,
			{ ...unpainted },
			{
				...painted,
				fontWeight: 500,
				duration: BALL_SECONDS,
				ease: 'power2.inOut',
				immediateRender: false
			},
			plan.starts[i]
		);
	});
	return play_on_the_clock(timeline, plan.origin);
}

/** Rolls each strip ball in from the right end, turning twice anticlockwise, at its time. */
export function roll_strip(
	balls: (HTMLElement | null | undefined)[],
	inner_width: number,
	plan: DrawPlan
): Discardable {
	const timeline = gsap.timeline();
	balls.forEach((ball, i) => {
		if (!ball) return;
		timeline.fromTo(
			ball,
			{ opacity: 0, rotation: 0, x: inner_width - ball.offsetWidth },
			{ opacity: 1, rotation: -720, x: 0, duration: BALL_SECONDS, ease: 'power1.out' },
			plan.starts[i]
		);
	});
	return play_on_the_clock(timeline, plan.origin);
}

/**
 * Pops each ball still to come big on the stage, then fades it. Answers nothing once the draw
 * is 20 s old: the running timeline is left to go on.
 */
export function pop_stage(balls: (HTMLElement | null | undefined)[], plan: DrawPlan): Discardable | undefined {
	const pops = stage_pops(plan);
	if (!pops) return undefined;
	const timeline = gsap.timeline();
	// Balls shown by a timeline that was cut short would otherwise stay on the stage.
	timeline.set(
		balls.filter((ball) => ball !== undefined),
		{ opacity: 0, scale: 0 },
		0
	);
	for (const { index, at } of pops) {
		const ball = balls[index];
		if (!ball) continue;
		timeline.fromTo(
			ball,
			{ opacity: 0, scale: 0 },
			{ opacity: 1, scale: 1, duration: BALL_SECONDS, ease: 'back.out(1.7)', immediateRender: false },
			at
		);
		timeline.to(ball, { opacity: 0, duration: FADE_SECONDS, ease: 'back.out(1.7)' }, at + BALL_SECONDS);
	}
	return play_on_the_clock(timeline, plan.origin);
}
