import { render } from 'svelte/server';
import { describe, expect, it } from 'vitest';
import PayTable from './PayTable.svelte';

const text = (html: string) =>
	html
		.replace(/<!--[^>]*-->/g, '')
		.replace(/<[^>]+>/g, ' ')
		.split(/\s+/)
		.filter(Boolean);

describe('the pay table', () => {
	it.each([
		{ variant: 'rules' as const, matched: 'Coincidencias', picked: 'Seleccionados', fitted: 0 },
		// The television's factors sit in a box that shrinks their text to the column.
		{ variant: 'television' as const, matched: 'Coincidió', picked: 'Seleccionado', fitted: 110 }
	])('for the $variant names its axes and lists 11 × 10 factors', ({ variant, matched, picked, fitted }) => {
		const html = render(PayTable, { props: { variant } }).body;
		const words = text(html);
		expect(words.slice(0, 2)).toEqual([matched, picked]);
		expect(words.slice(2, 12)).toEqual(['1', '2', '3', '4', '5', '6', '7', '8', '9', '10']);
		expect(html.match(/<td/g)).toHaveLength(110);
		expect(html.match(/class="fit/g) ?? []).toHaveLength(fitted);
		// The last row: ten matched numbers pay only on ten picked.
		expect(words.slice(-11)).toEqual(['10', '-', '-', '-', '-', '-', '-', '-', '-', '-', '10000']);
	});
});
