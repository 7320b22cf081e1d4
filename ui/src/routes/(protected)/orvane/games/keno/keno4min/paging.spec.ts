import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';

import { end_of_list, near_view } from './in_view';
import { ask_next_page } from './next_page';

describe('the end of the list watching the visible area', () => {
	interface FakeObserver {
		callback: (entries: { isIntersecting: boolean }[]) => void;
		options: IntersectionObserverInit;
		observed: unknown[];
		disconnected: boolean;
	}
	let observers: FakeObserver[];

	// The end of the list inside a scrolling frame, 400 px high from 100 px down the window.
	const listeners = new Map<string, () => void>();
	const frame = {
		parentElement: null,
		overflowY: 'auto',
		getBoundingClientRect: () => ({ top: 100, bottom: 500 }),
		addEventListener: (type: string, listener: () => void) => listeners.set(type, listener),
		removeEventListener: (type: string) => listeners.delete(type)
	};
	const table_box = { parentElement: frame, overflowY: 'visible' };
	let end_top = 0;
	const end = { parentElement: table_box, getBoundingClientRect: () => ({ top: end_top, bottom: end_top + 1 }) };
	const node = end as unknown as Element;

	beforeAll(() => {
		vi.stubGlobal('requestAnimationFrame', (run: () => void) => {
			run();
			return 0;
		});
		vi.stubGlobal('cancelAnimationFrame', () => {});
		vi.stubGlobal(
			'getComputedStyle',
			(node: { overflowY: string }) => ({ overflowY: node.overflowY }) as CSSStyleDeclaration
		);
		vi.stubGlobal(
			'IntersectionObserver',
			class {
				record: FakeObserver;
				constructor(callback: FakeObserver['callback'], options: IntersectionObserverInit) {
					this.record = { callback, options, observed: [], disconnected: false };
					observers.push(this.record);
				}
				observe(node: unknown) {
					this.record.observed.push(node);
				}
				disconnect() {
					this.record.disconnected = true;
				}
			}
		);
	});
	afterAll(() => vi.unstubAllGlobals());

	it('watches with a 300 px margin around the scrolling frame, reports only coming near, and stops when it goes', () => {
		observers = [];
		const onnear = vi.fn();
		const action = end_of_list(node, onnear)!;
		const [observer] = observers;
		expect(observer!.options).toEqual({ root: frame, rootMargin: '300px', threshold: 0 });
		expect(observer!.observed).toEqual([node]);
		observer!.callback([{ isIntersecting: false }]);
		expect(onnear).not.toHaveBeenCalled();
		observer!.callback([{ isIntersecting: true }]);
		expect(onnear).toHaveBeenCalledTimes(1);
		action.destroy!();
		expect(observer!.disconnected).toBe(true);
		expect(listeners.has('scroll')).toBe(false);
	});

	it('every scroll of the frame that leaves it near reports, however the observer saw it', () => {
		observers = [];
		const onnear = vi.fn();
		const action = end_of_list(node, onnear)!;
		end_top = 2000;
		listeners.get('scroll')!();
		expect(onnear).not.toHaveBeenCalled();
		end_top = 480;
		listeners.get('scroll')!();
		listeners.get('scroll')!();
		expect(onnear).toHaveBeenCalledTimes(2);
		action.destroy!();
	});

	it.each([
		{ where: 'inside the frame', top: 300, near: true },
		{ where: '300 px below the frame', top: 800, near: true },
		{ where: '301 px below the frame', top: 801, near: false },
		{ where: '300 px above the frame', top: -201, near: true },
		{ where: 'far above the frame', top: -1000, near: false }
	])('$where it is near: $near', ({ top, near }) => {
		end_top = top;
		expect(near_view(node)).toBe(near);
	});
});

describe('asking for the next page', () => {
	const idle = { hasNextPage: true, isFetchingNextPage: false, isFetching: false };

	it.each([
		{ name: 'a next page and an idle list', state: idle, asks: true },
		{ name: 'no next page', state: { ...idle, hasNextPage: false }, asks: false },
		{ name: 'a next page being fetched', state: { ...idle, isFetchingNextPage: true, isFetching: true }, asks: false },
		{ name: 'the list being read again', state: { ...idle, isFetching: true }, asks: false }
	])('with $name asks: $asks', ({ state, asks }) => {
		const fetchNextPage = vi.fn(() => Promise.resolve());
		ask_next_page({ ...state, fetchNextPage });
		expect(fetchNextPage).toHaveBeenCalledTimes(asks ? 1 : 0);
	});
});
