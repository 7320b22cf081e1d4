// A tiny HTTP server for answers the simulator never gives (an empty 204, a body that lies about
// being JSON), so the client's handling of them can still be seen over real HTTP.
import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';

export type Handler = (request: IncomingMessage, response: ServerResponse) => void;

/** `routes` maps a path under /v1/, without its query, to its handler; "*" takes every other path. */
export async function start_fake_peer(
	routes: Record<string, Handler>
): Promise<{ base_url: string; stop(): Promise<void> }> {
	const server = createServer((request, response) => {
		const path = (request.url ?? '').replace(/^\/v1\//, '').split('?')[0] ?? '';
		const handler = routes[path] ?? routes['*'];
		if (handler) handler(request, response);
		else response.writeHead(404).end();
	});
	await new Promise<void>((listening) => server.listen(0, '127.0.0.1', listening));
	const { port } = server.address() as AddressInfo;
	return {
		base_url: `http://localhost:${port}/v1`,
		stop: () => new Promise<void>((closed) => server.close(() => closed()))
	};
}
