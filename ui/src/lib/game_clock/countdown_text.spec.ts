import { describe, expect, it } from 'vitest';
import { progress_of, timer_text } from './countdown_text';

describe('the countdown as shown', () => {
	it.each([
		[179_600, '02:59'],
		[400, '00:00'],
		[0, '00:00'],
		[(3600 + 5 * 60 + 30) * 1000, '05:30'],
		[600_000, '10:00']
	])('%d ms reads %s', (ms, text) => {
		expect(timer_text(ms)).toBe(text);
	});

	it('shows nothing and no progress before the first tick', () => {
		expect(timer_text(undefined)).toBeUndefined();
		expect(progress_of(undefined)).toBe(0);
	});

	it.each([
		[179_600, 100 - (179 / 180) * 100],
		[18_000, 90],
		[17_000, 100 - (17 / 180) * 100],
		[9_000, 95],
		[8_000, 100 - (8 / 180) * 100],
		[400, 100],
		[0, 100]
	])('%d ms left gives progress %d', (ms, expected) => {
		expect(progress_of(ms)).toBe(expected);
	});

	it('crosses the bar colours’ thresholds between whole seconds, and is not clamped above three minutes', () => {
		expect(progress_of(17_000)).toBeGreaterThan(90);
		expect(progress_of(8_000)).toBeGreaterThan(95);
		expect(progress_of(179_600)).toBeCloseTo(0.56, 2);
		expect(progress_of(240_000)).toBeCloseTo(-33.33, 2);
	});
});
