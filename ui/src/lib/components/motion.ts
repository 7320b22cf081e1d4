/** A transition's length, shortened to 1 ms when the system asks for reduced motion. */
export function motion_ms(duration: number): number {
	const reduced = globalThis.matchMedia?.('(prefers-reduced-motion: reduce)').matches ?? false;
	return reduced ? 1 : duration;
}
