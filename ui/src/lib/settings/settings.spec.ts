import { MutationObserver, QueryClient, QueryObserver } from '@tanstack/svelte-query';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { query_keys } from '$lib/api/query_keys';
import { install_host_stub, type HostStub } from '$lib/testing/host_stub';

const notices = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), warning: vi.fn() }));
vi.mock('svelte-sonner', () => ({ toast: notices }));

import { printers_query } from './printers_query';
import { save_settings_action, SETTINGS_SAVED } from './save_settings_action';
import { DEFAULT_SETTINGS, type Settings } from './settings';
import { settings_query } from './settings_query';
import { is_usable_settings } from './settings_store';

const SAVED: Settings = {
	printer: { enabled: true, device: 'EPSON TM-T20', unit: 'mm', width: 80 },
	ticket: { disableLogo: true, disableTipsQr: false, disabledShortVersion: false, showInfo: false, textInfo: 'Gracias' }
};

describe('the print settings', () => {
	let host: HostStub;
	let client: QueryClient;
	const stored = () => host.store('store.bin').get('settings');

	beforeEach(() => {
		host = install_host_stub();
		client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
		notices.success.mockClear();
	});

	describe('settings_query', () => {
		it('starts from the defaults: printing off, no printer, 58 mm, only the information text shown', () => {
			expect(client.getQueryData(settings_query().queryKey) ?? settings_query().initialData).toEqual({
				printer: { enabled: false, device: '', unit: 'mm', width: 58 },
				ticket: { disableLogo: false, disableTipsQr: false, disabledShortVersion: false, showInfo: true, textInfo: '' }
			});
		});

		it('writes the defaults into a store that has none, on the first read', async () => {
			expect(await client.fetchQuery(settings_query())).toEqual(DEFAULT_SETTINGS);
			expect(stored()).toEqual(DEFAULT_SETTINGS);
		});

		it('answers the stored record unchanged, a short one included', async () => {
			const short = { printer: { enabled: true, device: 'Caja 1' }, ticket: {} };
			host.store('store.bin').set('settings', short);
			expect(await client.fetchQuery(settings_query())).toEqual(short);
			expect(stored()).toEqual(short);
		});

		it.each([['texto'], [42], [[1, 2]], [{ printer: {} }], [{ printer: null, ticket: {} }]])(
			'answers a stored %j it cannot use unchanged, and leaves the store as it was',
			async (value) => {
				host.store('store.bin').set('settings', value);
				expect(await client.fetchQuery(settings_query())).toEqual(value);
				expect(stored()).toEqual(value);
			}
		);
	});

	describe('is_usable_settings', () => {
		it.each([
			[DEFAULT_SETTINGS, true],
			[SAVED, true],
			[{ printer: { enabled: false }, ticket: {} }, true],
			[{ printer: { enabled: 'true' }, ticket: {} }, false],
			[{ printer: {}, ticket: {} }, false],
			[{ printer: { enabled: true } }, false],
			[{ printer: { enabled: true }, ticket: [] }, false],
			['texto', false],
			[null, false]
		])('%j: %s', (value, usable) => {
			expect(is_usable_settings(value)).toBe(usable);
		});
	});

	describe('save_settings_action', () => {
		it('stores the whole record and says so, leaving the cached settings for the next read', async () => {
			client.setQueryData(query_keys.settings(), DEFAULT_SETTINGS);
			const save = new MutationObserver(client, save_settings_action());
			await expect(save.mutate(SAVED)).resolves.toEqual(SAVED);
			expect(stored()).toEqual(SAVED);
			expect(notices.success).toHaveBeenCalledWith(SETTINGS_SAVED);
			expect(client.getQueryData(query_keys.settings())).toBe(DEFAULT_SETTINGS);
			expect(client.getQueryState(query_keys.settings())!.isInvalidated).toBe(false);
			expect(await client.fetchQuery(settings_query())).toEqual(SAVED);
		});

		it('a refused write shows nothing and changes nothing', async () => {
			host.store('store.bin').set('settings', DEFAULT_SETTINGS);
			const invoke = globalThis.__HOST__!.invoke;
			globalThis.__HOST__ = {
				invoke: (cmd, args) =>
					cmd === 'plugin:store|set' ? Promise.reject('store file not writable') : invoke(cmd, args)
			};
			const save = new MutationObserver(client, save_settings_action());
			await expect(save.mutate(SAVED)).rejects.toBe('store file not writable');
			expect(stored()).toEqual(DEFAULT_SETTINGS);
			expect(notices.success).not.toHaveBeenCalled();
			expect(notices.error).not.toHaveBeenCalled();
		});
	});

	describe('printers_query', () => {
		it('lists the host’s printers in its order', async () => {
			host.commands.set('printers', () => ['Zebra', 'EPSON TM-T20', 'Zebra']);
			expect(await client.fetchQuery(printers_query())).toEqual(['Zebra', 'EPSON TM-T20', 'Zebra']);
		});

		it('has no list while the host fails', async () => {
			host.commands.set('printers', () => {
				throw 'Failed to get printers';
			});
			const observer = new QueryObserver(client, printers_query());
			const unsubscribe = observer.subscribe(() => {});
			await vi.waitFor(() => expect(observer.getCurrentResult().isError).toBe(true));
			expect(observer.getCurrentResult().data).toBeUndefined();
			unsubscribe();
		});
	});
});
