import { apiClient } from '$lib/api/api_client';
import type { SignInResult, User } from '$lib/api/records';
import { expect_code } from './envelope';

const CLIENT = 'Orvane';

export const authService = {
	async signIn(username: string, password: string): Promise<SignInResult> {
		return expect_code(await apiClient.post('auth/signin', { username, password, client: CLIENT }), 200);
	},

	async me(): Promise<User> {
		return expect_code(await apiClient.get('auth/me'), 200);
	}
};
