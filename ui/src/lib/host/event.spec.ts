import { beforeEach, describe, expect, it } from 'vitest';
import { install_window_host_stub, type WindowHostStub } from '$lib/testing/window_host_stub';
import { emit, emitTo, listen, onDestroyed, once, WINDOW_DESTROYED } from './event';

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('events on the callback protocol', () => {
	let host: WindowHostStub;

	beforeEach(() => {
		host = install_window_host_stub();
	});

	it('listen hands over every delivery until it is stopped, then frees the callback and the listener', async () => {
		const seen: unknown[] = [];
		const stop = await listen<number>('ronda', (event) => seen.push(event));
		await emit('ronda', 1);
		await emit('otra', 9);
		await emit('ronda', 2);
		await settle();
		expect(seen).toEqual([
			{ event: 'ronda', id: 1, payload: 1 },
			{ event: 'ronda', id: 1, payload: 2 }
		]);
		await stop();
		await emit('ronda', 3);
		await settle();
		expect(seen).toHaveLength(2);
		expect(host.listening('ronda')).toBe(0);
		expect(host.callback_count).toBe(0);
	});

	it('once runs for the first delivery only and removes itself', async () => {
		const seen: unknown[] = [];
		await once<string>('ronda', ({ payload }) => seen.push(payload));
		await emit('ronda', 'a');
		await emit('ronda', 'b');
		await settle();
		expect(seen).toEqual(['a']);
		expect(host.listening('ronda')).toBe(0);
	});

	it('a listener aimed at a window hears what is sent to it and to every window, not to others', async () => {
		const seen: unknown[] = [];
		await listen<string>('aviso', ({ payload }) => seen.push(payload), { target: 'DISPLAY1' });
		await emitTo('DISPLAY1', 'aviso', 'to-1');
		await emitTo('DISPLAY2', 'aviso', 'to-2');
		await emit('aviso', 'to-all');
		await settle();
		expect(seen).toEqual(['to-1', 'to-all']);
	});

	it('onDestroyed runs once for its own window, not for a destroyed event naming another', async () => {
		let runs = 0;
		await onDestroyed('DISPLAY1', () => runs++);
		host.windows.push('DISPLAY1', 'DISPLAY2');
		await emit(WINDOW_DESTROYED, 'DISPLAY2');
		host.destroy('DISPLAY2');
		await settle();
		expect(runs).toBe(0);
		host.destroy('DISPLAY1');
		await settle();
		expect(runs).toBe(1);
		expect(host.listening(WINDOW_DESTROYED)).toBe(0);
	});

	it('a refused listen frees its callback and fails with the host text', async () => {
		const original = host.invoke.bind(host);
		host.invoke = (cmd, args) => (cmd === 'plugin:event|listen' ? Promise.reject('refused') : original(cmd, args));
		await expect(listen('ronda', () => {})).rejects.toBe('refused');
		expect(host.callback_count).toBe(0);
	});
});
