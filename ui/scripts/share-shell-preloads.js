// After the build: gives every page shell the same preload list, so that the shells of one folder
// depth are byte-identical (the asset table then stores them once). SvelteKit preloads each route's
// own nodes; the router loads those (and their styles) itself at start, so the shells keep only the
// modules that every page needs: the links common to all shells, page nodes left out.
// Fails the build when the shells still differ within a folder depth. The shell for unknown
// addresses (the adapter's fallback) loads by absolute paths and is left as it is.
import { readFile, readdir, writeFile } from 'node:fs/promises';
import { join, relative, sep } from 'node:path';

const out_dir = process.env.TILL_UI_OUT_DIR ?? 'build';
const fallback_shell = join(out_dir, '404.html');

const LINK = /^[ \t]*<link href="([^"]+)" rel="(modulepreload|stylesheet)">[ \t]*\n/gm;

async function shells(dir) {
	const found = [];
	for (const entry of await readdir(dir, { withFileTypes: true, recursive: true })) {
		const file = join(entry.parentPath, entry.name);
		if (entry.isFile() && entry.name.endsWith('.html') && file !== fallback_shell) found.push(file);
	}
	return found.sort();
}

function prefix_of(file) {
	const depth = relative(out_dir, file).split(sep).length - 1;
	return depth === 0 ? './' : '../'.repeat(depth);
}

function fail(message) {
	console.error(`share-shell-preloads: ${message}`);
	process.exit(1);
}

const pages = [];
for (const file of await shells(out_dir)) {
	const html = await readFile(file, 'utf8');
	const prefix = prefix_of(file);
	const preloads = [...html.matchAll(LINK)]
		.filter((match) => match[2] === 'modulepreload')
		.map((match) => {
			if (!match[1].startsWith(prefix)) fail(`${file}: ${match[1]} does not start with ${prefix}`);
			return match[1].slice(prefix.length);
		});
	if (preloads.length === 0) fail(`${file}: no module preloads found; has the shell's form changed?`);
	pages.push({ file, html, prefix, preloads });
}
if (pages.length === 0) fail(`no page shells under ${out_dir}`);

const common = pages[0].preloads.filter(
	(path) => !path.startsWith('_app/immutable/nodes/') && pages.every((page) => page.preloads.includes(path))
);
for (const needed of ['_app/env.js', '_app/immutable/entry/start.', '_app/immutable/entry/app.']) {
	if (!common.some((path) => path.startsWith(needed))) fail(`the common preloads lack ${needed}`);
}

const by_depth = new Map();
for (const page of pages) {
	let first = true;
	// The shared list takes the place of the first link; the other links go.
	const html = page.html.replace(LINK, () => {
		if (!first) return '';
		first = false;
		return common.map((path) => `\t\t<link href="${page.prefix}${path}" rel="modulepreload">\n`).join('');
	});
	await writeFile(page.file, html);
	const same = by_depth.get(page.prefix);
	if (same === undefined) by_depth.set(page.prefix, { file: page.file, html });
	else if (same.html !== html) fail(`${page.file} differs from ${same.file} after sharing the preloads`);
}
console.log(`share-shell-preloads: ${pages.length} shells, ${common.length} shared preloads`);
