import { app_store } from '$lib/app_store';
import { DEFAULT_SETTINGS, type Settings } from './settings';

const KEY = 'settings';

export const INVALID_SETTINGS = 'La configuración guardada no es válida';

const is_object = (value: unknown): value is Record<string, unknown> =>
	typeof value === 'object' && value !== null && !Array.isArray(value);

/**
 * The stored record as it stands (a short record stays short); the defaults are written on the
 * first read ever. A value without its two groups fails the read and stays in the store untouched.
 */
export async function read_settings(): Promise<Settings> {
	const store = await app_store();
	const stored = await store.get<unknown>(KEY);
	if (stored === undefined || stored === null) {
		await store.set(KEY, DEFAULT_SETTINGS);
		return DEFAULT_SETTINGS;
	}
	if (!is_object(stored) || !is_object(stored.printer) || !is_object(stored.ticket)) throw new Error(INVALID_SETTINGS);
	return stored as unknown as Settings;
}

export async function write_settings(settings: Settings): Promise<Settings> {
	await (await app_store()).set(KEY, settings);
	return settings;
}
