import type { Ticket } from '$lib/api/records';
import { KenoPayTable } from '$lib/games/keno/pay_table';
import type { Bet } from '$lib/host/records';

/** The card's heading: a prize wins over every state. */
export function detail_heading(ticket: Ticket): string {
	const lines = ticket.bets.length;
	if (ticket.win !== 0 || ticket.state === 'WINNING') return 'Felicitaciones';
	if (ticket.state === 'LOSS') return `Intenta de nuevo (${lines})`;
	if (ticket.state === 'CANCELED') return `Cancelada (${lines})`;
	return `Apuesta (${lines})`;
}

export interface DetailLine {
	nums: { n: number; drawn: boolean }[];
	money: number;
	multiplier: number;
	prize: number;
}

/**
 * A bet line with what it pays against the ticket's drawn numbers. Before the draw no number
 * is matched, so long lines already show what zero matches pay.
 */
export function detail_line(bet: Bet, balls: readonly number[]): DetailLine {
	const nums = bet.nums.map((n) => ({ n, drawn: balls.includes(n) }));
	const matched = nums.filter((num) => num.drawn).length;
	const multiplier = KenoPayTable[matched]?.[bet.nums.length - 1] ?? 0;
	return { nums, money: bet.money, multiplier, prize: multiplier * bet.money };
}

/** The ticket's creation time as the web view writes a local date and time for es-CO. */
export function detail_date(created_at: string): string {
	return new Date(created_at).toLocaleString('es-CO');
}
