import type { ApiResponse } from '$lib/api/records';

/**
 * The answer's data when its code is the expected one. Otherwise the envelope's message, or
 * the caller's fixed text; an empty answer has no message and fails with an empty text.
 */
export function expect_code<T>(answer: unknown, code: number, fixed_text?: string): T {
	const envelope = answer as Partial<ApiResponse<T>>;
	if (envelope.code === code) return envelope.data as T;
	throw new Error(fixed_text ?? envelope.message ?? '');
}
