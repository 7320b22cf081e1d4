// The window's query-cache keys; elements are compared by their JSON text, so dates count by their ISO text.
export const query_keys = {
	user: () => ['user'] as const,
	settings: () => ['settings'] as const,
	time_offset: () => ['time_offset'] as const,
	offset: () => ['offset'] as const,
	printers: () => ['printers'] as const,
	profit: (start: Date, end: Date) => ['profit', start, end] as const,
	report_by_orvane: (start: Date, end: Date) => ['report_by_orvane', start, end] as const,
	game_active: () => ['game_active'] as const,
	game_latest: () => ['game_latest'] as const,
	games: () => ['games'] as const,
	jackpot: () => ['jackpot'] as const,
	game_jackpot: (gameId: string) => ['jackpot', gameId] as const,
	tickets: (start: Date, end: Date) => ['tickets', start, end] as const,
	ticket: (id: string) => ['tickets', id] as const
};
