// Puts the two font faces under static/fonts/, by the names the style sheet asks for, from their packages.
// The display face's woff and ttf forms are made from the package's woff2 so all three are one font.
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import ttf2woff from 'ttf2woff';
import wawoff2 from 'wawoff2';

const require = createRequire(import.meta.url);
const fonts = join(dirname(fileURLToPath(import.meta.url)), '..', 'static', 'fonts');

const inter = require.resolve('inter-font/Inter-VariableFont_slnt,wght.ttf');
const display = require.resolve('@fontsource-variable/outfit/files/outfit-latin-wght-normal.woff2');

await mkdir(fonts, { recursive: true });
await writeFile(join(fonts, 'Inter-VariableFont.ttf'), await readFile(inter));

const display_woff2 = await readFile(display);
const display_ttf = await wawoff2.decompress(display_woff2);
await writeFile(join(fonts, 'ClashDisplay-Variable.woff2'), display_woff2);
await writeFile(join(fonts, 'ClashDisplay-Variable.ttf'), display_ttf);
await writeFile(join(fonts, 'ClashDisplay-Variable.woff'), ttf2woff(display_ttf));
