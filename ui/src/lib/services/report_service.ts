import { apiClient, type RequestOptions } from '$lib/api/api_client';
import type { Report } from '$lib/api/records';
import { expect_code } from './envelope';

export const reportService = {
	async getReportByOrvane(start: Date, end: Date, options?: RequestOptions): Promise<Report> {
		const path = `core/orvanes/reports/performance?startDate=${start.toISOString()}&endDate=${end.toISOString()}`;
		let answer: unknown;
		try {
			answer = await apiClient.get(path, options);
		} catch (error) {
			console.error('Error fetching report by orvane:', error);
			throw error;
		}
		return expect_code(answer, 200);
	}
};
