import { invoke } from './invoke';

/** An event as the framework delivers it to a listener. */
export interface HostEvent<T> {
	event: string;
	/** The listener's id. */
	id: number;
	payload: T;
}

export type EventHandler<T> = (event: HostEvent<T>) => void;
export type UnlistenFn = () => Promise<void>;

export interface ListenOptions {
	/** Only events sent to this window label (and those sent to every window) reach the handler. */
	target?: string;
}

/** The framework fires this at the window's label once that window has been destroyed. */
export const WINDOW_DESTROYED = 'orvane://destroyed';

interface CallbackBridge {
	registerCallback(handler: (payload: unknown) => void): number;
	unregisterCallback(id: number): void;
}

function callbacks(): CallbackBridge {
	const bridge = globalThis.__HOST__ as Partial<CallbackBridge> | undefined;
	if (typeof bridge?.registerCallback !== 'function' || typeof bridge.unregisterCallback !== 'function') {
		throw new Error('host bridge without event callbacks');
	}
	return bridge as CallbackBridge;
}

/** Stops a listener by the id the framework gave it. */
export async function unlisten(event: string, eventId: number): Promise<void> {
	await invoke('plugin:event|unlisten', { event, eventId });
}

/** Runs the handler for every delivery of the event until the returned function is called. */
export async function listen<T>(
	event: string,
	handler: EventHandler<T>,
	options: ListenOptions = {}
): Promise<UnlistenFn> {
	const bridge = callbacks();
	const callback = bridge.registerCallback((payload) => handler(payload as HostEvent<T>));
	let eventId: number;
	try {
		eventId = await invoke<number>('plugin:event|listen', {
			event,
			target: options.target === undefined ? undefined : { label: options.target },
			handler: callback
		});
	} catch (error) {
		bridge.unregisterCallback(callback);
		throw error;
	}
	let stopped = false;
	return async () => {
		if (stopped) return;
		stopped = true;
		bridge.unregisterCallback(callback);
		await unlisten(event, eventId);
	};
}

/** Runs the handler for the first delivery of the event only. */
export function once<T>(event: string, handler: EventHandler<T>, options: ListenOptions = {}): Promise<UnlistenFn> {
	return firstOf(event, () => true, handler, options);
}

// The framework keeps a listener until told otherwise, so a one-shot listener removes itself;
// a delivery may come before the listen call has been answered.
async function firstOf<T>(
	event: string,
	accept: (delivered: HostEvent<T>) => boolean,
	handler: EventHandler<T>,
	options: ListenOptions
): Promise<UnlistenFn> {
	let fired = false;
	// eslint-disable-next-line prefer-const -- onDelivery reads it before listen() has answered
	let stop: UnlistenFn | undefined;
	const onDelivery = (delivered: HostEvent<T>) => {
		if (fired || !accept(delivered)) return;
		fired = true;
		void stop?.().catch(() => {});
		handler(delivered);
	};
	stop = await listen<T>(event, onDelivery, options);
	if (fired) void stop().catch(() => {});
	return stop;
}

/** Sends an event to every listener of every window. */
export async function emit(event: string, payload?: unknown): Promise<void> {
	await invoke('plugin:event|emit', { event, payload });
}

/** Sends an event to the listeners of one window. */
export async function emitTo(target: string, event: string, payload?: unknown): Promise<void> {
	await invoke('plugin:event|emit_to', { target: { label: target }, event, payload });
}

/** Runs the handler once, when the window with this label has been destroyed. */
export function onDestroyed(label: string, handler: () => void): Promise<UnlistenFn> {
	// Listeners aimed at a label also hear events sent to every window; the payload names the one destroyed.
	return firstOf<unknown>(
		WINDOW_DESTROYED,
		({ payload }) => payload === label,
		() => handler(),
		{ target: label }
	);
}
