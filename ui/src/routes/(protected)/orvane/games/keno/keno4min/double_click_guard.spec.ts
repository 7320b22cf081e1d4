import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { double_click_guard } from './double_click_guard';

describe('double_click_guard', () => {
	let log: string[];
	let click: () => void;

	beforeEach(() => {
		vi.useFakeTimers();
		log = [];
		click = double_click_guard(
			() => log.push(`hint ${Date.now()}`),
			() => log.push(`act ${Date.now()}`)
		);
	});
	afterEach(() => vi.useRealTimers());

	/** Clicks at the given times (ms from 0), then lets every timer run out. */
	function clicks_at(...times: number[]): string[] {
		vi.setSystemTime(0);
		let now = 0;
		for (const at of times) {
			vi.advanceTimersByTime(at - now);
			now = at;
			click();
		}
		vi.runAllTimers();
		return log;
	}

	it.each([
		{ name: 'one click hints 300 ms later and acts never', times: [0], expected: ['hint 300'] },
		{ name: 'two clicks 299 ms apart act at the second, without a hint', times: [0, 299], expected: ['act 299'] },
		{ name: 'two clicks 300 ms apart are two single clicks', times: [0, 300], expected: ['hint 300', 'hint 600'] },
		{
			name: 'three quick clicks act once, then hint after the third',
			times: [0, 100, 200],
			expected: ['act 100', 'hint 500']
		},
		{ name: 'four quick clicks act twice', times: [0, 50, 100, 150], expected: ['act 50', 'act 150'] }
	])('$name', ({ times, expected }) => {
		expect(clicks_at(...times)).toEqual(expected);
	});

	it('nothing runs before the 300 ms are up', () => {
		click();
		vi.advanceTimersByTime(299);
		expect(log).toEqual([]);
		vi.advanceTimersByTime(1);
		expect(log).toHaveLength(1);
	});

	it('each handler has its own timer', () => {
		vi.setSystemTime(0);
		const other: string[] = [];
		const other_click = double_click_guard(
			() => other.push('hint'),
			() => other.push('act')
		);
		click();
		other_click();
		vi.runAllTimers();
		expect(log).toEqual(['hint 300']);
		expect(other).toEqual(['hint']);
	});
});
