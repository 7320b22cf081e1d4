"""Monitors and full-screen windows of the real executable on a display with two monitors."""

import unittest

from multi_monitor import Display, Monitor
from till_harness import TILL, Till, WebDriver, quietly, settled, wait_for


# The second monitor sits lower than the first, so that a swapped or dropped coordinate shows.
LAYOUT = (Monitor(1920, 1080, 0, 0), Monitor(1280, 1024, 1920, 56))
FIRST, SECOND = LAYOUT
TELEVISION_PAGE = "/orvane/vistel/games/keno/keno4min"


def record(name, monitor, scale=1):
    """The monitor as the framework describes it to page script: physical pixels, whatever the scale."""
    return {"name": name, "position": {"x": monitor.x, "y": monitor.y},
            "size": {"width": monitor.width, "height": monitor.height}, "scaleFactor": scale}


class TwoMonitors(unittest.TestCase):
    SCALE = 1
    TILL_ENV = {}

    @classmethod
    def setUpClass(cls):
        cls.display = Display(LAYOUT)
        cls.addClassCleanup(cls.display.stop)
        cls.till = Till(TILL, cls.display, automation=True, env=cls.TILL_ENV)
        cls.addClassCleanup(cls.till.stop)
        cls.main_window = wait_for(cls.display.windows, what="the main window")[0][0]
        cls.driver = WebDriver(cls.till)
        cls.addClassCleanup(cls.driver.stop)
        wait_for(lambda: cls.driver.execute("return document.readyState") == "complete", what="the start page")
        cls.main_handle = cls.driver.command("GET", "/window")

    def setUp(self):
        self.driver.command("POST", "/window", {"handle": self.main_handle})

    def test_lists_every_monitor_by_output_name_with_its_place_and_size(self):
        self.assertEqual(self.driver.invoke("plugin:window|available_monitors"),
                         ["ok", [record("DUMMY0", FIRST, self.SCALE), record("DUMMY1", SECOND, self.SCALE)]])

    def test_the_main_window_is_on_the_first_monitor(self):
        self.assertEqual(self.driver.invoke("plugin:window|current_monitor"), ["ok", record("DUMMY0", FIRST, self.SCALE)])
        x, y, width, height = self.display.placement(self.main_window)
        self.assertTrue(FIRST.x <= x and x + width <= FIRST.x + FIRST.width, (x, width))
        self.assertTrue(FIRST.y <= y and y + height <= FIRST.y + FIRST.height, (y, height))

    def test_a_full_screen_window_covers_the_monitor_that_holds_its_corner(self):
        # The windows the monitor screens open, and one asked for small, inside the second monitor.
        cases = [
            ("television on the second monitor", "DUMMY1", SECOND, "DUMMY1",
             {"url": TELEVISION_PAGE, "x": SECOND.x, "y": SECOND.y, "width": SECOND.width,
              "height": SECOND.height, "focus": False}),
            ("identification of the second monitor", "DUMMY1", SECOND, "DUMMY1_1",
             {"url": "/monitors?monitor=2&resolution=1280x1024", "x": SECOND.x, "y": SECOND.y,
              "width": SECOND.width, "height": SECOND.height, "parent": "main"}),
            ("small window inside the second monitor", "DUMMY1", SECOND, "inside",
             {"url": "/monitors?monitor=2&resolution=1280x1024", "x": SECOND.x + 300, "y": SECOND.y + 200,
              "width": 400, "height": 300, "focus": False}),
            ("television on the first monitor, over the main window", "DUMMY0", FIRST, "DUMMY0",
             {"url": TELEVISION_PAGE, "x": FIRST.x, "y": FIRST.y, "width": FIRST.width,
              "height": FIRST.height, "focus": False}),
        ]
        main_before = self.display.placement(self.main_window)
        for case, name, monitor, label, options in cases:
            with self.subTest(case):
                try:
                    self.check_full_screen(name, monitor, label, options)
                finally:
                    self.close_if_open(label)
                self.assertEqual(self.display.placement(self.main_window), main_before)
                self.assertEqual(self.driver.invoke("plugin:window|is_fullscreen", {"label": "main"}), ["ok", False])
                self.assertEqual(self.driver.invoke("plugin:window|current_monitor"), ["ok", record("DUMMY0", FIRST, self.SCALE)])
                self.assertEqual(self.driver.invoke("greet", {"name": "caja"})[0], "ok")

    def test_a_window_asked_for_a_place_on_the_second_monitor_opens_there_at_its_size(self):
        asked = {"x": SECOND.x + 300, "y": SECOND.y + 200, "width": 400, "height": 300}
        answer = self.driver.invoke("plugin:webview|create_webview_window",
                                    {"options": {"label": "placed", "url": "/monitors?monitor=2", "focus": False, **asked}})
        self.assertEqual(answer, ["ok", None])
        self.addCleanup(self.close_if_open, "placed")
        window = wait_for(lambda: [w for w, _ in self.display.windows() if w != self.main_window], what="the window")[0]

        def at_its_size():
            placement = self.display.placement(window)
            return placement if placement[2:] == (400, 300) else None

        x, y, width, height = wait_for(at_its_size, what="the window at its size")
        # The window manager may move the window by its frame, never off the monitor.
        self.assertTrue(SECOND.x <= x and x + width <= SECOND.x + SECOND.width, (x, width))
        self.assertTrue(SECOND.y <= y and y + height <= SECOND.y + SECOND.height, (y, height))
        self.assertEqual(self.driver.invoke("plugin:window|inner_size", {"label": "placed"}),
                         ["ok", {"width": 400, "height": 300}])

    def check_full_screen(self, name, monitor, label, options):
        answer = self.driver.invoke("plugin:webview|create_webview_window",
                                    {"options": {"label": label, "fullscreen": True, **options}})
        self.assertEqual(answer, ["ok", None])
        window = wait_for(lambda: [w for w, _ in self.display.windows() if w != self.main_window],
                          what="the full-screen window")[0]
        covered = (monitor.x, monitor.y, monitor.width, monitor.height)
        self.assertEqual(settled(lambda: self.display.placement(window), covered), covered)
        self.assertEqual(self.driver.invoke("plugin:window|is_fullscreen", {"label": label}), ["ok", True])
        self.assertEqual(self.driver.invoke("plugin:window|outer_position", {"label": label}),
                         ["ok", {"x": monitor.x, "y": monitor.y}])
        self.assertEqual(self.driver.invoke("plugin:window|inner_size", {"label": label}),
                         ["ok", {"width": monitor.width, "height": monitor.height}])
        self.assertEqual(self.current_monitor_seen_from_the_other_window(), ["ok", record(name, monitor, self.SCALE)])

        self.driver.command("POST", "/window", {"handle": self.main_handle})
        self.assertEqual(self.driver.invoke("plugin:window|close", {"label": label}), ["ok", None])
        self.assertEqual(settled(lambda: [w for w, _ in self.display.windows()], [self.main_window]),
                         [self.main_window])
        self.assertEqual(self.driver.invoke("plugin:window|get_all_windows"), ["ok", ["main"]])

    def current_monitor_seen_from_the_other_window(self):
        """current_monitor as the page of the one window besides main gets it."""
        handle = wait_for(lambda: [h for h in self.driver.command("GET", "/window/handles") if h != self.main_handle],
                          what="the new window's page")[0]
        self.driver.command("POST", "/window", {"handle": handle})
        wait_for(lambda: quietly(lambda: self.driver.execute("return typeof window.__HOST__")) == "object",
                 what="the bridge in the new window")
        return self.driver.invoke("plugin:window|current_monitor")

    def close_if_open(self, label):
        """Leaves the till with its main window alone should a case stop half-way."""
        self.driver.command("POST", "/window", {"handle": self.main_handle})
        if label in self.driver.invoke("plugin:window|get_all_windows")[1]:
            self.driver.invoke("plugin:window|close", {"label": label})
            wait_for(lambda: len(self.display.windows()) == 1, what="the window to go")


class TwoMonitorsAtScaleTwo(TwoMonitors):
    """The same desktop with GTK drawing every logical pixel as two by two: page script still
    gives and gets physical pixels, and each window opens on the monitor it was asked for."""

    SCALE = 2
    TILL_ENV = {"GDK_SCALE": "2"}


if __name__ == "__main__":
    unittest.main()
