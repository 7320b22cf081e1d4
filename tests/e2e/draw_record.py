"""What a page shows of a draw, frame by frame, against the back office's clock.

A recorder in the page reads, in every frame the web view draws, how far each ball of the draw
views has come, with the clock's time of that frame and of the one before. The animation of a
frame was set at some moment between those two times, so a frame shows a ball wrongly only when
no moment of that interval fits it: the check holds however late or seldom the frames come.
"""

import json
import math
import urllib.request
from datetime import datetime

from till_harness import SIMULATOR_PORT, quietly, wait_for

# Arguments: the views to read, each {name, selector, number (attribute holding the ball's number,
# or null for the text), kind: "opacity" | "painted", painted and unpainted colours for "painted"}.
# A frame is kept when it differs from the last one kept, or 100 ms after it.
INSTALL_RECORDER = r"""
    const views = arguments[0];
    const rgb = (text) => (text.match(/[\d.]+/g) || []).slice(0, 3).map(Number);
    const closer = (colour, to, than) => {
        const d = (a, b) => a.reduce((sum, v, i) => sum + (v - b[i]) ** 2, 0);
        return d(colour, to) < d(colour, than);
    };
    const read = (view) => [...document.querySelectorAll(view.selector)].map((element) => {
        const number = Number(view.number ? element.getAttribute(view.number) : element.innerText.trim());
        const style = getComputedStyle(element);
        const value = view.kind === 'opacity' ? Math.round(parseFloat(style.opacity) * 1000) / 1000
            : closer(rgb(style.backgroundColor), view.painted, view.unpainted);
        return [number, value];
    });
    window.__drawFrames = [];
    let previous = Date.now(), kept = '', kept_at = 0;
    const frame = () => {
        const at = Date.now();
        const state = {};
        for (const view of views) state[view.name] = read(view);
        state.locked = [...document.querySelectorAll('.grid-rows-8 > button')].some((cell) => cell.disabled);
        state.overlay = document.body.textContent.includes('Partida está en proceso');
        const text = JSON.stringify(state);
        if (text !== kept || at - kept_at >= 100) {
            window.__drawFrames.push({from: previous, at, ...state});
            kept = text;
            kept_at = at;
        }
        previous = at;
        requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);"""

TAKE_FRAMES = "return window.__drawFrames ? window.__drawFrames.splice(0) : null"

# Allowed between a frame's clock and the back office's: the times have whole milliseconds, and
# the till's offset to its time server on loopback is measured to a few.
TOLERANCE = 0.1


def latest_round(user, password):
    """The last round the simulator has drawn: its number, its balls in draw order and its end (s)."""
    def call(path, body=None, token=None):
        request = urllib.request.Request(
            f"http://127.0.0.1:{SIMULATOR_PORT}/v1/{path}", data=json.dumps(body).encode() if body else None,
            headers={"Content-Type": "application/json", **({"Authorization": f"Bearer {token}"} if token else {})})
        with urllib.request.urlopen(request, timeout=30) as answer:
            return json.load(answer)["data"]
    token = call("auth/signin", {"username": user, "password": password, "client": "Orvane"})["access_token"]
    game = call("keno4min/games/latest", token=token)
    end = datetime.fromisoformat(game["endAt"].replace("Z", "+00:00")).timestamp()
    return game["round"], game["balls"], end


def faults(frames, balls, end, view, kind, held=lambda frame: True):
    """The frames that show a ball of `view` off the clock, as texts. `frames` begin with the
    first frame that shows the draw; its view was built, at the latest, just before it.

    A view built s whole seconds after the end starts ball i (draw order) at end + max(i + 1, s)
    seconds, for one second: the balls already due all at once. A strip ball ("arrive") has
    begun only after its start and is whole from its end; a board cell ("paint") is painted only
    after its start and, in the frames where `held` says the board keeps its colours, from its
    end; a stage ball ("pop") shows only from its start to 1.5 s after it, and never if it was
    due when the view was built."""
    first = frames[0]
    late_from = math.trunc(first["from"] / 1000 - end - TOLERANCE)
    late_by = math.trunc(first["at"] / 1000 - end + TOLERANCE)
    found = []
    for frame in frames:
        low, high = frame["from"] / 1000 - TOLERANCE, frame["at"] / 1000 + TOLERANCE
        for number, value in frame[view]:
            if number not in balls:
                continue
            due = balls.index(number) + 1
            start_from, start_by = end + max(due, late_from), end + max(due, late_by)
            shown = value > 0.02 if kind != "paint" else value
            whole = value > 0.98 if kind != "paint" else value
            early = shown and high < start_from
            if kind == "arrive":
                late = not whole and low > start_by + 1
            elif kind == "paint":
                late = not whole and held(frame) and low > start_by + 1
            else:
                late = shown and (due <= late_from or low > start_by + 1.5)
            if early or late:
                found.append(f"{view} ball {number} (due {due} s after the end, view built {late_from}–{late_by} s"
                             f" after it) {'early' if early else 'late'} at {value} in a frame of"
                             f" {frame['from'] / 1000 - end:.2f}–{frame['at'] / 1000 - end:.2f} s")
    return found


def strip_numbers(frame):
    return {number for number, _ in frame["strip"]}


def strip_whole(frame):
    """How many of the strip's balls a frame shows whole."""
    return sum(opacity >= 0.98 for _, opacity in frame["strip"])


class DrawRecording:
    """The frames a page draws from its recorder's installation on."""

    def __init__(self, driver, views):
        driver.execute(INSTALL_RECORDER, views)
        self.driver = driver
        self.frames = []

    def wait_for_the_next_draw(self, timeout, settled=lambda frame: True):
        """Waits until the strip shows whole a draw other than the one it showed first, and the
        last frame is `settled`; answers the simulator's round, its balls and end, and the frames
        of that draw."""
        first = []

        def drawn():
            self.frames.extend(quietly(lambda: self.driver.execute(TAKE_FRAMES)) or [])
            if not self.frames:
                return False
            first[:] = first or [strip_numbers(self.frames[0])]
            last = self.frames[-1]
            return strip_numbers(last) != first[0] and strip_whole(last) == 20 and settled(last)
        wait_for(drawn, timeout=timeout, interval=1, what="the next whole draw")
        round_number, balls, end = latest_round("laura", "Keno-Laura-24")
        return round_number, balls, end, [frame for frame in self.frames if strip_numbers(frame) == set(balls)]


def late_twentieth(frames, end):
    """The frames drawn from 21 s after the end on that do not show every ball whole: when each
    was drawn (seconds after the end) and how many it shows whole."""
    return [(round(frame["from"] / 1000 - end, 2), strip_whole(frame)) for frame in frames
            if frame["from"] / 1000 > end + 21 + TOLERANCE and strip_whole(frame) < 20]
