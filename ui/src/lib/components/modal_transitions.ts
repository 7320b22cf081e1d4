import { cubicOut } from 'svelte/easing';
import type { TransitionConfig } from 'svelte/transition';
import { motion_ms } from './motion';

// The dialog drops in from 30 % of the window height above and overshoots to scale 0.99 at 72 %
// of the time, then settles at 1: two keyframe steps, each eased out on its own, as a keyframe
// animation eases. (Easing the whole run instead would reach the overshoot at about 35 % of it.)
// It leaves upwards to 10 % above, shrinking to 0.8 and fading out.
const SETTLE_AT = 0.72;

export function dialog_enter(_node: Element): TransitionConfig {
	return {
		duration: motion_ms(300),
		css: (t) => {
			if (t < SETTLE_AT) {
				const p = cubicOut(t / SETTLE_AT);
				return `opacity: ${p}; transform: translateY(${-30 * (1 - p)}vh) scale(${1.1 - 0.11 * p});`;
			}
			const p = cubicOut((t - SETTLE_AT) / (1 - SETTLE_AT));
			return `opacity: 1; transform: translateY(0) scale(${0.99 + 0.01 * p});`;
		}
	};
}

export function dialog_leave(_node: Element): TransitionConfig {
	return {
		duration: motion_ms(180),
		easing: cubicOut,
		css: (t) => `opacity: ${t}; transform: translateY(${-10 * (1 - t)}vh) scale(${0.8 + 0.2 * t});`
	};
}
