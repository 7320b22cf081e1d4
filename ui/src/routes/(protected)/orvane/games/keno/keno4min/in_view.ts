import type { Action } from 'svelte/action';
import { rows_starting_within, type BodyPlacement } from './row_window';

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
	const stop_scrolls = after_scrolls(root, () => {
		if (near_view(node)) onnear();
	});
	return {
		destroy: () => {
			observer.disconnect();
			stop_scrolls();
		}
	};
};

/** Calls `onchange` after every scroll of the area that shows the node, and whenever that area's size changes. */
export const view_changes: Action<Element, () => void> = (node, onchange) => {
	const root = scroll_container(node);
	const stop_scrolls = after_scrolls(root, onchange);
	const resizes = new ResizeObserver(() => onchange());
	resizes.observe(root ?? document.documentElement);
	return {
		destroy: () => {
			stop_scrolls();
			resizes.disconnect();
		}
	};
};

/**
 * Runs `run` at the animation frame after a scroll of `root` (the window when none), once however many
 * scroll events the frame brings; the returned function stops it.
 */
function after_scrolls(root: Element | null, run: () => void): () => void {
	let frame = 0;
	const on_scroll = () => {
		if (frame !== 0) return;
		frame = requestAnimationFrame(() => {
			frame = 0;
			run();
		});
	};
	const scrolled = root ?? window;
	scrolled.addEventListener('scroll', on_scroll, { passive: true });
	return () => {
		scrolled.removeEventListener('scroll', on_scroll);
		cancelAnimationFrame(frame);
	};
}

/**
 * Where the list's body lies against the visible area. Its rows share one height, so the body's
 * height over the number of rows is that height, whichever rows are drawn.
 */
export function body_placement(body: HTMLTableSectionElement, count: number): BodyPlacement {
	const area = visible_area(body);
	const box = body.getBoundingClientRect();
	return {
		view_top: area.top - box.top,
		view_height: area.bottom - area.top,
		row_height: count > 0 ? box.height / count : 0
	};
}

/**
 * How many of the rows start above the end of the look-ahead margin below the visible area: the
 * rows the operator sees, and those above them.
 */
export function rows_to_view_end(placement: BodyPlacement, count: number): number {
	return rows_starting_within(placement.view_top + placement.view_height + LOOK_AHEAD_PX, placement.row_height, count);
}
