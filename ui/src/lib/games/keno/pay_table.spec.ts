import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { KenoPayTable } from './pay_table';

// The host's table as its C++ header spells it: `KenoPayTable{{ {..}, .. }}`.
function host_table(): number[][] {
	const header = readFileSync(
		fileURLToPath(new URL('../../../../../src/keno/keno_pay_table.hpp', import.meta.url)),
		'utf8'
	);
	const body = /KenoPayTable\s*\{\{([\s\S]*?)\}\};/.exec(header)?.[1];
	if (body === undefined) throw new Error('KenoPayTable not found in the host header');
	return [...body.matchAll(/\{([^{}]*)\}/g)].map((row) =>
		row[1]!.split(',').map((cell) => {
			const value = Number(cell.trim());
			if (cell.trim() === '' || !Number.isFinite(value)) throw new Error(`unreadable cell "${cell}"`);
			return value;
		})
	);
}

describe('the keno pay table', () => {
	it('equals the host’s, value for value', () => {
		const host = host_table();
		expect(host).toHaveLength(11);
		expect(KenoPayTable).toEqual(host);
	});

	it('pays 3.5, 10, … 10000 when every pick hits, and pays something for no hit on 7 to 10 picks', () => {
		expect(KenoPayTable.map((_, picks) => (picks === 0 ? 0 : KenoPayTable[picks]![picks - 1]))).toEqual([
			0, 3.5, 10, 50, 100, 150, 500, 1000, 2000, 5000, 10000
		]);
		expect(KenoPayTable[0]!.slice(6)).toEqual([1, 1, 2, 2]);
	});
});
