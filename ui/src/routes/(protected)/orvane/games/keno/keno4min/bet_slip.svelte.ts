import type { Bet } from '$lib/host/records';
import type { SlipContent } from '$lib/tickets/slip_content.svelte';

export const STARTING_STAKE = 500;
export const CHIPS = [500, 1000, 2000, 3000, 5000, 10000] as const;

export const NOTHING_PICKED = 'Apuesta no seleccionado Keno4min.';
export const NOTHING_TO_SELL = 'No hay apuestas seleccionadas.';
export const SALE_FAILED = 'Error al crear la apuesta.';

export interface SlipPorts {
	/** Sells the lines as one ticket; rejects when the sale failed (after its own notice). */
	sell(bets: Bet[]): Promise<unknown>;
	error(text: string): void;
}

/** The terminal's bet slip while the page is shown: its rules over the window's slip content. */
export class BetSlip {
	stake = $state(STARTING_STAKE);
	editing = $state(false);
	/** From the call of the sale until its outcome; shuts out a second sale and the Space action. */
	selling = $state(false);

	readonly content: SlipContent;
	private readonly ports: SlipPorts;

	constructor(content: SlipContent, ports: SlipPorts) {
		this.content = content;
		this.ports = ports;
	}

	get total(): number {
		const lines = this.content.lines.reduce((sum, line) => sum + line.money, 0);
		return this.content.selected.length > 0 ? lines + this.stake : lines;
	}

	add_chip(amount: number): void {
		this.stake += amount;
	}

	clear_stake(): void {
		this.stake = 0;
	}

	clear_selection(): void {
		this.content.selected = [];
	}

	remove_line(index: number): void {
		this.content.lines.splice(index, 1);
	}

	/** A line drawn by the random panel goes on top with the current stake; the board is left alone. */
	random_line(nums: number[]): void {
		this.content.lines.unshift({ nums: [...nums], money: this.stake });
	}

	space(): void {
		if (this.selling) return;
		this.editing = false;
		if (this.content.selected.length === 0) {
			this.ports.error(NOTHING_PICKED);
			return;
		}
		this.content.lines.unshift(this.take_selection());
	}

	async sale(): Promise<void> {
		if (this.selling) return;
		this.editing = false;
		if (this.content.lines.length === 0 && this.content.selected.length === 0) {
			this.ports.error(NOTHING_TO_SELL);
			return;
		}
		if (this.content.selected.length > 0) this.content.lines.push(this.take_selection());
		this.selling = true;
		try {
			await this.ports.sell($state.snapshot(this.content.lines));
			this.reset();
		} catch {
			// The slip stays as it is now, so the same slip can be sold again.
			this.ports.error(SALE_FAILED);
		} finally {
			this.selling = false;
		}
	}

	/** Takes line `index` back onto the board; numbers picked meanwhile become a line of their own. */
	edit(index: number): void {
		const [line] = this.content.lines.splice(index, 1);
		if (!line) return;
		this.editing = true;
		if (this.content.selected.length > 0) this.content.lines.unshift(this.take_selection());
		this.content.selected = [...line.nums];
		this.stake = line.money;
	}

	/** The edit mark is left alone: it goes only with the next Space or sale. */
	reset(): void {
		this.content.lines = [];
		this.content.selected = [];
		this.stake = STARTING_STAKE;
	}

	private take_selection(): Bet {
		const line = { nums: [...this.content.selected], money: this.stake };
		this.content.selected = [];
		return line;
	}
}
