const WIDTH = 1536;
const HEIGHT = 864;
const RAYS = 36;

export default {
	out: 'assets/images/jackpot/03-luces.png',
	width: WIDTH,
	height: HEIGHT,
	format: 'rgba',
	svg() {
		const cx = WIDTH / 2;
		const cy = HEIGHT / 2;
		const reach = Math.hypot(cx, cy);
		const rays = [];
		for (let i = 0; i < RAYS; i++) {
			const a = (i / RAYS) * 2 * Math.PI;
			const b = a + Math.PI / RAYS;
			rays.push(
				`M${cx} ${cy} L${cx + reach * Math.cos(a)} ${cy + reach * Math.sin(a)} L${cx + reach * Math.cos(b)} ${cy + reach * Math.sin(b)} Z`
			);
		}
		return `<svg xmlns="http://www.w3.org/2000/svg" width="${WIDTH}" height="${HEIGHT}">
	<defs>
		<radialGradient id="fade" cx="0.5" cy="0.5" r="0.5" gradientUnits="objectBoundingBox">
			<stop offset="0" stop-color="#fff7b0" stop-opacity="1"/><stop offset="0.5" stop-color="#ffd21f" stop-opacity="0.7"/><stop offset="1" stop-color="#ffb800" stop-opacity="0"/>
		</radialGradient>
		<radialGradient id="glow"><stop offset="0" stop-color="#fffde8"/><stop offset="1" stop-color="#ffe066" stop-opacity="0"/></radialGradient>
	</defs>
	<path d="${rays.join(' ')}" fill="url(#fade)"/>
	<circle cx="${cx}" cy="${cy}" r="${HEIGHT * 0.3}" fill="url(#glow)"/>
</svg>`;
	}
};
