import { mutationOptions } from '@tanstack/svelte-query';
import { toast } from 'svelte-sonner';
import { query_keys } from '$lib/api/query_keys';
import type { Settings } from './settings';
import { write_settings } from './settings_store';

export const SETTINGS_SAVED = 'Configuración guardada exitosamente';

/**
 * Saves the whole record. The settings entry is left as it is: readers take the saved record at
 * their next read. A failure shows nothing.
 */
export const save_settings_action = () =>
	mutationOptions({
		mutationKey: query_keys.settings(),
		mutationFn: (settings: Settings) => write_settings(settings),
		onSuccess: () => {
			toast.success(SETTINGS_SAVED);
		}
	});
