import { ulid } from 'ulid';

// One byte of the web view's cryptographic source per character: byte / 256 makes the library
// take exactly the byte's top five bits.
function random_fraction(): number {
	const byte = new Uint8Array(1);
	globalThis.crypto.getRandomValues(byte);
	return byte[0]! / 256;
}

/** A new ticket identifier: the local time in milliseconds, then 16 random characters. */
export function new_ticket_id(): string {
	return ulid(Date.now(), random_fraction);
}
