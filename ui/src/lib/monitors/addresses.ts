import type { Monitor } from '$lib/host/window';

/** The page the television windows show. */
export const TELEVISION_PAGE = '/orvane/vistel/games/keno/keno4min';

/** The identification page for the monitor at this 1-based place. */
export function identification_page(place: number, size: Monitor['size']): string {
	return `/monitors?monitor=${place}&resolution=${size.width}x${size.height}`;
}
