import { invoke } from './invoke';

/**
 * Everything a new window gets is given with its creation: the framework refuses to move,
 * resize, focus or make full screen a window afterwards.
 */
export interface WebviewWindowOptions {
	label: string;
	url: string;
	x: number;
	y: number;
	width: number;
	height: number;
	fullscreen: boolean;
	/** Left out, the framework's default: the new window takes the focus. */
	focus?: boolean;
	parent?: string;
}

/**
 * Creates a window with its web view. Resolves once the window exists (the created notice) and
 * rejects with the framework's text when it cannot be made, for instance for a label in use.
 */
export async function createWebviewWindow(options: WebviewWindowOptions): Promise<void> {
	await invoke('plugin:webview|create_webview_window', { options });
}
