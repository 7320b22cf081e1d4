import type { QueryClient } from '@tanstack/svelte-query';
import { query_keys } from '$lib/api/query_keys';
import { empty_game, type Game } from '$lib/api/records';
import { RoundClock, type TimerWorker } from '$lib/game_clock/round_clock';
import { server_now } from '$lib/game_clock/server_now';

const DRAW_WINDOW_MS = 20_000;

// What goes stale at a round's end on the television: rounds, jackpots and the results.
const ROUND_KEYS: readonly unknown[] = ['game_active', 'game_latest', 'jackpot', 'games'];

// The television marks no tickets, so it has no period and keeps no in-progress flag.
const NO_PERIOD = Object.freeze({ start: new Date(0), end: new Date(0) });

/**
 * The terminal's round clock (worker, restart at each new active round) with the television's
 * tick: the countdown and the re-reads after a round's end, nothing about tickets.
 */
export class TelevisionClock extends RoundClock {
	readonly #cache: QueryClient;
	readonly #countdown: { current: number | undefined };
	readonly #local_now: () => number;

	constructor(
		cache: QueryClient,
		create_worker: () => TimerWorker,
		countdown: { current: number | undefined },
		local_now: () => number = Date.now
	) {
		super(cache, NO_PERIOD, create_worker, { countdown, game_in_progress: { current: false } }, local_now);
		this.#cache = cache;
		this.#countdown = countdown;
		this.#local_now = local_now;
	}

	override tick(): void {
		const now = server_now(this.#cache.getQueryData<number>(query_keys.offset()) ?? 0, this.#local_now());
		const active = this.#cache.getQueryData<Game>(query_keys.game_active()) ?? empty_game;
		const latest = this.#cache.getQueryData<Game>(query_keys.game_latest()) ?? empty_game;

		const latest_end = Date.parse(latest.endAt);
		if (latest_end < now && now < latest_end + DRAW_WINDOW_MS) {
			this.#countdown.current = 0;
			return;
		}

		const left = Date.parse(active.betsCloseAt) - now;
		// `left > 0` also keeps an unreadable closing time from showing as NaN.
		this.#countdown.current = left > 0 ? left : 0;

		if (now > Date.parse(active.endAt)) {
			void this.#cache.invalidateQueries(
				{ predicate: (query) => query.queryKey.some((part) => ROUND_KEYS.includes(part)) },
				{ cancelRefetch: true }
			);
		}
	}
}
