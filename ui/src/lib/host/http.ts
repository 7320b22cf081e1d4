import { byteList } from './byte_list';
import { invoke } from './invoke';

interface FetchSendResponse {
	status: number;
	statusText: string;
	url: string;
	headers: [string, string][];
	rid: number;
}

// Statuses whose answer may not carry a body in a Response.
const NULL_BODY_STATUSES = new Set([101, 103, 204, 205, 304]);

function abortError(signal: AbortSignal): unknown {
	return signal.reason ?? new DOMException('The operation was aborted.', 'AbortError');
}

/**
 * The standard fetch, performed by the host's HTTP plugin: page script cannot reach the
 * back office itself. Host refusals (an address outside the scope, no connection) reject
 * with the host's string, as the plugin gives it.
 */
export async function fetch(input: string | URL | Request, init?: RequestInit): Promise<Response> {
	const request = new Request(input, init);
	const signal = request.signal;
	if (signal.aborted) throw abortError(signal);

	const data = request.body ? byteList(new Uint8Array(await request.arrayBuffer())) : null;
	const rid = await invoke<number>('plugin:http|fetch', {
		clientConfig: {
			method: request.method,
			url: request.url,
			headers: [...request.headers.entries()],
			data
		}
	});

	const cancel = () => {
		invoke('plugin:http|fetch_cancel', { rid }).catch(() => undefined);
	};
	signal.addEventListener('abort', cancel, { once: true });
	try {
		const answer = await invoke<FetchSendResponse>('plugin:http|fetch_send', { rid });
		const body = await invoke<number[]>('plugin:http|fetch_read_body', { rid: answer.rid });
		const response = new Response(NULL_BODY_STATUSES.has(answer.status) ? null : new Uint8Array(body), {
			status: answer.status,
			statusText: answer.statusText,
			headers: answer.headers
		});
		Object.defineProperty(response, 'url', { value: answer.url });
		return response;
	} catch (error) {
		if (signal.aborted) throw abortError(signal);
		throw error;
	} finally {
		signal.removeEventListener('abort', cancel);
	}
}
