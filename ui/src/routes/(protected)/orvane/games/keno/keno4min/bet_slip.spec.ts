import { describe, expect, it } from 'vitest';
import type { Bet } from '$lib/host/records';
import { load_slip_lines, slip_content, SlipContent } from '$lib/tickets/slip_content.svelte';
import { BetSlip, NOTHING_PICKED, NOTHING_TO_SELL, SALE_FAILED, STARTING_STAKE } from './bet_slip.svelte';

interface Setup {
	selected?: number[];
	lines?: Bet[];
	stake?: number;
	sell?: (bets: Bet[]) => Promise<unknown>;
}

function slip_with({ selected = [], lines = [], stake = STARTING_STAKE, sell = async () => ({}) }: Setup = {}) {
	const content = new SlipContent();
	content.selected = [...selected];
	content.lines = lines.map((line) => ({ ...line, nums: [...line.nums] }));
	const errors: string[] = [];
	const sold: Bet[][] = [];
	const slip = new BetSlip(content, {
		sell: (bets) => {
			sold.push(bets);
			return sell(bets);
		},
		error: (text) => errors.push(text)
	});
	slip.stake = stake;
	return { slip, content, errors, sold };
}

const TEN = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10];

describe('picking numbers on the board', () => {
	it.each([
		{ name: 'appends a new number at the end', selected: [7, 3], n: 12, after: [7, 3, 12] },
		{ name: 'takes a picked number off', selected: [7, 3, 12], n: 3, after: [7, 12] },
		{ name: 'ignores an eleventh number', selected: TEN, n: 11, after: TEN },
		{
			name: 'still takes a picked number off a full selection',
			selected: TEN,
			n: 4,
			after: [1, 2, 3, 5, 6, 7, 8, 9, 10]
		}
	])('$name', ({ selected, n, after }) => {
		const { content } = slip_with({ selected });
		content.toggle(n);
		expect(content.selected).toEqual(after);
	});

	it('a number freed from a full selection makes room for another', () => {
		const { content } = slip_with({ selected: TEN });
		content.toggle(10);
		content.toggle(80);
		expect(content.selected).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 80]);
	});
});

describe('stake and total', () => {
	it('chips add up on the stake, "x" sets it to 0', () => {
		const { slip } = slip_with();
		slip.add_chip(500);
		slip.add_chip(1000);
		expect(slip.stake).toBe(2000);
		slip.clear_stake();
		expect(slip.stake).toBe(0);
	});

	it.each([
		{
			name: 'lines only',
			selected: [],
			lines: [
				{ nums: [1], money: 700 },
				{ nums: [2], money: 300 }
			],
			total: 1000
		},
		{ name: 'lines and picked numbers', selected: [5], lines: [{ nums: [1], money: 700 }], total: 1200 },
		{ name: 'nothing', selected: [], lines: [], total: 0 }
	])('the total counts $name', ({ selected, lines, total }) => {
		expect(slip_with({ selected, lines }).slip.total).toBe(total);
	});
});

describe('Space', () => {
	it('puts the picked numbers on top with the current stake and empties the selection', () => {
		const { slip, content } = slip_with({ selected: [9, 4], lines: [{ nums: [1], money: 100 }], stake: 3000 });
		slip.editing = true;
		slip.space();
		expect(content.lines).toEqual([
			{ nums: [9, 4], money: 3000 },
			{ nums: [1], money: 100 }
		]);
		expect(content.selected).toEqual([]);
		expect(slip.stake).toBe(3000);
		expect(slip.editing).toBe(false);
	});

	it('with nothing picked shows its notice, keeps the slip and clears the edit mark', () => {
		const { slip, content, errors } = slip_with({ lines: [{ nums: [1], money: 100 }] });
		slip.editing = true;
		slip.space();
		expect(errors).toEqual([NOTHING_PICKED]);
		expect(content.lines).toEqual([{ nums: [1], money: 100 }]);
		expect(slip.editing).toBe(false);
	});

	it('a line with stake 0 is accepted', () => {
		const { slip, content } = slip_with({ selected: [3], stake: 0 });
		slip.space();
		expect(content.lines).toEqual([{ nums: [3], money: 0 }]);
	});
});

describe('the sale', () => {
	it('sells Space line, random line and picked numbers in the order random, Space, picked', async () => {
		const { slip, content, sold } = slip_with({ selected: [1, 2] });
		slip.space();
		slip.random_line([40, 41, 42]);
		content.selected = [77];
		slip.stake = 1000;
		await slip.sale();
		expect(sold).toEqual([
			[
				{ nums: [40, 41, 42], money: 500 },
				{ nums: [1, 2], money: 500 },
				{ nums: [77], money: 1000 }
			]
		]);
	});

	it('after success the slip is empty and the stake is back to 500', async () => {
		const { slip, content } = slip_with({ selected: [5], lines: [{ nums: [1], money: 100 }], stake: 9000 });
		await slip.sale();
		expect(content.lines).toEqual([]);
		expect(content.selected).toEqual([]);
		expect(slip.stake).toBe(STARTING_STAKE);
	});

	it('with an empty slip and nothing picked shows its notice and sells nothing', async () => {
		const { slip, errors, sold } = slip_with();
		slip.editing = true;
		await slip.sale();
		expect(errors).toEqual([NOTHING_TO_SELL]);
		expect(sold).toEqual([]);
		expect(slip.editing).toBe(false);
	});

	it('a failed sale keeps the slip with the picked numbers moved into it, so it can be sold again', async () => {
		const { slip, content, errors } = slip_with({
			selected: [8],
			lines: [{ nums: [1], money: 100 }],
			stake: 2000,
			sell: () => Promise.reject(new Error('refused'))
		});
		await slip.sale();
		expect(errors).toEqual([SALE_FAILED]);
		expect(content.lines).toEqual([
			{ nums: [1], money: 100 },
			{ nums: [8], money: 2000 }
		]);
		expect(content.selected).toEqual([]);
		expect(slip.stake).toBe(2000);
		expect(slip.selling).toBe(false);
	});

	it('while a sale is under way a second sale and Space do nothing', async () => {
		let finish!: () => void;
		const { slip, content, sold, errors } = slip_with({
			lines: [{ nums: [1], money: 100 }],
			sell: () => new Promise<void>((resolve) => (finish = resolve))
		});
		const first = slip.sale();
		expect(slip.selling).toBe(true);
		content.selected = [30];
		await slip.sale();
		slip.space();
		expect(sold).toHaveLength(1);
		expect(errors).toEqual([]);
		expect(content.selected).toEqual([30]);
		finish();
		await first;
		expect(slip.selling).toBe(false);
		// Numbers picked during the sale go with its reset.
		expect(content.selected).toEqual([]);
	});

	it('hands the sale plain copies of the lines', async () => {
		const { slip, content, sold } = slip_with({ lines: [{ nums: [1, 2], money: 100 }] });
		await slip.sale();
		expect(structuredClone(sold[0])).toEqual([{ nums: [1, 2], money: 100 }]);
		expect(sold[0]![0]).not.toBe(content.lines[0]);
	});
});

describe('taking a line back for editing', () => {
	it('with numbers picked saves them as a new top line and loads the edited line', () => {
		const { slip, content } = slip_with({
			selected: [11, 12],
			lines: [
				{ nums: [1], money: 100 },
				{ nums: [2, 3], money: 700 },
				{ nums: [4], money: 300 }
			],
			stake: 5000
		});
		slip.edit(1);
		expect(content.lines).toEqual([
			{ nums: [11, 12], money: 5000 },
			{ nums: [1], money: 100 },
			{ nums: [4], money: 300 }
		]);
		expect(content.selected).toEqual([2, 3]);
		expect(slip.stake).toBe(700);
		expect(slip.editing).toBe(true);
	});

	it('with nothing picked only moves the line onto the board', () => {
		const { slip, content } = slip_with({ lines: [{ nums: [6, 5], money: 0 }] });
		slip.edit(0);
		expect(content.lines).toEqual([]);
		expect(content.selected).toEqual([6, 5]);
		expect(slip.stake).toBe(0);
	});

	it('the edit mark outlasts "Limpiar" and goes with the next Space or sale', async () => {
		const { slip, content } = slip_with({ lines: [{ nums: [6], money: 100 }] });
		slip.edit(0);
		slip.reset();
		expect(slip.editing).toBe(true);
		content.selected = [1];
		slip.space();
		expect(slip.editing).toBe(false);
	});
});

describe('random lines, deleting and resetting', () => {
	it('a random line goes on top with the current stake and leaves the board and stake alone', () => {
		const { slip, content } = slip_with({ selected: [9], lines: [{ nums: [1], money: 100 }], stake: 3000 });
		slip.random_line([5, 70]);
		expect(content.lines[0]).toEqual({ nums: [5, 70], money: 3000 });
		expect(content.selected).toEqual([9]);
		expect(slip.stake).toBe(3000);
	});

	it('delete buttons take off one line, or the whole selection', () => {
		const { slip, content } = slip_with({
			selected: [9, 8],
			lines: [
				{ nums: [1], money: 100 },
				{ nums: [2], money: 200 }
			]
		});
		slip.remove_line(0);
		slip.clear_selection();
		expect(content.lines).toEqual([{ nums: [2], money: 200 }]);
		expect(content.selected).toEqual([]);
	});

	it('a reset empties lines and selection and sets the stake to 500', () => {
		const { slip, content } = slip_with({ selected: [9], lines: [{ nums: [1], money: 100 }], stake: 0 });
		slip.reset();
		expect(content.lines).toEqual([]);
		expect(content.selected).toEqual([]);
		expect(slip.stake).toBe(500);
	});
});

describe('load_slip_lines', () => {
	it("replaces the window's slip with copies of the bets, in order, leaving the selection", () => {
		slip_content.selected = [44];
		slip_content.lines = [{ nums: [80], money: 1 }];
		const bets = [
			{ nums: [3, 1, 2], money: 1000 },
			{ nums: [9], money: 0 },
			{ nums: [10, 20], money: 500 }
		];
		load_slip_lines(bets);
		expect(slip_content.lines).toEqual(bets);
		bets[0]!.nums.push(4);
		expect(slip_content.lines[0]!.nums).toEqual([3, 1, 2]);
		expect(slip_content.selected).toEqual([44]);
	});
});
