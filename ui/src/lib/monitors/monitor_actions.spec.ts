import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Monitor } from '$lib/host/window';
import { install_window_host_stub, type WindowHostStub } from '$lib/testing/window_host_stub';
import {
	close_television,
	IDENTIFICATION_MS,
	open_television,
	reattach,
	restart_television,
	stop_all,
	test_monitors,
	toggle_television
} from './monitor_actions';
import { MonitorWindows } from './monitor_windows.svelte';

function monitor(name: string, x = 0, width = 1920, height = 1080): Monitor {
	return { name, position: { x, y: 0 }, size: { width, height }, scaleFactor: 1 };
}

const FIRST = monitor('\\\\.\\DISPLAY1');
const SECOND = monitor('\\\\.\\DISPLAY2', 1920, 1280, 1024);

/** Lets the stub's later deliveries (close, destroyed events) happen. */
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function gate(): { promise: Promise<void>; open(): void } {
	let open!: () => void;
	const promise = new Promise<void>((resolve) => (open = resolve));
	return { promise, open };
}

describe('the monitor manager', () => {
	let host: WindowHostStub;
	let windows: MonitorWindows;

	beforeEach(() => {
		host = install_window_host_stub();
		windows = new MonitorWindows();
	});

	describe('Open', () => {
		it('creates the television window where the monitor is, and records it only on the created notice', async () => {
			const created = gate();
			host.creation_gate = created.promise;
			const opening = open_television(SECOND, windows);
			await settle();
			expect(host.created).toEqual([
				{
					label: 'DISPLAY2',
					url: '/orvane/vistel/games/keno/keno4min',
					x: 1920,
					y: 0,
					width: 1280,
					height: 1024,
					focus: false,
					fullscreen: true
				}
			]);
			expect(windows.size).toBe(0);
			created.open();
			await opening;
			expect(windows.entries()).toEqual([['\\\\.\\DISPLAY2', 'DISPLAY2']]);
		});

		it('records nothing and keeps no listener when the window cannot be created', async () => {
			host.windows.push('DISPLAY2');
			await open_television(SECOND, windows);
			expect(windows.size).toBe(0);
			expect(host.listening('orvane://destroyed')).toBe(0);
		});

		it('drops the entry when the window is destroyed by other means, and stops listening', async () => {
			await open_television(FIRST, windows);
			host.destroy('DISPLAY1');
			await settle();
			expect(windows.has(FIRST.name)).toBe(false);
			expect(host.listening('orvane://destroyed')).toBe(0);
		});

		it('ignores destroyed events of other windows', async () => {
			await open_television(FIRST, windows);
			await open_television(SECOND, windows);
			host.destroy('DISPLAY2');
			await settle();
			expect(windows.entries()).toEqual([[FIRST.name, 'DISPLAY1']]);
		});
	});

	describe('Close', () => {
		it('asks the recorded window to close and forgets it once answered', async () => {
			await open_television(FIRST, windows);
			await close_television(FIRST, windows);
			expect(host.close_requests).toEqual(['DISPLAY1']);
			expect(windows.size).toBe(0);
		});

		it.each([
			{ case: 'no entry', prepare: () => {} },
			{ case: 'an entry whose window is gone', prepare: (w: MonitorWindows) => w.record(FIRST.name, 'DISPLAY1') }
		])('with $case it closes nothing and leaves the record as it was', async ({ prepare }) => {
			prepare(windows);
			const before = windows.entries();
			await close_television(FIRST, windows);
			expect(host.close_requests).toEqual([]);
			expect(windows.entries()).toEqual(before);
		});

		it('play/stop closes a recorded window and opens a missing one', async () => {
			await toggle_television(FIRST, windows);
			expect(windows.has(FIRST.name)).toBe(true);
			await toggle_television(FIRST, windows);
			expect(windows.has(FIRST.name)).toBe(false);
			expect(host.close_requests).toEqual(['DISPLAY1']);
		});
	});

	describe('Restart', () => {
		it('opens anew once the old window has freed its label, and its late destroyed event keeps the new entry', async () => {
			await open_television(FIRST, windows);
			await restart_television(FIRST, windows);
			await settle();
			expect(host.close_requests).toEqual(['DISPLAY1']);
			expect(host.created.map((options) => options.label)).toEqual(['DISPLAY1', 'DISPLAY1']);
			expect(host.windows).toEqual(['main', 'DISPLAY1']);
			expect(windows.entries()).toEqual([[FIRST.name, 'DISPLAY1']]);
			// The new window is still watched.
			host.destroy('DISPLAY1');
			await settle();
			expect(windows.size).toBe(0);
		});

		it('replaces an entry whose window had gone', async () => {
			windows.record(FIRST.name, 'DISPLAY1_0');
			await restart_television(FIRST, windows);
			expect(windows.entries()).toEqual([[FIRST.name, 'DISPLAY1']]);
		});
	});

	describe('Re-attach', () => {
		it.each([
			{
				case: 'the first label that begins with the monitor label, in the framework order',
				open: ['DISPLAY10', 'DISPLAY1'],
				names: ['DISPLAY1', 'DISPLAY10'],
				expected: [
					['DISPLAY1', 'DISPLAY10'],
					['DISPLAY10', 'DISPLAY10']
				]
			},
			{
				case: 'an identification window still open',
				open: ['DISPLAY2_1'],
				names: ['\\\\.\\DISPLAY2'],
				expected: [['\\\\.\\DISPLAY2', 'DISPLAY2_1']]
			},
			{ case: 'never the main window', open: [], names: ['ma'], expected: [] },
			{ case: 'never for a name without label characters', open: ['DUMMY0'], names: ['\\\\.\\'], expected: [] }
		])('takes $case', async ({ open, names, expected }) => {
			host.windows.push(...open);
			await reattach(
				names.map((name) => monitor(name)),
				windows
			);
			expect(windows.entries()).toEqual(expected);
			expect(host.listening('orvane://destroyed')).toBe(0);
		});

		it('replaces entries it finds and removes none', async () => {
			host.windows.push('DISPLAY1');
			windows.record('DISPLAY1', 'old');
			windows.record('DISPLAY3', 'DISPLAY3');
			await reattach([monitor('DISPLAY1'), monitor('DISPLAY3')], windows);
			expect(windows.entries()).toEqual([
				['DISPLAY1', 'DISPLAY1'],
				['DISPLAY3', 'DISPLAY3']
			]);
		});

		it('a window taken over and then closed elsewhere keeps its entry', async () => {
			host.windows.push('DISPLAY1');
			await reattach([FIRST], windows);
			host.destroy('DISPLAY1');
			await settle();
			expect(windows.has(FIRST.name)).toBe(true);
		});
	});

	describe('Stop all', () => {
		it('empties the record at once and then closes every recorded window still open', async () => {
			await open_television(FIRST, windows);
			await open_television(SECOND, windows);
			windows.record('gone', 'DISPLAY9');
			stop_all(windows);
			expect(windows.size).toBe(0);
			expect(host.close_requests).toEqual([]);
			await settle();
			expect(host.close_requests.sort()).toEqual(['DISPLAY1', 'DISPLAY2']);
			expect(host.windows).toEqual(['main']);
			// The destroyed events of those windows find nothing left to remove.
			expect(windows.size).toBe(0);
		});

		it('a window opened again right after keeps its entry when the old destroyed event comes late', async () => {
			await open_television(FIRST, windows);
			stop_all(windows);
			await settle();
			await open_television(FIRST, windows);
			expect(windows.entries()).toEqual([[FIRST.name, 'DISPLAY1']]);
		});
	});

	describe('Test monitors', () => {
		beforeEach(() => {
			vi.useFakeTimers();
		});
		afterEach(() => {
			vi.useRealTimers();
		});

		it('opens an identification window per monitor and closes each 3 s after it was created', async () => {
			host.monitors = [FIRST, SECOND, monitor('HDMI-3', 3200, 800, 600)];
			await test_monitors();
			expect(host.created).toEqual([
				{
					label: 'DISPLAY1_0',
					url: '/monitors?monitor=1&resolution=1920x1080',
					x: 0,
					y: 0,
					width: 1920,
					height: 1080,
					fullscreen: true,
					parent: 'main'
				},
				{
					label: 'DISPLAY2_1',
					url: '/monitors?monitor=2&resolution=1280x1024',
					x: 1920,
					y: 0,
					width: 1280,
					height: 1024,
					fullscreen: true,
					parent: 'main'
				},
				{
					label: 'HDMI-3_2',
					url: '/monitors?monitor=3&resolution=800x600',
					x: 3200,
					y: 0,
					width: 800,
					height: 600,
					fullscreen: true,
					parent: 'main'
				}
			]);
			await vi.advanceTimersByTimeAsync(IDENTIFICATION_MS - 1);
			expect(host.close_requests).toEqual([]);
			await vi.advanceTimersByTimeAsync(1);
			expect(host.close_requests).toEqual(['DISPLAY1_0', 'DISPLAY2_1', 'HDMI-3_2']);
			expect(host.windows).toEqual(['main']);
		});

		it('a second press while they are open is refused for the labels in use; the first ones close on their own timers', async () => {
			host.monitors = [FIRST, SECOND];
			await test_monitors();
			await vi.advanceTimersByTimeAsync(1000);
			await test_monitors();
			expect(host.created.map((options) => options.label)).toEqual(['DISPLAY1_0', 'DISPLAY2_1']);
			await vi.advanceTimersByTimeAsync(2000);
			expect(host.close_requests).toEqual(['DISPLAY1_0', 'DISPLAY2_1']);
			await vi.advanceTimersByTimeAsync(IDENTIFICATION_MS);
			expect(host.close_requests).toEqual(['DISPLAY1_0', 'DISPLAY2_1']);
		});

		it('records nothing and leaves the television windows alone', async () => {
			host.monitors = [FIRST];
			await open_television(FIRST, windows);
			await test_monitors();
			await vi.advanceTimersByTimeAsync(IDENTIFICATION_MS);
			expect(windows.entries()).toEqual([[FIRST.name, 'DISPLAY1']]);
			expect(host.windows).toEqual(['main', 'DISPLAY1']);
		});
	});
});

describe('MonitorWindows', () => {
	it('an Open releases only the entry it recorded itself', () => {
		const windows = new MonitorWindows();
		const first = Symbol('first');
		const second = Symbol('second');
		windows.record('A', 'A', first);
		windows.record('A', 'A', second);
		windows.release('A', first);
		expect(windows.get('A')).toBe('A');
		windows.release('A', second);
		expect(windows.has('A')).toBe(false);
	});
});
