// A stand-in for the host bridge in Node: an in-memory store plugin and an HTTP plugin that
// performs requests with Node's own fetch, so page-script modules talk to real peers.
type Args = Record<string, unknown>;

export interface RecordedRequest {
	method: string;
	url: string;
	headers: [string, string][];
	data: number[] | null;
}

type ClientConfig = RecordedRequest;

// The scope of the packaged HTTP permission, as far as the tests reach: plain HTTP to localhost.
const SCOPE = /^http:\/\/localhost(:\d+)?\//;

export class HostStub {
	readonly calls: { cmd: string; args: Args }[] = [];
	readonly requests: RecordedRequest[] = [];
	readonly stores = new Map<string, Map<string, unknown>>();
	/** Answers for commands outside the store and HTTP plugins. */
	readonly commands = new Map<string, (args: Args) => unknown>();

	private readonly store_rids: string[] = [];
	private readonly pending = new Map<number, { config: ClientConfig; controller: AbortController }>();
	private readonly bodies = new Map<number, Promise<ArrayBuffer>>();
	private next_rid = 1;

	store(path: string): Map<string, unknown> {
		let store = this.stores.get(path);
		if (!store) {
			store = new Map();
			this.stores.set(path, store);
		}
		return store;
	}

	async invoke(cmd: string, args: Args): Promise<unknown> {
		this.calls.push({ cmd, args });
		if (cmd.startsWith('plugin:store|')) return this.store_command(cmd.slice('plugin:store|'.length), args);
		if (cmd.startsWith('plugin:http|')) return this.http_command(cmd.slice('plugin:http|'.length), args);
		const handler = this.commands.get(cmd);
		if (!handler) throw `command ${cmd} not found`;
		return handler(args);
	}

	private store_command(command: string, args: Args): unknown {
		if (command === 'load') {
			const path = args.path as string;
			this.store(path);
			if (!this.store_rids.includes(path)) this.store_rids.push(path);
			return this.store_rids.indexOf(path) + 1000;
		}
		const path = this.store_rids[(args.rid as number) - 1000];
		if (path === undefined) throw 'resource id not found';
		const store = this.store(path);
		const key = args.key as string;
		switch (command) {
			case 'get':
				return [store.get(key) ?? null, store.has(key)];
			case 'set':
				store.set(key, structuredClone(args.value));
				return null;
			case 'delete':
				return store.delete(key);
			default:
				throw `store command ${command} not in the stub`;
		}
	}

	private async http_command(command: string, args: Args): Promise<unknown> {
		const rid = args.rid as number;
		switch (command) {
			case 'fetch': {
				const config = args.clientConfig as ClientConfig;
				if (!SCOPE.test(config.url)) throw `url not allowed on the configured scope: ${config.url}`;
				this.requests.push(config);
				const id = this.next_rid++;
				this.pending.set(id, { config, controller: new AbortController() });
				return id;
			}
			case 'fetch_send': {
				const request = this.pending.get(rid);
				if (!request) throw 'resource id not found';
				const { config, controller } = request;
				let response: Response;
				try {
					response = await fetch(config.url, {
						method: config.method,
						headers: config.headers,
						body: config.data ? new Uint8Array(config.data) : undefined,
						signal: controller.signal
					});
				} catch (error) {
					throw controller.signal.aborted ? 'Request canceled' : String(error);
				} finally {
					this.pending.delete(rid);
				}
				const body_rid = this.next_rid++;
				this.bodies.set(body_rid, response.arrayBuffer());
				return {
					status: response.status,
					statusText: response.statusText,
					url: response.url,
					headers: [...response.headers.entries()],
					rid: body_rid
				};
			}
			case 'fetch_read_body': {
				const body = this.bodies.get(rid);
				if (!body) throw 'resource id not found';
				this.bodies.delete(rid);
				return Array.from(new Uint8Array(await body));
			}
			case 'fetch_cancel':
				this.pending.get(rid)?.controller.abort();
				return null;
			default:
				throw `http command ${command} not in the stub`;
		}
	}
}

/** Installs a fresh stub as the page's host bridge. */
export function install_host_stub(): HostStub {
	const stub = new HostStub();
	globalThis.__HOST__ = { invoke: (cmd, args) => stub.invoke(cmd, args) };
	return stub;
}
