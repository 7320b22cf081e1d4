import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { start_fake_peer } from '$lib/testing/fake_peer';
import { install_host_stub, type HostStub } from '$lib/testing/host_stub';
import { fetch } from './http';

describe('fetch through the host', () => {
	let peer: Awaited<ReturnType<typeof start_fake_peer>>;
	let host: HostStub;

	beforeAll(async () => {
		peer = await start_fake_peer({
			echo: (request, response) => {
				const chunks: Buffer[] = [];
				request.on('data', (chunk: Buffer) => chunks.push(chunk));
				request.on('end', () =>
					response
						.writeHead(201, 'Created Here', {
							'Content-Type': 'application/octet-stream',
							'X-Method': request.method ?? ''
						})
						.end(Buffer.concat(chunks))
				);
			},
			empty: (_, response) => response.writeHead(204).end(),
			slow: (_, response) => {
				setTimeout(() => response.writeHead(200).end('late'), 5000).unref();
			}
		});
	});
	afterAll(() => peer.stop());
	beforeEach(() => {
		host = install_host_stub();
	});

	it('carries the method, headers and body bytes out, and status, text, headers and body back', async () => {
		const bytes = new Uint8Array([0, 1, 254, 255]);
		const response = await fetch(`${peer.base_url}/echo`, {
			method: 'POST',
			headers: { 'X-Till': 'yes' },
			body: bytes
		});
		const sent = host.requests.at(-1)!;
		expect(sent).toMatchObject({ method: 'POST', url: `${peer.base_url}/echo`, data: [0, 1, 254, 255] });
		expect(sent.headers).toContainEqual(['x-till', 'yes']);
		expect(response.status).toBe(201);
		expect(response.statusText).toBe('Created Here');
		expect(response.headers.get('X-Method')).toBe('POST');
		expect(response.url).toBe(`${peer.base_url}/echo`);
		expect(new Uint8Array(await response.arrayBuffer())).toEqual(bytes);
	});

	it('sends no body data for a request without one', async () => {
		await fetch(`${peer.base_url}/echo`);
		expect(host.requests.at(-1)!.data).toBeNull();
	});

	it('gives a 204 answer as a response without a body', async () => {
		const response = await fetch(`${peer.base_url}/empty`);
		expect(response.status).toBe(204);
		expect(response.body).toBeNull();
	});

	it("passes a refusal of the host on as the host's own string", async () => {
		await expect(fetch('https://outside.example/v1/x')).rejects.toBe(
			'url not allowed on the configured scope: https://outside.example/v1/x'
		);
	});

	it("cancels the host's request when the signal aborts, and fails as aborted", async () => {
		const controller = new AbortController();
		const pending = fetch(`${peer.base_url}/slow`, { signal: controller.signal });
		await new Promise((sent) => setTimeout(sent, 100));
		controller.abort();
		await expect(pending).rejects.toMatchObject({ name: 'AbortError' });
		expect(host.calls.map((call) => call.cmd)).toContain('plugin:http|fetch_cancel');
	});

	it('does not ask the host at all when the signal has already aborted', async () => {
		await expect(fetch(`${peer.base_url}/echo`, { signal: AbortSignal.abort() })).rejects.toMatchObject({
			name: 'AbortError'
		});
		expect(host.calls).toHaveLength(0);
	});
});
