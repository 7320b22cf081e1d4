// The screen area stays transparent: the monitor cards show their preview through it.
export default {
	out: 'assets/images/monitor.png',
	width: 890,
	height: 635,
	format: 'palette',
	svg: () => `<svg xmlns="http://www.w3.org/2000/svg" width="890" height="635" viewBox="0 0 890 635">
	<path fill-rule="evenodd" fill="#1f2329" d="M20 10 H870 A15 15 0 0 1 885 25 V505 A15 15 0 0 1 870 520 H20 A15 15 0 0 1 5 505 V25 A15 15 0 0 1 20 10 Z M40 40 V485 H850 V40 Z"/>
	<rect x="430" y="498" width="30" height="10" rx="5" fill="#3a3f47"/>
	<path d="M395 520 H495 L510 600 H380 Z" fill="#2b3037"/>
	<rect x="300" y="598" width="290" height="24" rx="12" fill="#1f2329"/>
</svg>`
};
