import { QueryClient } from '@tanstack/svelte-query';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { query_keys } from '$lib/api/query_keys';
import { empty_game, type Game, type Ticket } from '$lib/api/records';
import { start_backoffice_sim, SELLER, type RunningSim } from '$lib/testing/backoffice_sim';
import { install_host_stub, type HostStub } from '$lib/testing/host_stub';
import type { PagedTickets } from '$lib/tickets/paged_tickets';

const env = vi.hoisted(() => ({}) as Record<string, string>);
vi.mock('$env/dynamic/public', () => ({ env }));
vi.mock('$app/navigation', () => ({ goto: vi.fn(() => Promise.resolve()) }));

import { authService } from '$lib/services/auth_service';
import { measure_pages_in_view } from '$lib/tickets/pages_in_view';
import { RoundClock, type TimerWorker } from './round_clock';

class FakeWorker implements TimerWorker {
	readonly messages: string[] = [];
	terminated = false;
	onmessage: ((event: MessageEvent) => void) | null = null;
	postMessage(message: string) {
		this.messages.push(message);
	}
	terminate() {
		this.terminated = true;
	}
	tick() {
		this.onmessage?.({ data: 'tick' } as MessageEvent);
	}
}

async function signed_in_token(sim: RunningSim): Promise<string> {
	env.PUBLIC_BASE_URL = sim.base_url;
	install_host_stub();
	return (await authService.signIn(SELLER.username, SELLER.password)).access_token;
}

// How long a test waits for an answer of the simulator on a busy machine.
const ANSWER = { timeout: 5000 };

const PERIOD = { start: new Date('2025-03-01T05:00:00.000Z'), end: new Date('2025-03-02T04:59:59.999Z') };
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

function setup(now: { local: number }) {
	const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
	const workers: FakeWorker[] = [];
	const sink = { countdown: { current: undefined as number | undefined }, game_in_progress: { current: false } };
	const clock = new RoundClock(
		client,
		PERIOD,
		() => {
			const worker = new FakeWorker();
			workers.push(worker);
			return worker;
		},
		sink,
		() => now.local
	);
	return { client, workers, sink, clock };
}

describe('a countdown tick', () => {
	let now: { local: number };
	let t: ReturnType<typeof setup>;

	beforeEach(() => {
		now = { local: T };
		t = setup(now);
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
		const fresh = setup(now);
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

// Answers over HTTP can be slow on a busy machine; the waits below are for answers, not for speed.
describe('the timer worker of the countdown', { timeout: 20_000 }, () => {
	let sim: RunningSim;
	let host: HostStub;

	let token: string;

	beforeAll(async () => {
		sim = await start_backoffice_sim();
		token = await signed_in_token(sim);
	}, 30_000);
	afterAll(() => sim.stop());
	beforeEach(() => {
		host = install_host_stub();
		host.commands.set('get_time_offset', () => 0);
		host.store('store.bin').set('access_token', token);
	});

	const active_requests = () => host.requests.filter((request) => request.url.endsWith('keno4min/games/active')).length;

	it('starts one worker, ticks through it, and stops and ends it when uninstalled', async () => {
		const { clock, workers, sink } = setup({ local: Date.now() });
		clock.install();
		expect(workers).toHaveLength(1);
		expect(workers[0]!.messages).toEqual(['start']);
		workers[0]!.tick();
		expect(sink.countdown.current).toBeTypeOf('number');
		clock.uninstall();
		expect(workers[0]!.messages).toEqual(['start', 'stop']);
		expect(workers[0]!.terminated).toBe(true);
	});

	it('restarts the worker for a new active round only, not for an equal answer', async () => {
		const now = { local: Date.now() };
		const { clock, client, workers } = setup(now);
		clock.install();
		await vi.waitFor(
			() => expect(client.getQueryData<Game>(query_keys.game_active())!.round).toBeGreaterThan(0),
			ANSWER
		);
		// The first answer replaces the empty game: a new record.
		await vi.waitFor(() => expect(workers).toHaveLength(2), ANSWER);
		expect(workers[0]!.messages).toEqual(['start', 'stop']);
		expect(workers[0]!.terminated).toBe(true);
		expect(workers[1]!.messages).toEqual(['start']);

		const requests = active_requests();
		await client.refetchQueries({ queryKey: query_keys.game_active() });
		expect(active_requests()).toBe(requests + 1);
		await new Promise((settled) => setTimeout(settled, 20));
		expect(workers).toHaveLength(2);

		const current = client.getQueryData<Game>(query_keys.game_active())!;
		client.setQueryData(query_keys.game_active(), { ...current, id: 'siguiente', round: current.round + 1 });
		await vi.waitFor(() => expect(workers).toHaveLength(3), ANSWER);
		expect(workers[1]!.terminated).toBe(true);
		clock.uninstall();
	});

	it('reads the offset from the host and counts down to the real round closing', async () => {
		host.commands.set('get_time_offset', () => -1234);
		const now = { local: Date.now() };
		const { clock, client, workers, sink } = setup(now);
		clock.install();
		await vi.waitFor(() => expect(client.getQueryData(query_keys.offset())).toBe(-1234), ANSWER);
		await vi.waitFor(
			() => expect(client.getQueryData<Game>(query_keys.game_active())!.round).toBeGreaterThan(0),
			ANSWER
		);
		await vi.waitFor(
			() => expect(client.getQueryData<Game>(query_keys.game_latest())!.round).toBeGreaterThan(0),
			ANSWER
		);
		const game = client.getQueryData<Game>(query_keys.game_active())!;
		const latest_end = Date.parse(client.getQueryData<Game>(query_keys.game_latest())!.endAt);
		workers.at(-1)!.tick();
		const back_office_now = now.local + 1234;
		const drawing = latest_end < back_office_now && back_office_now < latest_end + 20_000;
		const left = Date.parse(game.betsCloseAt) - back_office_now;
		expect(sink.countdown.current).toBe(drawing ? 0 : Math.max(left, 0));
		clock.uninstall();
	});
});

describe('a round read still under way at the next tick', () => {
	let sim: RunningSim;
	let host: HostStub;

	let token: string;

	beforeAll(async () => {
		sim = await start_backoffice_sim(['--delay-ms', '400', '--fault-path', 'keno4min/games']);
		token = await signed_in_token(sim);
	}, 30_000);
	afterAll(() => sim.stop());

	it('is abandoned and asked for anew', { timeout: 20_000 }, async () => {
		host = install_host_stub();
		host.commands.set('get_time_offset', () => 0);
		host.store('store.bin').set('access_token', token);

		// Far past every round's end: each tick invalidates.
		const { clock, client } = setup({ local: Date.now() + 3_600_000 });
		clock.install();
		await vi.waitFor(
			() => expect(client.getQueryData<Game>(query_keys.game_active())!.round).toBeGreaterThan(0),
			ANSWER
		);
		const before = host.requests.length;
		const asked = () => host.requests.slice(before).filter((request) => request.url.endsWith('keno4min/games/active'));
		clock.tick();
		// The second tick comes while the first answer is still on its way (the simulator holds it 400 ms).
		await vi.waitFor(() => expect(asked()).toHaveLength(1), ANSWER);
		clock.tick();
		await vi.waitFor(() => expect(client.getQueryState(query_keys.game_active())!.fetchStatus).toBe('idle'), ANSWER);
		expect(asked()).toHaveLength(2);
		expect(host.calls.filter((call) => call.cmd === 'plugin:http|fetch_cancel').length).toBeGreaterThanOrEqual(1);
		clock.uninstall();
	});
});
