import { afterEach, describe, expect, it, vi } from 'vitest';
import { new_ticket_id } from './ticket_id';

const CROCKFORD = '0123456789ABCDEFGHJKMNPQRSTVWXYZ';

function decode_time(id: string): number {
	return [...id.slice(0, 10)].reduce((value, char) => value * 32 + CROCKFORD.indexOf(char), 0);
}

describe('new_ticket_id', () => {
	afterEach(() => vi.restoreAllMocks());

	it('starts with the local time in milliseconds, ten Crockford characters', () => {
		const before = Date.now();
		const id = new_ticket_id();
		const after = Date.now();
		expect(id).toMatch(/^[0-9A-HJKMNP-TV-Z]{26}$/);
		expect(decode_time(id)).toBeGreaterThanOrEqual(before);
		expect(decode_time(id)).toBeLessThanOrEqual(after);
	});

	it("takes each of the other 16 characters from the top five bits of one byte of the web view's crypto", () => {
		// Bytes chosen so that the low three bits would change the character if they were used.
		const bytes = [0x00, 0x07, 0x08, 0x0f, 0xf8, 0xff, 0x80, 0x87, 0x10, 0x17, 0x40, 0x47, 0xc0, 0xc7, 0x28, 0x2f];
		let next = 0;
		const spy = vi.spyOn(globalThis.crypto, 'getRandomValues').mockImplementation(((array: Uint8Array) => {
			array[0] = bytes[next++]!;
			return array;
		}) as typeof crypto.getRandomValues);
		const random = new_ticket_id().slice(10);
		expect(spy).toHaveBeenCalledTimes(16);
		for (const call of spy.mock.calls) expect((call[0] as Uint8Array).length).toBe(1);
		const expected = bytes
			.map((byte) => CROCKFORD[byte >> 3])
			.reverse()
			.join('');
		// Characters may be filled from either end; each is one byte's top five bits.
		expect([expected, [...expected].reverse().join('')]).toContain(random);
	});

	it('two identifiers made in the same millisecond still differ', () => {
		vi.spyOn(Date, 'now').mockReturnValue(1_750_000_000_000);
		expect(new_ticket_id()).not.toBe(new_ticket_id());
	});
});
