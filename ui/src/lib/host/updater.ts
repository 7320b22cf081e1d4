import { invoke } from './invoke';

/** A newer version the update feed offers; `rid` names it towards the host. */
export interface Update {
	rid: number;
	version: string;
	currentVersion: string;
	date?: string;
	body?: string;
}

/** Asks the update feed for a newer version; null when there is none. */
export function check(): Promise<Update | null> {
	return invoke<Update | null>('plugin:updater|check');
}

/** Downloads the update, checks its signature and installs it; installing normally ends the program. */
export async function downloadAndInstall(update: Update): Promise<void> {
	await invoke('plugin:updater|download_and_install', { rid: update.rid });
}
