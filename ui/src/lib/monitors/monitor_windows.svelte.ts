import { SvelteMap } from 'svelte/reactivity';

/**
 * The television windows this page has opened or taken over: monitor name → window label.
 * Whether a monitor shows television is this record's answer alone, not the real set of windows.
 */
export class MonitorWindows {
	readonly #labels = new SvelteMap<string, string>();
	// Which Open recorded each entry, so that a window's late destroyed event cannot remove the
	// entry of a newer window that reuses its label.
	// eslint-disable-next-line svelte/prefer-svelte-reactivity -- bookkeeping only, nothing draws it
	readonly #owners = new Map<string, symbol>();

	get size(): number {
		return this.#labels.size;
	}

	get(name: string): string | undefined {
		return this.#labels.get(name);
	}

	has(name: string): boolean {
		return this.#labels.has(name);
	}

	entries(): [string, string][] {
		return [...this.#labels.entries()];
	}

	/** Records a window; `owner` marks the Open whose destroyed listener may remove it again. */
	record(name: string, label: string, owner?: symbol): void {
		if (owner) this.#owners.set(name, owner);
		else if (this.#labels.get(name) !== label) this.#owners.delete(name);
		this.#labels.set(name, label);
	}

	/** Removes the entry only while it is still the one `owner` recorded. */
	release(name: string, owner: symbol): void {
		if (this.#owners.get(name) === owner) this.delete(name);
	}

	delete(name: string): void {
		this.#owners.delete(name);
		this.#labels.delete(name);
	}

	clear(): void {
		this.#owners.clear();
		this.#labels.clear();
	}
}

/** The one record of the main window's page script: it outlives the manager page, not a reload. */
export const monitor_windows = new MonitorWindows();
