import { goto } from '$app/navigation';
import { resolve } from '$app/paths';
import { fetch } from '$lib/host/http';
import { SIGN_IN } from '$lib/routes';
import { read_access_token } from '$lib/session/session_store';
import { REQUEST_FAILED, SESSION_EXPIRED, UNKNOWN_ERROR } from './api_error_texts';
import { BackOfficeError } from './back_office_error';
import { base_url } from './base_url';
import { gzip_json } from './gzip';

export interface RequestOptions {
	/** Replace the client's headers of the same name. */
	headers?: Record<string, string>;
	signal?: AbortSignal;
}

type Method = 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE';

const NO_BODY = Symbol('no body');

function address(path: string): string {
	return `${base_url()}/${path.startsWith('/') ? path.slice(1) : path}`;
}

async function headers_for(options: RequestOptions): Promise<Headers> {
	const headers = new Headers({ 'Content-Type': 'application/json' });
	// Read at every request: another window may have signed in since.
	const token = await read_access_token();
	if (typeof token === 'string' && token !== '') headers.set('Authorization', `Bearer ${token}`);
	for (const [name, value] of Object.entries(options.headers ?? {})) headers.set(name, value);
	return headers;
}

async function failure_text(response: Response): Promise<string> {
	let body: unknown;
	try {
		body = await response.json();
	} catch {
		return response.statusText || REQUEST_FAILED;
	}
	const message = (body as { message?: unknown } | null)?.message;
	return typeof message === 'string' && message !== '' ? message : REQUEST_FAILED;
}

function carries_json(response: Response): boolean {
	if (response.status === 204 || response.headers.get('Content-Length') === '0') return false;
	return response.headers.get('Content-Type')?.includes('application/json') ?? false;
}

async function send(method: Method, path: string, data: unknown, options: RequestOptions): Promise<unknown> {
	// The token is read from the host while the web view compresses the body.
	const [headers, body] = await Promise.all([headers_for(options), data === NO_BODY ? undefined : gzip_json(data)]);
	if (body) headers.set('Content-Encoding', 'gzip');
	const response = await fetch(address(path), { method, headers, body, signal: options.signal }).catch(
		(error: unknown) => {
			// An abort is the caller's own; anything else the host reports means no answer came.
			if (error instanceof Error) throw error;
			throw new BackOfficeError(UNKNOWN_ERROR, undefined, { cause: error });
		}
	);

	if (response.status === 401 || response.status === 403) {
		void goto(resolve(SIGN_IN));
		throw new BackOfficeError(SESSION_EXPIRED, response.status);
	}
	if (!response.ok) throw new BackOfficeError(await failure_text(response), response.status);
	if (!carries_json(response)) return {};
	return response.json();
}

async function request(method: Method, path: string, data: unknown, options: RequestOptions = {}): Promise<unknown> {
	try {
		return await send(method, path, data, options);
	} catch (error) {
		// The host reports its failures (a store read, among them) as plain strings.
		if (error instanceof Error) throw error;
		throw new Error(UNKNOWN_ERROR, { cause: error });
	}
}

/** The one way to the back office: answers come back parsed, failures as errors with a text to show. */
export const apiClient = {
	get: (path: string, options?: RequestOptions) => request('GET', path, NO_BODY, options),
	post: (path: string, data: unknown, options?: RequestOptions) => request('POST', path, data, options),
	put: (path: string, data: unknown, options?: RequestOptions) => request('PUT', path, data, options),
	patch: (path: string, data: unknown, options?: RequestOptions) => request('PATCH', path, data, options),
	delete: (path: string, options?: RequestOptions) => request('DELETE', path, NO_BODY, options)
};
