import { onMount, untrack } from 'svelte';
import type { Game } from '$lib/api/records';
import { draw_plan, type DrawPlan } from './draw_plan';

/**
 * Replays a draw view for the calling component: when it is mounted, whenever the latest round
 * or the offset changes, and when the window is shown again; each time only while the latest
 * round has balls. `build` gets the latest round and its plan, worked out at that moment.
 */
export function replay_draw(
	latest: () => Game,
	time_offset: () => number,
	build: (game: Game, plan: DrawPlan) => void
): void {
	const replay = (game: Game, offset: number) => {
		if (Array.isArray(game.balls) && game.balls.length > 0) build(game, draw_plan(game, offset));
	};

	$effect(() => {
		const game = latest();
		const offset = time_offset();
		untrack(() => replay(game, offset));
	});

	onMount(() => {
		const on_visibility = () => {
			if (document.visibilityState === 'visible') replay(latest(), time_offset());
		};
		document.addEventListener('visibilitychange', on_visibility);
		return () => document.removeEventListener('visibilitychange', on_visibility);
	});
}
