// Every page is a prerendered shell drawn in the web view; the till has no server.
export const prerender = true;
export const ssr = false;
