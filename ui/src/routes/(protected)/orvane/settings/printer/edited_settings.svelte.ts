import { DEFAULT_SETTINGS, type Settings } from '$lib/settings/settings';

/** The printer page's working copy, kept for the window's life: every control edits it, "Guardar" saves it whole. */
export const edited_settings: Settings = $state({
	printer: { ...DEFAULT_SETTINGS.printer },
	ticket: { ...DEFAULT_SETTINGS.ticket }
});

/** Takes both groups from a read of the settings; copies, so that edits never touch the cached value. */
export function replace_edited_settings(settings: Settings): void {
	edited_settings.printer = { ...settings.printer };
	edited_settings.ticket = { ...settings.ticket };
}
