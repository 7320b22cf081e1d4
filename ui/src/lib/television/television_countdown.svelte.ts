import { useQueryClient } from '@tanstack/svelte-query';
import { onMount } from 'svelte';
import { countdown } from '$lib/game_clock/countdown_stores.svelte';
import { create_timer_worker } from '$lib/game_clock/create_timer_worker';
import { TelevisionClock } from './television_clock';

/**
 * Installs the television's countdown for the calling component's life; it writes the window's
 * `countdown` (and so `timer` and `progress`), which no other window shares.
 */
export function television_countdown(): void {
	const clock = new TelevisionClock(useQueryClient(), () => create_timer_worker(), countdown);
	onMount(() => {
		clock.install();
		return () => clock.uninstall();
	});
}
