import { toast } from 'svelte-sonner';
import type { Ticket } from '$lib/api/records';
import { generateKeno4minPdf, printPdf } from '$lib/host/commands';
import type { Settings } from '$lib/settings/settings';
import { INVALID_SETTINGS, is_usable_settings } from '$lib/settings/settings_store';

export const PRINT_FAILED = 'Failed to print ticket';

/**
 * Lays the ticket out and prints it when printing is enabled. Never fails: a failure is written
 * to the console and shown as a notice, and the sale it belongs to stands. A ticket given as a
 * read is read only when printing is enabled.
 */
export async function print_ticket(ticket: Ticket | (() => Promise<Ticket>), settings: Settings): Promise<void> {
	try {
		// A stored record is used as it is: one without its groups, or whose printing is neither on
		// nor off, fails every print in sight of the operator instead of printing nothing unseen.
		if (!is_usable_settings(settings)) throw new Error(INVALID_SETTINGS);
		if (!settings.printer.enabled) return;
		const pdf = await generateKeno4minPdf(typeof ticket === 'function' ? await ticket() : ticket, settings);
		await printPdf(settings.printer.device, pdf);
	} catch (failure) {
		console.error('error', failure);
		toast.error(PRINT_FAILED);
	}
}
