import type { Ticket } from '$lib/api/records';
import type { Bet } from '$lib/host/records';

/**
 * What an accepted sale's answer tells of the new ticket. A field the answer does not carry in a
 * usable form is left out: the sale stands all the same, and the row shows what is known.
 */
export interface SaleAnswer {
	cupon?: string;
	round?: number;
	bets?: Bet[];
}

const is_bet = (bet: unknown): bet is Bet => {
	const line = bet as Partial<Bet> | null;
	return (
		typeof line === 'object' &&
		line !== null &&
		Array.isArray(line.nums) &&
		line.nums.every(Number.isInteger) &&
		typeof line.money === 'number'
	);
};

export function sale_answer(data: unknown): SaleAnswer {
	const answer = (typeof data === 'object' && data !== null ? data : {}) as Record<string, unknown>;
	const read: SaleAnswer = {};
	if (typeof answer.cupon === 'string') read.cupon = answer.cupon;
	if (Number.isInteger(answer.round)) read.round = answer.round as number;
	if (Array.isArray(answer.bets) && answer.bets.every(is_bet)) read.bets = answer.bets;
	return read;
}

/** Whether the answer gave every field the new row takes from it. */
export function answer_complete(answer: SaleAnswer, fields: readonly (keyof SaleAnswer)[]): boolean {
	return fields.every((field) => answer[field] !== undefined);
}

export const SALE_FIELDS = ['cupon', 'round'] as const;
export const REPEAT_FIELDS = ['cupon', 'round', 'bets'] as const;

/**
 * The new row of a sale, and the ticket that is printed. `active_round` stands in for a round the
 * answer did not give: the sale was made in the round on sale.
 */
export function sold_ticket(
	id: string,
	bets: Bet[],
	answer: SaleAnswer,
	createdBy: string,
	now: Date,
	active_round: number
): Ticket {
	return {
		id,
		state: 'PENDING',
		round: answer.round ?? active_round,
		total: bets.reduce((sum, bet) => sum + bet.money, 0),
		win: 0,
		balls: [],
		bets: bets.map((bet) => ({ nums: [...bet.nums], money: bet.money })),
		cupon: answer.cupon ?? '',
		createdAt: now.toISOString(),
		createdBy,
		jackpot: 0
	};
}

/**
 * The repeated ticket under its new identity; its total and creation time stay those of the
 * original, and so do its lines and round when the answer does not give them.
 */
export function repeated_ticket(original: Ticket, id: string, answer: SaleAnswer, active_round: number): Ticket {
	const record: Ticket = {
		...original,
		id,
		cupon: answer.cupon ?? '',
		round: answer.round ?? active_round,
		bets: answer.bets ?? original.bets,
		state: 'PENDING',
		win: 0,
		jackpot: 0
	};
	delete record.datePay;
	return record;
}
