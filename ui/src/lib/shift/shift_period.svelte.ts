// The period takes new dates whole, never one changed in place: plain dates under $state suffice.
/* eslint-disable svelte/prefer-svelte-reactivity */

/** The shift's period: the local day from 00:00:00.000 to 23:59:59.999, taken once when the window's script loads. */
class ShiftPeriod {
	start: Date = $state(new Date());
	end: Date = $state(new Date());

	constructor(now: Date) {
		const start = new Date(now);
		start.setHours(0, 0, 0, 0);
		const end = new Date(now);
		end.setHours(23, 59, 59, 999);
		this.start = start;
		this.end = end;
	}
}

// A window left open past midnight keeps its day until the report page sets another period.
export const shift_period = new ShiftPeriod(new Date());
