/** How long a first click waits for its second. */
export const DOUBLE_CLICK_MS = 300;

/**
 * A click handler with its own pending timer: a second click within 300 ms runs `double` at
 * once; a click left alone runs `single` when the timer runs out.
 */
export function double_click_guard(single: () => void, double: () => void): () => void {
	let pending: ReturnType<typeof setTimeout> | undefined;
	return () => {
		if (pending !== undefined) {
			clearTimeout(pending);
			pending = undefined;
			double();
			return;
		}
		pending = setTimeout(() => {
			pending = undefined;
			single();
		}, DOUBLE_CLICK_MS);
	};
}
