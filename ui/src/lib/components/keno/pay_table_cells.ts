import { KenoPayTable } from '$lib/games/keno/pay_table';

export interface PayCell {
	text: string;
	/** Zero pays nothing; other values take the colour of their row's parity. */
	kind: 'zero' | 'odd' | 'even';
}

/** The grid's rows, 0 to 10 matched numbers, each with its multipliers for 1 to 10 picked numbers. */
export function pay_table_rows(): { matched: number; cells: PayCell[] }[] {
	return KenoPayTable.map((row, matched) => ({
		matched,
		cells: row.map((value) => ({
			text: value === 0 ? '-' : String(value),
			kind: value === 0 ? 'zero' : matched % 2 === 1 ? 'odd' : 'even'
		}))
	}));
}
