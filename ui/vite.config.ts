import { sveltekit } from '@sveltejs/kit/vite';
import tailwindcss from '@tailwindcss/vite';
import { defineConfig } from 'vitest/config';

export default defineConfig({
	plugins: [tailwindcss(), sveltekit()],
	build: {
		// The bundler's report of slow plugins says nothing about the till; keep build logs short.
		rolldownOptions: { checks: { bundlerTimings: false } }
	},
	test: {
		environment: 'node',
		// The specs that talk to the back-office simulator need the till's C++ build; the others run on their own.
		projects: [
			{ extends: true, test: { name: 'unit', include: ['src/**/*.spec.ts'], exclude: ['src/**/*.sim.spec.ts'] } },
			{
				extends: true,
				// Signing in hashes passwords, slow by design, and the simulator answers late on a busy machine.
				test: { name: 'simulator', include: ['src/**/*.sim.spec.ts'], testTimeout: 30_000, hookTimeout: 60_000 }
			}
		]
	}
});
