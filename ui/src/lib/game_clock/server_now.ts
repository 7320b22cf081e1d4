/** The back-office clock now, in milliseconds: the till's clock less its measured offset. */
export function server_now(offset: number, local_now: number = Date.now()): number {
	return local_now - offset;
}
