import { gunzipSync } from 'node:zlib';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { start_backoffice_sim, SELLER, type RunningSim } from '$lib/testing/backoffice_sim';
import { install_host_stub, type HostStub } from '$lib/testing/host_stub';

const env = vi.hoisted(() => ({}) as Record<string, string>);
vi.mock('$env/dynamic/public', () => ({ env }));
const navigation = vi.hoisted(() => ({ goto: vi.fn(() => Promise.resolve()) }));
vi.mock('$app/navigation', () => navigation);

import { apiClient } from './api_client';
import { BackOfficeError } from './back_office_error';

let sim: RunningSim;
let host: HostStub;

function header(request: { headers: [string, string][] }, name: string): string | undefined {
	return request.headers.find(([key]) => key.toLowerCase() === name.toLowerCase())?.[1];
}

async function sign_in_token(): Promise<string> {
	const answer = (await apiClient.post('auth/signin', {
		username: SELLER.username,
		password: SELLER.password,
		client: 'Orvane'
	})) as {
		data: { access_token: string };
	};
	return answer.data.access_token;
}

beforeAll(async () => {
	sim = await start_backoffice_sim();
});
afterAll(() => sim.stop());
beforeEach(() => {
	env.PUBLIC_BASE_URL = sim.base_url;
	host = install_host_stub();
	navigation.goto.mockClear();
});

describe('apiClient against the simulator', () => {
	it.each(['/keno4min/games/active', 'keno4min/games/active'])(
		'joins %s to the base address with one "/"',
		async (path) => {
			host.store('store.bin').set('access_token', await sign_in_token());
			const answer = await apiClient.get(path);
			expect(host.requests.at(-1)!.url).toBe(`${sim.base_url}/keno4min/games/active`);
			expect(answer).toMatchObject({ code: 200, data: { round: expect.any(Number) } });
		}
	);

	it('sends the stored token as a bearer token, read afresh at every request', async () => {
		const store = host.store('store.bin');
		store.set('access_token', await sign_in_token());
		await apiClient.get('keno4min/games/latest');
		expect(header(host.requests.at(-1)!, 'Authorization')).toBe(`Bearer ${store.get('access_token')}`);

		store.set('access_token', 'another-token');
		await expect(apiClient.get('keno4min/games/latest')).rejects.toThrow('Sesión expirada o acceso denegado');
		expect(header(host.requests.at(-1)!, 'Authorization')).toBe('Bearer another-token');
	});

	it.each([
		{ name: 'no token', token: undefined },
		{ name: 'an empty token', token: '' },
		{ name: 'a token that is no text', token: 42 }
	])('with $name sends no Authorization, and the 401 sends the window to /login', async ({ token }) => {
		if (token !== undefined) host.store('store.bin').set('access_token', token);
		await expect(apiClient.get('keno4min/games/active')).rejects.toThrow(
			new BackOfficeError('Sesión expirada o acceso denegado', 401)
		);
		expect(header(host.requests.at(-1)!, 'Authorization')).toBeUndefined();
		expect(navigation.goto).toHaveBeenCalledWith('/login');
	});

	it('a refused sign-in is answered 401 and fails with the session text even on the sign-in page', async () => {
		const refused = apiClient.post('auth/signin', { username: SELLER.username, password: 'wrong', client: 'Orvane' });
		await expect(refused).rejects.toThrow(new BackOfficeError('Sesión expirada o acceso denegado', 401));
		expect(host.store('store.bin').size).toBe(0);
	});

	it('compresses every body, an empty object too, as one gzip stream of its JSON text', async () => {
		host.store('store.bin').set('access_token', await sign_in_token());
		await apiClient.put('keno4min/tickets/pay/no-such-ticket', {}).catch(() => undefined);
		const request = host.requests.at(-1)!;
		expect(request.method).toBe('PUT');
		expect(header(request, 'Content-Encoding')).toBe('gzip');
		expect(header(request, 'Content-Type')).toBe('application/json');
		expect(gunzipSync(Buffer.from(request.data!)).toString('utf8')).toBe('{}');
	});

	it('lets the caller replace a header of the client', async () => {
		await apiClient
			.get('keno4min/games/active', { headers: { Authorization: 'Bearer from-caller' } })
			.catch(() => undefined);
		expect(header(host.requests.at(-1)!, 'Authorization')).toBe('Bearer from-caller');
	});

	it('sends no body and no Content-Encoding with get', async () => {
		await apiClient.get('keno4min/games/active').catch(() => undefined);
		const request = host.requests.at(-1)!;
		expect(request.data).toBeNull();
		expect(header(request, 'Content-Encoding')).toBeUndefined();
	});
});

describe('apiClient failures', () => {
	it.each([
		{ flag: '--fail-500-json', text: 'Error interno del servidor' },
		{ flag: '--fail-500-text', text: 'Internal Server Error' }
	])('a 500 from the simulator ($flag) fails with $text', async ({ flag, text }) => {
		const failing = await start_backoffice_sim([flag]);
		try {
			env.PUBLIC_BASE_URL = failing.base_url;
			await expect(apiClient.get('keno4min/games/active')).rejects.toThrow(new BackOfficeError(text, 500));
			expect(navigation.goto).not.toHaveBeenCalled();
		} finally {
			await failing.stop();
		}
	});

	it.each([
		{ name: 'an address outside the HTTP scope', base: 'https://elsewhere.example/v1' },
		{ name: 'a peer that is not listening', base: 'http://localhost:1/v1' }
	])('$name fails with "Error desconocido"', async ({ base }) => {
		env.PUBLIC_BASE_URL = base;
		const failure = apiClient.get('keno4min/games/active');
		await expect(failure).rejects.toThrow(new BackOfficeError('Error desconocido', undefined));
		await expect(failure).rejects.toHaveProperty('cause', expect.any(String));
	});
});
