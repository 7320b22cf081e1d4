import type { Component } from 'svelte';
import { modals, type ModalComponent, type ModalProps } from 'svelte-modals';
import type { Period } from '$lib/tickets/period';
import GameRulesModal from './GameRulesModal.svelte';
import TicketDetailModal from './TicketDetailModal.svelte';

// The dialogs the terminal opened and that are still open, so that leaving the page closes them.
const open_ids = new Set<string>();
let opened = 0;

/** Opens a dialog on the modal host with its own inputs; the host adds `isOpen` and `close`. */
function open_dialog<P extends { isOpen: boolean; close: () => boolean }>(
	component: Component<P>,
	props: Omit<P, 'isOpen' | 'close'>
): Promise<unknown> {
	const id = `terminal-dialog-${++opened}`;
	open_ids.add(id);
	// The host's own typing wants every one of its props; ours are checked by the signature above.
	return modals
		.open(component as unknown as ModalComponent, props as unknown as Omit<ModalProps, 'isOpen'>, { id })
		.finally(() => open_ids.delete(id));
}

/** The rules dialog; settles when it closes. */
export function open_game_rules(): Promise<unknown> {
	return open_dialog(GameRulesModal, {});
}

export function open_ticket_detail(ticketId: string, period: Period): Promise<unknown> {
	return open_dialog(TicketDetailModal, { ticketId, period });
}

export function close_terminal_dialogs(): void {
	for (const id of open_ids) modals.closeById(id);
}
