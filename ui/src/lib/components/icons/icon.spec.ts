import { render } from 'svelte/server';
import { describe, expect, it } from 'vitest';
import { CARD_SUITS, FAILURE, PRINT, REFRESH, type IconDrawing } from './drawings';
import Icon from './Icon.svelte';

// The attributes of the drawn <svg> and of each shape, in order, as the page gets them.
function drawn(icon: IconDrawing, classes?: string) {
	const html = render(Icon, { props: { icon, class: classes } }).body;
	const tags = [...html.matchAll(/<(svg|path|circle|rect)\b([^>]*)>/g)];
	return tags.map(([, tag, attributes]) => ({
		tag,
		...Object.fromEntries([...attributes!.matchAll(/([\w-]+)="([^"]*)"/g)].map(([, name, value]) => [name, value]))
	}));
}

describe('an icon', () => {
	it.each([
		{
			name: 'an outline without round ends keeps the default line caps',
			icon: PRINT,
			svg: {
				width: '18',
				height: '15',
				viewBox: '0 0 18 15',
				fill: 'none',
				stroke: 'currentColor',
				'stroke-width': '1.5',
				'stroke-linejoin': 'round'
			}
		},
		{
			name: 'a filled drawing has no pen',
			icon: CARD_SUITS,
			svg: { width: '20', height: '20', viewBox: '0 0 20 20', fill: 'currentColor' }
		},
		{
			name: 'a drawing with round ends and joins',
			icon: REFRESH,
			svg: {
				width: '18',
				height: '18',
				viewBox: '0 0 18 18',
				fill: 'none',
				stroke: 'currentColor',
				'stroke-width': '1.5',
				'stroke-linecap': 'round',
				'stroke-linejoin': 'round'
			}
		}
	])('$name', ({ icon, svg }) => {
		expect(drawn(icon)[0]).toEqual({ tag: 'svg', ...svg, 'aria-hidden': 'true' });
	});

	it('paints its shapes in order, a filled dot in the text colour', () => {
		expect(drawn(FAILURE).slice(1)).toEqual([
			{ tag: 'circle', cx: '7', cy: '7', r: '6' },
			{ tag: 'path', d: 'M7 3.75v4' },
			{ tag: 'circle', cx: '7', cy: '10.25', r: '0.4', fill: 'currentColor' }
		]);
		expect(drawn(REFRESH)[1]).toEqual({ tag: 'rect', x: '1', y: '1', width: '16', height: '16', rx: '4' });
	});

	it('takes the class that sets its colour', () => {
		expect(drawn(PRINT, 'text-accent')[0]).toMatchObject({ class: 'text-accent' });
		expect(drawn(PRINT)[0]).not.toHaveProperty('class');
	});
});
