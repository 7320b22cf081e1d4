import { QueryObserver, type QueryClient } from '@tanstack/svelte-query';
import { query_keys } from '$lib/api/query_keys';
import { empty_game, type Game } from '$lib/api/records';
import { keep_pages, map_tickets, type PagedTickets } from '$lib/tickets/paged_tickets';
import { pages_in_view } from '$lib/tickets/pages_in_view';
import { game_active_query, game_latest_query } from './round_queries';
import { offset_query } from './offset_queries';
import { server_now } from './server_now';

/** What the clock needs of a timer worker; a real `Worker` is one. */
export interface TimerWorker {
	postMessage(message: string): void;
	terminate(): void;
	onmessage: ((event: MessageEvent) => void) | null;
}

/** Where a tick writes its results. */
export interface CountdownSink {
	countdown: { current: number | undefined };
	game_in_progress: { current: boolean };
}

export interface ClockPeriod {
	readonly start: Date;
	readonly end: Date;
}

const DRAW_WINDOW_MS = 20_000;

// Round data go stale at a round's end: the rounds, the jackpot, the shift's list and every single ticket.
const ROUND_KEYS: readonly unknown[] = ['game_active', 'game_latest', 'jackpot', 'tickets'];

/**
 * The round countdown of one component: a timer worker ticking once a second, replaced at each new
 * active round record, and the five steps of a tick against the window's query cache.
 */
export class RoundClock {
	#worker: TimerWorker | undefined;
	#active: Game | undefined;
	#unsubscribe: (() => void)[] = [];

	constructor(
		private readonly client: QueryClient,
		private readonly period: ClockPeriod,
		private readonly create_worker: () => TimerWorker,
		private readonly sink: CountdownSink,
		private readonly local_now: () => number = Date.now
	) {}

	/** Starts the clock and reads the three queries as a mounted component would. */
	install(): void {
		const active = new QueryObserver(this.client, game_active_query());
		this.#active = active.getCurrentResult().data;
		this.#unsubscribe = [
			active.subscribe(({ data }) => {
				// Equal answers keep the cached record (structural sharing), so only a new round restarts.
				if (data === this.#active) return;
				this.#active = data;
				this.#restart();
			}),
			new QueryObserver(this.client, game_latest_query()).subscribe(() => {}),
			new QueryObserver(this.client, offset_query()).subscribe(() => {})
		];
		this.#start_worker();
	}

	uninstall(): void {
		this.#stop_worker();
		for (const unsubscribe of this.#unsubscribe) unsubscribe();
		this.#unsubscribe = [];
	}

	/** One tick; the draw window is tested first and every comparison is strict. */
	tick(): void {
		const now = server_now(this.client.getQueryData<number>(query_keys.offset()) ?? 0, this.local_now());
		const active = this.client.getQueryData<Game>(query_keys.game_active()) ?? empty_game;
		const latest = this.client.getQueryData<Game>(query_keys.game_latest()) ?? empty_game;

		this.sink.game_in_progress.current = false;

		const latest_end = Date.parse(latest.endAt);
		if (latest_end < now && now < latest_end + DRAW_WINDOW_MS) {
			this.sink.countdown.current = 0;
			return;
		}

		const closes = Date.parse(active.betsCloseAt);
		const left = closes - now;
		// `left > 0` also keeps an unreadable closing time from showing as NaN.
		this.sink.countdown.current = left > 0 ? left : 0;

		if (now > closes) {
			this.client.setQueryData<PagedTickets>(query_keys.tickets(this.period.start, this.period.end), (list) =>
				map_tickets(list, (ticket) =>
					ticket.round === active.round && ticket.state === 'PENDING' ? { ...ticket, state: 'DRAWING' } : ticket
				)
			);
			this.sink.game_in_progress.current = true;
		}

		if (now > Date.parse(active.endAt)) {
			this.sink.game_in_progress.current = false;
			// The list is read again only as far as the operator sees it: one request per page,
			// each waiting for the cursor of the one before, would otherwise grow with the shift.
			const in_view = pages_in_view();
			if (in_view !== undefined) {
				this.client.setQueryData<PagedTickets>(query_keys.tickets(this.period.start, this.period.end), (list) =>
					keep_pages(list, in_view)
				);
			}
			// An answer still under way is abandoned and asked for anew (the cache's cancelRefetch).
			void this.client.invalidateQueries(
				{ predicate: (query) => query.queryKey.some((part) => ROUND_KEYS.includes(part)) },
				{ cancelRefetch: true }
			);
		}
	}

	#start_worker(): void {
		const worker = this.create_worker();
		worker.onmessage = (event) => {
			if (event.data === 'tick') this.tick();
		};
		worker.postMessage('start');
		this.#worker = worker;
	}

	#stop_worker(): void {
		this.#worker?.postMessage('stop');
		this.#worker?.terminate();
		this.#worker = undefined;
	}

	#restart(): void {
		if (!this.#worker) return;
		this.#stop_worker();
		this.#start_worker();
	}
}
