import type { Action } from 'svelte/action';

/** How a row watches the viewport: the last row looks ahead so the next page is there before it is needed. */
export function watch_options(last: boolean): IntersectionObserverInit {
	return last ? { rootMargin: '300px', threshold: 0.1 } : { rootMargin: '0px', threshold: 0 };
}

export interface InViewParams {
	options: IntersectionObserverInit;
	/** Called whenever the node reports a change of its visibility and is in view. */
	onvisible: () => void;
}

// The page frame scrolls inside its own container, not the document: measured against the
// document's viewport alone, a margin would never reach rows that the container hides.
function scroll_container(node: Element): Element | null {
	for (let parent = node.parentElement; parent; parent = parent.parentElement) {
		if (/(auto|scroll)/.test(getComputedStyle(parent).overflowY)) return parent;
	}
	return null;
}

/** Watches the node with the settings it was first drawn with; later parameters are ignored on purpose. */
export const in_view: Action<Element, InViewParams> = (node, { options, onvisible }) => {
	const observer = new IntersectionObserver(
		(entries) => {
			if (entries.some((entry) => entry.isIntersecting)) onvisible();
		},
		{ ...options, root: scroll_container(node) }
	);
	observer.observe(node);
	return { destroy: () => observer.disconnect() };
};
