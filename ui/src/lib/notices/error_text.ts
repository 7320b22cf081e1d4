import { UNKNOWN_ERROR } from '$lib/api/api_error_texts';

/** The text a failure shows in an error notice. */
export function error_text(error: unknown): string {
	return error instanceof Error ? error.message : UNKNOWN_ERROR;
}
