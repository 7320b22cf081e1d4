import { word_path } from './stroke_letters.js';

export default {
	out: 'assets/images/preview_orvane.png',
	width: 716,
	height: 426,
	format: 'rgba',
	svg() {
		const name = word_path('ORVANE', 0, 0, 3);
		return `<svg xmlns="http://www.w3.org/2000/svg" width="716" height="426" viewBox="0 0 716 426">
	<rect width="716" height="426" fill="#147b35"/>
	<g fill="none" stroke="#fff" stroke-width="9" stroke-linecap="round" stroke-linejoin="round">
		<circle cx="358" cy="95" r="34"/>
		<path d="M292 215 C292 160 424 160 424 215"/>
		<path d="M250 215 H466 V260 H250 Z"/>
		<path d="M300 238 H340 M376 238 H416"/>
	</g>
	<g transform="translate(${358 - name.width / 2} 300)" fill="none" stroke="#c89b27" stroke-width="3" stroke-linejoin="round" stroke-linecap="round">${name.svg}</g>
</svg>`;
	}
};
