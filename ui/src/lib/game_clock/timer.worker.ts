// The countdown's clock, on a thread of its own so that a busy or hidden page does not bend it.
import { timer_handler } from './timer';

const scope = globalThis as unknown as {
	postMessage(message: string): void;
	addEventListener(type: 'message', listener: (event: MessageEvent) => void): void;
};

const handle = timer_handler((message) => scope.postMessage(message));
scope.addEventListener('message', (event) => handle(event.data));
