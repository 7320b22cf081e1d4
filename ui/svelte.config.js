import adapter from '@sveltejs/adapter-static';
import { vitePreprocess } from '@sveltejs/vite-plugin-svelte';

// The back-office base address is baked into _app/env.js when the shells are prerendered;
// a build without the setting talks to the simulator on this machine.
process.env.PUBLIC_BASE_URL ??= 'http://localhost:8787/v1';

/** @type {import('@sveltejs/kit').Config} */
const config = {
	preprocess: vitePreprocess(),
	kit: {
		adapter: adapter({
			pages: process.env.TILL_UI_OUT_DIR ?? 'build',
			assets: process.env.TILL_UI_OUT_DIR ?? 'build',
			// The shell for addresses no route has. Unlike the route shells it loads the application
			// by absolute paths, so it starts the router (and shows the error page) at any depth.
			fallback: '404.html',
			strict: true
		}),
		prerender: {
			handleHttpError: 'fail',
			handleMissingId: 'fail'
		}
	}
};

export default config;
