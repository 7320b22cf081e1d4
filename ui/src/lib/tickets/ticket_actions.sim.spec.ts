import { MutationObserver, QueryClient, type MutationOptions } from '@tanstack/svelte-query';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { today } from '$lib/testing/today';
import { start_backoffice_sim, SELLER, type RunningSim } from '$lib/testing/backoffice_sim';
import { sign_in_seller } from '$lib/testing/signed_in_seller';
import type { HostStub } from '$lib/testing/host_stub';

const env = vi.hoisted(() => ({}) as Record<string, string>);
vi.mock('$env/dynamic/public', () => ({ env }));
// Starting the simulator and signing in hash passwords, slow by design; with every spec file
// running at once the steps take far longer than alone.
vi.setConfig({ testTimeout: 30_000, hookTimeout: 60_000 });
vi.mock('$app/navigation', () => ({ goto: vi.fn(() => Promise.resolve()) }));
const log = vi.hoisted(() => [] as string[]);
const toast = vi.hoisted(() => ({
	success: vi.fn((text: string) => log.push(`notice ${text}`)),
	error: vi.fn((text: string) => log.push(`error ${text}`)),
	warning: vi.fn()
}));
vi.mock('svelte-sonner', () => ({ toast }));

import { query_keys } from '$lib/api/query_keys';
import type { Profit, Ticket, User } from '$lib/api/records';
import { ticketService } from '$lib/services/ticket_service';
import { cancel_ticket_action } from './cancel_ticket_action';
import { create_ticket_action } from './create_ticket_action';
import type { PagedTickets } from './paged_tickets';
import { pay_all_action } from './pay_all_action';
import { pay_ticket_action } from './pay_ticket_action';
import type { Period } from './period';
import { repeat_ticket_action } from './repeat_ticket_action';
import { new_ticket_id } from './ticket_id';

const BETS = [
	{ nums: [5, 17, 42], money: 2000 },
	{ nums: [80], money: 1000 }
];
// Every number on a line of its own: twenty of them are drawn, so the ticket always wins.
const EVERY_NUMBER = Array.from({ length: 80 }, (_, i) => ({ nums: [i + 1], money: 100 }));

const SETTINGS = {
	printer: { enabled: true, device: 'Caja-1', unit: 'mm', width: 80 },
	ticket: { disableLogo: false, disableTipsQr: false, disabledShortVersion: false, showInfo: true, textInfo: 'Gracias' }
};
const PDF = [37, 80, 68, 70];
const STARTING_FIGURES: Profit = { balance: 100_000, profit: 5_000 };

interface Till {
	host: HostStub;
	client: QueryClient;
	period: Period;
	user: User;
	tickets(): PagedTickets | undefined;
	figures(): Profit | undefined;
	/** The two entries as they were when the action's request left the page. */
	at_request: { tickets: PagedTickets | undefined; figures: Profit | undefined }[];
	run<R, V, C>(options: MutationOptions<R, Error, V, C>, input: V): Promise<R>;
}

async function open_till(sim: RunningSim): Promise<Till> {
	const { host, session } = await sign_in_seller(sim.base_url);
	host.commands.set('generate_keno4min_pdf', () => {
		log.push('pdf');
		return PDF;
	});
	host.commands.set('print_pdf', ({ device }) => {
		if (device === '') throw 'printer not found: ';
		return null;
	});
	const client = new QueryClient();
	const period = today();
	client.setQueryData(query_keys.user(), session.user);
	client.setQueryData(query_keys.profit(period.start, period.end), STARTING_FIGURES);
	client.getQueryCache().subscribe((event) => {
		if (event.type === 'updated') log.push(String(event.query.queryKey[0]));
	});
	const till: Till = {
		host,
		client,
		period,
		user: session.user,
		tickets: () => client.getQueryData(query_keys.tickets(period.start, period.end)),
		figures: () => client.getQueryData(query_keys.profit(period.start, period.end)),
		at_request: [],
		run: (options, input) => {
			till.at_request.length = 0;
			return new MutationObserver(client, options).mutate(input);
		}
	};
	const bridge = globalThis.__HOST__!;
	globalThis.__HOST__ = {
		invoke: (cmd, args) => {
			if (cmd === 'plugin:http|fetch' && !(args.clientConfig as { url: string }).url.includes('auth/')) {
				till.at_request.push({ tickets: till.tickets(), figures: till.figures() });
			}
			return bridge.invoke(cmd, args);
		}
	};
	log.length = 0;
	return till;
}

const rows = (value: PagedTickets | undefined) => value?.pages.flatMap((page) => page.tickets) ?? [];
const host_calls = (host: HostStub) => host.calls.filter((call) => !call.cmd.startsWith('plugin:'));

/** Sells through the service, outside the actions, and reads the ticket back. */
async function sold(bets = BETS): Promise<Ticket> {
	const id = new_ticket_id();
	await ticketService.create_ticket(id, { bets });
	return ticketService.get_ticket(id);
}

function listed(till: Till, ...tickets: Ticket[]): void {
	till.client.setQueryData<PagedTickets>(query_keys.tickets(till.period.start, till.period.end), {
		pages: [{ cursor: '', tickets }],
		pageParams: ['']
	});
}

afterEach(() => {
	vi.clearAllMocks();
	vi.restoreAllMocks();
});

describe('selling and repeating', () => {
	let sim: RunningSim;
	let till: Till;
	// A long round, so every sale of this file falls while bets are open.
	beforeAll(async () => {
		sim = await start_backoffice_sim(['--round-seconds', '900', '--close-seconds', '1']);
	});
	afterAll(() => sim.stop());
	beforeEach(async () => {
		till = await open_till(sim);
	});

	it('a sale with printing off lists the ticket first and moves the figures, calling no host command', async () => {
		listed(till, await sold());
		till.client.setQueryData(query_keys.settings(), { ...SETTINGS, printer: { ...SETTINGS.printer, enabled: false } });
		const before = Date.now();
		const ticket = await till.run(create_ticket_action(till.period), BETS);

		expect(ticket).toEqual({
			id: expect.stringMatching(/^[0-9A-HJKMNP-TV-Z]{26}$/),
			state: 'PENDING',
			round: expect.any(Number),
			total: 3000,
			win: 0,
			balls: [],
			bets: BETS,
			cupon: expect.any(String),
			createdAt: expect.any(String),
			createdBy: SELLER.userId,
			jackpot: 0
		});
		expect(Date.parse(ticket.createdAt)).toBeGreaterThanOrEqual(before);
		expect(rows(till.tickets())[0]).toEqual(ticket);
		expect(rows(till.tickets())).toHaveLength(2);
		expect(till.figures()).toEqual({ balance: 97_000, profit: 8_000 });
		expect(toast.success).toHaveBeenCalledWith('Ticket creado correctamente');
		expect(host_calls(till.host)).toEqual([]);
		expect(till.client.getQueryState(query_keys.tickets(till.period.start, till.period.end))?.isInvalidated).toBe(
			false
		);
		await expect(ticketService.get_ticket(ticket.id)).resolves.toMatchObject({
			cupon: ticket.cupon,
			round: ticket.round
		});
	});

	it('before the settings have been read a sale prints nothing', async () => {
		await till.run(create_ticket_action(till.period), BETS);
		expect(host_calls(till.host)).toEqual([]);
	});

	it('a sale with printing on starts the print, then lists, counts and notifies', async () => {
		till.client.setQueryData(query_keys.settings(), SETTINGS);
		log.length = 0;
		const ticket = await till.run(create_ticket_action(till.period), BETS);
		expect(log).toEqual(['pdf', 'tickets', 'profit', 'notice Ticket creado correctamente']);
		await vi.waitFor(() => expect(host_calls(till.host)).toHaveLength(2));
		expect(host_calls(till.host)).toEqual([
			{ cmd: 'generate_keno4min_pdf', args: { ticket, settings: SETTINGS } },
			{ cmd: 'print_pdf', args: { device: 'Caja-1', buffer: PDF } }
		]);
		expect(toast.error).not.toHaveBeenCalled();
	});

	it('a print that fails shows its own notice and leaves the sale standing', async () => {
		const console_error = vi.spyOn(console, 'error').mockImplementation(() => {});
		till.client.setQueryData(query_keys.settings(), { ...SETTINGS, printer: { ...SETTINGS.printer, device: '' } });
		const ticket = await till.run(create_ticket_action(till.period), BETS);
		await vi.waitFor(() => expect(toast.error).toHaveBeenCalledWith('Failed to print ticket'));
		expect(console_error).toHaveBeenCalledWith('error', 'printer not found: ');
		expect(toast.success).toHaveBeenCalledWith('Ticket creado correctamente');
		expect(rows(till.tickets())[0]).toEqual(ticket);
		expect(till.figures()).toEqual({ balance: 97_000, profit: 8_000 });
	});

	it.each([
		['without its groups', {}],
		['that is no record', 'texto'],
		['without the printer switch', { printer: { device: 'Caja-1', width: 80 }, ticket: {} }],
		['whose printer switch is no flag', { printer: { enabled: 'sí', device: 'Caja-1', width: 80 }, ticket: {} }]
	])('a stored settings record %s fails the print in sight, not the sale', async (_, stored) => {
		vi.spyOn(console, 'error').mockImplementation(() => {});
		till.client.setQueryData(query_keys.settings(), stored);
		await till.run(create_ticket_action(till.period), BETS);
		await vi.waitFor(() => expect(toast.error).toHaveBeenCalledWith('Failed to print ticket'));
		expect(rows(till.tickets())).toHaveLength(1);
	});

	it('every sale goes out under a new identifier', async () => {
		const first = await till.run(create_ticket_action(till.period), BETS);
		const second = await till.run(create_ticket_action(till.period), BETS);
		expect(first.id).not.toBe(second.id);
		expect(rows(till.tickets()).map((t) => t.id)).toEqual([second.id, first.id]);
	});

	it('a refused sale notifies, fails towards the caller and changes no entry', async () => {
		const bad = [{ nums: [81], money: 1000 }];
		const before = { tickets: till.tickets(), figures: till.figures() };
		const failure = await till.run(create_ticket_action(till.period), bad).catch((e: Error) => e);
		expect(failure).toBeInstanceOf(Error);
		expect(toast.error).toHaveBeenCalledWith((failure as Error).message);
		expect((failure as Error).message).not.toBe('');
		expect({ tickets: till.tickets(), figures: till.figures() }).toEqual(before);
		expect(toast.success).not.toHaveBeenCalled();
	});

	it('a repeat lists a new pending ticket with the original creation time and total, then prints', async () => {
		const original = { ...(await sold()), state: 'CANCELED' as const, win: 3000, datePay: new Date().toISOString() };
		listed(till, original);
		till.client.setQueryData(query_keys.settings(), SETTINGS);
		log.length = 0;

		const copy = await till.run(repeat_ticket_action(till.period), original);
		expect(log).toEqual(['tickets', 'profit', 'pdf', 'notice Ticket repetido correctamente']);
		const { datePay: _paid, ...kept } = original;
		expect(copy).toEqual({
			...kept,
			id: expect.stringMatching(/^[0-9A-HJKMNP-TV-Z]{26}$/),
			cupon: expect.any(String),
			round: expect.any(Number),
			bets: BETS,
			state: 'PENDING',
			win: 0,
			jackpot: 0
		});
		expect(copy.id).not.toBe(original.id);
		expect(copy.cupon).not.toBe(original.cupon);
		expect(rows(till.tickets())).toEqual([copy, original]);
		expect(till.figures()).toEqual({ balance: 97_000, profit: 8_000 });
		await vi.waitFor(() => expect(host_calls(till.host)).toHaveLength(2));
		expect(host_calls(till.host)[0]!.args.ticket).toEqual(copy);
	});

	it('a refused repeat notifies and changes nothing', async () => {
		const unknown = { ...(await sold()), id: new_ticket_id() };
		listed(till, unknown);
		const before = { tickets: till.tickets(), figures: till.figures() };
		await till.run(repeat_ticket_action(till.period), unknown).catch(() => {});
		expect(toast.error).toHaveBeenCalledWith(expect.stringMatching(/.+/));
		expect({ tickets: till.tickets(), figures: till.figures() }).toEqual(before);
	});

	it('a cancel marks the row and returns the stake before the answer, with the service words as notice', async () => {
		const ticket = await sold();
		listed(till, ticket);
		const clicked = Date.now();
		await till.run(cancel_ticket_action(till.period), ticket);

		const [seen] = till.at_request;
		expect(rows(seen!.tickets)[0]).toMatchObject({ id: ticket.id, state: 'CANCELED', win: 3000 });
		expect(Date.parse(rows(seen!.tickets)[0]!.datePay!)).toBeGreaterThanOrEqual(clicked);
		expect(seen!.figures).toEqual({ balance: 103_000, profit: 2_000 });
		expect(toast.success).toHaveBeenCalledWith(expect.stringMatching(/.+/));
		expect(till.figures()).toEqual({ balance: 103_000, profit: 2_000 });
		await expect(ticketService.get_ticket(ticket.id)).resolves.toMatchObject({ state: 'CANCELED' });
	});

	it("a refused pay puts the row and the figures back and shows the service's message", async () => {
		const pending = await sold();
		// As if the list said it had won: the service knows better.
		const ticket = { ...pending, state: 'WINNING' as const, win: 7000 };
		listed(till, ticket);
		const before = { tickets: till.tickets(), figures: till.figures() };
		await till.run(pay_ticket_action(till.period), ticket).catch(() => {});

		expect(rows(till.at_request[0]!.tickets)[0]).toMatchObject({ state: 'PAYED' });
		expect(till.at_request[0]!.figures).toEqual({ balance: 107_000, profit: -2_000 });
		expect({ tickets: till.tickets(), figures: till.figures() }).toEqual(before);
		const message = toast.error.mock.calls[0]![0];
		expect(message).not.toMatch(/^(|Error en la solicitud|Error desconocido)$/);
		expect(log.at(-1)).toBe(`error ${message}`);
	});
});

describe('paying drawn tickets', () => {
	let sim: RunningSim;
	let till: Till;

	beforeAll(async () => {
		sim = await start_backoffice_sim(['--round-seconds', '1.5', '--close-seconds', '0.3']);
	});
	afterAll(() => sim.stop());
	beforeEach(async () => {
		till = await open_till(sim);
	});

	async function winning(): Promise<Ticket> {
		for (;;) {
			try {
				const ticket = await sold(EVERY_NUMBER);
				return await vi.waitFor(
					async () => {
						const read = await ticketService.get_ticket(ticket.id);
						if (read.state !== 'WINNING') throw new Error(`still ${read.state}`);
						return read;
					},
					{ timeout: 8000, interval: 250 }
				);
			} catch (error) {
				// A sale that landed just as bets closed is refused; the next round takes it.
				if (!(error instanceof Error) || error.message.startsWith('still')) throw error;
			}
		}
	}

	const DRAW_WAIT = { timeout: 40_000 };

	it('a pay marks the row paid at the time of the click and pays the prize out of the figures', DRAW_WAIT, async () => {
		const ticket = await winning();
		listed(till, ticket);
		const clicked = Date.now();
		await till.run(pay_ticket_action(till.period), ticket);

		const row = rows(till.at_request[0]!.tickets)[0]!;
		expect(row).toEqual({ ...ticket, state: 'PAYED', datePay: expect.any(String) });
		expect(Date.parse(row.datePay!)).toBeGreaterThanOrEqual(clicked);
		expect(till.at_request[0]!.figures).toEqual({ balance: 100_000 + ticket.win, profit: 5_000 - ticket.win });
		expect(toast.success).toHaveBeenCalledWith('Ticket pagado correctamente.');
		await expect(ticketService.get_ticket(ticket.id)).resolves.toMatchObject({ state: 'PAYED' });
	});

	it(
		"pay all marks the loaded winners, moves the figures by their prizes and reports the service's figures",
		DRAW_WAIT,
		async () => {
			const ticket = await winning();
			const other = { ...ticket, id: 'not-a-winner', state: 'LOSS' as const, win: 0 };
			listed(till, ticket, other);
			await till.run(pay_all_action(till.period), undefined);

			expect(rows(till.at_request[0]!.tickets).map((t) => t.state)).toEqual(['PAYED', 'LOSS']);
			expect(till.figures()).toEqual({ balance: 100_000 + ticket.win, profit: 5_000 - ticket.win });
			const [text] = toast.success.mock.calls[0]!;
			const match = /^Cupones pagados: (\d+) por un total de (\$\s?[\d.]+) COP$/.exec(text);
			expect(match).not.toBeNull();
			expect(Number(match![1])).toBeGreaterThanOrEqual(1);
		}
	);

	it('pay all with no winner loaded still asks the service and leaves the figures', async () => {
		await till.run(pay_all_action(till.period), undefined);
		expect(till.at_request).toHaveLength(1);
		expect(till.figures()).toEqual(STARTING_FIGURES);
		expect(till.tickets()).toEqual({ pages: [], pageParams: [] });
		expect(toast.success).toHaveBeenCalledWith(expect.stringMatching(/^Cupones pagados: \d+ por un total de /));
	});
});

describe('ticket actions when the back office fails', () => {
	let sim: RunningSim;
	let till: Till;
	const ticket: Ticket = {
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
		createdBy: SELLER.userId
	};

	beforeAll(async () => {
		sim = await start_backoffice_sim(['--fail-500-json', '--fault-path', 'keno4min/tickets']);
	});
	afterAll(() => sim.stop());
	beforeEach(async () => {
		till = await open_till(sim);
		listed(till, ticket, { ...ticket, id: 'pending', state: 'PENDING' });
	});

	it.each([
		{ name: 'pay', action: pay_ticket_action, input: ticket },
		{ name: 'cancel', action: cancel_ticket_action, input: { ...ticket, id: 'pending', state: 'PENDING' as const } },
		{ name: 'pay all', action: pay_all_action, input: undefined }
	])('$name changes the entries before the request and puts them back after the failure', async ({ action, input }) => {
		const before = { tickets: till.tickets(), figures: till.figures() };
		await till.run(action(till.period) as MutationOptions<unknown, Error, unknown>, input).catch(() => {});
		expect(till.at_request[0]).not.toEqual(before);
		expect({ tickets: till.tickets(), figures: till.figures() }).toEqual(before);
		expect(toast.error).toHaveBeenCalledWith('Error interno del servidor');
		expect(toast.success).not.toHaveBeenCalled();
	});

	it.each([
		{ name: 'sale', run: (till: Till) => till.run(create_ticket_action(till.period), BETS) },
		{ name: 'repeat', run: (till: Till) => till.run(repeat_ticket_action(till.period), ticket) }
	])('a failed $name changes no entry and prints nothing', async ({ run }) => {
		till.client.setQueryData(query_keys.settings(), SETTINGS);
		const before = { tickets: till.tickets(), figures: till.figures() };
		await expect(run(till)).rejects.toThrow('Error interno del servidor');
		expect({ tickets: till.tickets(), figures: till.figures() }).toEqual(before);
		expect(toast.error).toHaveBeenCalledWith('Error interno del servidor');
		expect(host_calls(till.host)).toEqual([]);
	});
});

describe('an accepted sale whose answer cannot fill the row', () => {
	let sim: RunningSim;
	let till: Till;
	const ACTIVE_ROUND = 4321;

	beforeAll(async () => {
		sim = await start_backoffice_sim(['--unusable-sale-answer', '--round-seconds', '900', '--close-seconds', '1']);
	});
	afterAll(() => sim.stop());
	beforeEach(async () => {
		till = await open_till(sim);
		till.client.setQueryData(query_keys.settings(), SETTINGS);
		till.client.setQueryData(query_keys.game_active(), { round: ACTIVE_ROUND });
	});

	it.each([
		{
			name: 'sale',
			notice: 'Ticket creado correctamente',
			sell: (till: Till) => till.run(create_ticket_action(till.period), BETS)
		},
		{
			name: 'repeat',
			notice: 'Ticket repetido correctamente',
			sell: async (till: Till) => till.run(repeat_ticket_action(till.period), await sold())
		}
	])(
		"the $name stands: the row shows what is known, the list is read again, the print is the back office's ticket",
		async ({ notice, sell }) => {
			listed(till);
			const ticket = await sell(till);

			expect(ticket).toMatchObject({ state: 'PENDING', cupon: '', round: ACTIVE_ROUND, total: 3000, bets: BETS });
			expect(rows(till.tickets())[0]).toEqual(ticket);
			expect(till.figures()).toEqual({ balance: 97_000, profit: 8_000 });
			expect(toast.success).toHaveBeenCalledWith(notice);
			expect(toast.error).not.toHaveBeenCalled();
			expect(till.client.getQueryState(query_keys.tickets(till.period.start, till.period.end))?.isInvalidated).toBe(
				true
			);

			const held = await ticketService.get_ticket(ticket.id);
			expect(held.cupon).toMatch(/^\d{12}$/);
			await vi.waitFor(() => expect(host_calls(till.host)).toHaveLength(2));
			expect(host_calls(till.host)[0]).toEqual({
				cmd: 'generate_keno4min_pdf',
				args: { ticket: held, settings: SETTINGS }
			});
		}
	);
});
