// The till's line icons, each drawn in the current text colour by the Icon component.

/** One shape of a drawing, painted in order. */
export type IconShape =
	| { path: string }
	| { circle: [cx: number, cy: number, r: number]; filled?: true }
	| { rect: [x: number, y: number, width: number, height: number, rx: number] };

export interface IconDrawing {
	width: number;
	height: number;
	/** The pen of an outline drawing; a drawing without one is filled. */
	stroke?: { width: number; cap?: 'round'; join?: 'round' };
	shapes: IconShape[];
}

/** The printer of /assets/icons/print.svg. */
export const PRINT: IconDrawing = {
	width: 18,
	height: 15,
	stroke: { width: 1.5, join: 'round' },
	shapes: [
		{
			path: 'M4.5 5V1h9v4M4.5 11H2.5a1.5 1.5 0 0 1-1.5-1.5v-3A1.5 1.5 0 0 1 2.5 5h13A1.5 1.5 0 0 1 17 6.5v3a1.5 1.5 0 0 1-1.5 1.5h-2M4.5 8.5h9V14h-9Z'
		}
	]
};

/** Two circling arrows, as /assets/icons/repeat.svg. */
export const REPEAT: IconDrawing = {
	width: 10,
	height: 13,
	stroke: { width: 1.3, cap: 'round', join: 'round' },
	shapes: [{ path: 'M8.5 4.5A4 4 0 0 0 1.6 3.4M1.5 8.5a4 4 0 0 0 6.9 1.1' }, { path: 'M1.5 1v2.5H4M8.5 12V9.5H6' }]
};

/** The gear of /assets/icons/settings.svg. */
export const SETTINGS: IconDrawing = {
	width: 17,
	height: 17,
	stroke: { width: 1.4, join: 'round' },
	shapes: [
		{
			path: 'M7.2 1h2.6l.4 2.05 1.3.75 2-.7 1.3 2.25-1.6 1.4v1.5l1.6 1.4-1.3 2.25-2-.7-1.3.75L9.8 16H7.2l-.4-2.05-1.3-.75-2 .7-1.3-2.25 1.6-1.4v-1.5L2.2 5.35 3.5 3.1l2 .7 1.3-.75Z'
		},
		{ circle: [8.5, 8.5, 2.4] }
	]
};

/** Heart, spade, diamond and club in a square. */
export const CARD_SUITS: IconDrawing = {
	width: 20,
	height: 20,
	shapes: [
		{ path: 'M5 8.5 1.6 5.2a1.9 1.9 0 0 1 3.4-1.7 1.9 1.9 0 0 1 3.4 1.7Z' },
		{ path: 'M15 1.5l3.3 3.6a1.8 1.8 0 0 1-2.8 2.1l.5 1.3h-2l.5-1.3a1.8 1.8 0 0 1-2.8-2.1Z' },
		{ path: 'M5 11.5 8 15l-3 3.5L2 15Z' },
		{
			path: 'M15 11.2a1.6 1.6 0 0 1 1.5 2.2 1.6 1.6 0 1 1-.3 3l.5 1.6h-3.4l.5-1.6a1.6 1.6 0 1 1-.3-3 1.6 1.6 0 0 1 1.5-2.2Z'
		}
	]
};

/** An arrow down into a tray: an update on its way. */
export const DOWNLOAD: IconDrawing = {
	width: 14,
	height: 14,
	stroke: { width: 1.4, cap: 'round', join: 'round' },
	shapes: [{ path: 'M7 1v7M4 5.5 7 8.5l3-3M1 9v2.5A1.5 1.5 0 0 0 2.5 13h9a1.5 1.5 0 0 0 1.5-1.5V9' }]
};

/** An exclamation mark in a circle. */
export const FAILURE: IconDrawing = {
	width: 14,
	height: 14,
	stroke: { width: 1.4, cap: 'round' },
	shapes: [{ circle: [7, 7, 6] }, { path: 'M7 3.75v4' }, { circle: [7, 10.25, 0.4], filled: true }]
};

/** A chevron pointing down: a menu that opens. */
export const CHEVRON_DOWN: IconDrawing = {
	width: 12,
	height: 8,
	stroke: { width: 2, cap: 'round', join: 'round' },
	shapes: [{ path: 'm1 1.5 5 5 5-5' }]
};

/** Two circling arrows in a rounded square: read everything again. */
export const REFRESH: IconDrawing = {
	width: 18,
	height: 18,
	stroke: { width: 1.5, cap: 'round', join: 'round' },
	shapes: [
		{ rect: [1, 1, 16, 16, 4] },
		{ path: 'M12.5 7.5A4 4 0 0 0 5.6 6M5.5 10.5a4 4 0 0 0 6.9 1.5' },
		{ path: 'M5.5 3.75V6h2.25M12.5 14.25V12h-2.25' }
	]
};

/** A game controller: the games. */
export const GAMEPAD: IconDrawing = {
	width: 24,
	height: 18,
	stroke: { width: 1.5, cap: 'round', join: 'round' },
	shapes: [
		{
			path: 'M6 2h12a5 5 0 0 1 5 5.5l-.6 5.5a3 3 0 0 1-5.3 1.6L15 12H9l-2.1 2.6A3 3 0 0 1 1.6 13L1 7.5A5 5 0 0 1 6 2Z'
		},
		{ path: 'M6 6v4M4 8h4' },
		{ circle: [16, 7, 0.6], filled: true },
		{ circle: [18.5, 9.5, 0.6], filled: true }
	]
};
