import { load, type Store } from '$lib/host/store';

/** The one store file of the application, shared by every window: session and settings. */
export function app_store(): Promise<Store> {
	return load('store.bin');
}
