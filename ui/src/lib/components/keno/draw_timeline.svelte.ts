import { untrack } from 'svelte';
import type { Game } from '$lib/api/records';
import { play_on_the_clock, type Discardable } from '$lib/game_clock/clocked_timeline';
import { draw_origin, draw_schedule } from '$lib/game_clock/draw_schedule';

/** A draw timeline as a view builds it, and what else the view lets go of with it. */
export interface DrawTimeline {
	timeline: gsap.core.Timeline;
	discard?: () => void;
}

/**
 * Keeps one draw timeline for the calling component: built on mount, again whenever the latest
 * round or the offset changes and when the window becomes visible, each time replacing the last;
 * discarded when the component goes away. Nothing is built while the round has no balls. The
 * timeline plays on the clock, so each ball comes at its second however the frames come.
 */
export function draw_timeline(
	latest: () => Game,
	time_offset: () => number,
	build: (game: Game, schedule: number[]) => DrawTimeline
): void {
	let current: Discardable | undefined;

	const discard = () => {
		current?.kill();
		current = undefined;
	};

	const rebuild = () => {
		discard();
		const game = latest();
		if (game.balls.length === 0) return;
		const now = Date.now();
		const offset = time_offset();
		const { timeline, discard: also } = build(game, draw_schedule(game, offset, now));
		const played = play_on_the_clock(timeline, draw_origin(game, offset, now));
		current = {
			kill: () => {
				played.kill();
				also?.();
			}
		};
	};

	$effect(() => {
		latest();
		time_offset();
		untrack(rebuild);
	});

	$effect(() => {
		const on_visibility = () => {
			if (document.visibilityState === 'visible') rebuild();
		};
		document.addEventListener('visibilitychange', on_visibility);
		return () => {
			document.removeEventListener('visibilitychange', on_visibility);
			discard();
		};
	});
}
