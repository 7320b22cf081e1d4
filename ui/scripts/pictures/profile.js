export default {
	out: 'assets/images/profile.png',
	width: 500,
	height: 500,
	format: 'rgba',
	svg: () => `<svg xmlns="http://www.w3.org/2000/svg" width="500" height="500" viewBox="0 0 500 500">
	<defs><clipPath id="disc"><circle cx="250" cy="250" r="240"/></clipPath></defs>
	<g clip-path="url(#disc)">
		<rect width="500" height="500" fill="#c89b27"/>
		<path d="M60 520 C70 380 160 330 250 330 C340 330 430 380 440 520 Z" fill="#003c00"/>
		<path d="M215 300 h70 v45 a35 35 0 0 1 -70 0 Z" fill="#e0ac85"/>
		<ellipse cx="250" cy="210" rx="92" ry="105" fill="#f1c39c"/>
		<path d="M155 200 C150 110 210 85 250 85 C310 85 352 115 346 200 C330 160 300 140 250 145 C200 140 170 160 155 200 Z" fill="#3b2a20"/>
		<circle cx="215" cy="215" r="9" fill="#3b2a20"/><circle cx="285" cy="215" r="9" fill="#3b2a20"/>
		<path d="M220 265 Q250 290 280 265" fill="none" stroke="#a0522d" stroke-width="7" stroke-linecap="round"/>
	</g>
	<circle cx="250" cy="250" r="240" fill="none" stroke="#fff" stroke-width="12"/>
</svg>`
};
