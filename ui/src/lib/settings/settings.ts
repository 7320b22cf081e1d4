/** The print settings of the till, kept in store.bin under `settings`; the host reads the width and ticket flags. */
export interface Settings {
	printer: { enabled: boolean; device: string; unit: string; width: number };
	ticket: {
		disableLogo: boolean;
		disableTipsQr: boolean;
		disabledShortVersion: boolean;
		showInfo: boolean;
		textInfo: string;
	};
}

export const DEFAULT_SETTINGS: Settings = Object.freeze({
	printer: Object.freeze({ enabled: false, device: '', unit: 'mm', width: 58 }),
	ticket: Object.freeze({
		disableLogo: false,
		disableTipsQr: false,
		disabledShortVersion: false,
		showInfo: true,
		textInfo: ''
	})
});
