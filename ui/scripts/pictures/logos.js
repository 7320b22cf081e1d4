import { logo_svg } from './logo.js';

export const logo = { out: 'assets/logo.svg', format: 'svg', svg: () => logo_svg('#FFFFFF', 132, 30) };
export const logo_black = { out: 'assets/logo-black.svg', format: 'svg', svg: () => logo_svg('#0B1A33', 244, 53) };
// In black alone, for receipts: the ball's ring is cut out in white.
export const velmora_black = {
	out: 'assets/icons/velmora-black.svg',
	format: 'svg',
	svg: () => logo_svg('#000000', 105, 24, { fill: '#000000', ring: '#FFFFFF' })
};
