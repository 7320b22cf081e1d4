import { useQueryClient } from '@tanstack/svelte-query';
import { onMount } from 'svelte';
import { shift_period } from '$lib/shift/shift_period.svelte';
import { countdown, game_in_progress } from './countdown_stores.svelte';
import { create_timer_worker } from './create_timer_worker';
import { RoundClock } from './round_clock';

/**
 * Installs the round countdown for the calling component's life. It writes `countdown` and
 * `game_in_progress`, marks the active round's pending tickets as drawing once bets close and
 * re-reads the round data after the round's end.
 */
export function round_countdown(): void {
	const client = useQueryClient();
	// The period as it is now: a later change on the report page applies from the next install.
	const period = { start: shift_period.start, end: shift_period.end };
	const clock = new RoundClock(client, period, () => create_timer_worker(), { countdown, game_in_progress });
	onMount(() => {
		clock.install();
		return () => clock.uninstall();
	});
}
