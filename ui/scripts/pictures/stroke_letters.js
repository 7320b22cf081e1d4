// A small geometric stroke alphabet, so pictures carry their words as drawn paths and
// look the same wherever they are shown, whatever fonts a machine has.
// Each letter is drawn in a box 12 units wide and 20 high, to be stroked.
const LETTERS = {
	A: 'M0 20 L6 0 L12 20 M2.4 13 H9.6',
	C: 'M12 3 A8 10 0 1 0 12 17',
	E: 'M12 0 H0 V20 H12 M0 10 H10',
	G: 'M12 3 A8 10 0 1 0 12 17 V11 H7',
	I: 'M6 0 V20',
	J: 'M10 0 V14 A5 6 0 0 1 0 14',
	K: 'M0 0 V20 M12 0 L0 12 M4 8 L12 20',
	L: 'M0 0 V20 H12',
	M: 'M0 20 V0 L6 12 L12 0 V20',
	N: 'M0 20 V0 L12 20 V0',
	O: 'M6 0 A6 10 0 1 0 6 20 A6 10 0 1 0 6 0 Z',
	P: 'M0 20 V0 H6 A5 5.5 0 0 1 6 11 H0',
	R: 'M0 20 V0 H6 A5 5.5 0 0 1 6 11 H0 M5 11 L12 20',
	S: 'M11.5 3 A6 5 0 0 0 0.5 5 C0.5 11 11.5 9 11.5 15 A6 5 0 0 1 0.5 17',
	T: 'M0 0 H12 M6 0 V20',
	V: 'M0 0 L6 20 L12 0'
};

const WIDTHS = { I: 0, J: 10 };
const SPACE = 8;
const GAP = 4;

/** The path of a word drawn from `x`, `y` (top left) at `scale`, and the width it takes. */
export function word_path(word, x, y, scale) {
	let cursor = 0;
	const parts = [];
	for (const letter of word) {
		if (letter === ' ') {
			cursor += SPACE;
			continue;
		}
		const path = LETTERS[letter];
		if (!path) throw new Error(`no drawing for the letter ${letter}`);
		const shift = letter === 'I' ? -6 : 0;
		parts.push(`<path transform="translate(${x + (cursor + shift) * scale} ${y}) scale(${scale})" d="${path}"/>`);
		cursor += (WIDTHS[letter] ?? 12) + GAP;
	}
	return { svg: parts.join(''), width: (cursor - GAP) * scale };
}
