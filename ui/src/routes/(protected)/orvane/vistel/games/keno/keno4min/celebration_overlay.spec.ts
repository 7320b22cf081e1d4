import { render } from 'svelte/server';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Celebration, CELEBRATION_MS } from '$lib/television/celebration.svelte';
import CelebrationOverlay from './CelebrationOverlay.svelte';

/** Where the overlay's coins and bills stand across the window, in the order drawn. */
function falling_money(body: string): { coins: number[]; bills: number[] } {
	const lefts = (kind: string) =>
		[...body.matchAll(new RegExp(`class="${kind}[^"]*" style="left: ([^%]+)%`, 'g'))].map((found) => Number(found[1]));
	return { coins: lefts('coin'), bills: lefts('bill') };
}

describe('the celebration overlay', () => {
	beforeEach(() => vi.useFakeTimers());
	afterEach(() => vi.useRealTimers());

	it('shows at every celebration the coins and bills that were drawn once, with the page', () => {
		let draws = 0;
		const random = () => (++draws % 97) / 97;
		const celebration = new Celebration(() => {}, random);
		const drawn_with_the_page = draws;
		const shown = [];
		for (const cupon of ['000000000001', '000000000002']) {
			celebration.observe({ cupon, value: 1_000_000 });
			expect(celebration.shown).toBe(true);
			const { body } = render(CelebrationOverlay, {
				props: { jackpot: { cupon, value: 1_000_000 }, coins: celebration.coins, bills: celebration.bills }
			});
			shown.push(falling_money(body));
			vi.advanceTimersByTime(CELEBRATION_MS);
			expect(celebration.shown).toBe(false);
		}
		celebration.dispose();
		expect(draws).toBe(drawn_with_the_page);
		const drawn = {
			coins: celebration.coins.map((coin) => coin.left),
			bills: celebration.bills.map((bill) => bill.left)
		};
		expect(shown).toEqual([drawn, drawn]);
		expect(drawn.coins).toHaveLength(25);
		expect(drawn.bills).toHaveLength(12);
	});
});
