"""The steps an operator takes on the sales terminal, shared by its end-to-end tests."""

import os
import re

from till_harness import ENTER, OUTPUT, SimulatorTest, quietly, wait_for


# `box`: the frame that scrolls the ticket table (the page's own scrolling when none does).
TABLE_FRAME = """
    let box = document.querySelector('tbody');
    while (box && !/(auto|scroll)/.test(getComputedStyle(box).overflowY)) box = box.parentElement;
    box = box ?? document.scrollingElement;
"""
# Scrolls the frame that holds the ticket table to its end, as the operator's wheel would.
SCROLL_TO_END = TABLE_FRAME + """
    box.scrollTop = box.scrollHeight;
    return box.scrollTop;"""


# The ticket table draws only the rows near the visible area: each drawn ticket row carries its
# place in the whole table (the header being row 1), and the table the number of its rows.
TICKET_ROWS = "document.querySelectorAll('tbody tr[aria-rowindex]')"
ROW_CELLS = "[...r.cells].map(c => c.innerText.trim())"
DRAWN_ROWS = f"return [...{TICKET_ROWS}].map(r => {ROW_CELLS})"
ROW_COUNT = "return Number(document.querySelector('table[aria-rowcount]')?.getAttribute('aria-rowcount') ?? 1) - 1"
# Scrolls the table's frame on by one visible height at a time, from the top when asked, for at
# most 40 steps, and gathers the rows drawn at each; each step waits two frames, one for the
# scroll to be handled and one for the rows it draws.
SCAN_ROWS = f"""
    const [from_top, done] = arguments;
    {TABLE_FRAME}
    if (from_top) box.scrollTop = 0;
    const rows = [];
    let steps = 0;
    const step = () => {{
        for (const r of {TICKET_ROWS})
            rows.push([Number(r.getAttribute('aria-rowindex')) - 2, {ROW_CELLS}]);
        const at_end = box.scrollTop + box.clientHeight >= box.scrollHeight - 1;
        if (at_end || ++steps >= 40) return done({{rows, at_end}});
        box.scrollTop += box.clientHeight;
        requestAnimationFrame(() => requestAnimationFrame(step));
    }};
    requestAnimationFrame(() => requestAnimationFrame(step));"""


class TerminalTest(SimulatorTest):
    """What the tests of the sales terminal do on it."""

    CELLS = "[...document.querySelectorAll('.grid-rows-8 > button')]"
    BOARD_READY = f"const cell = {CELLS}.find(b => b.innerText.trim() === '42'); return cell && !cell.disabled ? true : null"
    # A picked number's cell carries the gold accent's class; after a draw the drawn cells wear
    # the same gold, set by the animation, so the colour alone does not tell them apart.
    PICKED = f"return {CELLS}.filter(b => b.classList.contains('bg-accent')).map(b => b.innerText.trim())"
    SLIP_LINES = "return [...document.querySelectorAll('[role=listitem]')].map(l => l.innerText.trim())"
    OVERLAY = "Partida está en proceso"
    # Every host command the page calls goes through the bridge as a DOM event carrying
    # the JSON text of {id, cmd, args}; this records them.
    RECORD_HOST_CALLS = """
        window.__hostCalls = [];
        document.addEventListener('orvane-host-call', (event) =>
          window.__hostCalls.push(JSON.parse(event.detail)));"""

    def every_row(self, driver):
        """Every row of the ticket table, in order, as scrolling from its top to its end shows them."""
        rows, from_top = {}, True
        while True:
            scan = driver.execute_async(SCAN_ROWS, from_top)
            rows.update((index, cells) for index, cells in scan["rows"])
            if scan["at_end"]:
                return [rows[index] for index in sorted(rows)]
            from_top = False

    def sign_in(self, driver, user, password):
        wait_for(lambda: quietly(lambda: driver.find("input[type=password]")), what="the sign-in form")
        driver.type_into(driver.find("input[type=text]"), user)
        driver.type_into(driver.find("input[type=password]"), password)
        driver.click(driver.find("button[type=submit]"))
        wait_for(lambda: (quietly(driver.url) or "").endswith("/orvane/games/keno/keno4min"), what="the terminal")

    def figure(self, driver, label):
        """The balance or the profit the page frame shows, in pesos."""
        found = re.search(label + r" - COP\s*(-?)\s*\$\s*(-?)([\d.]+)", quietly(driver.page_text) or "")
        if not found:
            return None
        amount = int(found.group(3).replace(".", ""))
        return -amount if "-" in found.group(1) + found.group(2) else amount

    def wait_for_board(self, driver):
        """The board locks while it replays the last draw and drops picks when the replay ends:
        wait until it has stayed unlocked for a while."""
        steady = []

        def settled():
            steady.append(bool(quietly(lambda: driver.execute(self.BOARD_READY))))
            return len(steady) >= 4 and all(steady[-4:])
        try:
            wait_for(settled, timeout=90, interval=0.5, what="the board to settle")
        except TimeoutError:
            quietly(lambda: driver.screenshot(os.path.join(OUTPUT, "terminal-board-unsettled.png")))
            print("the page at", quietly(driver.url), "shows:", quietly(driver.page_text))
            self.report_till()
            raise

    def seconds_to_close(self, driver):
        """What the header's countdown shows, in seconds (0 through the draw after a round)."""
        shown = quietly(lambda: driver.execute("return document.querySelector('header')?.innerText ?? ''")) or ""
        found = re.search(r"#\d+\s+(\d\d):(\d\d)", shown)
        return int(found.group(1)) * 60 + int(found.group(2)) if found else None

    def wait_for_open_bets(self, driver, seconds, timeout=120):
        """Waits until bets stay open for at least `seconds` more and the board has settled."""
        wait_for(lambda: (self.seconds_to_close(driver) or 0) >= seconds, timeout=timeout, interval=0.5,
                 what=f"bets open for {seconds} s more")
        self.wait_for_board(driver)

    def pick(self, driver, numbers):
        """Picks the numbers on the board."""
        for number in numbers:
            driver.execute(f"{self.CELLS}.find(b => b.innerText.trim() === arguments[0]).click()", number)
        self.assertEqual(sorted(driver.execute(self.PICKED), key=int), sorted(numbers, key=int))

    def random_line(self, driver, size):
        """Opens the random panel if it is shut and draws a line of `size` numbers."""
        driver.execute("""
            const panel = () => [...document.querySelectorAll('.grid-cols-10:not(.grid-rows-8) > button')];
            if (panel().length === 0) document.querySelector('img[alt="arrow icon"]').parentElement.click();""")
        wait_for(lambda: driver.execute("return document.querySelectorAll('.grid-cols-10:not(.grid-rows-8) > button').length")
                 == 10, what="the random panel")
        driver.execute("[...document.querySelectorAll('.grid-cols-10:not(.grid-rows-8) > button')]"
                       ".find(b => b.innerText.trim() === arguments[0]).click()", str(size))

    def slip_lines(self, driver):
        """The lines on the slip, top first, each as its numbers and its stake."""
        lines = []
        for text in driver.execute(self.SLIP_LINES):
            numbers, stake = text.rsplit("$", 1)
            lines.append(([int(n) for n in numbers.replace(",", " ").split()], int(stake)))
        return lines

    def sell(self, driver, numbers):
        """Picks the numbers on the board and sells them with the Enter key."""
        self.wait_for_board(driver)
        self.pick(driver, numbers)
        driver.press(ENTER)

    def overlay_shown(self, driver):
        return self.OVERLAY in (quietly(driver.page_text) or "")

    def host_calls(self, driver):
        return driver.execute("return window.__hostCalls")
