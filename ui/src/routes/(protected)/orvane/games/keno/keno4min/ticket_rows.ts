import type { Ticket, TicketState } from '$lib/api/records';
import { format_cop } from '$lib/format/format_cop';
import { format_date_time } from '$lib/game_clock/format_date_time';

/** What the "Pagó" cell of a row holds: a button for the ticket's action, or a text. */
export type PayCell = { kind: 'pay' } | { kind: 'cancel' } | { kind: 'text'; text: string };

export function pay_cell(ticket: Ticket): PayCell {
	switch (ticket.state) {
		case 'WINNING':
			return { kind: 'pay' };
		case 'PENDING':
			return { kind: 'cancel' };
		case 'PAYED':
			return { kind: 'text', text: ticket.payedBy ?? '' };
		case 'DRAWING':
			return { kind: 'text', text: 'En partida' };
		default:
			return { kind: 'text', text: '-' };
	}
}

/** The backgrounds of rows whose state gives none: odd and even rows, counting from 1. */
export const STRIPES = { odd: 'var(--color-surface)', even: 'var(--color-row-stripe)' } as const;

/**
 * The row's background by its ticket's state; none for the states whose rows are striped. The
 * stripes lie under the rows, one row high, so a ticket put first repaints no other row.
 */
export function row_background(state: TicketState): string | undefined {
	switch (state) {
		case 'CANCELED':
			return 'var(--color-row-cancelled)';
		case 'PAYED':
		case 'WINNING':
			return 'var(--color-row-won)';
		case 'DRAWING':
			return 'var(--color-row-stripe)';
		default:
			return undefined;
	}
}

/** The table's rows: the pages' tickets in order, a ticket listed twice shown once, where first listed. */
export function table_rows(pages: readonly { tickets: readonly Ticket[] }[] | undefined): Ticket[] {
	const rows: Ticket[] = [];
	const seen = new Set<string>();
	for (const page of pages ?? []) {
		for (const ticket of page.tickets) {
			if (seen.has(ticket.id)) continue;
			seen.add(ticket.id);
			rows.push(ticket);
		}
	}
	return rows;
}

/** The "Premio" cell: the jackpot is added to the prize and flagged. */
export function prize_cell(ticket: Ticket): { jackpot: boolean; amount: string } {
	return { jackpot: ticket.jackpot > 0, amount: format_cop(ticket.win + ticket.jackpot) };
}

export function pay_date_cell(ticket: Ticket): string {
	return ticket.datePay ? format_date_time(ticket.datePay) : '-';
}
