import dayjs from 'dayjs';

export const START_REQUIRED = 'La fecha de inicio es requerida';
export const END_REQUIRED = 'La fecha de salida es requerida';
export const START_AFTER_END = 'La fecha de inicio no puede ser posterior a la fecha de salida';
export const END_BEFORE_START = 'La fecha de salida no puede ser anterior a la fecha de inicio';

/** The period the form edits and, once it passes, sets. */
export interface EditablePeriod {
	start: Date;
	end: Date;
}

type Field = 'start' | 'end';

/** The text of a local date-and-time input to the minute. */
export function input_text(value: Date | undefined): string {
	return value ? dayjs(value).format('YYYY-MM-DDTHH:mm') : '';
}

// An emptied input, or one the web view cannot read, leaves the field without a value.
function input_value(text: string): Date | undefined {
	const value = dayjs(text);
	return text !== '' && value.isValid() ? value.second(0).millisecond(0).toDate() : undefined;
}

/** The report's period form: a copy of the period until a submission that passes sets it. */
// The fields take a new date on every change, never one changed in place: plain dates under $state suffice.
/* eslint-disable svelte/prefer-svelte-reactivity */
export class PeriodForm {
	start: Date | undefined = $state();
	end: Date | undefined = $state();
	errors = $state({ start: '', end: '' });

	constructor(private readonly period: EditablePeriod) {
		this.start = new Date(period.start);
		this.end = new Date(period.end);
	}

	get blocked(): boolean {
		return this.errors.start !== '' || this.errors.end !== '';
	}

	change(field: Field, text: string): void {
		this[field] = input_value(text);
		this.validate();
	}

	/** Sets the period, end first, when the form passes; otherwise the period stays as it was. */
	submit(): boolean {
		if (!this.validate()) return false;
		this.period.end = this.end!;
		this.period.start = this.start!;
		return true;
	}

	private validate(): boolean {
		this.errors = { start: '', end: '' };
		if (!this.start) {
			this.errors.start = START_REQUIRED;
			return false;
		}
		if (!this.end) {
			this.errors.end = END_REQUIRED;
			return false;
		}
		if (this.start.getTime() > this.end.getTime()) {
			this.errors = { start: START_AFTER_END, end: END_BEFORE_START };
			return false;
		}
		return true;
	}
}
