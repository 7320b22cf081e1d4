import { seeded_random } from './random.js';

const WIDTH = 1964;
const HEIGHT = 2455;
const COLOURS = ['#e4572e', '#29335c', '#f3a712', '#669bbc', '#2a9d8f', '#c1121f', '#7b2cbf', '#ffb703'];

function ball(x, y, r, colour, number) {
	return `<g transform="translate(${x} ${y})"><circle r="${r}" fill="${colour}"/>
	<circle r="${r * 0.55}" fill="#fff"/><circle cx="${-r * 0.35}" cy="${-r * 0.4}" r="${r * 0.18}" fill="#fff" opacity="0.5"/>
	<text y="${r * 0.2}" font-family="DejaVu Sans, sans-serif" font-weight="bold" font-size="${r * 0.6}" text-anchor="middle" fill="#222">${number}</text></g>`;
}

function die(x, y, size, angle, face) {
	const pips = {
		1: [[0, 0]],
		2: [
			[-1, -1],
			[1, 1]
		],
		3: [
			[-1, -1],
			[0, 0],
			[1, 1]
		],
		4: [
			[-1, -1],
			[1, -1],
			[-1, 1],
			[1, 1]
		],
		5: [
			[-1, -1],
			[1, -1],
			[0, 0],
			[-1, 1],
			[1, 1]
		],
		6: [
			[-1, -1],
			[1, -1],
			[-1, 0],
			[1, 0],
			[-1, 1],
			[1, 1]
		]
	}[face];
	const dots = pips.map(
		([px, py]) => `<circle cx="${px * size * 0.27}" cy="${py * size * 0.27}" r="${size * 0.08}" fill="#222"/>`
	);
	return `<g transform="translate(${x} ${y}) rotate(${angle})"><rect x="${-size / 2}" y="${-size / 2}" width="${size}" height="${size}" rx="${size * 0.18}" fill="#fff" stroke="#ddd" stroke-width="4"/>${dots.join('')}</g>`;
}

function card(x, y, size, angle, colour) {
	const w = size * 0.7;
	return `<g transform="translate(${x} ${y}) rotate(${angle})"><rect x="${-w / 2}" y="${-size / 2}" width="${w}" height="${size}" rx="${size * 0.06}" fill="#fff" stroke="#ccc" stroke-width="3"/>
	<path transform="scale(${size / 200})" d="M0 -40 C25 -70 60 -30 0 30 C-60 -30 -25 -70 0 -40 Z" fill="${colour}"/></g>`;
}

function chip(x, y, r, colour) {
	return `<g transform="translate(${x} ${y})"><circle r="${r}" fill="${colour}"/>
	<circle r="${r * 0.8}" fill="none" stroke="#fff" stroke-width="${r * 0.16}" stroke-dasharray="${r * 0.35} ${r * 0.35}"/>
	<circle r="${r * 0.5}" fill="#fff" opacity="0.85"/></g>`;
}

export default {
	out: 'assets/images/login-bgImage.jpg',
	width: WIDTH,
	height: HEIGHT,
	format: 'jpeg',
	svg() {
		const random = seeded_random(7);
		const pick = (list) => list[Math.floor(random() * list.length)];
		const objects = [];
		for (let row = 0; row < 9; row++) {
			for (let column = 0; column < 7; column++) {
				const x = (column + 0.5 + (random() - 0.5) * 0.6) * (WIDTH / 7);
				const y = (row + 0.5 + (random() - 0.5) * 0.6) * (HEIGHT / 9);
				const size = 110 + random() * 90;
				const angle = Math.round(random() * 360);
				const kind = Math.floor(random() * 4);
				if (kind === 0) objects.push(ball(x, y, size / 2, pick(COLOURS), 1 + Math.floor(random() * 80)));
				else if (kind === 1) objects.push(die(x, y, size, angle, 1 + Math.floor(random() * 6)));
				else if (kind === 2) objects.push(card(x, y, size * 1.3, angle, pick(['#c1121f', '#222'])));
				else objects.push(chip(x, y, size / 2, pick(COLOURS)));
			}
		}
		return `<svg xmlns="http://www.w3.org/2000/svg" width="${WIDTH}" height="${HEIGHT}">
	<defs><linearGradient id="pastel" x1="0" y1="0" x2="1" y2="1">
		<stop offset="0" stop-color="#fde2e4"/><stop offset="0.5" stop-color="#e2ece9"/><stop offset="1" stop-color="#cddafd"/>
	</linearGradient></defs>
	<rect width="100%" height="100%" fill="url(#pastel)"/>
	${objects.join('\n\t')}
</svg>`;
	}
};
