import type { GameJackpot } from '$lib/api/records';
import { make_bills, make_coins, type Bill, type Coin } from './falling_money';

export const CELEBRATION_MS = 10_000;
export const JACKPOT_SOUND = '/assets/sounds/jackpot.mp3';

/** Plays the jingle once through a new audio element; a web view that refuses to play changes nothing. */
export function play_jackpot_sound(): void {
	try {
		void new Audio(JACKPOT_SOUND).play().catch(() => {});
	} catch {
		// No audio at all: the overlay still shows.
	}
}

/**
 * The jackpot overlay of one television page. Every new round-jackpot record with a winning
 * coupon shows it with the sound; it hides 10 s after the last such start. Its falling coins and
 * bills are drawn once, with the page, and every celebration shows the same ones.
 */
export class Celebration {
	shown = $state(false);
	readonly coins: Coin[];
	readonly bills: Bill[];
	#last: GameJackpot | undefined;
	#hide: ReturnType<typeof setTimeout> | undefined;

	constructor(
		private readonly play: () => void = play_jackpot_sound,
		random: () => number = Math.random
	) {
		this.coins = make_coins(random);
		this.bills = make_bills(random);
	}

	/** Hands over the query's data; an unchanged record (the cache keeps equal answers as one value) does nothing. */
	observe(data: GameJackpot): void {
		if (data === this.#last) return;
		this.#last = data;
		if (typeof data.cupon === 'string' && data.cupon !== '') this.#start();
	}

	dispose(): void {
		clearTimeout(this.#hide);
		this.#hide = undefined;
	}

	#start(): void {
		this.shown = true;
		this.play();
		clearTimeout(this.#hide);
		this.#hide = setTimeout(() => {
			this.shown = false;
			this.#hide = undefined;
		}, CELEBRATION_MS);
	}
}
