import type { Action } from 'svelte/action';

/** How near the visible area the end of the list must come for the next page to be asked for. */
export const LOOK_AHEAD_PX = 300;

// The page frame scrolls inside its own container, not the document: measured against the
// document's viewport alone, a margin would never reach rows that the container hides.
export function scroll_container(node: Element): Element | null {
	for (let parent = node.parentElement; parent; parent = parent.parentElement) {
		if (/(auto|scroll)/.test(getComputedStyle(parent).overflowY)) return parent;
	}
	return null;
}

function visible_area(node: Element): { top: number; bottom: number } {
	return scroll_container(node)?.getBoundingClientRect() ?? { top: 0, bottom: window.innerHeight };
}

/** Whether the node lies, at this moment, within the look-ahead margin of the visible area. */
export function near_view(node: Element): boolean {
	const area = visible_area(node);
	const box = node.getBoundingClientRect();
	return box.top <= area.bottom + LOOK_AHEAD_PX && box.bottom >= area.top - LOOK_AHEAD_PX;
}

/**
 * Calls `onnear` whenever the node comes within the look-ahead margin of the visible area: when a
 * change of layout brings it there, and on every scroll that leaves it there. The scroll is
 * needed besides the observer: rows that arrive while the operator keeps scrolling to the end may
 * be drawn and scrolled past between two of the observer's samples, so that it never sees the
 * node leave and come back. A node that stays near without a scroll reports nothing more: its
 * owner asks again when what lies before it changes.
 */
export const end_of_list: Action<Element, () => void> = (node, onnear) => {
	const root = scroll_container(node);
	const observer = new IntersectionObserver(
		(entries) => {
			if (entries.some((entry) => entry.isIntersecting)) onnear();
		},
		{ root, rootMargin: `${LOOK_AHEAD_PX}px`, threshold: 0 }
	);
	observer.observe(node);
	// One measure per frame however many scroll events the frame brings.
	let frame = 0;
	const on_scroll = () => {
		if (frame !== 0) return;
		frame = requestAnimationFrame(() => {
			frame = 0;
			if (near_view(node)) onnear();
		});
	};
	const scrolled = root ?? window;
	scrolled.addEventListener('scroll', on_scroll, { passive: true });
	return {
		destroy: () => {
			observer.disconnect();
			scrolled.removeEventListener('scroll', on_scroll);
			cancelAnimationFrame(frame);
		}
	};
};

/**
 * How many of the body's rows start above the end of the look-ahead margin below the visible
 * area: the rows the operator sees, and those above them. Rows lie in order, so a binary search
 * measures a handful of them whatever their number.
 */
export function rows_to_view_end(body: HTMLTableSectionElement): number {
	const limit = visible_area(body).bottom + LOOK_AHEAD_PX;
	const rows = body.rows;
	let low = 0;
	let high = rows.length;
	while (low < high) {
		const middle = (low + high) >> 1;
		if (rows[middle]!.getBoundingClientRect().top <= limit) low = middle + 1;
		else high = middle;
	}
	return low;
}
