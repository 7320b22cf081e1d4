/** Rows drawn beyond each edge of the visible area, so a scroll shows drawn rows before the next frame's update. */
export const OVERSCAN_ROWS = 10;

/** Rows drawn before the table has been measured: more than the tallest screen shows. */
export const FIRST_WINDOW_ROWS = 40;

/** The rows `first` up to, not including, `end` of the list. */
export interface RowWindow {
	first: number;
	end: number;
}

/** Where the list's body lies against the visible area, in the same units as its rows. */
export interface BodyPlacement {
	/** The visible area's top less the body's top: negative while the body starts below it. */
	view_top: number;
	view_height: number;
	row_height: number;
}

/**
 * The rows to draw: those the visible area shows, and `OVERSCAN_ROWS` either side. The rows all
 * have one height, so the place of every row follows from the body's place without measuring it.
 */
export function row_window(placement: BodyPlacement, count: number): RowWindow {
	const { view_top, view_height, row_height } = placement;
	if (!(row_height > 0)) return { first: 0, end: Math.min(count, FIRST_WINDOW_ROWS) };
	const clamp = (row: number, low: number) => Math.min(count, Math.max(low, row));
	const first = clamp(Math.floor(view_top / row_height) - OVERSCAN_ROWS, 0);
	return { first, end: clamp(Math.ceil((view_top + view_height) / row_height) + OVERSCAN_ROWS, first) };
}

/** How many rows start no further than `depth` below the body's top. */
export function rows_starting_within(depth: number, row_height: number, count: number): number {
	if (!(row_height > 0) || depth < 0) return 0;
	return Math.min(count, Math.floor(depth / row_height) + 1);
}

export function same_window(a: RowWindow, b: RowWindow): boolean {
	return a.first === b.first && a.end === b.end;
}
