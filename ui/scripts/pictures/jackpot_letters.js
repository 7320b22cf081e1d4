import { word_path } from './stroke_letters.js';

const WIDTH = 2560;
const HEIGHT = 544;

// Gold letters with a deep shadow copy below and to the right, so they read as raised.
export default {
	out: 'assets/images/jackpot/01-jackpot.png',
	width: WIDTH,
	height: HEIGHT,
	format: 'rgba',
	svg() {
		const scale = 20;
		const word = word_path('JACKPOT', 0, 0, scale);
		const x = (WIDTH - word.width) / 2;
		const y = (HEIGHT - 20 * scale) / 2 - 20;
		const letters = (dx, dy, paint, width) =>
			`<g transform="translate(${x + dx} ${y + dy})" fill="none" stroke="${paint}" stroke-width="${width}" stroke-linejoin="round" stroke-linecap="round">${word.svg}</g>`;
		return `<svg xmlns="http://www.w3.org/2000/svg" width="${WIDTH}" height="${HEIGHT}">
	<defs><linearGradient id="gold" x1="0" y1="0" x2="0" y2="1">
		<stop offset="0" stop-color="#fff3b0"/><stop offset="0.45" stop-color="#f5c542"/><stop offset="0.55" stop-color="#c89b27"/><stop offset="1" stop-color="#8a6210"/>
	</linearGradient></defs>
	${letters(18, 26, '#3d2a00', 4.6)}
	${letters(9, 13, '#7a5306', 4.2)}
	${letters(0, 0, 'url(#gold)', 3.6)}
	${letters(0, 0, '#fffbe6', 0.5)}
</svg>`;
	}
};
