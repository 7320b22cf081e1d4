import {
	InfiniteQueryObserver,
	MutationObserver,
	QueryClient,
	QueryObserver,
	type MutationOptions
} from '@tanstack/svelte-query';
import type { IncomingMessage, ServerResponse } from 'node:http';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { start_fake_peer } from '$lib/testing/fake_peer';
import { install_host_stub } from '$lib/testing/host_stub';
import { today } from '$lib/testing/today';
import { sale_answer } from './ticket_records';

const env = vi.hoisted(() => ({}) as Record<string, string>);
vi.mock('$env/dynamic/public', () => ({ env }));
vi.mock('$app/navigation', () => ({ goto: vi.fn(() => Promise.resolve()) }));
const toast = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), warning: vi.fn() }));
vi.mock('svelte-sonner', () => ({ toast }));

import { query_keys } from '$lib/api/query_keys';
import type { PagedTickets } from './paged_tickets';
import type { Profit, Ticket } from '$lib/api/records';
import { format_cop } from '$lib/format/format_cop';
import { profit_query } from '$lib/query/profit_query';
import { cancel_ticket_action } from './cancel_ticket_action';
import { create_ticket_action } from './create_ticket_action';
import { pay_all_action } from './pay_all_action';
import { pay_ticket_action } from './pay_ticket_action';
import { repeat_ticket_action } from './repeat_ticket_action';
import { shift_tickets_query } from './shift_tickets_query';

describe('reading what an accepted sale answered', () => {
	const bets = [{ nums: [4, 8], money: 500 }];
	it.each([
		{
			name: 'a complete answer',
			data: { cupon: '000123456789', round: 12, bets },
			read: { cupon: '000123456789', round: 12, bets }
		},
		{ name: 'a numeric coupon', data: { cupon: 123456789, round: 12 }, read: { round: 12 } },
		{ name: 'a round as text', data: { cupon: '12', round: '#12' }, read: { cupon: '12' } },
		{ name: 'a fractional round', data: { cupon: '12', round: 12.5 }, read: { cupon: '12' } },
		{
			name: 'bets that are not lines',
			data: { cupon: '12', round: 1, bets: [{ nums: 'x', money: 1 }] },
			read: { cupon: '12', round: 1 }
		},
		{ name: 'no data', data: null, read: {} },
		{ name: 'a text as data', data: 'creado', read: {} }
	])('$name', ({ data, read }) => {
		expect(sale_answer(data)).toEqual(read);
	});
});

type Answer = (request: IncomingMessage, response: ServerResponse) => void;

const json =
	(status: number, body: unknown): Answer =>
	(request, response) => {
		request.resume();
		request.on('end', () =>
			response.writeHead(status, { 'Content-Type': 'application/json' }).end(JSON.stringify(body))
		);
	};

const WINNER: Ticket = {
	id: '01JNQ0000000000000000000AA',
	state: 'WINNING',
	round: 12,
	total: 2000,
	win: 7000,
	jackpot: 0,
	balls: [],
	bets: [{ nums: [3], money: 2000 }],
	cupon: '123456789012',
	createdAt: '2025-03-02T00:05:00.000Z',
	createdBy: 'u1'
};
const PENDING: Ticket = { ...WINNER, id: '01JNQ0000000000000000000BB', state: 'PENDING', win: 0 };
const FIGURES: Profit = { balance: 100_000, profit: 5_000 };

/**
 * A back office whose list and figures answer, and whose actions meet `action`; the till's page
 * shows the list and the figures, so a re-read of either goes out at once.
 */
describe('ticket actions whose outcome the till does not know', () => {
	let peer: Awaited<ReturnType<typeof start_fake_peer>>;
	let action: Answer;
	const reads = { tickets: 0, profit: 0 };
	// How many reads of the list, from now on, meet a reset connection.
	let list_faults = 0;
	const period = today();
	let client: QueryClient;
	let stop_observing: () => void;

	beforeAll(async () => {
		peer = await start_fake_peer({
			'keno4min/tickets': (request, response) => {
				reads.tickets++;
				if (list_faults > 0) {
					list_faults--;
					request.socket.destroy();
					return;
				}
				json(200, { code: 200, message: '', data: { cursor: '', tickets: [WINNER, PENDING] } })(request, response);
			},
			'core/orvanes/get_profit': (request, response) => {
				reads.profit++;
				json(200, { code: 200, message: '', data: FIGURES })(request, response);
			},
			'*': (request, response) => action(request, response)
		});
	});
	afterAll(() => peer.stop());

	beforeEach(async () => {
		env.PUBLIC_BASE_URL = peer.base_url;
		install_host_stub();
		reads.tickets = reads.profit = 0;
		list_faults = 0;
		client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
		const list = new InfiniteQueryObserver(client, shift_tickets_query(period)).subscribe(() => undefined);
		const figures = new QueryObserver(client, profit_query(period.start, period.end)).subscribe(() => undefined);
		stop_observing = () => {
			list();
			figures();
		};
		await vi.waitFor(() => expect(reads).toEqual({ tickets: 1, profit: 1 }));
		await vi.waitFor(() => expect(client.isFetching()).toBe(0));
	});
	afterEach(() => {
		stop_observing();
		client.clear();
		vi.clearAllMocks();
	});

	const rows = () =>
		client
			.getQueryData<PagedTickets>(query_keys.tickets(period.start, period.end))
			?.pages.flatMap((page) => page.tickets) ?? [];

	const run = (options: MutationOptions<unknown, Error, unknown, unknown>, input: unknown) =>
		new MutationObserver(client, options).mutate(input).catch(() => undefined);

	const ACTIONS = [
		{ name: 'sale', options: create_ticket_action, input: [{ nums: [5, 17], money: 2000 }] },
		{ name: 'repeat', options: repeat_ticket_action, input: WINNER },
		{ name: 'pay', options: pay_ticket_action, input: WINNER },
		{ name: 'cancel', options: cancel_ticket_action, input: PENDING },
		{ name: 'pay all', options: pay_all_action, input: undefined }
	];
	const FAULTS: { fault: string; answer: Answer; unknown: boolean }[] = [
		{
			fault: 'a connection reset after the request',
			answer: (request) => request.on('end', () => request.socket.destroy()).resume(),
			unknown: true
		},
		{ fault: 'a 500', answer: json(500, { code: 500, message: 'Error interno' }), unknown: true },
		{
			fault: 'a gateway time-out without a body',
			answer: (request, response) => request.on('end', () => response.writeHead(504).end()).resume(),
			unknown: true
		},
		{ fault: 'a refusal', answer: json(422, { code: 422, message: 'No permitido' }), unknown: false },
		{ fault: 'a wrong code', answer: json(200, { code: 400, message: 'Código inesperado' }), unknown: false }
	];
	const CASES = ACTIONS.flatMap((a) => FAULTS.map((f) => ({ ...a, ...f })));

	it.each(CASES)('a $name that meets $fault re-reads the list and the figures: $unknown', async (c) => {
		action = c.answer;
		const before = rows();
		await run(c.options(period) as MutationOptions<unknown, Error, unknown, unknown>, c.input);

		expect(toast.error).toHaveBeenCalledOnce();
		expect(toast.success).not.toHaveBeenCalled();
		// The rows are as they were before the action: put back, or never changed.
		expect(rows()).toEqual(before);
		if (c.unknown) {
			await vi.waitFor(() => expect(reads).toEqual({ tickets: 2, profit: 2 }));
		} else {
			expect(client.isFetching()).toBe(0);
			expect(reads).toEqual({ tickets: 1, profit: 1 });
		}
	});

	it('reads the list again until it answers, while the back office stays out of reach', async () => {
		action = FAULTS[0]!.answer;
		list_faults = 2;
		await run(create_ticket_action(period) as MutationOptions<unknown, Error, unknown, unknown>, []);
		await vi.waitFor(() => expect(reads.tickets).toBe(4), { timeout: 5000 });
		await vi.waitFor(() =>
			expect(client.getQueryState(query_keys.tickets(period.start, period.end))?.error).toBeNull()
		);
		expect(client.isFetching()).toBe(0);
	});

	it.each([
		{ name: 'no data', body: { code: 200, message: '' }, shown: [1, 7000] },
		{ name: 'null data', body: { code: 200, message: '', data: null }, shown: [1, 7000] },
		{ name: 'a text as data', body: { code: 200, message: '', data: 'pagado' }, shown: [1, 7000] },
		{ name: 'only a count', body: { code: 200, message: '', data: { ticketsPaid: 3 } }, shown: [3, 7000] },
		{
			name: 'its figures as texts',
			body: { code: 200, message: '', data: { ticketsPaid: '3', totalPaid: '9000' } },
			shown: [1, 7000]
		}
	])('an accepted pay-all with $name stands, and the list and the figures are read again', async ({ body, shown }) => {
		action = json(200, body);
		await run(pay_all_action(period) as MutationOptions<unknown, Error, unknown, unknown>, undefined);

		expect(toast.error).not.toHaveBeenCalled();
		expect(toast.success).toHaveBeenCalledWith(
			`Cupones pagados: ${shown[0]} por un total de ${format_cop(shown[1]!)} COP`
		);
		await vi.waitFor(() => expect(reads).toEqual({ tickets: 2, profit: 2 }));
	});

	it('an accepted pay-all with its figures keeps the marked rows and reads nothing again', async () => {
		action = json(200, { code: 200, message: '', data: { ticketsPaid: 4, totalPaid: 12_500 } });
		await run(pay_all_action(period) as MutationOptions<unknown, Error, unknown, unknown>, undefined);

		expect(toast.success).toHaveBeenCalledWith(`Cupones pagados: 4 por un total de ${format_cop(12_500)} COP`);
		expect(rows().map((ticket) => ticket.state)).toEqual(['PAYED', 'PENDING']);
		expect(client.getQueryData(query_keys.profit(period.start, period.end))).toEqual({
			balance: 107_000,
			profit: -2_000
		});
		expect(client.isFetching()).toBe(0);
		expect(reads).toEqual({ tickets: 1, profit: 1 });
	});
});
