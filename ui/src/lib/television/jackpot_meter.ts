import type { Jackpot } from '$lib/api/records';

export const SEGMENTS = 10;

/** How full the meter is: the value as a whole percentage of the drop point, halves rounded up. */
export function jackpot_percent(jackpot: Jackpot): number {
	if (jackpot.min === 0) return 0;
	const pct = Math.round((jackpot.value * 100) / jackpot.min);
	// A record the meter cannot read shows empty rather than as broken widths.
	return Number.isFinite(pct) ? pct : 0;
}

/**
 * The fill of segment n (0–9) in percent of its track: full from 10 × (n + 1) on, empty below
 * 10 × n, and in between the points past 10 × n taken as percent of the track (0–9 %).
 */
export function segment_fill(pct: number, n: number): number {
	if (pct >= 10 * (n + 1)) return 100;
	if (pct < 10 * n) return 0;
	return pct - 10 * n;
}

export type SegmentColour = 'green' | 'yellow' | 'red';

export function segment_colour(n: number): SegmentColour {
	if (n <= 5) return 'green';
	if (n <= 7) return 'yellow';
	return 'red';
}

/** The value in the web view's own number format, one entry per character; digits get a box. */
export function value_characters(value: number): { char: string; digit: boolean }[] {
	return [...new Intl.NumberFormat().format(value)].map((char) => ({ char, digit: char >= '0' && char <= '9' }));
}
