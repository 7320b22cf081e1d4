import { word_path } from './stroke_letters.js';

export default {
	out: 'assets/images/preview_no_signal.png',
	width: 753,
	height: 472,
	format: 'rgba',
	svg() {
		const words = word_path('NO SIGNAL', 0, 0, 2.6);
		return `<svg xmlns="http://www.w3.org/2000/svg" width="753" height="472" viewBox="0 0 753 472">
	<rect width="753" height="472" fill="#16181d"/>
	<g fill="none" stroke="#8a8f98" stroke-width="10" stroke-linecap="round" stroke-linejoin="round">
		<path d="M376 130 L330 290 M376 130 L422 290 M345 240 H407"/>
		<circle cx="376" cy="118" r="12" fill="#8a8f98"/>
		<path d="M336 88 A56 56 0 0 0 336 148 M416 88 A56 56 0 0 1 416 148"/>
		<path d="M306 62 A96 96 0 0 0 306 174 M446 62 A96 96 0 0 1 446 174"/>
	</g>
	<g transform="translate(${376 - words.width / 2} 340)" fill="none" stroke="#e6e6e6" stroke-width="3" stroke-linejoin="round" stroke-linecap="round">${words.svg}</g>
</svg>`;
	}
};
