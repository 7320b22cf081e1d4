import { describe, expect, it } from 'vitest';
import type { Monitor } from '$lib/host/window';
import { NO_SIGNAL, previews, TELEVISION, TILL } from './previews';

const monitor = (name: string): Monitor => ({
	name,
	position: { x: 0, y: 0 },
	size: { width: 1920, height: 1080 },
	scaleFactor: 1
});
const MAIN = monitor('DISPLAY1');
const OTHER = monitor('DISPLAY2');

describe('the preview pictures of a card, back to front', () => {
	it.each([
		{ case: 'another monitor, nothing shown', card: OTHER, current: MAIN, showing: false, pictures: [NO_SIGNAL] },
		{ case: 'no current monitor known', card: MAIN, current: null, showing: false, pictures: [NO_SIGNAL] },
		{ case: 'the till monitor', card: MAIN, current: MAIN, showing: false, pictures: [TILL] },
		{ case: 'television on the till monitor', card: MAIN, current: MAIN, showing: true, pictures: [TILL, TELEVISION] },
		{ case: 'television on another monitor', card: OTHER, current: MAIN, showing: true, pictures: [TELEVISION] }
	])('$case', ({ card, current, showing, pictures }) => {
		expect(previews({ monitor: card, current, showing })).toEqual(pictures);
	});
});
