// What the monitor manager does with windows. Each operation acts on the framework and on the
// record; the framework's refusals (a label still in use, a window already gone) are not shown.
import { onDestroyed } from '$lib/host/event';
import { createWebviewWindow } from '$lib/host/webview';
import { availableMonitors, closeWindow, getAllWindows, type Monitor } from '$lib/host/window';
import { identification_page, TELEVISION_PAGE } from './addresses';
import { monitor_windows, type MonitorWindows } from './monitor_windows.svelte';
import { identification_label, monitor_window_label } from './window_label';

export const MAIN_WINDOW = 'main';
export const IDENTIFICATION_MS = 3000;

// How long a restart waits for the old window to give up its label before opening anyway.
const LABEL_FREE_POLL_MS = 100;
const LABEL_FREE_LIMIT_MS = 5000;

function ignore(): void {}

function placed(monitor: Monitor) {
	return { x: monitor.position.x, y: monitor.position.y, width: monitor.size.width, height: monitor.size.height };
}

/** Opens the television window on a monitor and records it once it exists. */
export async function open_television(monitor: Monitor, windows: MonitorWindows = monitor_windows): Promise<void> {
	const label = monitor_window_label(monitor.name);
	try {
		await createWebviewWindow({ label, url: TELEVISION_PAGE, ...placed(monitor), focus: false, fullscreen: true });
	} catch {
		return;
	}
	const owner = Symbol(label);
	windows.record(monitor.name, label, owner);
	// Listening only once the window exists: a listener set up earlier could hear the last
	// destroyed event of an older window under the same label.
	await onDestroyed(label, () => windows.release(monitor.name, owner)).catch(ignore);
}

/**
 * Asks the monitor's recorded window to close and forgets it once the request is answered.
 * Answers the label asked to close, or nothing when there was no such window (the entry stays).
 */
export async function close_television(
	monitor: Monitor,
	windows: MonitorWindows = monitor_windows
): Promise<string | undefined> {
	const label = windows.get(monitor.name);
	if (!label) return undefined;
	try {
		if (!(await getAllWindows()).includes(label)) return undefined;
		await closeWindow(label);
	} catch {
		return undefined;
	}
	windows.delete(monitor.name);
	return label;
}

async function label_freed(label: string): Promise<void> {
	for (let waited = 0; waited < LABEL_FREE_LIMIT_MS; waited += LABEL_FREE_POLL_MS) {
		const labels = await getAllWindows().catch(() => [] as string[]);
		if (!labels.includes(label)) return;
		await new Promise((resolve) => setTimeout(resolve, LABEL_FREE_POLL_MS));
	}
}

/** Close, then open again; the framework refuses a label until its old window is gone, so that is awaited. */
export async function restart_television(monitor: Monitor, windows: MonitorWindows = monitor_windows): Promise<void> {
	const closed = await close_television(monitor, windows);
	if (closed) await label_freed(closed);
	await open_television(monitor, windows);
}

/** The play/stop button. */
export function toggle_television(monitor: Monitor, windows: MonitorWindows = monitor_windows): Promise<unknown> {
	return windows.has(monitor.name) ? close_television(monitor, windows) : open_television(monitor, windows);
}

/**
 * Takes over the windows left open from an earlier visit (or opened by anyone): for each monitor,
 * the first window other than the main one whose label begins with the monitor's label.
 */
export async function reattach(monitors: Monitor[], windows: MonitorWindows = monitor_windows): Promise<void> {
	const labels = (await getAllWindows()).filter((label) => label !== MAIN_WINDOW);
	for (const monitor of monitors) {
		const prefix = monitor_window_label(monitor.name);
		// A name without a single label character cannot have a window; every label begins with "".
		if (!prefix) continue;
		const found = labels.find((label) => label.startsWith(prefix));
		if (found) windows.record(monitor.name, found);
	}
}

/** Closes every recorded window; the record is empty at once, before any close has finished. */
export function stop_all(windows: MonitorWindows = monitor_windows): void {
	const labels = windows.entries().map(([, label]) => label);
	windows.clear();
	for (const label of labels) {
		void (async () => {
			if ((await getAllWindows()).includes(label)) await closeWindow(label);
		})().catch(ignore);
	}
}

/** Shows each monitor's place and resolution full screen on it for a few seconds; never recorded. */
export async function test_monitors(): Promise<void> {
	const monitors = await availableMonitors().catch(() => [] as Monitor[]);
	await Promise.all(
		monitors.map(async (monitor, index) => {
			const label = identification_label(monitor.name, index);
			try {
				await createWebviewWindow({
					label,
					url: identification_page(index + 1, monitor.size),
					...placed(monitor),
					fullscreen: true,
					parent: MAIN_WINDOW
				});
			} catch {
				return;
			}
			setTimeout(() => void closeWindow(label).catch(ignore), IDENTIFICATION_MS);
		})
	);
}
