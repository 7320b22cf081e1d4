import { logo_svg } from './logo.js';
import { seeded_random } from './random.js';
import { word_path } from './stroke_letters.js';

const WIDTH = 3016;
const HEIGHT = 1886;

function drawn_balls() {
	const random = seeded_random(4);
	const balls = new Set();
	while (balls.size < 20) balls.add(1 + Math.floor(random() * 80));
	return balls;
}

// The television page as a customer sees it: the board of 80 numbers with the round's draw lit.
export default {
	out: 'assets/images/preview_keno4min.png',
	width: WIDTH,
	height: HEIGHT,
	format: 'rgba',
	svg() {
		const drawn = drawn_balls();
		const cells = [];
		for (let n = 1; n <= 80; n++) {
			const column = (n - 1) % 10;
			const row = Math.floor((n - 1) / 10);
			const x = 220 + column * 200;
			const y = 420 + row * 170;
			const lit = drawn.has(n);
			cells.push(`<circle cx="${x}" cy="${y}" r="72" fill="${lit ? '#c89b27' : '#14233d'}" stroke="${lit ? '#ffe08a' : '#2a3b5c'}" stroke-width="6"/>
	<text x="${x}" y="${y + 24}" font-family="DejaVu Sans, sans-serif" font-weight="bold" font-size="66" text-anchor="middle" fill="${lit ? '#0b1421' : '#8fa3c7'}">${n}</text>`);
		}
		const jackpot = word_path('JACKPOT', 0, 0, 6);
		const logo = logo_svg('#FFFFFF', 660, 150).replace('<svg ', '<svg x="80" y="60" ');
		return `<svg xmlns="http://www.w3.org/2000/svg" width="${WIDTH}" height="${HEIGHT}">
	<defs><linearGradient id="night" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#0b1421"/><stop offset="1" stop-color="#050a12"/></linearGradient></defs>
	<rect width="${WIDTH}" height="${HEIGHT}" fill="url(#night)"/>
	${logo}
	<text x="2930" y="170" font-family="DejaVu Sans, sans-serif" font-weight="bold" font-size="96" text-anchor="end" fill="#ffffff">#1024   02:37</text>
	${cells.join('\n\t')}
	<rect x="2180" y="340" width="760" height="1300" rx="40" fill="#14233d"/>
	<g transform="translate(${2560 - jackpot.width / 2} 420)" fill="none" stroke="#c89b27" stroke-width="3" stroke-linejoin="round" stroke-linecap="round">${jackpot.svg}</g>
	<text x="2560" y="760" font-family="DejaVu Sans, sans-serif" font-weight="bold" font-size="110" text-anchor="middle" fill="#ffffff">1.250.000</text>
	<rect x="80" y="1740" width="2860" height="90" rx="45" fill="#003c00"/>
</svg>`;
	}
};
