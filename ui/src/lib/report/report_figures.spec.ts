import { describe, expect, it } from 'vitest';
import { format_cop } from '$lib/format/format_cop';
import { report_figures } from './report_figures';

describe('the report cards', () => {
	it.each([
		{ profits: 0, colour: 'var(--color-gain)' },
		{ profits: 1, colour: 'var(--color-gain)' },
		{ profits: -1, colour: 'var(--color-danger)' },
		{ profits: -0.5, colour: 'var(--color-danger)' }
	])('a profit of $profits shows in $colour', ({ profits, colour }) => {
		expect(report_figures({ income: 0, paid: 0, profits })[2]).toMatchObject({ label: 'Ganancias', colour });
	});

	it('shows income in gold and payments in red, each as a peso amount', () => {
		expect(report_figures({ income: 1_234_567, paid: 8000, profits: 1_226_567 })).toEqual([
			{ label: 'Ingresos', amount: format_cop(1_234_567), colour: 'var(--color-accent)' },
			{ label: 'Pagos', amount: format_cop(8000), colour: 'var(--color-danger)' },
			{ label: 'Ganancias', amount: format_cop(1_226_567), colour: 'var(--color-gain)' }
		]);
	});
});
