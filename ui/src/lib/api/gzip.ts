/** The JSON text of a value as one gzip stream, compressed by the web view itself. */
export async function gzip_json(value: unknown): Promise<Uint8Array<ArrayBuffer>> {
	const compressed = new Blob([JSON.stringify(value)]).stream().pipeThrough(new CompressionStream('gzip'));
	return new Uint8Array(await new Response(compressed).arrayBuffer());
}
