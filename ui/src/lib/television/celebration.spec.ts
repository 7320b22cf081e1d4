import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { empty_game_jackpot } from '$lib/api/records';
import { Celebration, CELEBRATION_MS } from './celebration.svelte';
import { BILLS, COINS, make_bills, make_coins } from './falling_money';

describe('the jackpot celebration', () => {
	let plays: number;
	let celebration: Celebration;

	beforeEach(() => {
		vi.useFakeTimers();
		plays = 0;
		celebration = new Celebration(() => plays++);
	});
	afterEach(() => {
		celebration.dispose();
		vi.useRealTimers();
	});

	it('shows with the sound for a winning coupon and hides 10 s later', () => {
		celebration.observe(empty_game_jackpot);
		expect(celebration.shown).toBe(false);
		celebration.observe({ cupon: '000123456789', value: 1_500_000 });
		expect(celebration.shown).toBe(true);
		expect(plays).toBe(1);
		vi.advanceTimersByTime(CELEBRATION_MS - 1);
		expect(celebration.shown).toBe(true);
		vi.advanceTimersByTime(1);
		expect(celebration.shown).toBe(false);
	});

	it('a further win restarts the 10 s with the sound; other changes leave the pending hide alone', () => {
		celebration.observe({ cupon: 'A', value: 1 });
		vi.advanceTimersByTime(6000);
		celebration.observe({ cupon: 'B', value: 2 });
		expect(plays).toBe(2);
		vi.advanceTimersByTime(6000);
		expect(celebration.shown).toBe(true);
		celebration.observe(empty_game_jackpot);
		vi.advanceTimersByTime(4000);
		expect(celebration.shown).toBe(false);
	});

	it('the same record handed over again does not celebrate again', () => {
		const won = { cupon: 'A', value: 1 };
		celebration.observe(won);
		vi.advanceTimersByTime(CELEBRATION_MS);
		celebration.observe(won);
		expect(celebration.shown).toBe(false);
		expect(plays).toBe(1);
	});

	it('disposing stops a pending hide', () => {
		celebration.observe({ cupon: 'A', value: 1 });
		celebration.dispose();
		expect(vi.getTimerCount()).toBe(0);
	});
});

describe('the falling money', () => {
	it.each([
		{
			r: 0,
			coin: { left: 0, size: 35, delay: 0, duration: 1.5, swing: -30 },
			bill: { left: 0, delay: 0, duration: 2.5, swing: -40, rotate: -30 }
		},
		{
			r: 0.5,
			coin: { left: 50, size: 50, delay: 1, duration: 2.5, swing: 0 },
			bill: { left: 50, delay: 1.25, duration: 3.5, swing: 0, rotate: 0 }
		}
	])('with r = $r every field lands where its range says', ({ r, coin, bill }) => {
		const coins = make_coins(() => r);
		const bills = make_bills(() => r);
		expect(coins).toHaveLength(COINS);
		expect(bills).toHaveLength(BILLS);
		expect(coins[24]).toEqual({ id: 24, ...coin });
		expect(bills[11]).toEqual({ id: 11, ...bill });
	});

	it('takes a fresh random number for every field', () => {
		let calls = 0;
		make_coins(() => (calls++ % 10) / 10);
		expect(calls).toBe(COINS * 5);
	});
});
