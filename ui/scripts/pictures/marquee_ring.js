const WIDTH = 800;
const HEIGHT = 817;
const BULBS = 32;

export default {
	out: 'assets/images/jackpot/05-rotonda.png',
	width: WIDTH,
	height: HEIGHT,
	format: 'rgba',
	svg() {
		const cx = WIDTH / 2;
		const cy = HEIGHT / 2;
		const bulbs = [];
		for (let i = 0; i < BULBS; i++) {
			const a = (i / BULBS) * 2 * Math.PI;
			const x = cx + 330 * Math.cos(a);
			const y = cy + 330 * Math.sin(a);
			bulbs.push(
				`<circle cx="${x}" cy="${y}" r="26" fill="url(#halo)"/><circle cx="${x}" cy="${y}" r="13" fill="#fff6c4"/>`
			);
		}
		return `<svg xmlns="http://www.w3.org/2000/svg" width="${WIDTH}" height="${HEIGHT}">
	<defs>
		<radialGradient id="halo"><stop offset="0" stop-color="#ffe066"/><stop offset="1" stop-color="#ffb800" stop-opacity="0"/></radialGradient>
		<linearGradient id="red" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#e0242c"/><stop offset="1" stop-color="#8c0b10"/></linearGradient>
	</defs>
	<circle cx="${cx}" cy="${cy}" r="330" fill="none" stroke="url(#red)" stroke-width="90"/>
	<circle cx="${cx}" cy="${cy}" r="378" fill="none" stroke="#5c0608" stroke-width="8"/>
	<circle cx="${cx}" cy="${cy}" r="282" fill="none" stroke="#5c0608" stroke-width="8"/>
	${bulbs.join('\n\t')}
</svg>`;
	}
};
