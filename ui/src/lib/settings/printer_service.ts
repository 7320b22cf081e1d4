import { printPdf, printers } from '$lib/host/commands';

export const printerService = {
	/** The till's printers, in the host's order. */
	get_printers: (): Promise<string[]> => printers(),

	print_pdf: (buffer: Uint8Array | number[], device: string): Promise<void> => printPdf(device, buffer)
};
