import { describe, expect, it, vi } from 'vitest';
import { listen_terminal_keys } from './terminal_keys';

function key_press(target: EventTarget, key: string): Event {
	const event = Object.assign(new Event('keydown', { bubbles: true, cancelable: true }), { key });
	target.dispatchEvent(event);
	return event;
}

describe('the terminal keys', () => {
	const setup = () => {
		const window_target = new EventTarget();
		const actions = { space: vi.fn(), enter: vi.fn() };
		const stop = listen_terminal_keys(window_target, actions);
		return { window_target, actions, stop };
	};

	it.each([
		{ key: ' ', space: 1, enter: 0 },
		{ key: 'Enter', space: 0, enter: 1 },
		{ key: 'a', space: 0, enter: 0 },
		{ key: 'Tab', space: 0, enter: 0 },
		{ key: 'ArrowDown', space: 0, enter: 0 },
		{ key: 'Escape', space: 0, enter: 0 }
	])('"$key" loses its default action and runs what belongs to it', ({ key, space, enter }) => {
		const { window_target, actions } = setup();
		expect(key_press(window_target, key).defaultPrevented).toBe(true);
		expect(actions.space).toHaveBeenCalledTimes(space);
		expect(actions.enter).toHaveBeenCalledTimes(enter);
	});

	it('a handler on the way to the focused element that stops the key does not keep it from the terminal', () => {
		const { window_target, actions } = setup();
		// The capture listener runs first, so a later listener stopping the event is too late.
		window_target.addEventListener('keydown', (event) => event.stopImmediatePropagation());
		key_press(window_target, 'Enter');
		expect(actions.enter).toHaveBeenCalledTimes(1);
	});

	it('leaving the page stops the handling', () => {
		const { window_target, actions, stop } = setup();
		stop();
		const event = key_press(window_target, ' ');
		expect(event.defaultPrevented).toBe(false);
		expect(actions.space).not.toHaveBeenCalled();
	});
});
