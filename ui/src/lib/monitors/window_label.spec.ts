import { describe, expect, it } from 'vitest';
import { identification_page } from './addresses';
import { identification_label, monitor_window_label } from './window_label';

describe('window labels of a monitor', () => {
	it.each([
		{ name: '\\\\.\\DISPLAY2', index: 1, label: 'DISPLAY2', identification: 'DISPLAY2_1' },
		{ name: 'DUMMY0', index: 0, label: 'DUMMY0', identification: 'DUMMY0_0' },
		{ name: 'Dell U2419H (HDMI-1)', index: 2, label: 'DellU2419HHDMI-1', identification: 'DellU2419HHDMI-1_2' },
		{ name: 'a/b:c_d-e', index: 3, label: 'a/b:c_d-e', identification: 'a/b:c_d-e_3' },
		{ name: 'Pantalla ñ 1', index: 0, label: 'Pantalla1', identification: 'Pantalla1_0' },
		{ name: '', index: 0, label: '', identification: '_0' }
	])('$name at place $index → $label, $identification', ({ name, index, label, identification }) => {
		expect(monitor_window_label(name)).toBe(label);
		expect(identification_label(name, index)).toBe(identification);
	});

	it('the identification page carries the 1-based place and the resolution', () => {
		expect(identification_page(2, { width: 1920, height: 1080 })).toBe('/monitors?monitor=2&resolution=1920x1080');
	});
});
