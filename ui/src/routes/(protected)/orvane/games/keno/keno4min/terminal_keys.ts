export interface TerminalKeyActions {
	space(): void;
	enter(): void;
}

/**
 * Every key press on the window, wherever the focus is (open dialogs included), loses its default
 * action, so Space and Enter never press a focused button and the page never scrolls by keyboard.
 * Returns the function that stops the handling.
 */
export function listen_terminal_keys(target: EventTarget, actions: TerminalKeyActions): () => void {
	const on_key = (event: Event) => {
		event.preventDefault();
		const key = (event as KeyboardEvent).key;
		if (key === ' ') actions.space();
		else if (key === 'Enter') actions.enter();
	};
	// The capture phase runs before any handler on the way to the focused element.
	target.addEventListener('keydown', on_key, { capture: true });
	return () => target.removeEventListener('keydown', on_key, { capture: true });
}
