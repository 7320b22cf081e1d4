import type { Bet } from '$lib/host/records';

export const MAX_PICKS = 10;

/** The numbers picked on the board and the lines of the bet slip; they outlive a visit to another page. */
export class SlipContent {
	selected: number[] = $state([]);
	lines: Bet[] = $state([]);

	/** An eleventh number is ignored; a picked number is taken off. */
	toggle(n: number): void {
		const at = this.selected.indexOf(n);
		if (at >= 0) this.selected.splice(at, 1);
		else if (this.selected.length < MAX_PICKS) this.selected.push(n);
	}

	/** Replaces the whole slip with copies of the given bets. */
	load(bets: Bet[]): void {
		this.lines = bets.map((bet) => ({ nums: [...bet.nums], money: bet.money }));
	}
}

export const slip_content = new SlipContent();

/** The ticket detail's "Repetir con edición": the slip becomes those bets, numbers and stakes. */
export function load_slip_lines(bets: Bet[]): void {
	slip_content.load(bets);
}
