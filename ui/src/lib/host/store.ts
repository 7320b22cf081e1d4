import { invoke } from './invoke';

/** A key-value store file of the host, shared by every window that opens the same path. */
export class Store {
	constructor(private readonly rid: number) {}

	async get<T>(key: string): Promise<T | undefined> {
		const [value, exists] = await invoke<[T, boolean]>('plugin:store|get', { rid: this.rid, key });
		return exists ? value : undefined;
	}

	async set(key: string, value: unknown): Promise<void> {
		await invoke('plugin:store|set', { rid: this.rid, key, value });
	}

	async delete(key: string): Promise<boolean> {
		return invoke<boolean>('plugin:store|delete', { rid: this.rid, key });
	}
}

/** Opens (or finds the already open) store at a path relative to the host's data folder. */
export async function load(path: string): Promise<Store> {
	return new Store(await invoke<number>('plugin:store|load', { path }));
}
