/**
 * A failed request to the back office. `status` is the answer's HTTP status, or undefined when no
 * answer came: the host's exchange failed (a deadline, a lost or refused connection).
 */
export class BackOfficeError extends Error {
	constructor(
		message: string,
		readonly status: number | undefined,
		options?: ErrorOptions
	) {
		super(message, options);
		this.name = 'BackOfficeError';
	}
}

/**
 * Whether an action that failed this way may have been made all the same: its request may have
 * reached the back office, whose answer was lost on the way or was a server error, which a
 * gateway also gives for an upstream that timed out after taking the request.
 */
export function outcome_unknown(error: unknown): boolean {
	return error instanceof BackOfficeError && (error.status === undefined || error.status >= 500);
}
