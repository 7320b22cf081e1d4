// Renders the till's pictures from the drawings in scripts/pictures/ into static/.
// Run by hand (npm run pictures) after changing a drawing; the results are committed.
// Output paths given as arguments render only those pictures.
import sharp from 'sharp';
import { mkdir, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import favicon from './pictures/favicon.js';
import jackpot_letters from './pictures/jackpot_letters.js';
import light_burst from './pictures/light_burst.js';
import login_background from './pictures/login_background.js';
import coins from './pictures/coins.js';
import letter_frame from './pictures/letter_frame.js';
import { logo, logo_black, velmora_black } from './pictures/logos.js';
import marquee_ring from './pictures/marquee_ring.js';
import monitor from './pictures/monitor.js';
import preview_keno4min from './pictures/preview_keno4min.js';
import preview_no_signal from './pictures/preview_no_signal.js';
import preview_orvane from './pictures/preview_orvane.js';
import profile from './pictures/profile.js';
import qr from './pictures/qr.js';
import { svelte_logo, tailwind_logo, vite_logo } from './pictures/tool_logos.js';

const pictures = [
	favicon,
	logo,
	logo_black,
	velmora_black,
	svelte_logo,
	vite_logo,
	tailwind_logo,
	login_background,
	profile,
	qr,
	monitor,
	preview_orvane,
	preview_keno4min,
	preview_no_signal,
	jackpot_letters,
	letter_frame,
	light_burst,
	coins,
	marquee_ring
];

const ENCODERS = {
	jpeg: (image) => image.flatten({ background: '#ffffff' }).jpeg({ quality: 82, mozjpeg: true }),
	rgba: (image) => image.ensureAlpha().png({ compressionLevel: 9 }),
	grey: (image) => image.toColourspace('b-w').png({ compressionLevel: 9 }),
	palette: (image) => image.png({ palette: true, colours: 16, compressionLevel: 9 })
};

const static_dir = join(dirname(fileURLToPath(import.meta.url)), '..', 'static');

const wanted = process.argv.slice(2);
for (const picture of pictures.filter((p) => wanted.length === 0 || wanted.includes(p.out))) {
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
