// A pill-shaped black frame with a gold rim above a red band, for the jackpot letters.
const WIDTH = 2560;
const HEIGHT = 844;

export default {
	out: 'assets/images/jackpot/02-espaciosletras.png',
	width: WIDTH,
	height: HEIGHT,
	format: 'rgba',
	svg: () => `<svg xmlns="http://www.w3.org/2000/svg" width="${WIDTH}" height="${HEIGHT}">
	<defs>
		<linearGradient id="gold" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#fff1a8"/><stop offset="0.5" stop-color="#d9a62e"/><stop offset="1" stop-color="#8a5f12"/></linearGradient>
		<linearGradient id="red" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#e0242c"/><stop offset="1" stop-color="#7a080d"/></linearGradient>
	</defs>
	<rect x="180" y="560" width="2200" height="230" rx="30" fill="url(#red)"/>
	<rect x="80" y="60" width="2400" height="560" rx="280" fill="url(#gold)"/>
	<rect x="120" y="100" width="2320" height="480" rx="240" fill="#0b0b0b"/>
	<rect x="140" y="120" width="2280" height="440" rx="220" fill="none" stroke="#3a2a08" stroke-width="6"/>
</svg>`
};
