import { gunzipSync } from 'node:zlib';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { start_backoffice_sim, INACTIVE_SELLER, SELLER, type RunningSim } from '$lib/testing/backoffice_sim';
import { install_host_stub, type HostStub } from '$lib/testing/host_stub';

const env = vi.hoisted(() => ({}) as Record<string, string>);
vi.mock('$env/dynamic/public', () => ({ env }));
const navigation = vi.hoisted(() => ({ goto: vi.fn(() => Promise.resolve()) }));
vi.mock('$app/navigation', () => navigation);

import { sign_in } from './sign_in';
import { sign_out } from './sign_out';

describe('signing in and out against the simulator', () => {
	let sim: RunningSim;
	let host: HostStub;

	beforeAll(async () => {
		sim = await start_backoffice_sim();
	});
	afterAll(() => sim.stop());
	beforeEach(() => {
		env.PUBLIC_BASE_URL = sim.base_url;
		host = install_host_stub();
		navigation.goto.mockClear();
	});

	it('stores the user and the token, then opens the terminal', async () => {
		await sign_in(SELLER.username, SELLER.password);
		const store = host.store('store.bin');
		expect(store.get('user')).toMatchObject({ userId: SELLER.userId, isActive: true });
		expect(store.get('access_token')).toEqual(expect.stringMatching(/.+/));
		expect(navigation.goto).toHaveBeenCalledWith('/orvane/games/keno/keno4min');
		const sent = JSON.parse(gunzipSync(Buffer.from(host.requests[0]!.data!)).toString('utf8'));
		expect(sent).toEqual({ username: SELLER.username, password: SELLER.password, client: 'Orvane' });
	});

	it('an inactive operator is stored and sent on like any other; the guard turns them back', async () => {
		await sign_in(INACTIVE_SELLER.username, INACTIVE_SELLER.password);
		expect(host.store('store.bin').get('user')).toMatchObject({ isActive: false });
		expect(navigation.goto).toHaveBeenCalledWith('/orvane/games/keno/keno4min');
	});

	it('a refused sign-in leaves the stored session as it was and stays on the page', async () => {
		const store = host.store('store.bin');
		store.set('user', { userId: 'previous' });
		store.set('access_token', 'previous-token');
		await expect(sign_in(SELLER.username, 'not-the-password')).rejects.toThrow('Sesión expirada o acceso denegado');
		expect(store.get('user')).toEqual({ userId: 'previous' });
		expect(store.get('access_token')).toBe('previous-token');
		expect(navigation.goto).not.toHaveBeenCalledWith('/orvane/games/keno/keno4min');
	});

	it('a new sign-in replaces the stored session', async () => {
		await sign_in(INACTIVE_SELLER.username, INACTIVE_SELLER.password);
		const first = host.store('store.bin').get('access_token');
		await sign_in(SELLER.username, SELLER.password);
		expect(host.store('store.bin').get('user')).toMatchObject({ userId: SELLER.userId });
		expect(host.store('store.bin').get('access_token')).not.toBe(first);
	});

	it('signing out deletes the session, keeps the settings, and goes to the sign-in page', async () => {
		await sign_in(SELLER.username, SELLER.password);
		host.store('store.bin').set('settings', { printer: { enabled: false } });
		await sign_out();
		expect([...host.store('store.bin').keys()]).toEqual(['settings']);
		expect(navigation.goto).toHaveBeenLastCalledWith('/login');
	});

	it('a failed sign-out stays where it is', async () => {
		globalThis.__HOST__ = {
			invoke: (cmd, args) =>
				cmd === 'plugin:store|delete' ? Promise.reject('store is read-only') : host.invoke(cmd, args)
		};
		await expect(sign_out()).rejects.toBe('store is read-only');
		expect(navigation.goto).not.toHaveBeenCalled();
	});
});
