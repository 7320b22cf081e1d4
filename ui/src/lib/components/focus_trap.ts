import { createFocusTrap } from 'focus-trap';
import type { Action } from 'svelte/action';

/**
 * Keeps keyboard focus inside the node while it is shown and gives it back where it was
 * afterwards; Escape calls `on_escape`, which closes the dialog and so ends the trap.
 */
export const focus_trap: Action<HTMLElement, () => void> = (node, on_escape) => {
	const trap = createFocusTrap(node, {
		fallbackFocus: node,
		allowOutsideClick: true,
		returnFocusOnDeactivate: true,
		escapeDeactivates: () => {
			on_escape();
			return false;
		}
	});
	trap.activate();
	return { destroy: () => trap.deactivate() };
};
