import { env } from '$env/dynamic/public';
import { authService } from '$lib/services/auth_service';
import { SELLER } from './backoffice_sim';
import { install_host_stub } from './host_stub';

/**
 * Points the client at the simulator at `base_url` and installs a host stub whose store holds
 * the test seller's token, as a sign-in leaves it. The spec mocks `$env/dynamic/public`.
 */
export async function sign_in_seller(base_url: string) {
	env.PUBLIC_BASE_URL = base_url;
	const host = install_host_stub();
	const session = await authService.signIn(SELLER.username, SELLER.password);
	host.store('store.bin').set('access_token', session.access_token);
	return { host, session };
}
