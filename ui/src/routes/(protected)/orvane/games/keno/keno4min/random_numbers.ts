import { BALLS } from './board';

function crypto_byte(): number {
	const byte = new Uint8Array(1);
	globalThis.crypto.getRandomValues(byte);
	return byte[0]!;
}

/**
 * k distinct numbers in the order first drawn, each 1 + (byte mod 80); repeats are dropped.
 * The plain modulo is the till's rule: 1 to 16 come up a little more often.
 */
export function random_numbers(k: number, next_byte: () => number = crypto_byte): number[] {
	const drawn: number[] = [];
	while (drawn.length < k) {
		const n = 1 + (next_byte() % BALLS);
		if (!drawn.includes(n)) drawn.push(n);
	}
	return drawn;
}
