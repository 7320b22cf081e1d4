import type { Report } from '$lib/api/records';
import { format_cop } from '$lib/format/format_cop';

export interface ReportFigure {
	label: string;
	amount: string;
	colour: string;
}

/** The report's three cards; a loss turns the profit red, a profit of 0 stays green. */
export function report_figures(report: Report): ReportFigure[] {
	return [
		{ label: 'Ingresos', amount: format_cop(report.income), colour: 'var(--color-accent)' },
		{ label: 'Pagos', amount: format_cop(report.paid), colour: 'var(--color-danger)' },
		{
			label: 'Ganancias',
			amount: format_cop(report.profits),
			colour: report.profits < 0 ? 'var(--color-danger)' : 'var(--color-gain)'
		}
	];
}
