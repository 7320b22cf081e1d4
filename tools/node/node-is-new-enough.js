// Exits 0 when the Node running it is one that the front end's tools accept (Vite,
// Rolldown and the Svelte plugin: ^20.19.0 || >=22.12.0), else names it and exits 1.
// Written for any Node from 12 on, so that an old one can say it is too old.
const [major, minor] = process.versions.node.split('.').map(Number);
const accepted = (major === 20 && minor >= 19) || (major === 22 && minor >= 12) || major >= 23;
if (!accepted) {
	console.error(`Node ${process.versions.node} is older than the front end's tools accept (^20.19.0 || >=22.12.0)`);
	process.exit(1);
}
