import { describe, expect, it } from 'vitest';
import { empty_game, type Game } from '$lib/api/records';
import { draw_origin, draw_schedule } from './draw_schedule';

const END = Date.parse('2025-03-02T00:05:00.000Z');
const latest: Game = {
	...empty_game,
	round: 41,
	balls: Array.from({ length: 20 }, (_, i) => i + 1),
	endAt: new Date(END).toISOString()
};

describe('the draw schedule', () => {
	it.each([
		['at the end', 0, Array.from({ length: 20 }, (_, i) => i + 1)],
		['5.7 s late', 5_700, [0, 0, 0, 0, 0, ...Array.from({ length: 15 }, (_, i) => i + 1)]],
		['25 s late', 25_000, Array(20).fill(0)],
		['2 s early', -2_000, Array.from({ length: 20 }, (_, i) => i + 3)],
		['1.5 s early (truncated toward zero)', -1_500, Array.from({ length: 20 }, (_, i) => i + 2)]
	])('computed %s', (_, late_ms, starts) => {
		expect(draw_schedule(latest, 0, END + late_ms)).toEqual(starts);
	});

	it('counts on the back-office clock: the offset is taken off the local clock', () => {
		// The till runs 5 s ahead, so a local 5 s after the end is the end itself.
		expect(draw_schedule(latest, 5_000, END + 5_000)[0]).toBe(1);
		expect(draw_schedule(latest, -3_000, END)[0]).toBe(0);
	});

	it('has nothing to schedule without balls, and shows an unreadable end at once', () => {
		expect(draw_schedule(empty_game, 0, Date.now())).toEqual([]);
		expect(draw_schedule({ ...latest, endAt: 'mañana' }, 0, END)).toEqual(Array(20).fill(0));
	});

	it.each([
		{ what: 'at the end', offset: 0, late_ms: 0 },
		{ what: '0.9 s late', offset: 0, late_ms: 900 },
		{ what: '5.7 s late', offset: 0, late_ms: 5_700 },
		{ what: '1.5 s early', offset: 0, late_ms: -1_500 },
		{ what: '0.4 s late on a till 5 s ahead', offset: 5_000, late_ms: 400 },
		{ what: '12.3 s late on a till 3 s behind', offset: -3_000, late_ms: 12_300 }
	])('played from its origin, each ball still to come starts at the end + i + 1 s: $what', ({ offset, late_ms }) => {
		const local_now = END + late_ms + offset;
		const origin = draw_origin(latest, offset, local_now);
		const starts = draw_schedule(latest, offset, local_now);
		// On the back-office clock, where a ball starts, and where the timeline is when it is built.
		const starts_at = starts.map((start) => origin - offset + start * 1000);
		starts.forEach((start, i) => {
			if (start > 0) expect(starts_at[i]).toBe(END + (i + 1) * 1000);
			else expect(starts_at[i]).toBeLessThanOrEqual(local_now - offset);
		});
		// The timeline is built less than a second away from its zero.
		expect(Math.abs(local_now - origin)).toBeLessThan(1000);
	});

	it('an unreadable end plays from the moment the timeline is built', () => {
		expect(draw_origin({ ...latest, endAt: 'mañana' }, 0, END + 123)).toBe(END + 123);
	});
});
