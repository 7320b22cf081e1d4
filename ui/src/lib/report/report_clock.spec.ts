import dayjs from 'dayjs';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ReportClock } from './report_clock.svelte';

describe('the report clock', () => {
	const TILL_NOW = new Date(2025, 2, 2, 15, 4, 5, 0).getTime();
	const text = (ms: number) => dayjs(ms).format('hh:mm:ss A');

	beforeEach(() => {
		vi.useFakeTimers();
		vi.setSystemTime(TILL_NOW);
	});
	afterEach(() => vi.useRealTimers());

	it.each([
		{
			name: 'a till 2.5 s ahead shows 2.5 s earlier',
			offset: 2500,
			shown: ['03:04:05 PM', '03:04:03 PM', '03:04:04 PM']
		},
		{
			name: 'with no answer it runs on the till time',
			offset: 0,
			shown: ['03:04:05 PM', '03:04:06 PM', '03:04:07 PM']
		},
		{ name: 'a till behind shows later', offset: -61_000, shown: ['03:04:05 PM', '03:05:07 PM', '03:05:08 PM'] }
	])('$name, ticking once a second', ({ offset, shown }) => {
		const clock = new ReportClock(() => offset);
		const seen = [clock.text];
		const stop = clock.start();
		vi.advanceTimersByTime(999);
		expect(clock.text).toBe(shown[0]);
		vi.advanceTimersByTime(1);
		seen.push(clock.text);
		vi.advanceTimersByTime(1000);
		seen.push(clock.text);
		stop();
		expect(seen).toEqual(shown);
	});

	it('takes the offset as it is at each tick, and stops when told', () => {
		let offset = 0;
		const clock = new ReportClock(() => offset);
		const stop = clock.start();
		offset = 10_000;
		vi.advanceTimersByTime(1000);
		expect(clock.text).toBe(text(TILL_NOW + 1000 - 10_000));
		stop();
		vi.advanceTimersByTime(5000);
		expect(clock.text).toBe(text(TILL_NOW + 1000 - 10_000));
	});

	it('writes twelve-hour times with AM and PM', () => {
		vi.setSystemTime(new Date(2025, 2, 2, 0, 7, 9));
		expect(new ReportClock(() => 0).text).toBe('12:07:09 AM');
	});
});
