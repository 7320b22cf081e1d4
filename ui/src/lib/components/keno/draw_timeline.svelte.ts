import { untrack } from 'svelte';
import type { Game } from '$lib/api/records';
import { draw_schedule } from '$lib/game-clock/draw_schedule';

/** What a component's draw timeline must let go of when it is replaced. */
export interface Discardable {
	kill(): void;
}

/**
 * Keeps one draw timeline for the calling component: built on mount, again whenever the latest
 * round or the offset changes and when the window becomes visible, each time replacing the last;
 * discarded when the component goes away. Nothing is built while the round has no balls.
 */
export function draw_timeline(
	latest: () => Game,
	time_offset: () => number,
	build: (game: Game, schedule: number[]) => Discardable
): void {
	let current: Discardable | undefined;

	const rebuild = () => {
		current?.kill();
		current = undefined;
		const game = latest();
		if (game.balls.length > 0) current = build(game, draw_schedule(game, time_offset()));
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
			current?.kill();
			current = undefined;
		};
	});
}
