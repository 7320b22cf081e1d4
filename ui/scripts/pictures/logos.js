import { logo_svg } from './logo.js';

export const logo = { out: 'assets/logo.svg', format: 'svg', svg: () => logo_svg('#FFFFFF', 132, 30) };
export const logo_black = { out: 'assets/logo-black.svg', format: 'svg', svg: () => logo_svg('#0B1A33', 244, 53) };
