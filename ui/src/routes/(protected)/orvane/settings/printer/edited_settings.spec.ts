import { describe, expect, it } from 'vitest';
import { DEFAULT_SETTINGS, type Settings } from '$lib/settings/settings';
import { edited_settings, replace_edited_settings } from './edited_settings.svelte';

describe('the printer page’s working copy', () => {
	it('starts as the defaults and takes both groups of a read without sharing them', () => {
		expect(edited_settings).toEqual(DEFAULT_SETTINGS);
		const read: Settings = {
			printer: { enabled: true, device: 'Impresora ida', unit: 'mm', width: 80 },
			ticket: { ...DEFAULT_SETTINGS.ticket, textInfo: 'Hola' }
		};
		replace_edited_settings(read);
		edited_settings.printer.width = 58;
		edited_settings.ticket.showInfo = false;
		expect(read.printer.width).toBe(80);
		expect(read.ticket.showInfo).toBe(true);
		// A device no printer list holds any more is kept as it is, to be saved unchanged.
		expect(edited_settings.printer.device).toBe('Impresora ida');
		expect(edited_settings.ticket.textInfo).toBe('Hola');
	});

	it.each([
		['no record', 'texto', DEFAULT_SETTINGS],
		[
			'a record without its ticket group',
			{ printer: { enabled: true, device: 'Caja', unit: 'mm', width: 80 } },
			{
				printer: { enabled: true, device: 'Caja', unit: 'mm', width: 80 },
				ticket: DEFAULT_SETTINGS.ticket
			}
		],
		[
			'a printer group without its switch',
			{ printer: { device: 'Caja', width: 80 }, ticket: { textInfo: 'Hola' } },
			{
				printer: { device: 'Caja', width: 80 },
				ticket: { textInfo: 'Hola' }
			}
		]
	])('takes what there is of %s, the defaults for a missing group, and says it was not usable', (_, read, copy) => {
		expect(replace_edited_settings(read)).toBe(false);
		expect(edited_settings).toEqual(copy);
	});

	it('says a whole record was usable', () => {
		expect(replace_edited_settings(DEFAULT_SETTINGS)).toBe(true);
	});
});
