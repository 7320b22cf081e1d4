import { gsap } from 'gsap';

/** What a view must let go of when its timeline is replaced or the view goes. */
export interface Discardable {
	kill(): void;
}

/** The clock a timeline is played on and the frames it is drawn in. */
export interface FrameClock {
	/** The till's clock now, in milliseconds. */
	now(): number;
	/** Calls `frame` before every frame is drawn, until it is removed. */
	add(frame: () => void): void;
	remove(frame: () => void): void;
}

// By default the library holds its time back across a long frame (more than half a second),
// so every stall of a busy or software-rendered window would delay all that follows for good.
gsap.ticker.lagSmoothing(0);

const page_clock: FrameClock = {
	now: () => Date.now(),
	add: (frame) => gsap.ticker.add(frame),
	remove: (frame) => gsap.ticker.remove(frame)
};

/**
 * Plays a timeline on the clock: before each frame its playhead goes to the time passed since
 * `origin` (an instant of `clock.now()`), so a frame that comes late shows what is due by then
 * and nothing is delayed. Callbacks on the timeline fire as the playhead passes them.
 */
export function play_on_the_clock(
	timeline: gsap.core.Timeline,
	origin: number,
	clock: FrameClock = page_clock
): Discardable {
	timeline.pause();
	const frame = () => {
		timeline.time(Math.max(0, (clock.now() - origin) / 1000));
		if (timeline.progress() === 1) clock.remove(frame);
	};
	clock.add(frame);
	frame();
	return {
		kill: () => {
			clock.remove(frame);
			timeline.kill();
		}
	};
}
