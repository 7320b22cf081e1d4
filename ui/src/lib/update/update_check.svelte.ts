import { check, downloadAndInstall } from '$lib/host/updater';

export type UpdateStatus = 'idle' | 'checking' | 'downloading' | 'pending_to_restart' | 'error';

/** The update check of one page frame: check, then download and install what the feed offers. */
export class UpdateCheck {
	status: UpdateStatus = $state('idle');

	async run(): Promise<void> {
		this.status = 'checking';
		try {
			const update = await check();
			if (!update) {
				this.status = 'idle';
				return;
			}
			this.status = 'downloading';
			await downloadAndInstall(update);
			// Installing ends the program; coming back here means it has to be restarted by hand.
			this.status = 'pending_to_restart';
		} catch {
			this.status = 'error';
		}
	}

	/** "Reintentar": a second check starts only after a failed one. */
	retry(): Promise<void> {
		return this.status === 'error' ? this.run() : Promise.resolve();
	}
}
