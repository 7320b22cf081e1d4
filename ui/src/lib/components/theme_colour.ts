/**
 * A colour token of the theme (app.css), as the page has it: `theme_colour('brand')` reads
 * `--color-brand`. GSAP tweens only colours it can parse, not `var(…)`, so the animations take the
 * token's value at the time they are built and paint exactly what the classes paint.
 */
export function theme_colour(token: string): string {
	return getComputedStyle(document.documentElement).getPropertyValue(`--color-${token}`).trim();
}
