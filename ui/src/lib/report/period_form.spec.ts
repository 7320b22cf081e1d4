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
import {
	END_BEFORE_START,
	END_REQUIRED,
	input_text,
	PeriodForm,
	START_AFTER_END,
	START_REQUIRED,
	type EditablePeriod
} from './period_form.svelte';
import { report_query } from './report_query';

const at = (text: string) => new Date(text);
function today(): EditablePeriod {
	const start = new Date();
	start.setHours(0, 0, 0, 0);
	const end = new Date();
	end.setHours(23, 59, 59, 999);
	return { start, end };
}

describe('the period form', () => {
	it('starts from a copy of the period and shows it to the minute in local time', () => {
		const period = today();
		const form = new PeriodForm(period);
		expect(form.start).toEqual(period.start);
		expect(form.start).not.toBe(period.start);
		expect(input_text(form.start)).toMatch(/^\d{4}-\d{2}-\d{2}T00:00$/);
		expect(input_text(form.end)).toMatch(/^\d{4}-\d{2}-\d{2}T23:59$/);
		expect(input_text(undefined)).toBe('');
	});

	it('submitted untouched keeps the end at 23:59:59.999; an end typed as 23:59 becomes 23:59:00.000', () => {
		const period = today();
		const end = period.end;
		const form = new PeriodForm(period);
		expect(form.submit()).toBe(true);
		expect(period.end.getTime()).toBe(end.getTime());

		form.change('end', input_text(end));
		expect(form.submit()).toBe(true);
		expect(period.end.getTime()).toBe(end.getTime() - 59_999);
	});

	it.each([
		{ name: 'an emptied start', start: '', end: '2025-03-02T18:00', errors: { start: START_REQUIRED, end: '' } },
		{ name: 'an emptied end', start: '2025-03-02T08:00', end: '', errors: { start: '', end: END_REQUIRED } },
		{ name: 'both emptied: the start is told first', start: '', end: '', errors: { start: START_REQUIRED, end: '' } },
		{
			name: 'an unreadable start',
			start: 'mañana',
			end: '2025-03-02T18:00',
			errors: { start: START_REQUIRED, end: '' }
		},
		{
			name: 'a start after the end',
			start: '2025-03-02T18:01',
			end: '2025-03-02T18:00',
			errors: { start: START_AFTER_END, end: END_BEFORE_START }
		}
	])('$name fails, blocks "Aceptar" and leaves the period', ({ start, end, errors }) => {
		const period = today();
		const before = { ...period };
		const form = new PeriodForm(period);
		form.change('start', start);
		form.change('end', end);
		expect(form.errors).toEqual(errors);
		expect(form.blocked).toBe(true);
		expect(form.submit()).toBe(false);
		expect(period).toEqual(before);
		expect(form.errors).toEqual(errors);
	});

	it('a later end clears both messages; equal times pass and set the period', () => {
		const period = today();
		const form = new PeriodForm(period);
		form.change('start', '2025-03-02T18:00');
		form.change('end', '2025-03-02T17:00');
		expect(form.blocked).toBe(true);
		form.change('end', '2025-03-02T18:00');
		expect(form.errors).toEqual({ start: '', end: '' });
		expect(form.blocked).toBe(false);
		expect(form.submit()).toBe(true);
		expect(period).toEqual({ start: at('2025-03-02T18:00'), end: at('2025-03-02T18:00') });
	});

	it('sets the end before the start', () => {
		const order: string[] = [];
		const period = today();
		const watched = {
			get start() {
				return period.start;
			},
			set start(value: Date) {
				order.push('start');
				period.start = value;
			},
			get end() {
				return period.end;
			},
			set end(value: Date) {
				order.push('end');
				period.end = value;
			}
		};
		new PeriodForm(watched).submit();
		expect(order).toEqual(['end', 'start']);
	});
});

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
