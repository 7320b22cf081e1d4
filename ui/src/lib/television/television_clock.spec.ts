import { QueryClient } from '@tanstack/svelte-query';
import { beforeEach, describe, expect, it } from 'vitest';
import { fake_workers, type FakeWorker } from '$lib/testing/fake_worker';
import { query_keys } from '$lib/api/query_keys';
import { empty_game, type Game } from '$lib/api/records';
import type { PagedTickets } from '$lib/tickets/paged_tickets';
import { TelevisionClock } from './television_clock';

const T = Date.parse('2025-03-01T15:00:00.000Z');
const iso = (ms: number) => new Date(ms).toISOString();

// The active round closes at T and ends 10 s later; the latest round ended 230 s before T.
const active: Game = { ...empty_game, id: 'g42', round: 42, betsCloseAt: iso(T), endAt: iso(T + 10_000) };
const latest: Game = { ...empty_game, id: 'g41', round: 41, balls: [1, 2, 3], endAt: iso(T - 230_000) };
const TICKETS = query_keys.tickets(new Date(0), new Date(1));
const pending: PagedTickets = {
	pages: [{ cursor: '', tickets: [{ id: 't', round: 42, state: 'PENDING' } as never] }],
	pageParams: ['']
} as PagedTickets;

const KEYS = {
	game_active: query_keys.game_active(),
	game_latest: query_keys.game_latest(),
	games: query_keys.games(),
	jackpot: query_keys.jackpot(),
	round_jackpot: query_keys.game_jackpot('g41'),
	tickets: TICKETS
};

describe('the television countdown tick', () => {
	let client: QueryClient;
	let now: number;
	let countdown: { current: number | undefined };
	let workers: FakeWorker[];
	let clock: TelevisionClock;

	const invalidated = () =>
		Object.entries(KEYS)
			.filter(([, key]) => client.getQueryState(key)?.isInvalidated)
			.map(([name]) => name);

	beforeEach(() => {
		// Nothing is fetched: the tick is watched against the cache alone.
		client = new QueryClient({ defaultOptions: { queries: { staleTime: Infinity, retry: false, enabled: false } } });
		client.setQueryData(query_keys.offset(), 0);
		client.setQueryData(KEYS.game_active, active);
		client.setQueryData(KEYS.game_latest, latest);
		client.setQueryData(KEYS.games, [latest]);
		client.setQueryData(KEYS.jackpot, { min: 1, max: 2, value: 1 });
		client.setQueryData(KEYS.round_jackpot, { cupon: '', value: 0 });
		client.setQueryData(TICKETS, pending);
		countdown = { current: undefined };
		workers = [];
		now = T;
		clock = new TelevisionClock(client, fake_workers(workers), countdown, () => now);
		clock.install();
	});

	it.each([
		{ phase: 'betting, 179.6 s left', at: T - 179_600, countdown: 179_600, stale: [] },
		{ phase: 'exactly at the close', at: T, countdown: 0, stale: [] },
		{ phase: 'closed, before the end', at: T + 5000, countdown: 0, stale: [] },
		{
			phase: 'after the end',
			at: T + 10_001,
			countdown: 0,
			stale: ['game_active', 'game_latest', 'games', 'jackpot', 'round_jackpot']
		}
	])('$phase: countdown $countdown, re-reads $stale, marks no ticket', ({ at, countdown: left, stale }) => {
		now = at;
		workers[0]!.tick();
		expect(countdown.current).toBe(left);
		expect(invalidated()).toEqual(stale);
		expect(client.getQueryData(TICKETS)).toBe(pending);
	});

	it('inside the draw window shows zero and re-reads nothing, even past the active round end', () => {
		client.setQueryData(KEYS.game_latest, { ...latest, endAt: iso(T + 5000) });
		now = T + 15_000;
		workers[0]!.tick();
		expect(countdown.current).toBe(0);
		expect(invalidated()).toEqual([]);
	});

	it('before any answer every tick asks for the rounds again', () => {
		client.setQueryData(KEYS.game_active, empty_game);
		client.setQueryData(KEYS.game_latest, empty_game);
		workers[0]!.tick();
		expect(countdown.current).toBe(0);
		expect(invalidated()).toContain('game_active');
	});

	it('a new active round restarts the worker; an equal answer does not', () => {
		client.setQueryData(KEYS.game_active, { ...active });
		expect(workers).toHaveLength(1);
		client.setQueryData(KEYS.game_active, { ...active, id: 'g43', round: 43 });
		expect(workers).toHaveLength(2);
		expect(workers[0]!.terminated).toBe(true);
		expect(workers[1]!.messages).toEqual(['start']);
		clock.uninstall();
		expect(workers[1]!.messages).toEqual(['start', 'stop']);
	});
});
