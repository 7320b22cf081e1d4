import type { Monitor } from '$lib/host/window';

export const NO_SIGNAL = '/assets/images/preview_no_signal.png';
export const TILL = '/assets/images/preview_orvane.png';
export const TELEVISION = '/assets/images/preview_keno4min.png';

/**
 * The preview pictures over a card's frame, back to front: no signal on a monitor showing
 * nothing of ours, the till on the main window's monitor, television where a window is recorded.
 */
export function previews(card: { monitor: Monitor; current: Monitor | null; showing: boolean }): string[] {
	const on_main = card.current !== null && card.current.name === card.monitor.name;
	const pictures: string[] = [];
	if (!on_main && !card.showing) pictures.push(NO_SIGNAL);
	if (on_main) pictures.push(TILL);
	if (card.showing) pictures.push(TELEVISION);
	return pictures;
}
