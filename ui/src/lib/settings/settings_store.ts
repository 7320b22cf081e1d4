import { app_store } from '$lib/app_store';
import { DEFAULT_SETTINGS, type Settings } from './settings';

const KEY = 'settings';

export const INVALID_SETTINGS = 'La configuración guardada no es válida';

const is_object = (value: unknown): value is Record<string, unknown> =>
	typeof value === 'object' && value !== null && !Array.isArray(value);

/** Whether the till can act on a stored record: both groups there, and printing either on or off. */
export function is_usable_settings(value: unknown): value is Settings {
	return (
		is_object(value) &&
		is_object(value.printer) &&
		is_object(value.ticket) &&
		typeof value.printer.enabled === 'boolean'
	);
}

/**
 * The stored record as it stands, one the till cannot use included: a print with it fails and
 * says so, where defaults in its place would turn printing off unseen. The defaults are written
 * on the first read ever.
 */
export async function read_settings(): Promise<Settings> {
	const store = await app_store();
	const stored = await store.get<unknown>(KEY);
	if (stored === undefined || stored === null) {
		await store.set(KEY, DEFAULT_SETTINGS);
		return DEFAULT_SETTINGS;
	}
	return stored as Settings;
}

export async function write_settings(settings: Settings): Promise<Settings> {
	await (await app_store()).set(KEY, settings);
	return settings;
}
