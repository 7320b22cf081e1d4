import { goto } from '$app/navigation';
import { resolve } from '$app/paths';
import { SIGN_IN } from '$lib/routes';
import { clear_session } from './session_store';

/** Forgets the session in every window; the settings and the query cache stay. */
export async function sign_out(): Promise<void> {
	await clear_session();
	await goto(resolve(SIGN_IN));
}
