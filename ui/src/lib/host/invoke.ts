/** The bridge the host injects into every application page. */
export interface HostBridge {
	invoke(cmd: string, args: Record<string, unknown>): Promise<unknown>;
}

declare global {
	var __HOST__: HostBridge | undefined;
}

/**
 * Calls a host command. The host rejects with a plain string, which is passed on unchanged:
 * callers tell host refusals apart from their own errors by that.
 */
export function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
	const bridge = globalThis.__HOST__;
	if (!bridge) return Promise.reject(`host bridge missing for ${cmd}`);
	return bridge.invoke(cmd, args) as Promise<T>;
}
