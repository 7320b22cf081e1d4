import { describe, expect, it } from 'vitest';
import { dialog_enter, dialog_leave } from './modal_transitions';

const node = {} as Element;

/** The style a transition gives at `time`, a fraction of its duration, eased as it plays. */
function style_at(config: ReturnType<typeof dialog_enter>, time: number): string {
	const t = (config.easing ?? ((x: number) => x))(time);
	return config.css!(t, 1 - t)
		.replace(/\s+/g, ' ')
		.trim();
}

function scale_at(config: ReturnType<typeof dialog_enter>, time: number): number {
	return Number(style_at(config, time).match(/scale\(([^)]+)\)/)![1]);
}

describe('dialog transitions', () => {
	it.each([
		{ t: 0, style: 'opacity: 0; transform: translateY(-30vh) scale(1.1);' },
		{ t: 0.72, style: 'opacity: 1; transform: translateY(0) scale(0.99);' },
		{ t: 1, style: 'opacity: 1; transform: translateY(0) scale(1);' }
	])('the entrance at $t reads "$style"', ({ t, style }) => {
		expect(style_at(dialog_enter(node), t)).toBe(style);
	});

	it('overshoots to 0.99 no earlier than at 72 % of its time, then only grows to 1', () => {
		const times = Array.from({ length: 101 }, (_, i) => i / 100);
		const scales = times.map((time) => scale_at(dialog_enter(node), time));
		const first_low = times[scales.findIndex((scale) => scale <= 0.99 + 1e-9)];
		expect(first_low).toBe(0.72);
		const settling = scales.slice(72);
		expect(settling).toEqual([...settling].sort((a, b) => a - b));
	});

	it.each([
		{ t: 1, style: 'opacity: 1; transform: translateY(0vh) scale(1);' },
		{ t: 0, style: 'opacity: 0; transform: translateY(-10vh) scale(0.8);' }
	])('the exit at $t reads "$style"', ({ t, style }) => {
		expect(style_at(dialog_leave(node), t)).toBe(style);
	});

	it('lasts 0.3 s in and 0.18 s out, and 1 ms each when the system asks for reduced motion', () => {
		expect([dialog_enter(node).duration, dialog_leave(node).duration]).toEqual([300, 180]);
		const matchMedia = globalThis.matchMedia;
		globalThis.matchMedia = ((query: string) => ({
			matches: query === '(prefers-reduced-motion: reduce)'
		})) as typeof matchMedia;
		try {
			expect([dialog_enter(node).duration, dialog_leave(node).duration]).toEqual([1, 1]);
		} finally {
			globalThis.matchMedia = matchMedia;
		}
	});
});
