import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SlipReset } from './slip_reset';

describe('emptying the slip while bets are closed', () => {
	beforeEach(() => vi.useFakeTimers());
	afterEach(() => vi.useRealTimers());

	it('empties it when the flag rises, then once a second until it falls', () => {
		const reset = vi.fn();
		const resetter = new SlipReset(reset);
		resetter.follow(false);
		expect(reset).not.toHaveBeenCalled();
		resetter.follow(true);
		expect(reset).toHaveBeenCalledTimes(1);
		vi.advanceTimersByTime(3000);
		expect(reset).toHaveBeenCalledTimes(4);
		resetter.follow(false);
		vi.advanceTimersByTime(3000);
		expect(reset).toHaveBeenCalledTimes(4);
	});

	it('a page shown while bets are closed empties the slip at once', () => {
		const reset = vi.fn();
		new SlipReset(reset).follow(true);
		expect(reset).toHaveBeenCalledTimes(1);
	});

	it('the flag read true again does not start a second timer; leaving the page stops it', () => {
		const reset = vi.fn();
		const resetter = new SlipReset(reset);
		resetter.follow(true);
		resetter.follow(true);
		vi.advanceTimersByTime(1000);
		expect(reset).toHaveBeenCalledTimes(2);
		resetter.stop();
		vi.advanceTimersByTime(5000);
		expect(reset).toHaveBeenCalledTimes(2);
	});
});
