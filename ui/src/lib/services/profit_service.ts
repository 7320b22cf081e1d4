import { apiClient, type RequestOptions } from '$lib/api/api_client';
import type { Profit } from '$lib/api/records';
import { expect_code } from './envelope';

export const profitService = {
	async getProfit(start: Date, end: Date, options?: RequestOptions): Promise<Profit> {
		const path = `core/orvanes/get_profit?startDate=${start.toISOString()}&endDate=${end.toISOString()}`;
		return expect_code(await apiClient.get(path, options), 200, 'Failed to fetch performance report');
	}
};
