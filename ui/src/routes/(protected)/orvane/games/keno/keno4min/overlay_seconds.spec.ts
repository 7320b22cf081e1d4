import { describe, expect, it } from 'vitest';
import { overlay_seconds } from './overlay_seconds';

const END = '2025-03-02T00:05:00.000Z';
const end = Date.parse(END);

describe('the in-progress seconds', () => {
	it.each([
		{ name: '75 s left shows 15', left_ms: 75_000, offset: 0, figure: 15 },
		{ name: '59.9 s left shows 59', left_ms: 59_900, offset: 0, figure: 59 },
		{ name: '0.5 s left shows 0', left_ms: 500, offset: 0, figure: 0 },
		{ name: 'the offset moves the back-office clock', left_ms: 10_000, offset: -5_000, figure: 5 },
		{ name: 'an exact minute left shows 0', left_ms: 60_000, offset: 0, figure: 0 }
	])('$name', ({ left_ms, offset, figure }) => {
		expect(overlay_seconds(42, END, offset, end - left_ms)).toBe(figure);
	});

	it.each([
		{ name: 'past the end by more than a second', local_now: end + 1_500, end_at: END },
		{ name: 'an unreadable end', local_now: end, end_at: '' }
	])('keeps the figure it had when $name', ({ local_now, end_at }) => {
		expect(overlay_seconds(7, end_at, 0, local_now)).toBe(7);
	});

	it('within the last second past the end the figure reads 0, never -0', () => {
		expect(Object.is(overlay_seconds(7, END, 0, end + 300), 0)).toBe(true);
	});
});
