import { env } from '$env/dynamic/public';

/** The back-office base address, from _app/env.js, which the shells load before the application. */
export function base_url(): string {
	return env.PUBLIC_BASE_URL ?? '';
}
