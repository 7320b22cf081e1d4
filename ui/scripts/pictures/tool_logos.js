// The three sample logos at the root of the site, one for each tool the front end is built with.
// Our own simple drawings; no page shows them.

export const svelte_logo = {
	out: 'svelte.svg',
	format: 'svg',
	svg: () => `<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
	<rect width="32" height="32" rx="7" fill="#ff3e00"/>
	<path d="M21 9.5a5 5 0 0 0-7-1.2l-4 2.8a4 4 0 0 0 4.6 6.6l2.8-2a4 4 0 0 1 4.6 6.6l-4 2.8a5 5 0 0 1-7-1.2" fill="none" stroke="#fff" stroke-width="2.6" stroke-linecap="round"/>
</svg>
`
};

export const vite_logo = {
	out: 'vite.svg',
	format: 'svg',
	svg: () => `<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
	<path d="M2 5 16 30 30 5Z" fill="#7c6cff"/>
	<path d="M18 2 10 17h6l-2 11 9-16h-6l3-10Z" fill="#ffc517"/>
</svg>
`
};

export const tailwind_logo = {
	out: 'tailwind.svg',
	format: 'svg',
	svg: () => `<svg xmlns="http://www.w3.org/2000/svg" width="32" height="20" viewBox="0 0 32 20">
	<path d="M2 10c2-5 5-7 9-6 3 1 4 4 7 4 3 0 5-2 6-5-2 5-5 7-9 6-3-1-4-4-7-4-3 0-5 2-6 5Z" fill="#38bdf8"/>
	<path d="M8 17c2-5 5-7 9-6 3 1 4 4 7 4 3 0 5-2 6-5-2 5-5 7-9 6-3-1-4-4-7-4-3 0-5 2-6 5Z" fill="#0ea5e9"/>
</svg>
`
};
