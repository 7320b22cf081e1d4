import { word_path } from './stroke_letters.js';

/** The operator's logo: a keno ball (gold unless `ball` says otherwise) beside the name, the name in `ink`. */
export function logo_svg(ink, width, height, ball = { fill: '#C89B27', ring: ink }) {
	const name = word_path('VELMORA', 36, 7, 0.8);
	return `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 132 30">
	<circle cx="15" cy="15" r="13" fill="${ball.fill}"/>
	<circle cx="15" cy="15" r="7.5" fill="none" stroke="${ball.ring}" stroke-width="2.5"/>
	<circle cx="15" cy="15" r="2.5" fill="${ball.ring}"/>
	<g fill="none" stroke="${ink}" stroke-width="2.8" stroke-linejoin="round" stroke-linecap="round">${name.svg}</g>
</svg>
`;
}
