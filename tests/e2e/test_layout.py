"""The till's pages at the sizes of the shop's screens (800 × 800, 1280 × 1024, 1920 × 1080),
measured in the real executable with live rounds of the back-office simulator: nothing is cut
off, nothing widens the page, and an unknown address shows the not-found page."""

import os
import unittest

from terminal import TerminalTest
from till_harness import OUTPUT, TILL, Display, Till, WebDriver, quietly, wait_for

SIZES = ((800, 800), (1280, 1024), (1920, 1080))
TERMINAL = "orvane://localhost/orvane/games/keno/keno4min"
TELEVISION = "orvane://localhost/orvane/vistel/games/keno/keno4min"

# Each factor of the television's pay table: its text's box and its cell's content box (the
# cell less its borders and padding), across.
PAY_TABLE_FACTORS = r"""
    const table = [...document.querySelectorAll('table')].find(t => t.parentElement.innerText.includes('Seleccionado'));
    if (!table) return null;
    return [...table.querySelectorAll('td')].map(cell => {
        const style = getComputedStyle(cell);
        const box = cell.getBoundingClientRect();
        const walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
        while (walker.nextNode() && !walker.currentNode.textContent.trim());
        const range = document.createRange();
        range.selectNodeContents(walker.currentNode);
        const text = range.getBoundingClientRect();
        return {text: cell.innerText.trim(), left: text.left, right: text.right,
                cell_left: box.left + parseFloat(style.borderLeftWidth) + parseFloat(style.paddingLeft),
                cell_right: box.right - parseFloat(style.borderRightWidth) - parseFloat(style.paddingRight)};
    });"""

# While a draw is under way with balls still waiting to roll in: the page and each of its parts
# that scroll sideways, with how wide their content is against their box. Nothing while no ball waits.
WIDTHS_WHILE_BALLS_WAIT = r"""
    const balls = [...document.querySelectorAll(arguments[0])];
    const waiting = balls.filter(ball => parseFloat(getComputedStyle(ball).opacity) < 0.05);
    if (balls.length !== 20 || waiting.length === 0) return null;
    const scrolling = [document.scrollingElement, ...[...document.querySelectorAll('*')]
        .filter(element => ['auto', 'scroll'].includes(getComputedStyle(element).overflowX))];
    return scrolling.map(element => ({element: element.tagName + '.' + element.className,
                                      scroll_width: element.scrollWidth, client_width: element.clientWidth}));"""


class Layout(TerminalTest):
    # Short rounds: a draw is under way two thirds of the time.
    SIMULATOR_FLAGS = ("--round-seconds", "30", "--close-seconds", "6")

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.windows = {}

    @classmethod
    def tearDownClass(cls):
        for stop in cls.windows.pop("stops", []):
            stop()
        super().tearDownClass()

    def signed_in_window(self, width, height):
        """A signed-in till whose main window fills a display of the size, kept for the class."""
        if (width, height) in self.windows:
            return self.windows[(width, height)]
        display = Display(f"{width}x{height}x24")
        till = Till(TILL, display, automation=True, env=self.sntp.till_env())
        self.windows.setdefault("stops", []).extend((display.stop, till.stop))
        window = wait_for(display.windows, what="the main window")[0][0]
        display.run(["wmctrl", "-i", "-r", window, "-b", "add,fullscreen"])
        driver = WebDriver(till)
        self.windows["stops"].insert(0, driver.stop)
        wait_for(lambda: quietly(lambda: driver.execute("return [innerWidth, innerHeight]")) == [width, height],
                 what=f"the window at {width} x {height}")
        self.till = till
        self.sign_in(driver, "laura", "Keno-Laura-24")
        self.windows[(width, height)] = driver
        return driver

    def open(self, driver, address):
        driver.command("POST", "/url", {"url": address})
        wait_for(lambda: (quietly(driver.url) or "") == address, what=address)

    def test_the_television_pay_table_shows_every_factor_whole(self):
        for width, height in SIZES:
            with self.subTest(size=f"{width}x{height}"):
                driver = self.signed_in_window(width, height)
                self.open(driver, TELEVISION)
                factors = wait_for(lambda: quietly(lambda: driver.execute(PAY_TABLE_FACTORS)), what="the pay table")
                driver.screenshot(os.path.join(OUTPUT, f"layout-television-{width}x{height}.png"))
                self.assertEqual(len(factors), 110)
                self.assertIn("10000", [factor["text"] for factor in factors])
                cut = [factor for factor in factors if factor["left"] < factor["cell_left"] - 0.5
                       or factor["right"] > factor["cell_right"] + 0.5]
                self.assertEqual(cut, [])

    def test_balls_waiting_to_roll_in_do_not_widen_the_page(self):
        for page, address, balls in (("terminal", TERMINAL, ".grid-cols-20 > div"),
                                     ("television", TELEVISION, "[data-ball]")):
            for width, height in SIZES:
                with self.subTest(page=page, size=f"{width}x{height}"):
                    driver = self.signed_in_window(width, height)
                    self.open(driver, address)
                    # A round's draw comes every 30 s and lasts 20.
                    measured = wait_for(lambda: quietly(lambda: driver.execute(WIDTHS_WHILE_BALLS_WAIT, balls)),
                                        timeout=90, interval=0.2, what="a draw with balls still to come")
                    driver.screenshot(os.path.join(OUTPUT, f"layout-{page}-draw-{width}x{height}.png"))
                    self.assertEqual([part for part in measured if part["scroll_width"] > part["client_width"]], [])

    def wait_for_not_found(self, driver, screenshot):
        """Waits for the error page's "404" and "Not Found", and keeps a picture of what is shown."""
        try:
            wait_for(lambda: (lambda text: "404" in text and "Not Found" in text)(quietly(driver.page_text) or ""),
                     timeout=15, what="the not-found page")
        finally:
            driver.screenshot(os.path.join(OUTPUT, screenshot))

    def test_an_unknown_address_shows_the_not_found_page_at_any_depth(self):
        driver = self.signed_in_window(*SIZES[0])
        for name, address in (("shallow", "orvane://localhost/nosuch"), ("deep", "orvane://localhost/no/such/page")):
            with self.subTest(loaded=address):
                self.open(driver, address)
                self.wait_for_not_found(driver, f"layout-404-{name}.png")
        with self.subTest(link="/no/such/page"):
            self.open(driver, TERMINAL)
            self.wait_for_board(driver)
            driver.execute("""
                const link = document.createElement('a');
                link.href = '/no/such/page';
                link.textContent = 'enlace';
                document.querySelector('header').append(link);
                link.click();""")
            wait_for(lambda: (quietly(driver.url) or "").endswith("/no/such/page"), what="the link to be followed")
            self.wait_for_not_found(driver, "layout-404-deep-link.png")


if __name__ == "__main__":
    unittest.main()
