import { empty_user, type SignInResult, type User } from '$lib/api/records';
import { app_store } from '$lib/app_store';

const ACCESS_TOKEN = 'access_token';
const USER = 'user';

export async function read_access_token(): Promise<unknown> {
	return (await app_store()).get(ACCESS_TOKEN);
}

/** The stored operator, or the empty user when none is stored. */
export async function read_user(): Promise<User> {
	return (await (await app_store()).get<User | null>(USER)) ?? empty_user;
}

/** The user goes first, so that a window that sees the token also finds its user. */
export async function save_session(result: SignInResult): Promise<void> {
	const store = await app_store();
	await store.set(USER, result.user);
	await store.set(ACCESS_TOKEN, result.access_token);
}

export async function clear_session(): Promise<void> {
	const store = await app_store();
	await Promise.all([store.delete(ACCESS_TOKEN), store.delete(USER)]);
}
