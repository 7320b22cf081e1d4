import { invoke } from './invoke';

/** The packaged version of the program. */
export function getVersion(): Promise<string> {
	return invoke<string>('plugin:app|version');
}
