import { DEFAULT_SETTINGS, type Settings } from '$lib/settings/settings';
import { is_usable_settings } from '$lib/settings/settings_store';

/** The printer page's working copy, kept for the window's life: every control edits it, "Guardar" saves it whole. */
export const edited_settings: Settings = $state({
	printer: { ...DEFAULT_SETTINGS.printer },
	ticket: { ...DEFAULT_SETTINGS.ticket }
});

const group_of = <T extends object>(value: unknown, defaults: T): T =>
	typeof value === 'object' && value !== null && !Array.isArray(value) ? ({ ...value } as T) : { ...defaults };

/**
 * Takes both groups from a read of the settings; copies, so that edits never touch the cached
 * value. Of a record the till cannot use, each group that is there is taken and a missing one
 * starts from the defaults, so that saving mends the record and loses nothing of it. Answers
 * whether the record was usable.
 */
export function replace_edited_settings(settings: unknown): boolean {
	const read = (typeof settings === 'object' && settings !== null ? settings : {}) as Partial<
		Record<keyof Settings, unknown>
	>;
	edited_settings.printer = group_of(read.printer, DEFAULT_SETTINGS.printer);
	edited_settings.ticket = group_of(read.ticket, DEFAULT_SETTINGS.ticket);
	return is_usable_settings(settings);
}
