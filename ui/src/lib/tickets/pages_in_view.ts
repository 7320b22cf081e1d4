/**
 * How many pages of the shift's list keep on screen what the operator sees: the table measures it
 * while it is shown. A read of the whole list needs no more than these pages; the ones after them
 * come back page by page as the operator scrolls to them.
 */
let measure: (() => number) | undefined;

/** Makes `count` the measure while the caller is shown; the returned function ends that. */
export function measure_pages_in_view(count: () => number): () => void {
	measure = count;
	return () => {
		if (measure === count) measure = undefined;
	};
}

/** The pages in view, or nothing when no table measures them. */
export function pages_in_view(): number | undefined {
	return measure?.();
}
