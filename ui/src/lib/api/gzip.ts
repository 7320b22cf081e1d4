/**
 * The JSON text of a value as one gzip stream, compressed by the web view itself. The
 * stream is fed and drained directly: a Blob's stream and a Response around the output
 * cost the web view a few milliseconds more per request.
 */
export async function gzip_json(value: unknown): Promise<Uint8Array<ArrayBuffer>> {
	const compression = new CompressionStream('gzip');
	const writer = compression.writable.getWriter();
	void writer.write(new TextEncoder().encode(JSON.stringify(value)));
	void writer.close();
	const reader = compression.readable.getReader();
	const parts: Uint8Array[] = [];
	let length = 0;
	for (;;) {
		const { value: part, done } = await reader.read();
		if (done) break;
		parts.push(part);
		length += part.length;
	}
	const bytes = new Uint8Array(length);
	let offset = 0;
	for (const part of parts) {
		bytes.set(part, offset);
		offset += part.length;
	}
	return bytes;
}
