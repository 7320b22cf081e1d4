// Renders the till's pictures from the drawings in scripts/pictures/ into static/.
// Run by hand (npm run pictures) after changing a drawing; the results are committed.
import sharp from 'sharp';
import { mkdir, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import favicon from './pictures/favicon.js';
import jackpot_letters from './pictures/jackpot_letters.js';
import light_burst from './pictures/light_burst.js';
import login_background from './pictures/login_background.js';
import { logo, logo_black } from './pictures/logos.js';
import marquee_ring from './pictures/marquee_ring.js';
import monitor from './pictures/monitor.js';
import preview_keno4min from './pictures/preview_keno4min.js';
import preview_no_signal from './pictures/preview_no_signal.js';
import preview_orvane from './pictures/preview_orvane.js';
import profile from './pictures/profile.js';
import qr from './pictures/qr.js';

const pictures = [
	favicon,
	logo,
	logo_black,
	login_background,
	profile,
	qr,
	monitor,
	preview_orvane,
	preview_keno4min,
	preview_no_signal,
	jackpot_letters,
	light_burst,
	marquee_ring
];

const ENCODERS = {
	jpeg: (image) => image.flatten({ background: '#ffffff' }).jpeg({ quality: 82, mozjpeg: true }),
	rgba: (image) => image.ensureAlpha().png({ compressionLevel: 9 }),
	grey: (image) => image.toColourspace('b-w').png({ compressionLevel: 9 }),
	palette: (image) => image.png({ palette: true, colours: 16, compressionLevel: 9 })
};

const static_dir = join(dirname(fileURLToPath(import.meta.url)), '..', 'static');

for (const picture of pictures) {
	const out = join(static_dir, picture.out);
	await mkdir(dirname(out), { recursive: true });
	if (picture.format === 'svg') {
		await writeFile(out, picture.svg());
	} else {
		const image = sharp(Buffer.from(picture.svg())).resize(picture.width, picture.height, { fit: 'fill' });
		await ENCODERS[picture.format](image).toFile(out);
	}
	console.log(picture.out);
}
