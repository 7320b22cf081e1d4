import { describe, expect, it } from 'vitest';
import { format_cop } from './format_cop';

describe('format_cop', () => {
	// es-CO puts a no-break space between the sign and the figure.
	it.each([
		{ amount: 0, text: '$\u00a00' },
		{ amount: 1500, text: '$\u00a01.500' },
		{ amount: 1234567, text: '$\u00a01.234.567' },
		{ amount: 999.6, text: '$\u00a01.000' },
		{ amount: -25000, text: '-$\u00a025.000' }
	])('$amount reads "$text"', ({ amount, text }) => {
		expect(format_cop(amount)).toBe(text);
	});
});
