import { invoke } from './invoke';

/** Starts the program again and ends this one. */
export async function relaunch(): Promise<void> {
	await invoke('plugin:process|restart');
}
