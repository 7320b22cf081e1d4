import { QueryClient, QueryObserver } from '@tanstack/svelte-query';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { start_backoffice_sim, type RunningSim } from '$lib/testing/backoffice_sim';
import { sign_in_seller } from '$lib/testing/signed_in_seller';

const env = vi.hoisted(() => ({}) as Record<string, string>);
vi.mock('$env/dynamic/public', () => ({ env }));
// Starting the simulator and signing in hash passwords, slow by design.
vi.setConfig({ testTimeout: 30_000, hookTimeout: 60_000 });
vi.mock('$app/navigation', () => ({ goto: vi.fn(() => Promise.resolve()) }));

import { empty_report, type Report } from '$lib/api/records';
import { ticketService } from '$lib/services/ticket_service';
import { shift_period } from '$lib/shift/shift_period.svelte';
import { new_ticket_id } from '$lib/tickets/ticket_id';
import { PeriodForm } from './period_form.svelte';
import { report_query } from './report_query';

const at = (text: string) => new Date(text);
describe('the report of the period against the back office', () => {
	let sim: RunningSim;

	beforeAll(async () => {
		sim = await start_backoffice_sim(['--round-seconds', '900', '--close-seconds', '1']);
		await sign_in_seller(sim.base_url);
		await ticketService.create_ticket(new_ticket_id(), { bets: [{ nums: [1, 2], money: 2500 }] });
		await ticketService.create_ticket(new_ticket_id(), { bets: [{ nums: [3], money: 1500 }] });
	});
	afterAll(() => sim.stop());

	/** The report card's query, following the window's period as the card does. */
	function report_card(client: QueryClient) {
		const observer = new QueryObserver(client, report_query(shift_period.start, shift_period.end));
		const unsubscribe = observer.subscribe(() => {});
		const follow = () => observer.setOptions(report_query(shift_period.start, shift_period.end));
		const settled = async (): Promise<Report> => {
			await vi.waitFor(() => expect(observer.getCurrentResult().isFetching).toBe(false));
			return observer.getCurrentResult().data as Report;
		};
		return { observer, unsubscribe, follow, settled };
	}

	it("shows today's takings, then zeros for a new period until its answer, which the period form set", async () => {
		const card = report_card(new QueryClient());
		expect(card.observer.getCurrentResult().data).toEqual(empty_report);
		expect(await card.settled()).toEqual({ income: 4000, paid: 0, profits: 4000 });

		const form = new PeriodForm(shift_period);
		form.change('start', '2024-01-01T00:00');
		form.change('end', '2024-01-31T23:59');
		expect(form.submit()).toBe(true);
		expect(shift_period.start).toEqual(at('2024-01-01T00:00'));
		expect(shift_period.end).toEqual(at('2024-01-31T23:59'));

		card.follow();
		expect(card.observer.getCurrentResult().data).toEqual(empty_report);
		expect(await card.settled()).toEqual({ income: 0, paid: 0, profits: 0 });

		const rejected = new PeriodForm(shift_period);
		rejected.change('start', '');
		expect(rejected.submit()).toBe(false);
		expect(shift_period.start).toEqual(at('2024-01-01T00:00'));
		card.unsubscribe();
	});
});
