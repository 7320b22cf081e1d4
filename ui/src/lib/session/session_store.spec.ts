import { beforeEach, describe, expect, it } from 'vitest';
import { empty_user, type User } from '$lib/api/records';
import { install_host_stub, type HostStub } from '$lib/testing/host_stub';
import { clear_session, read_access_token, read_user, save_session } from './session_store';

const USER: User = {
	userId: 'u-1',
	userName: 'Laura Gómez',
	role: 'SELLER',
	isActive: true,
	metadata: { club_id: 'club-centro', username: 'laura' }
};

describe('the session in store.bin', () => {
	let host: HostStub;

	beforeEach(() => {
		host = install_host_stub();
	});

	it('writes the user first, then the token, each written before the next', async () => {
		await save_session({ user: USER, access_token: 'token-1' });
		const writes = host.calls.filter((call) => call.cmd === 'plugin:store|set').map((call) => call.args.key);
		expect(writes).toEqual(['user', 'access_token']);
		expect(await read_user()).toEqual(USER);
		expect(await read_access_token()).toBe('token-1');
	});

	it('sign-out deletes both keys and leaves the settings', async () => {
		const store = host.store('store.bin');
		store.set('settings', { printer: { enabled: true } });
		await save_session({ user: USER, access_token: 'token-1' });
		await clear_session();
		expect([...store.keys()]).toEqual(['settings']);
	});

	it.each([
		{ name: 'no user stored', stored: undefined },
		{ name: 'a null user', stored: null }
	])('reads the empty user with $name', async ({ stored }) => {
		if (stored !== undefined) host.store('store.bin').set('user', stored);
		expect(await read_user()).toEqual(empty_user);
	});

	it('every window opens the same store', async () => {
		await save_session({ user: USER, access_token: 'token-1' });
		const loads = host.calls.filter((call) => call.cmd === 'plugin:store|load');
		expect(new Set(loads.map((call) => call.args.path))).toEqual(new Set(['store.bin']));
		expect(loads.every((call) => Object.keys(call.args).join() === 'path')).toBe(true);
	});
});
