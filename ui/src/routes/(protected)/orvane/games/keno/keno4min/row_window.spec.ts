import { describe, expect, it } from 'vitest';

import { rows_to_view_end } from './in_view';
import { FIRST_WINDOW_ROWS, OVERSCAN_ROWS, row_window } from './row_window';

// Rows 44 px high under a visible area ten rows high.
const ROW = 44;
const at = (view_top: number) => ({ view_top, view_height: 10 * ROW, row_height: ROW });

describe('the rows the table draws', () => {
	it.each([
		{
			where: 'the body starting 200 px below the visible top',
			view_top: -200,
			count: 2000,
			first: 0,
			end: 6 + OVERSCAN_ROWS
		},
		{ where: 'the view at the top', view_top: 0, count: 2000, first: 0, end: 10 + OVERSCAN_ROWS },
		{ where: 'one pixel past a row', view_top: 45, count: 2000, first: 0, end: 12 + OVERSCAN_ROWS },
		{ where: 'the view in the middle', view_top: 100 * ROW, count: 2000, first: 90, end: 120 },
		{ where: 'the view at the end', view_top: 190 * ROW, count: 200, first: 180, end: 200 },
		{ where: 'fewer rows than the view holds', view_top: 0, count: 5, first: 0, end: 5 },
		{ where: 'the view past every row', view_top: 300 * ROW, count: 200, first: 200, end: 200 },
		{ where: 'no rows', view_top: 0, count: 0, first: 0, end: 0 }
	])('with $where: rows $first to $end', ({ view_top, count, first, end }) => {
		expect(row_window(at(view_top), count)).toEqual({ first, end });
	});

	it('before the rows can be measured, draws the first rows', () => {
		expect(row_window({ view_top: 0, view_height: 1000, row_height: 0 }, 2000)).toEqual({
			first: 0,
			end: FIRST_WINDOW_ROWS
		});
		expect(row_window({ view_top: 0, view_height: 1000, row_height: NaN }, 3)).toEqual({ first: 0, end: 3 });
	});
});

describe('the rows up to the end of the look-ahead below the view', () => {
	it.each([
		// 300 px of look-ahead below ten rows: rows starting at 0 to 740 px.
		{ where: 'the view at the top', view_top: 0, count: 2000, rows: 17 },
		{ where: 'the view 100 rows down', view_top: 100 * ROW, count: 2000, rows: 117 },
		{ where: 'fewer rows than that', view_top: 0, count: 5, rows: 5 },
		{ where: 'the body beyond the look-ahead', view_top: -1000, count: 2000, rows: 0 }
	])('with $where: $rows', ({ view_top, count, rows }) => {
		expect(rows_to_view_end(at(view_top), count)).toBe(rows);
	});
});
