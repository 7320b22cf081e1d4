import { modals, type ModalComponent } from 'svelte-modals';
import { afterEach, describe, expect, it } from 'vitest';
// Any component will do for a dialog the terminal did not open: the stack is never drawn here.
import PayTable from './PayTable.svelte';
import { close_terminal_dialogs, open_game_rules, open_ticket_detail } from './terminal_dialogs';

const OTHER_DIALOG = PayTable as unknown as ModalComponent;

describe('the dialogs the terminal opens', () => {
	afterEach(() => {
		if (modals.stack.length > 0) modals.closeAll();
	});

	it('leaving the page closes them and settles their promises, and leaves other dialogs open', async () => {
		const period = { start: new Date(0), end: new Date(1) };
		const foreign = modals.open(OTHER_DIALOG, {}, { id: 'elsewhere' });
		const rules = open_game_rules();
		const detail = open_ticket_detail('01JNQ0000000000000000000AA', period);
		expect(modals.stack.map((m) => m.props)).toMatchObject([
			{},
			{},
			{ ticketId: '01JNQ0000000000000000000AA', period }
		]);

		close_terminal_dialogs();
		await expect(rules).resolves.toBeUndefined();
		await expect(detail).resolves.toBeUndefined();
		expect(modals.stack.map((m) => m.id)).toEqual(['elsewhere']);
		modals.closeById('elsewhere');
		await foreign;
	});

	it("a dialog closed by the operator is no longer the terminal's to close", async () => {
		const rules = open_game_rules();
		modals.close();
		await rules;
		const foreign = modals.open(OTHER_DIALOG, {}, { id: 'elsewhere' });
		close_terminal_dialogs();
		expect(modals.stack.map((m) => m.id)).toEqual(['elsewhere']);
		modals.closeById('elsewhere');
		await foreign;
	});
});
