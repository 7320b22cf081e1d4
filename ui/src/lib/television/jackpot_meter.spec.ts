import { describe, expect, it } from 'vitest';
import { jackpot_percent, segment_colour, segment_fill, SEGMENTS, value_characters } from './jackpot_meter';

const fills = (value: number, min: number) => {
	const pct = jackpot_percent({ min, max: 0, value });
	return Array.from({ length: SEGMENTS }, (_, n) => segment_fill(pct, n));
};

describe('the jackpot meter', () => {
	it.each([
		{ value: 500, min: 0, pct: 0, fill: [0, 0, 0, 0, 0, 0, 0, 0, 0, 0] },
		{ value: 55, min: 100, pct: 55, fill: [100, 100, 100, 100, 100, 5, 0, 0, 0, 0] },
		{ value: 125.5, min: 1000, pct: 13, fill: [100, 3, 0, 0, 0, 0, 0, 0, 0, 0] },
		{ value: 1000, min: 1000, pct: 100, fill: Array(10).fill(100) },
		{ value: 2500, min: 1000, pct: 250, fill: Array(10).fill(100) },
		{ value: 125, min: 1000, pct: 13, fill: [100, 3, 0, 0, 0, 0, 0, 0, 0, 0] },
		{ value: 0, min: 1000, pct: 0, fill: Array(10).fill(0) }
	])('value $value of min $min → $pct %', ({ value, min, pct, fill }) => {
		expect(jackpot_percent({ min, max: 0, value })).toBe(pct);
		expect(fills(value, min)).toEqual(fill);
	});

	it('an unreadable record shows an empty meter', () => {
		expect(fills(Number.NaN, 1000)).toEqual(Array(10).fill(0));
	});

	it('colours the segments green, then yellow, then red', () => {
		expect(Array.from({ length: SEGMENTS }, (_, n) => segment_colour(n))).toEqual([
			...Array(6).fill('green'),
			'yellow',
			'yellow',
			'red',
			'red'
		]);
	});

	it('boxes each digit of the grouped value and leaves the separators plain', () => {
		const characters = value_characters(1234567);
		expect(
			characters
				.filter((c) => c.digit)
				.map((c) => c.char)
				.join('')
		).toBe('1234567');
		const separators = characters.filter((c) => !c.digit);
		expect(separators).toHaveLength(2);
		expect(characters.map((c) => c.char).join('')).toBe(new Intl.NumberFormat().format(1234567));
	});
});
