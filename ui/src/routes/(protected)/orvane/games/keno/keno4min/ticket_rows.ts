import type { Ticket, TicketState } from '$lib/api/records';
import { format_cop } from '$lib/format/format_cop';
import { format_date_time } from '$lib/game-clock/format_date_time';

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

/** The row's background; `position` counts the rows from 1. */
export function row_background(state: TicketState, position: number): string {
	switch (state) {
		case 'CANCELED':
			return 'oklch(93.6% 0.032 17.717)';
		case 'PAYED':
		case 'WINNING':
			return '#BBF7D0';
		case 'DRAWING':
			return '#fafafa';
		default:
			return position % 2 === 1 ? '#ffffff' : '#fafafa';
	}
}

/** The "Premio" cell: the jackpot is added to the prize and flagged. */
export function prize_cell(ticket: Ticket): { jackpot: boolean; amount: string } {
	return { jackpot: ticket.jackpot > 0, amount: format_cop(ticket.win + ticket.jackpot) };
}

export function pay_date_cell(ticket: Ticket): string {
	return ticket.datePay ? format_date_time(ticket.datePay) : '-';
}
