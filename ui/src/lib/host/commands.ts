import { byteList } from './byte_list';
import { invoke } from './invoke';

/** The ticket as the host lays it out; the host ignores any further fields the caller sends. */
export interface PdfTicket {
	id: string;
	round: number;
	cupon: string;
	createdAt: string;
	bets: { nums: number[]; money: number }[];
}

/** The print settings as the host reads them; further fields are ignored by the host. */
export interface PdfSettingsArg {
	printer: { width: number };
	ticket: { disableLogo: boolean; disableTipsQr: boolean; showInfo: boolean; textInfo: string };
}

/** The till's clock minus the time server's, in whole milliseconds. */
export function getTimeOffset(): Promise<number> {
	return invoke<number>('get_time_offset');
}

/** The names of the printers the till can print on. */
export function printers(): Promise<string[]> {
	return invoke<string[]>('printers');
}

/** Lays out a keno ticket as a one-page PDF and answers its bytes. */
export async function generateKeno4minPdf(ticket: PdfTicket, settings: PdfSettingsArg): Promise<Uint8Array> {
	const bytes = await invoke<number[]>('generate_keno4min_pdf', { ticket, settings });
	return new Uint8Array(bytes);
}

/** Prints PDF bytes on the named printer. */
export async function printPdf(device: string, buffer: Uint8Array | number[]): Promise<void> {
	await invoke<null>('print_pdf', { device, buffer: byteList(buffer) });
}
