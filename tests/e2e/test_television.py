"""The television page in the real executable, with a signed-in till and live rounds of
the back-office simulator: what the customers see must be readable."""

import os
import unittest

from draw_record import DrawRecording, faults, late_twentieth, strip_whole
from terminal import TerminalTest
from till_harness import OUTPUT, quietly, wait_for

TELEVISION = "orvane://localhost/orvane/vistel/games/keno/keno4min"
# Each ball shown on the strip: its box, its number's box and font size.
STRIP_BALLS = r"""
    const box = (element) => { const r = element.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
    const measure = (holder, text) => {
        const range = document.createRange();
        range.selectNodeContents(text);
        const r = range.getBoundingClientRect();
        return {number: text.innerText.trim(), holder: box(holder), text: [r.left, r.top, r.right, r.bottom],
                font: parseFloat(getComputedStyle(text).fontSize)};
    };
    return [...document.querySelectorAll('[data-ball]')]
        .filter(cell => getComputedStyle(cell).opacity === '1')
        .map(cell => measure(cell.firstElementChild, cell.querySelector('span')));"""


class Television(TerminalTest):
    SIMULATOR_FLAGS = ("--round-seconds", "240", "--close-seconds", "10")

    def test_the_strips_numbers_sit_inside_their_balls_at_half_their_width(self):
        _, driver = self.start()
        self.sign_in(driver, "laura", "Keno-Laura-24")
        driver.command("POST", "/url", {"url": TELEVISION})
        # The last round was drawn before the page opened: its balls all roll in at once.
        balls = wait_for(lambda: (lambda found: found if len(found) == 20 else None)(driver.execute(STRIP_BALLS)),
                         timeout=30, interval=0.5, what="the strip's twenty balls")
        driver.screenshot(os.path.join(OUTPUT, "television.png"))
        for ball in balls:
            left, top, right, bottom = ball["holder"]
            with self.subTest(number=ball["number"]):
                self.assertAlmostEqual(ball["font"], (right - left) / 2, delta=1)
                text_left, text_top, text_right, text_bottom = ball["text"]
                self.assertTrue(left <= text_left and text_right <= right and top <= text_top and text_bottom <= bottom,
                                ball)


class TelevisionDraw(TerminalTest):
    """Short rounds: the television shows each ball of a live draw at its second."""

    maxDiff = None  # a fault list names every frame that showed a ball off the clock

    ROUND_SECONDS = 40
    SIMULATOR_FLAGS = ("--round-seconds", str(ROUND_SECONDS), "--close-seconds", "10")
    # The strip's balls fading in, the board's cells turning gold, the stage's big balls.
    VIEWS = [{"name": "strip", "selector": "[data-ball]", "number": "data-ball", "kind": "opacity"},
             {"name": "board", "selector": ".grid-rows-8 > [data-number]", "number": "data-number", "kind": "painted",
              "painted": [247, 218, 80], "unpainted": [101, 165, 104]},
             {"name": "stage", "selector": ".big-ball[data-number]", "number": "data-number", "kind": "opacity"}]

    def test_every_ball_of_a_live_draw_comes_at_its_second(self):
        _, driver = self.start()
        self.sign_in(driver, "laura", "Keno-Laura-24")
        driver.command("POST", "/url", {"url": TELEVISION})
        wait_for(lambda: quietly(lambda: driver.execute("return document.querySelectorAll('[data-number]').length")),
                 what="the television page")
        recording = DrawRecording(driver, self.VIEWS)
        try:
            _, balls, end, ours = recording.wait_for_the_next_draw(2 * self.ROUND_SECONDS + 40)
        finally:
            driver.screenshot(os.path.join(OUTPUT, "television-after-draw.png"))
        self.assertEqual(faults(ours, balls, end, "strip", "arrive"), [])
        self.assertEqual(faults(ours, balls, end, "board", "paint"), [])
        self.assertEqual(faults(ours, balls, end, "stage", "pop"), [])
        # The twentieth ball is whole by 21 s after the end: every frame drawn from then shows it.
        self.assertEqual(late_twentieth(ours, end), [])
        whole = [strip_whole(frame) for frame in ours]
        self.assertTrue(any(0 < count < 20 for count in whole), f"no frame was drawn during the draw: {whole}")


if __name__ == "__main__":
    unittest.main()
