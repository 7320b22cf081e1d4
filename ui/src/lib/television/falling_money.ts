// The coins and bills of the jackpot celebration, drawn once per page and reused by every celebration.

export interface Coin {
	id: number;
	/** Percent of the window width. */
	left: number;
	/** Pixels. */
	size: number;
	/** Seconds. */
	delay: number;
	duration: number;
	/** Pixels sideways. */
	swing: number;
}

export interface Bill {
	id: number;
	left: number;
	delay: number;
	duration: number;
	swing: number;
	/** Degrees in the plane. */
	rotate: number;
}

export const COINS = 25;
export const BILLS = 12;

/** `random` gives uniform numbers in [0, 1); each field takes a fresh one. */
export function make_coins(random: () => number = Math.random): Coin[] {
	return Array.from({ length: COINS }, (_, id) => ({
		id,
		left: 100 * random(),
		size: 35 + 30 * random(),
		delay: 2 * random(),
		duration: 1.5 + 2 * random(),
		swing: -30 + 60 * random()
	}));
}

export function make_bills(random: () => number = Math.random): Bill[] {
	return Array.from({ length: BILLS }, (_, id) => ({
		id,
		left: 100 * random(),
		delay: 2.5 * random(),
		duration: 2.5 + 2 * random(),
		swing: -40 + 80 * random(),
		rotate: -30 + 60 * random()
	}));
}
