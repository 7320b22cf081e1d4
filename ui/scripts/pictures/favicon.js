export default {
	out: 'favicon.png',
	width: 128,
	height: 128,
	format: 'grey',
	svg: () => `<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">
	<circle cx="64" cy="64" r="58" fill="#5a5a5a"/>
	<circle cx="64" cy="64" r="34" fill="#f0f0f0"/>
	<circle cx="64" cy="64" r="16" fill="none" stroke="#303030" stroke-width="8"/>
</svg>`
};
