import { seeded_random } from './random.js';

// Gold coins scattered over a transparent picture.
const WIDTH = 1920;
const HEIGHT = 1080;
const COINS = 60;

export default {
	out: 'assets/images/jackpot/04-monedas.png',
	width: WIDTH,
	height: HEIGHT,
	format: 'rgba',
	svg() {
		const random = seeded_random(4);
		const coins = [];
		for (let i = 0; i < COINS; i++) {
			const x = random() * WIDTH;
			const y = random() * HEIGHT;
			const r = 30 + random() * 50;
			const tilt = 0.35 + random() * 0.65;
			const turn = random() * 180;
			coins.push(
				`<g transform="translate(${x} ${y}) rotate(${turn}) scale(1 ${tilt})"><circle r="${r}" fill="#8a5f12"/><circle r="${r * 0.92}" cy="${-r * 0.08}" fill="url(#face)"/><circle r="${r * 0.62}" cy="${-r * 0.08}" fill="none" stroke="#b07d1a" stroke-width="${r * 0.08}"/></g>`
			);
		}
		return `<svg xmlns="http://www.w3.org/2000/svg" width="${WIDTH}" height="${HEIGHT}">
	<defs><radialGradient id="face" cx="0.35" cy="0.35"><stop offset="0" stop-color="#fff3b0"/><stop offset="0.6" stop-color="#e0b03a"/><stop offset="1" stop-color="#a9761a"/></radialGradient></defs>
	${coins.join('\n\t')}
</svg>`;
	}
};
