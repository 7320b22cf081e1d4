import type { CreatedTicket, RepeatedTicket, Ticket } from '$lib/api/records';
import type { Bet } from '$lib/host/records';

export const INVALID_ANSWER = 'Respuesta no válida del servicio';

/** The new row of a sale, and the ticket that is printed. */
export function sold_ticket(id: string, bets: Bet[], answer: CreatedTicket, createdBy: string, now: Date): Ticket {
	return {
		id,
		state: 'PENDING',
		round: answer.round,
		total: bets.reduce((sum, bet) => sum + bet.money, 0),
		win: 0,
		balls: [],
		bets: bets.map((bet) => ({ nums: [...bet.nums], money: bet.money })),
		cupon: answer.cupon,
		createdAt: now.toISOString(),
		createdBy,
		jackpot: 0
	};
}

/** The repeated ticket under its new identity; its total and creation time stay those of the original. */
export function repeated_ticket(original: Ticket, id: string, answer: RepeatedTicket): Ticket {
	const record: Ticket = {
		...original,
		id,
		cupon: answer.cupon,
		round: answer.round,
		bets: answer.bets,
		state: 'PENDING',
		win: 0,
		jackpot: 0
	};
	delete record.datePay;
	return record;
}

// An accepted sale whose answer cannot make a row fails with its own text; the next read of the
// list shows what the back office holds.
export function checked_created(data: unknown): CreatedTicket {
	const answer = data as Partial<CreatedTicket> | null;
	if (typeof answer?.cupon !== 'string' || !Number.isInteger(answer.round)) throw new Error(INVALID_ANSWER);
	return answer as CreatedTicket;
}

export function checked_repeated(data: unknown): RepeatedTicket {
	const answer = checked_created(data) as Partial<RepeatedTicket>;
	if (!Array.isArray(answer.bets)) throw new Error(INVALID_ANSWER);
	return answer as RepeatedTicket;
}
