import { gsap } from 'gsap';
import { describe, expect, it } from 'vitest';
import { play_on_the_clock, type FrameClock } from './clocked_timeline';

/** A clock whose frames come when the test draws them, as late as it likes. */
class StallingClock implements FrameClock {
	time = 0;
	readonly frames = new Set<() => void>();
	now = () => this.time;
	add = (frame: () => void) => void this.frames.add(frame);
	remove = (frame: () => void) => void this.frames.delete(frame);

	/** Draws one frame at `ms` on the clock. */
	frame_at(ms: number): void {
		this.time = ms;
		for (const frame of [...this.frames]) frame();
	}
}

/** Three balls that each fill in over a second, from 1 s, 2 s and 3 s on the timeline. */
function three_balls(events: string[] = []) {
	const balls = [{ shown: 0 }, { shown: 0 }, { shown: 0 }];
	const timeline = gsap.timeline({ onStart: () => events.push('start'), onComplete: () => events.push('complete') });
	balls.forEach((ball, i) => timeline.to(ball, { shown: 1, duration: 1, ease: 'none' }, i + 1));
	return { balls, timeline, shown: () => balls.map((ball) => Math.round(ball.shown * 100) / 100) };
}

describe('a timeline played on the clock', () => {
	it.each([
		{ what: 'frames come smoothly', frames: [500, 1000, 1500, 2000, 2500, 3000, 3500], shown: [1, 1, 0.5] },
		{ what: 'one frame stalls for 3 s', frames: [500, 3500], shown: [1, 1, 0.5] },
		{ what: 'frames stall 1 to 3 s each', frames: [1200, 2300, 5400], shown: [1, 1, 1] },
		{ what: 'the first frame comes before the origin', frames: [-2000, 1250], shown: [0.25, 0, 0] }
	])('shows at each frame what is due on the clock when $what', ({ frames, shown }) => {
		const clock = new StallingClock();
		const draw = three_balls();
		play_on_the_clock(draw.timeline, 0, clock);
		for (const ms of frames) clock.frame_at(ms);
		expect(draw.shown()).toEqual(shown);
	});

	it('built after its origin, it starts part-way at once, before any frame is drawn', () => {
		const clock = new StallingClock();
		clock.time = 11_700;
		const draw = three_balls();
		play_on_the_clock(draw.timeline, 10_000, clock);
		expect(draw.shown()).toEqual([0.7, 0, 0]);
	});

	it('fires its callbacks as the playhead passes them, and lets the frames go once it is done', () => {
		const clock = new StallingClock();
		const events: string[] = [];
		const draw = three_balls(events);
		play_on_the_clock(draw.timeline, 0, clock);
		clock.frame_at(800);
		expect(events).toEqual(['start']);
		clock.frame_at(9000);
		expect(events).toEqual(['start', 'complete']);
		expect(clock.frames.size).toBe(0);
	});

	it('a killed timeline takes no more frames and changes nothing more', () => {
		const clock = new StallingClock();
		const draw = three_balls();
		const played = play_on_the_clock(draw.timeline, 0, clock);
		clock.frame_at(1500);
		played.kill();
		clock.frame_at(3500);
		expect(clock.frames.size).toBe(0);
		expect(draw.shown()).toEqual([0.5, 0, 0]);
	});
});
