import { describe, expect, it } from 'vitest';
import { random_numbers } from './random_numbers';

const bytes_of = (...bytes: number[]) => {
	let next = 0;
	return () => bytes[next++]!;
};

describe('random lines', () => {
	it('maps each byte to 1 + (byte mod 80), drops repeats and keeps the order first drawn', () => {
		// 80 and 160 give 1 again, 95 gives 16 again.
		expect(random_numbers(4, bytes_of(0, 79, 80, 255, 160, 95, 3))).toEqual([1, 80, 16, 4]);
	});

	it("lines of 10 from the web view's crypto hold ten distinct numbers from 1 to 80", () => {
		for (let i = 0; i < 200; i++) {
			const line = random_numbers(10);
			expect(new Set(line).size).toBe(10);
			for (const n of line) expect(n >= 1 && n <= 80 && Number.isInteger(n)).toBe(true);
		}
	});
});
