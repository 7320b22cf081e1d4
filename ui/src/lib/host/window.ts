import { invoke } from './invoke';

/** A monitor as the framework lists it: physical pixels on the desktop. */
export interface Monitor {
	name: string;
	position: { x: number; y: number };
	size: { width: number; height: number };
	scaleFactor: number;
}

function isRecord(value: unknown): value is Record<string, unknown> {
	return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function whole(value: unknown): value is number {
	return Number.isInteger(value);
}

// The monitors decide where windows go; a malformed record fails the whole answer
// rather than open a window in the wrong place.
function readMonitor(value: unknown): Monitor {
	if (
		isRecord(value) &&
		typeof value.name === 'string' &&
		isRecord(value.position) &&
		whole(value.position.x) &&
		whole(value.position.y) &&
		isRecord(value.size) &&
		whole(value.size.width) &&
		whole(value.size.height) &&
		typeof value.scaleFactor === 'number'
	) {
		return {
			name: value.name,
			position: { x: value.position.x, y: value.position.y },
			size: { width: value.size.width, height: value.size.height },
			scaleFactor: value.scaleFactor
		};
	}
	throw new Error(`not a monitor record: ${JSON.stringify(value)}`);
}

/** The connected monitors, in the framework's order. */
export async function availableMonitors(): Promise<Monitor[]> {
	const list = await invoke<unknown>('plugin:window|available_monitors');
	if (!Array.isArray(list)) throw new Error(`not a monitor list: ${JSON.stringify(list)}`);
	return list.map(readMonitor);
}

/** The monitor the calling window lies on, or null when the framework cannot tell. */
export async function currentMonitor(): Promise<Monitor | null> {
	const monitor = await invoke<unknown>('plugin:window|current_monitor');
	return monitor === null ? null : readMonitor(monitor);
}

/** The labels of every open window of the application, `main` included. */
export async function getAllWindows(): Promise<string[]> {
	const labels = await invoke<unknown>('plugin:window|get_all_windows');
	if (!Array.isArray(labels) || !labels.every((label) => typeof label === 'string')) {
		throw new Error(`not a window list: ${JSON.stringify(labels)}`);
	}
	return labels;
}

/** Asks a window to close; resolves once the framework has taken the request. */
export async function closeWindow(label: string): Promise<void> {
	await invoke('plugin:window|close', { label });
}
