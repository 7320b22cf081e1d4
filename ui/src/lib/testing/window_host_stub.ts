// A stand-in for the framework's window, web-view and event plugins in Node, with the rules page
// script relies on: labels are unique, a close is answered before the window goes, and a destroyed
// window fires "orvane://destroyed" at its label.
import type { Monitor } from '$lib/host/window';
import { HostStub } from './host_stub';

type Args = Record<string, unknown>;

interface Listener {
	event: string;
	target: string | undefined;
	callback: number;
}

const LABEL = /^[A-Za-z0-9\-/:_]+$/;

export class WindowHostStub extends HostStub {
	monitors: Monitor[] = [];
	/** The main window's monitor; an Error makes the query fail. */
	current: Monitor | null | Error = null;
	readonly windows: string[] = ['main'];
	readonly created: Args[] = [];
	readonly close_requests: string[] = [];
	/** While set, creations wait for it before the window exists. */
	creation_gate: Promise<void> | undefined;

	private readonly callbacks = new Map<number, (payload: unknown) => void>();
	private readonly listeners = new Map<number, Listener>();
	private next_callback = 1;
	private next_listener = 1;

	register_callback(handler: (payload: unknown) => void): number {
		const id = this.next_callback++;
		this.callbacks.set(id, handler);
		return id;
	}

	unregister_callback(id: number): void {
		this.callbacks.delete(id);
	}

	/** Callbacks the page has registered and not yet removed. */
	get callback_count(): number {
		return this.callbacks.size;
	}

	/** Listeners the page has not removed, by event name. */
	listening(event: string): number {
		return [...this.listeners.values()].filter((listener) => listener.event === event).length;
	}

	/** A window goes away by other means than page script (its own keyboard, for instance). */
	destroy(label: string): void {
		const index = this.windows.indexOf(label);
		if (index < 0) return;
		this.windows.splice(index, 1);
		this.emit('orvane://destroyed', label, label);
	}

	/** Delivers an event as the framework does: later, to listeners aimed at the target or at none. */
	emit(event: string, payload: unknown, target?: string): void {
		for (const [id, listener] of this.listeners) {
			if (listener.event !== event) continue;
			if (target !== undefined && listener.target !== undefined && listener.target !== target) continue;
			queueMicrotask(() => this.callbacks.get(listener.callback)?.({ event, payload, id }));
		}
	}

	override async invoke(cmd: string, args: Args): Promise<unknown> {
		switch (cmd) {
			case 'plugin:window|available_monitors':
				this.calls.push({ cmd, args });
				return structuredClone(this.monitors);
			case 'plugin:window|current_monitor':
				this.calls.push({ cmd, args });
				if (this.current instanceof Error) throw this.current.message;
				return structuredClone(this.current);
			case 'plugin:window|get_all_windows':
				this.calls.push({ cmd, args });
				return [...this.windows];
			case 'plugin:window|close': {
				this.calls.push({ cmd, args });
				const label = args.label as string;
				if (!this.windows.includes(label)) throw `window not found: ${label}`;
				this.close_requests.push(label);
				queueMicrotask(() => this.destroy(label));
				return null;
			}
			case 'plugin:webview|create_webview_window':
				this.calls.push({ cmd, args });
				return this.create(args.options as Args);
			case 'plugin:event|listen': {
				this.calls.push({ cmd, args });
				const id = this.next_listener++;
				const target = (args.target as { label?: string } | undefined)?.label;
				this.listeners.set(id, { event: args.event as string, target, callback: args.handler as number });
				return id;
			}
			case 'plugin:event|unlisten':
				this.calls.push({ cmd, args });
				this.listeners.delete(args.eventId as number);
				return null;
			case 'plugin:event|emit':
				this.calls.push({ cmd, args });
				this.emit(args.event as string, args.payload ?? null);
				return null;
			case 'plugin:event|emit_to':
				this.calls.push({ cmd, args });
				this.emit(args.event as string, args.payload ?? null, (args.target as { label: string }).label);
				return null;
			default:
				return super.invoke(cmd, args);
		}
	}

	private async create(options: Args): Promise<null> {
		const label = options.label as string;
		if (!LABEL.test(label)) throw `invalid label: ${label}`;
		if (this.windows.includes(label)) throw `a window with the label \`${label}\` already exists`;
		// The label is taken at once, as the framework does, even while the window is being made.
		this.windows.push(label);
		this.created.push(options);
		if (this.creation_gate) await this.creation_gate;
		return null;
	}
}

/** Installs a fresh window-aware stub as the page's host bridge. */
export function install_window_host_stub(): WindowHostStub {
	const stub = new WindowHostStub();
	globalThis.__HOST__ = {
		invoke: (cmd, args) => stub.invoke(cmd, args),
		registerCallback: (handler: (payload: unknown) => void) => stub.register_callback(handler),
		unregisterCallback: (id: number) => stub.unregister_callback(id)
	} as typeof globalThis.__HOST__;
	return stub;
}
