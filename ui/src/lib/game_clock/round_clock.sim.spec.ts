import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { round_clock_rig } from '$lib/testing/round_clock_rig';
import { query_keys } from '$lib/api/query_keys';
import type { Game } from '$lib/api/records';
import { start_backoffice_sim, SELLER, type RunningSim } from '$lib/testing/backoffice_sim';
import { install_host_stub, type HostStub } from '$lib/testing/host_stub';

const env = vi.hoisted(() => ({}) as Record<string, string>);
vi.mock('$env/dynamic/public', () => ({ env }));
vi.mock('$app/navigation', () => ({ goto: vi.fn(() => Promise.resolve()) }));

import { authService } from '$lib/services/auth_service';

async function signed_in_token(sim: RunningSim): Promise<string> {
	env.PUBLIC_BASE_URL = sim.base_url;
	install_host_stub();
	return (await authService.signIn(SELLER.username, SELLER.password)).access_token;
}

// How long a test waits for an answer of the simulator on a busy machine.
const ANSWER = { timeout: 5000 };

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
		const { clock, workers, sink } = round_clock_rig({ local: Date.now() });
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
		const { clock, client, workers } = round_clock_rig(now);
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
		const { clock, client, workers, sink } = round_clock_rig(now);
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
		const { clock, client } = round_clock_rig({ local: Date.now() + 3_600_000 });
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
