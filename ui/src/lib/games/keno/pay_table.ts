/**
 * Multipliers of a keno bet line: row = hits (0 to 10), column = picks − 1 (picks 1 to 10);
 * 0 pays nothing. The host prints tickets with the same table, value for value.
 */
export const KenoPayTable: readonly (readonly number[])[] = Object.freeze(
	[
		[0, 0, 0, 0, 0, 0, 1, 1, 2, 2],
		[3.5, 1, 0, 0, 0, 0, 0, 0, 0, 0],
		[0, 10, 2, 1, 1, 0, 0, 0, 0, 0],
		[0, 0, 50, 10, 3, 2, 2, 0, 0, 0],
		[0, 0, 0, 100, 20, 15, 4, 5, 1, 0],
		[0, 0, 0, 0, 150, 60, 20, 15, 10, 5],
		[0, 0, 0, 0, 0, 500, 80, 50, 25, 30],
		[0, 0, 0, 0, 0, 0, 1000, 200, 125, 100],
		[0, 0, 0, 0, 0, 0, 0, 2000, 1000, 300],
		[0, 0, 0, 0, 0, 0, 0, 0, 5000, 2000],
		[0, 0, 0, 0, 0, 0, 0, 0, 0, 10000]
	].map((row) => Object.freeze(row))
);
