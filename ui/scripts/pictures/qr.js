import QRCode from 'qrcode';

const SIZE = 105;
// A sample only: the previews show where a ticket's code sits, not a real ticket.
const SAMPLE = '01J0SAMPLE0TICKET0000000000';

export default {
	out: 'assets/images/qr.png',
	width: SIZE,
	height: SIZE,
	format: 'rgba',
	svg() {
		const { modules } = QRCode.create(SAMPLE, { errorCorrectionLevel: 'M' });
		const quiet = 2;
		const count = modules.size + quiet * 2;
		const cells = [];
		for (let y = 0; y < modules.size; y++)
			for (let x = 0; x < modules.size; x++) if (modules.get(y, x)) cells.push(`M${x + quiet} ${y + quiet}h1v1h-1z`);
		return `<svg xmlns="http://www.w3.org/2000/svg" width="${SIZE}" height="${SIZE}" viewBox="0 0 ${count} ${count}" shape-rendering="crispEdges">
	<rect width="${count}" height="${count}" fill="#fff"/><path d="${cells.join('')}" fill="#000"/>
</svg>`;
	}
};
