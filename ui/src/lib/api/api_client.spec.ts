import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { start_fake_peer } from '$lib/testing/fake_peer';
import { install_host_stub } from '$lib/testing/host_stub';

const env = vi.hoisted(() => ({}) as Record<string, string>);
vi.mock('$env/dynamic/public', () => ({ env }));
vi.mock('$app/navigation', () => ({ goto: vi.fn(() => Promise.resolve()) }));

import { apiClient } from './api_client';
import { BackOfficeError } from './back_office_error';

describe('apiClient answers the simulator never gives', () => {
	let peer: Awaited<ReturnType<typeof start_fake_peer>>;

	beforeAll(async () => {
		peer = await start_fake_peer({
			'no-content': (_, response) => response.writeHead(204).end(),
			'zero-length': (_, response) =>
				response.writeHead(200, { 'Content-Type': 'application/json', 'Content-Length': '0' }).end(),
			'plain-text': (_, response) => response.writeHead(200, { 'Content-Type': 'text/plain' }).end('{"code":200}'),
			'no-type': (_, response) => response.writeHead(200).end('{"code":200}'),
			'json-charset': (_, response) =>
				response.writeHead(200, { 'Content-Type': 'application/json; charset=utf-8' }).end('{"code":200,"data":"ñ"}'),
			'broken-json': (_, response) => response.writeHead(200, { 'Content-Type': 'application/json' }).end('{"code":'),
			'error-without-message': (_, response) =>
				response
					.writeHead(422, 'Unprocessable', { 'Content-Type': 'application/json' })
					.end('{"code":422,"message":""}'),
			'error-without-status-text': (_, response) => response.writeHead(502, '').end('not json'),
			forbidden: (_, response) =>
				response.writeHead(403, { 'Content-Type': 'application/json' }).end('{"message":"no"}')
		});
	});
	afterAll(() => peer.stop());
	beforeEach(() => {
		env.PUBLIC_BASE_URL = peer.base_url;
		install_host_stub();
	});

	it.each(['no-content', 'zero-length', 'plain-text', 'no-type'])(
		'a 2xx answer "%s" yields an empty object',
		async (path) => {
			await expect(apiClient.get(path)).resolves.toEqual({});
		}
	);

	it('reads a JSON answer whose type carries a charset', async () => {
		await expect(apiClient.get('json-charset')).resolves.toEqual({ code: 200, data: 'ñ' });
	});

	it("a body that claims JSON and does not parse fails with the reader's own text", async () => {
		const error = (await apiClient.get('broken-json').catch((e: unknown) => e)) as Error;
		expect(error).toBeInstanceOf(SyntaxError);
		expect(error.message).not.toBe('Error desconocido');
	});

	it.each([
		{ path: 'error-without-message', text: 'Error en la solicitud', status: 422 },
		{ path: 'error-without-status-text', text: 'Error en la solicitud', status: 502 },
		{ path: 'forbidden', text: 'Sesión expirada o acceso denegado', status: 403 }
	])('a failed answer "$path" fails with "$text" and its status', async ({ path, text, status }) => {
		await expect(apiClient.get(path)).rejects.toThrow(new BackOfficeError(text, status));
	});
});
