import { progress_of, timer_text } from './countdown_text';

// Module state, so the values outlive the terminal page while the operator visits other pages.
let countdown_ms = $state<number | undefined>(undefined);
let in_progress = $state(false);

/** Milliseconds left until the bets close, or nothing before the first tick. */
export const countdown = {
	get current(): number | undefined {
		return countdown_ms;
	},
	set current(value: number | undefined) {
		countdown_ms = value;
	}
};

/** The countdown as "mm:ss", or nothing before the first tick. */
export const timer = {
	get current(): string | undefined {
		return timer_text(countdown_ms);
	}
};

/** The progress bar's value for the countdown. */
export const progress = {
	get current(): number {
		return progress_of(countdown_ms);
	}
};

/** True while the bets of the active round are closed and its draw has not ended. */
export const game_in_progress = {
	get current(): boolean {
		return in_progress;
	},
	set current(value: boolean) {
		in_progress = value;
	}
};
