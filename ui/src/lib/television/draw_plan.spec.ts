import { describe, expect, it } from 'vitest';
import { empty_game, type Game } from '$lib/api/records';
import { draw_plan, is_drawable, result_row, stage_pops } from './draw_plan';

const END = Date.parse('2025-03-01T15:00:00.000Z');
const BALLS = Array.from({ length: 20 }, (_, i) => i + 1);
const latest: Game = { ...empty_game, id: 'g1', round: 7, balls: BALLS, endAt: new Date(END).toISOString() };

describe('the draw on the television', () => {
	it('opened 30 s after the end: every ball at once, no stage', () => {
		const plan = draw_plan(latest, 0, END + 30_000);
		expect(plan.starts).toEqual(Array(20).fill(0));
		expect(stage_pops(plan)).toBeUndefined();
	});

	it('at the end: one ball a second on every view, each popping on the stage', () => {
		const plan = draw_plan(latest, 0, END);
		expect(plan.starts).toEqual(BALLS);
		expect(stage_pops(plan)).toEqual(BALLS.map((at, index) => ({ index, at })));
	});

	it('back to visibility mid-draw: the stage pops only the balls still to come', () => {
		// The offset moves the back-office clock: local END + 12.5 s less 2 s is 10.5 s into the draw.
		const plan = draw_plan(latest, 2000, END + 12_500);
		expect(plan.late).toBe(10);
		expect(plan.starts.slice(0, 11)).toEqual([...Array(10).fill(0), 1]);
		expect(stage_pops(plan)?.map((pop) => pop.index)).toEqual([10, 11, 12, 13, 14, 15, 16, 17, 18, 19]);
	});

	it('19 s late still replays the last ball on the stage; 20 s late does not', () => {
		expect(stage_pops(draw_plan(latest, 0, END + 19_999))).toEqual([{ index: 19, at: 1 }]);
		expect(stage_pops(draw_plan(latest, 0, END + 20_000))).toBeUndefined();
	});

	it('only numbers 1–80 have a cell and a ball', () => {
		expect([0, 1, 80, 81, 2.5, '5', null].map(is_drawable)).toEqual([false, true, true, false, false, false, false]);
	});

	it.each([
		{ balls: [42, 7, 80, 1, 13], expected: [1, 7, 13, 42, 80] },
		{ balls: undefined, expected: [] },
		{ balls: [], expected: [] }
	])('a result row sorts the balls ascending: $balls', ({ balls, expected }) => {
		const game = { ...latest, balls } as unknown as Game;
		expect(result_row(game)).toEqual({ round: 7, balls: expected });
		expect(game.balls).toEqual(balls);
	});
});
