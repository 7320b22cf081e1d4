import { describe, expect, it } from 'vitest';
import { format_date_time } from './format_date_time';

describe('format_date_time', () => {
	it('writes local time as DD/MM/YYYY, HH:mm:ss from a date or an ISO text', () => {
		const local = new Date(2025, 0, 11, 15, 10, 5, 999);
		expect(format_date_time(local)).toBe('11/01/2025, 15:10:05');
		expect(format_date_time(local.toISOString())).toBe('11/01/2025, 15:10:05');
		expect(format_date_time(new Date(2025, 11, 3, 0, 0, 0))).toBe('03/12/2025, 00:00:00');
	});
});
