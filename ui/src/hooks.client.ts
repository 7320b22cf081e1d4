import type { HandleClientError } from '@sveltejs/kit';

// The till keeps no log of its own; an unexpected failure goes to the web view's console.
export const handleError: HandleClientError = ({ error, message }) => {
	console.error(error);
	return { message };
};
