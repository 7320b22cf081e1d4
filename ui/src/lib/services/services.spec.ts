import { describe, expect, it, vi } from 'vitest';
import { today } from '$lib/testing/today';
import { install_host_stub } from '$lib/testing/host_stub';

const env = vi.hoisted(() => ({}) as Record<string, string>);
vi.mock('$env/dynamic/public', () => ({ env }));
vi.mock('$app/navigation', () => ({ goto: vi.fn(() => Promise.resolve()) }));

import { reportService } from './report_service';

describe('the report read', () => {
	it('writes a failed request to the console before failing', async () => {
		env.PUBLIC_BASE_URL = 'http://localhost:1/v1';
		install_host_stub();
		const console_error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
		const { start, end } = today();
		await expect(reportService.getReportByOrvane(start, end)).rejects.toThrow('Error desconocido');
		expect(console_error).toHaveBeenCalledWith('Error fetching report by orvane:', expect.any(Error));
		console_error.mockRestore();
	});
});
