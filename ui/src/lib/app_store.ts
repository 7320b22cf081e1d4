import { load, type Store } from '$lib/host/store';

// The host names a loaded store by the same id for the life of the process, so a page
// asks for it once per bridge (a test installs a bridge of its own).
const opened = new WeakMap<object, Promise<Store>>();

/** The one store file of the application, shared by every window: session and settings. */
export function app_store(): Promise<Store> {
	const bridge = globalThis.__HOST__;
	if (!bridge) return load('store.bin');
	let store = opened.get(bridge);
	if (!store) {
		store = load('store.bin');
		opened.set(bridge, store);
		// A failed load is asked for again next time.
		store.catch(() => opened.delete(bridge));
	}
	return store;
}
