import type { Bet } from '$lib/host/records';

/** The envelope of every JSON answer of the back office. */
export interface ApiResponse<T = unknown> {
	code: number;
	message: string;
	data: T;
}

export interface Game {
	id: string;
	round: number;
	balls: number[];
	startAt: string;
	betsCloseAt: string;
	endAt: string;
	createdAt: string;
}

export type TicketState = 'PENDING' | 'LOSS' | 'WINNING' | 'CANCELED' | 'PAYED' | 'DRAWING';

export interface Ticket {
	id: string;
	state: TicketState;
	round: number;
	total: number;
	win: number;
	jackpot: number;
	balls: number[];
	bets: Bet[];
	cupon: string;
	createdAt: string;
	createdBy: string;
	datePay?: string;
	payedBy?: string;
}

export interface TicketPage {
	cursor?: string;
	tickets: Ticket[];
}

export interface User {
	userId: string;
	userName: string;
	role: string;
	isActive: boolean;
	metadata: { club_id: string; username: string };
}

export interface SignInResult {
	user: User;
	access_token: string;
}

export interface Jackpot {
	min: number;
	max: number;
	value: number;
}

export interface GameJackpot {
	cupon: string;
	value: number;
}

export interface Profit {
	balance: number;
	profit: number;
}

export interface Report {
	income: number;
	paid: number;
	profits: number;
}

export interface PayAllResult {
	ticketsPaid: number;
	totalPaid: number;
}

export interface CreatedTicket {
	cupon: string;
	round: number;
}

export interface RepeatedTicket {
	round: number;
	cupon: string;
	bets: Bet[];
}

const EPOCH = new Date(0).toISOString();

export const empty_game: Game = Object.freeze({
	id: '',
	round: 0,
	balls: [],
	startAt: EPOCH,
	betsCloseAt: EPOCH,
	endAt: EPOCH,
	createdAt: EPOCH
});

export const empty_user: User = Object.freeze({
	userId: '',
	userName: '',
	role: '',
	isActive: false,
	metadata: Object.freeze({ club_id: '', username: '' })
});

export const empty_jackpot: Jackpot = Object.freeze({ min: 0, max: 0, value: 0 });
export const empty_game_jackpot: GameJackpot = Object.freeze({ cupon: '', value: 0 });
export const empty_profit: Profit = Object.freeze({ balance: 0, profit: 0 });
export const empty_report: Report = Object.freeze({ income: 0, paid: 0, profits: 0 });
