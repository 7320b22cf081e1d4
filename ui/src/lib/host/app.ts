import { invoke } from './invoke';

/** The packaged version of the program. */
export function get_version(): Promise<string> {
	return invoke<string>('plugin:app|version');
}
