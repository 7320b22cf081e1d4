import { getContext, setContext } from 'svelte';

/** The shift period as the terminal took it when it was opened. */
export interface Period {
	readonly start: Date;
	readonly end: Date;
}

const KEY = Symbol('ticket period');

/** The terminal hands its period to the views below it that list or act on tickets. */
export function provide_ticket_period(period: Period): void {
	setContext(KEY, period);
}

export function ticket_period(): Period {
	const period = getContext<Period | undefined>(KEY);
	if (!period) throw new Error('ticket period used outside the terminal');
	return period;
}
