import { goto } from '$app/navigation';
import { resolve } from '$app/paths';
import { KENO_TERMINAL } from '$lib/routes';
import { authService } from '$lib/services/auth_service';
import { save_session } from './session_store';

/** Signs the operator in, keeps the session for every window and opens the terminal. */
export async function sign_in(username: string, password: string): Promise<void> {
	const result = await authService.signIn(username, password);
	await save_session(result);
	await goto(resolve(KENO_TERMINAL));
}
