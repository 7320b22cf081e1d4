import { describe, expect, it } from 'vitest';
import { today } from '$lib/testing/today';
import {
	END_BEFORE_START,
	END_REQUIRED,
	input_text,
	PeriodForm,
	START_AFTER_END,
	START_REQUIRED
} from './period_form.svelte';

const at = (text: string) => new Date(text);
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
