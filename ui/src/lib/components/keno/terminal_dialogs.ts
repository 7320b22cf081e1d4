import { modals, type ModalComponent, type ModalProps } from 'svelte-modals';
import type { Period } from '$lib/tickets/period';
import GameRulesModal from './GameRulesModal.svelte';
import TicketDetailModal from './TicketDetailModal.svelte';

// The dialogs the terminal opened and that are still open, so that leaving the page closes them.
const open_ids = new Set<string>();
let opened = 0;

function open_dialog(component: ModalComponent, props: Record<string, unknown>): Promise<unknown> {
	const id = `terminal-dialog-${++opened}`;
	open_ids.add(id);
	return modals.open(component, props as Omit<ModalProps, 'isOpen'>, { id }).finally(() => open_ids.delete(id));
}

/** The rules dialog; settles when it closes. */
export function open_game_rules(): Promise<unknown> {
	return open_dialog(GameRulesModal as ModalComponent, {});
}

export function open_ticket_detail(ticketId: string, period: Period): Promise<unknown> {
	return open_dialog(TicketDetailModal as ModalComponent, { ticketId, period });
}

export function close_terminal_dialogs(): void {
	for (const id of open_ids) modals.closeById(id);
}
