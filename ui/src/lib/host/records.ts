/** One bet line: the chosen numbers (1 to 10 distinct, each 1–80) and the stake in pesos. */
export interface Bet {
	nums: number[];
	money: number;
}
