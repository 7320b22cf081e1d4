import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { timer_handler } from './timer';

describe('the timer worker', () => {
	let ticks: number;
	let handle: (message: unknown) => void;

	beforeEach(() => {
		vi.useFakeTimers();
		ticks = 0;
		handle = timer_handler(() => ticks++);
	});
	afterEach(() => vi.useRealTimers());

	it('ticks once a second after "start", the first tick a second after it', () => {
		handle('start');
		vi.advanceTimersByTime(999);
		expect(ticks).toBe(0);
		vi.advanceTimersByTime(1);
		expect(ticks).toBe(1);
		vi.advanceTimersByTime(3000);
		expect(ticks).toBe(4);
	});

	it('a second "start" replaces the running interval instead of adding one', () => {
		handle('start');
		vi.advanceTimersByTime(600);
		handle('start');
		vi.advanceTimersByTime(999);
		expect(ticks).toBe(0);
		vi.advanceTimersByTime(2001);
		expect(ticks).toBe(3);
	});

	it('"stop" ends the ticking and leaves it idle until the next "start"', () => {
		handle('start');
		vi.advanceTimersByTime(2000);
		handle('stop');
		vi.advanceTimersByTime(5000);
		expect(ticks).toBe(2);
		handle('start');
		vi.advanceTimersByTime(1000);
		expect(ticks).toBe(3);
	});

	it('ignores any other message', () => {
		for (const message of ['tick', 'START', { type: 'start' }, 1, null]) handle(message);
		vi.advanceTimersByTime(5000);
		expect(ticks).toBe(0);
		handle('start');
		handle('pause');
		vi.advanceTimersByTime(1000);
		expect(ticks).toBe(1);
	});
});
