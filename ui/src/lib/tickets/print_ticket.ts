import { toast } from 'svelte-sonner';
import type { Ticket } from '$lib/api/records';
import { generateKeno4minPdf, printPdf, type PdfSettingsArg } from '$lib/host/commands';

export const PRINT_FAILED = 'Failed to print ticket';

/** What printing reads of the settings record; the whole record goes to the host unchanged. */
export type PrintSettings = PdfSettingsArg & { printer: { enabled: boolean; device: string } };

/**
 * Lays the ticket out and prints it when printing is enabled. Never fails: a failure is written
 * to the console and shown as a notice, and the sale it belongs to stands.
 */
export async function print_ticket(ticket: Ticket, settings: PrintSettings): Promise<void> {
	try {
		// Read inside the guard: a stored record is used as it is and may lack its groups.
		if (!settings.printer.enabled) return;
		const pdf = await generateKeno4minPdf(ticket, settings);
		await printPdf(settings.printer.device, pdf);
	} catch (failure) {
		console.error('error', failure);
		toast.error(PRINT_FAILED);
	}
}
