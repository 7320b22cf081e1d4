import { ulid } from 'ulid';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { today } from '$lib/testing/today';
import { start_backoffice_sim, INACTIVE_SELLER, SELLER, type RunningSim } from '$lib/testing/backoffice_sim';
import { sign_in_seller } from '$lib/testing/signed_in_seller';
import { install_host_stub } from '$lib/testing/host_stub';

const env = vi.hoisted(() => ({}) as Record<string, string>);
vi.mock('$env/dynamic/public', () => ({ env }));
vi.mock('$app/navigation', () => ({ goto: vi.fn(() => Promise.resolve()) }));

import { apiClient } from '$lib/api/api_client';
import { authService } from './auth_service';
import { gameService } from './game_service';
import { jackpotService } from './jackpot_service';
import { profitService } from './profit_service';
import { reportService } from './report_service';
import { ticketService } from './ticket_service';

const BETS = [
	{ nums: [5, 17, 42], money: 2000 },
	{ nums: [80], money: 1000 }
];

describe('services against the simulator', () => {
	let sim: RunningSim;

	beforeAll(async () => {
		sim = await start_backoffice_sim();
	});
	afterAll(() => sim.stop());
	beforeEach(async () => {
		await sign_in_seller(sim.base_url);
	});

	it('signIn returns the user record and a token', async () => {
		const session = await authService.signIn(SELLER.username, SELLER.password);
		expect(session.access_token).toEqual(expect.any(String));
		expect(session.user).toMatchObject({
			userId: SELLER.userId,
			isActive: true,
			metadata: { club_id: SELLER.club_id }
		});
	});

	it('signIn of an inactive operator still succeeds; the guard turns them away', async () => {
		const session = await authService.signIn(INACTIVE_SELLER.username, INACTIVE_SELLER.password);
		expect(session.user.isActive).toBe(false);
	});

	it('reads the rounds: the open one, the last drawn and the last six', async () => {
		const active = await gameService.getActive();
		expect(active).toMatchObject({ id: expect.any(String), round: expect.any(Number), balls: [] });
		expect(Date.parse(active.betsCloseAt)).toBeLessThanOrEqual(Date.parse(active.endAt));
		await expect(gameService.get(active.id)).resolves.toMatchObject({ id: active.id });
		const latest = await gameService.getLastest();
		expect(await gameService.getLatest()).toEqual(latest);
		expect(Array.isArray(await gameService.getLatests())).toBe(true);
	});

	it('reads the club jackpot and the jackpot of a round', async () => {
		const jackpot = await jackpotService.getJackpotActive(SELLER.club_id);
		expect(jackpot).toEqual({ min: expect.any(Number), max: expect.any(Number), value: expect.any(Number) });
		const active = await gameService.getActive();
		await expect(jackpotService.getJackpotByGameId(SELLER.club_id, active.id)).resolves.toMatchObject({
			cupon: expect.any(String),
			value: expect.any(Number)
		});
	});

	it('sells a ticket that the list, the single read and the takings then show', async () => {
		const { start, end } = today();
		const before = await profitService.getProfit(start, end);
		const id = ulid();

		const sale = await ticketService.create_ticket(id, { bets: BETS });
		expect(sale).toMatchObject({ code: 201, data: { cupon: expect.any(String), round: expect.any(Number) } });

		const ticket = await ticketService.get_ticket(id);
		expect(ticket).toMatchObject({ id, state: 'PENDING', total: 3000, bets: BETS, cupon: sale.data.cupon });

		const page = await ticketService.get_tickets(start, end);
		expect(page.data.tickets.map((t) => t.id)).toContain(id);

		const after = await profitService.getProfit(start, end);
		expect(after.profit - before.profit).toBe(3000);
		await expect(reportService.getReportByOrvane(start, end)).resolves.toEqual({
			income: expect.any(Number),
			paid: expect.any(Number),
			profits: expect.any(Number)
		});
	});

	it('repeats a ticket under a new identifier with the same bets', async () => {
		const original = ulid();
		await ticketService.create_ticket(original, { bets: BETS });
		const copy = ulid();
		const repeat = await ticketService.repeat_ticket(copy, original);
		expect(repeat).toMatchObject({
			code: 201,
			data: { bets: BETS, cupon: expect.any(String), round: expect.any(Number) }
		});
		await expect(ticketService.get_ticket(copy)).resolves.toMatchObject({ id: copy, bets: BETS });
	});

	it("cancels a pending ticket, with the service's message for the notice", async () => {
		const id = ulid();
		await ticketService.create_ticket(id, { bets: BETS });
		const answer = await ticketService.cancel_ticket(id);
		expect(answer).toMatchObject({ code: 200, message: expect.stringMatching(/.+/) });
		await expect(ticketService.get_ticket(id)).resolves.toMatchObject({ state: 'CANCELED' });
	});

	it("refuses to pay a ticket not yet drawn, with the service's message", async () => {
		const id = ulid();
		await ticketService.create_ticket(id, { bets: BETS });
		await expect(ticketService.pay_ticket(id)).rejects.toThrow(/.+/);
		await expect(ticketService.get_ticket(id)).resolves.toMatchObject({ state: 'PENDING' });
	});

	it('pays all the winning tickets of a period', async () => {
		const { start, end } = today();
		const answer = await ticketService.pay_all_tickets(start, end);
		expect(answer).toMatchObject({
			code: 200,
			data: { ticketsPaid: expect.any(Number), totalPaid: expect.any(Number) }
		});
	});

	it('pages the ticket list by the cursor the service hands out', async () => {
		const { start, end } = today();
		for (let i = 0; i < 3; i++) await ticketService.create_ticket(ulid(), { bets: BETS });
		const first = await ticketService.get_tickets(start, end, 2);
		expect(first.data.tickets).toHaveLength(2);
		expect(first.data.cursor).toEqual(expect.stringMatching(/.+/));
		const second = await ticketService.get_tickets(start, end, 2, first.data.cursor);
		const ids = new Set([...first.data.tickets, ...second.data.tickets].map((t) => t.id));
		expect(ids.size).toBe(first.data.tickets.length + second.data.tickets.length);
	});

	it("a ticket that does not exist fails with the service's message", async () => {
		const error = (await ticketService.get_ticket(ulid()).catch((e: unknown) => e)) as Error;
		expect(error.message).not.toMatch(/^(|Failed to get ticket|Error desconocido)$/);
	});
});

describe('services when the envelope carries an unexpected code', () => {
	let sim: RunningSim;

	beforeAll(async () => {
		sim = await start_backoffice_sim(['--wrong-code']);
	});
	afterAll(() => sim.stop());
	beforeEach(async () => {
		env.PUBLIC_BASE_URL = sim.base_url;
		const host = install_host_stub();
		// signIn itself refuses the unexpected code, so the token is taken from the raw answer.
		const answer = (await apiClient.post('auth/signin', {
			username: SELLER.username,
			password: SELLER.password,
			client: 'Orvane'
		})) as {
			data: { access_token: string };
		};
		host.store('store.bin').set('access_token', answer.data.access_token);
	});

	const { start, end } = today();
	it.each([
		{ name: 'getProfit', call: () => profitService.getProfit(start, end), text: 'Failed to fetch performance report' },
		{
			name: 'get_ticket',
			call: async () => {
				const id = ulid();
				await ticketService.create_ticket(id, { bets: BETS });
				return ticketService.get_ticket(id);
			},
			text: 'Failed to get ticket'
		}
	])('$name fails with its fixed text', async ({ call, text }) => {
		await expect(call()).rejects.toThrow(new Error(text));
	});

	it.each([
		{ name: 'signIn', call: () => authService.signIn(SELLER.username, SELLER.password) },
		{ name: 'getActive', call: () => gameService.getActive() },
		{ name: 'getReportByOrvane', call: () => reportService.getReportByOrvane(start, end) },
		{ name: 'getJackpotActive', call: () => jackpotService.getJackpotActive(SELLER.club_id) }
	])("$name fails with the envelope's message", async ({ call }) => {
		const answer = (await apiClient.get('keno4min/games/active')) as { code: number; message: string };
		expect(answer.code).toBe(400);
		await expect(call()).rejects.toThrow(new Error(answer.message));
	});
});
