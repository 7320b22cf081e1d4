import { beforeEach, describe, expect, it, vi } from 'vitest';
import { PERIOD, round_clock_rig } from '$lib/testing/round_clock_rig';
import { query_keys } from '$lib/api/query_keys';
import { empty_game, type Game, type Ticket } from '$lib/api/records';
import type { PagedTickets } from '$lib/tickets/paged_tickets';

const env = vi.hoisted(() => ({}) as Record<string, string>);
vi.mock('$env/dynamic/public', () => ({ env }));
vi.mock('$app/navigation', () => ({ goto: vi.fn(() => Promise.resolve()) }));

import { measure_pages_in_view } from '$lib/tickets/pages_in_view';

const T = Date.parse('2025-03-01T15:00:00.000Z');
const iso = (ms: number) => new Date(ms).toISOString();

// The active round closes at T and ends 10 s later; the latest round ended 4 minutes before.
const active: Game = { ...empty_game, id: 'g42', round: 42, betsCloseAt: iso(T), endAt: iso(T + 10_000) };
const latest: Game = { ...empty_game, id: 'g41', round: 41, balls: [1, 2, 3], endAt: iso(T - 230_000) };

function ticket(id: string, round: number, state: Ticket['state']): Ticket {
	return {
		id,
		state,
		round,
		total: 1000,
		win: 0,
		jackpot: 0,
		balls: [],
		bets: [{ nums: [1], money: 1000 }],
		cupon: id,
		createdAt: iso(T - 60_000),
		createdBy: 'Operador'
	};
}

describe('a countdown tick', () => {
	let now: { local: number };
	let t: ReturnType<typeof round_clock_rig>;

	beforeEach(() => {
		now = { local: T };
		t = round_clock_rig(now);
		t.client.setQueryData(query_keys.offset(), 0);
		t.client.setQueryData(query_keys.game_active(), active);
		t.client.setQueryData(query_keys.game_latest(), latest);
	});

	const invalidated = (key: readonly unknown[]) => t.client.getQueryState(key)?.isInvalidated ?? false;

	it.each([
		// name, back-office time, countdown, in progress, round data invalidated
		['betting', T - 179_600, 179_600, false, false],
		['exactly at the closing', T, 0, false, false],
		['just after the closing', T + 1, 0, true, false],
		['exactly at the end', T + 10_000, 0, true, false],
		['after the end', T + 10_001, 0, false, true]
	])('%s', (_, at, countdown, in_progress, stale) => {
		now.local = at;
		t.clock.tick();
		expect(t.sink.countdown.current).toBe(countdown);
		expect(t.sink.game_in_progress.current).toBe(in_progress);
		expect(invalidated(query_keys.game_active())).toBe(stale);
	});

	it('takes the offset off the local clock', () => {
		t.client.setQueryData(query_keys.offset(), 5_000);
		now.local = T + 4_000;
		t.clock.tick();
		expect(t.sink.countdown.current).toBe(1_000);
	});

	it('lowers game_in_progress first, so every closed tick raises it anew', () => {
		now.local = T + 1;
		const seen: boolean[] = [];
		t.sink.game_in_progress = {
			get current() {
				return seen.at(-1) ?? false;
			},
			set current(value) {
				seen.push(value);
			}
		};
		t.clock.tick();
		t.clock.tick();
		expect(seen).toEqual([false, true, false, true]);
	});

	describe('the draw window comes first', () => {
		const end = T - 230_000;
		it.each([
			['exactly at the latest end', end, false],
			['inside', end + 1, true],
			['last millisecond', end + 19_999, true],
			['exactly 20 s after', end + 20_000, false]
		])('%s', (_, at, inside) => {
			// The active round here has already ended, so outside the window the tick would invalidate.
			t.client.setQueryData(query_keys.game_active(), {
				...active,
				betsCloseAt: iso(end - 20_000),
				endAt: iso(end - 10_000)
			});
			t.client.setQueryData(query_keys.tickets(PERIOD.start, PERIOD.end), {
				pages: [{ tickets: [ticket('a', 42, 'PENDING')] }],
				pageParams: ['']
			});
			now.local = at;
			t.clock.tick();
			expect(t.sink.countdown.current).toBe(0);
			expect(invalidated(query_keys.game_active())).toBe(!inside);
			expect(t.sink.game_in_progress.current).toBe(false);
		});

		it('inside it neither marks tickets nor invalidates, whatever the active round says', () => {
			const list: PagedTickets = { pages: [{ tickets: [ticket('a', 42, 'PENDING')] }], pageParams: [''] };
			t.client.setQueryData(query_keys.tickets(PERIOD.start, PERIOD.end), list);
			t.client.setQueryData(query_keys.game_latest(), { ...latest, endAt: iso(T + 5_000) });
			now.local = T + 6_000;
			t.clock.tick();
			expect(t.client.getQueryData(query_keys.tickets(PERIOD.start, PERIOD.end))).toBe(list);
			expect(invalidated(query_keys.game_active())).toBe(false);
		});
	});

	describe('after the closing', () => {
		const key = query_keys.tickets(PERIOD.start, PERIOD.end);

		it('shows the pending tickets of the active round as drawing, in every loaded page, and nothing else', () => {
			t.client.setQueryData<PagedTickets>(key, {
				pages: [
					{
						cursor: 'c1',
						tickets: [ticket('a', 42, 'PENDING'), ticket('b', 41, 'PENDING'), ticket('c', 42, 'CANCELED')]
					},
					{ tickets: [ticket('d', 42, 'PENDING'), ticket('e', 41, 'WINNING')] }
				],
				pageParams: ['', 'c1']
			});
			now.local = T + 1;
			t.clock.tick();
			const list = t.client.getQueryData<PagedTickets>(key)!;
			expect(list.pages.map((page) => page.tickets.map((row) => `${row.id}:${row.state}`))).toEqual([
				['a:DRAWING', 'b:PENDING', 'c:CANCELED'],
				['d:DRAWING', 'e:WINNING']
			]);
			expect(list.pageParams).toEqual(['', 'c1']);
		});

		it('stores an empty list when the shift list was never read', () => {
			now.local = T + 1;
			t.clock.tick();
			expect(t.client.getQueryData(key)).toEqual({ pages: [], pageParams: [] });
		});

		it('marks only under the period the clock was installed with', () => {
			const other = query_keys.tickets(new Date('2025-02-01T00:00:00.000Z'), PERIOD.end);
			t.client.setQueryData<PagedTickets>(other, {
				pages: [{ tickets: [ticket('a', 42, 'PENDING')] }],
				pageParams: ['']
			});
			now.local = T + 1;
			t.clock.tick();
			expect(t.client.getQueryData<PagedTickets>(other)!.pages[0]!.tickets[0]!.state).toBe('PENDING');
		});
	});

	it('after the end invalidates exactly the entries whose key holds a round-data element', () => {
		const keys: [readonly unknown[], boolean][] = [
			[query_keys.game_active(), true],
			[query_keys.game_latest(), true],
			[query_keys.jackpot(), true],
			[query_keys.game_jackpot('g41'), true],
			[query_keys.tickets(PERIOD.start, PERIOD.end), true],
			[query_keys.ticket('t1'), true],
			[query_keys.profit(PERIOD.start, PERIOD.end), false],
			[query_keys.games(), false],
			[query_keys.offset(), false],
			[query_keys.time_offset(), false],
			[query_keys.settings(), false],
			[query_keys.user(), false],
			[['my_tickets'], false],
			[[['tickets']], false]
		];
		for (const [key] of keys) if (t.client.getQueryData(key) === undefined) t.client.setQueryData(key, {});
		t.client.setQueryData(query_keys.tickets(PERIOD.start, PERIOD.end), { pages: [], pageParams: [] });
		now.local = T + 10_001;
		t.clock.tick();
		expect(keys.map(([key]) => [key, invalidated(key)])).toEqual(keys);
	});

	it.each([
		{ name: 'a table measuring one page in view', in_view: 1, pages: 1 },
		{ name: 'a table measuring more pages than are loaded', in_view: 5, pages: 3 },
		{ name: 'no table', in_view: undefined, pages: 3 }
	])('after the end, with $name, the list keeps $pages pages to read again', ({ in_view, pages }) => {
		const key = query_keys.tickets(PERIOD.start, PERIOD.end);
		const page = (cursor: string) => ({ cursor, tickets: [ticket('t' + cursor, 41, 'LOSS')] });
		t.client.setQueryData<PagedTickets>(key, { pages: [page('1'), page('2'), page('')], pageParams: ['', '1', '2'] });
		const stop = in_view === undefined ? () => {} : measure_pages_in_view(() => in_view);
		now.local = T + 10_001;
		t.clock.tick();
		stop();
		const list = t.client.getQueryData<PagedTickets>(key)!;
		expect(list.pages.map((p) => p.cursor)).toEqual(['1', '2', ''].slice(0, pages));
		expect(list.pageParams).toEqual(['', '1', '2'].slice(0, pages));
		expect(invalidated(key)).toBe(true);
	});

	it('before any answer keeps asking: the empty game has ended, so every tick invalidates', () => {
		const fresh = round_clock_rig(now);
		now.local = Date.now();
		fresh.clock.tick();
		expect(fresh.sink.countdown.current).toBe(0);
		expect(fresh.sink.game_in_progress.current).toBe(false);
		expect(fresh.client.getQueryState(query_keys.tickets(PERIOD.start, PERIOD.end))?.isInvalidated).toBe(true);
	});

	it('an unreadable closing time shows 00:00, not NaN', () => {
		t.client.setQueryData(query_keys.game_active(), { ...active, betsCloseAt: 'pronto' });
		t.clock.tick();
		expect(t.sink.countdown.current).toBe(0);
	});
});
