import { beforeEach, describe, expect, it } from 'vitest';
import { install_host_stub, type HostStub } from '$lib/testing/host_stub';
import { UpdateCheck, type UpdateStatus } from './update_check.svelte';

const UPDATE = { rid: 7, version: '0.1.37', currentVersion: '0.1.36' };

function gate<T>(): { promise: Promise<T>; open(value: T): void; fail(reason: unknown): void } {
	let open!: (value: T) => void;
	let fail!: (reason: unknown) => void;
	const promise = new Promise<T>((resolve, reject) => {
		open = resolve;
		fail = reject;
	});
	return { promise, open, fail };
}

describe('UpdateCheck', () => {
	let host: HostStub;

	beforeEach(() => {
		host = install_host_stub();
	});

	it('shows "checking" while the feed is asked, then idle when there is nothing newer', async () => {
		const answer = gate<null>();
		host.commands.set('plugin:updater|check', () => answer.promise);
		const update = new UpdateCheck();
		const running = update.run();
		expect(update.status).toBe('checking');
		answer.open(null);
		await running;
		expect(update.status).toBe('idle');
		expect(host.calls.map((c) => c.cmd)).not.toContain('plugin:updater|download_and_install');
	});

	it('downloads and installs what the feed offers, by its resource id, and stays "downloading" meanwhile', async () => {
		const installed = gate<null>();
		host.commands.set('plugin:updater|check', () => UPDATE);
		host.commands.set('plugin:updater|download_and_install', () => installed.promise);
		const update = new UpdateCheck();
		const running = update.run();
		await new Promise((tick) => setTimeout(tick, 0));
		expect(update.status).toBe('downloading');
		expect(host.calls.find((c) => c.cmd === 'plugin:updater|download_and_install')?.args).toEqual({ rid: 7 });
		installed.open(null);
		await running;
		expect(update.status).toBe('pending_to_restart');
	});

	it.each([
		{ name: 'the check', failing: 'plugin:updater|check' },
		{ name: 'the download or its signature', failing: 'plugin:updater|download_and_install' }
	])('a failure of $name shows the error status', async ({ failing }) => {
		host.commands.set('plugin:updater|check', () => UPDATE);
		host.commands.set('plugin:updater|download_and_install', () => null);
		host.commands.set(failing, () => Promise.reject('signature verification failed'));
		const update = new UpdateCheck();
		await update.run();
		expect(update.status).toBe('error');
	});

	it('retries only from the error status', async () => {
		let checks = 0;
		host.commands.set('plugin:updater|check', () => (++checks === 1 ? Promise.reject('offline') : null));
		const update = new UpdateCheck();
		await update.retry();
		expect(checks).toBe(0);
		await update.run();
		expect(update.status).toBe('error');
		const seen: UpdateStatus[] = [];
		const retrying = update.retry();
		seen.push(update.status);
		await retrying;
		seen.push(update.status);
		expect(seen).toEqual(['checking', 'idle']);
		await update.retry();
		expect(checks).toBe(2);
	});
});
