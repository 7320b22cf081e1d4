// Starts the real back-office simulator for a test file, with its own user list.
import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';

export const SELLER = { username: 'laura', password: 'clave-de-prueba', userId: 'u-test-1', club_id: 'club-prueba' };
export const INACTIVE_SELLER = { username: 'pedro', password: 'otra-clave', userId: 'u-test-2' };

// The simulator is part of the till's CMake build; its folder is the one tools/test.sh uses.
function simulator_path(): string {
	const configured = process.env.BACKOFFICE_SIM;
	if (configured) return resolve(configured);
	const build = resolve(process.env.TILL_BUILD_DIR ?? '../build');
	const found = join(build, 'tools/backoffice-sim/backoffice-sim');
	if (!existsSync(found)) {
		throw new Error(`backoffice-sim not found at ${found}: build it, or set BACKOFFICE_SIM to its path`);
	}
	return found;
}

function password_hash(program: string, password: string): string {
	const result = spawnSync(program, ['--hash-password'], { input: password, encoding: 'utf8' });
	if (result.status !== 0) throw new Error(`backoffice-sim --hash-password failed: ${result.stderr}`);
	return result.stdout.trim();
}

// Hashing is slow by design; a test file that starts several simulators hashes once.
const user_lists = new Map<string, string>();

function user_list(program: string): string {
	const known = user_lists.get(program);
	if (known) return known;
	const user = (id: string, username: string, password: string, isActive: boolean) => ({
		userId: id,
		username,
		userName: `Operador ${username}`,
		role: 'SELLER',
		isActive,
		clubId: SELLER.club_id,
		credit: 1_000_000,
		passwordHash: password_hash(program, password)
	});
	const list = JSON.stringify({
		clubs: [{ id: SELLER.club_id, jackpot: { seed: 200000, min: 1000000, max: 3000000, sharePercent: 5 } }],
		users: [
			user(SELLER.userId, SELLER.username, SELLER.password, true),
			user(INACTIVE_SELLER.userId, INACTIVE_SELLER.username, INACTIVE_SELLER.password, false)
		]
	});
	user_lists.set(program, list);
	return list;
}

export interface RunningSim {
	base_url: string;
	stop(): Promise<void>;
}

/** Starts the simulator on a free port; `flags` are its own (faults, round length). */
export async function start_backoffice_sim(flags: string[] = []): Promise<RunningSim> {
	const program = simulator_path();
	const folder = mkdtempSync(join(tmpdir(), 'till-ui-sim-'));
	const data = join(folder, 'users.json');
	writeFileSync(data, user_list(program));

	const child: ChildProcess = spawn(program, ['--port', '0', '--data', data, ...flags], {
		stdio: ['ignore', 'pipe', 'inherit']
	});
	const port = await new Promise<string>((resolve_port, reject) => {
		child.once('error', reject);
		child.once('exit', (code) => reject(new Error(`backoffice-sim ended with code ${code} before it listened`)));
		createInterface({ input: child.stdout! }).once('line', resolve_port);
	});

	return {
		base_url: `http://localhost:${port.trim()}/v1`,
		stop: () =>
			new Promise<void>((done) => {
				child.removeAllListeners('exit');
				child.once('exit', () => {
					rmSync(folder, { recursive: true, force: true });
					done();
				});
				child.kill('SIGTERM');
			})
	};
}
