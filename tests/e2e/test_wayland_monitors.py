"""Monitors and television windows of the real executable under Wayland, on two screens
of one model: each screen is listed under a name of its own, and a television opens full
screen on each."""

import socket
import unittest

from terminal import TerminalTest
from till_harness import TILL, Till, WebDriver, quietly, settled, wait_for
from wayland_display import WaylandDisplay

WIDTH, HEIGHT = 1024, 768
TELEVISION_PAGE = "/orvane/vistel/games/keno/keno4min"


def record(name, index):
    return {"name": name, "position": {"x": index * WIDTH, "y": 0},
            "size": {"width": WIDTH, "height": HEIGHT}, "scaleFactor": 1}


def listening(port):
    with socket.socket() as probe:
        return probe.connect_ex(("127.0.0.1", port)) == 0


def two_screens():
    return WaylandDisplay(outputs=2, width=WIDTH, height=HEIGHT)


def driven(till):
    """A WebDriver session on the till once its inspector listens: no X server lists its windows here."""
    wait_for(lambda: till.process.poll() is not None or listening(till.inspector_port), what="the till's inspector")
    if till.process.poll() is not None:
        raise RuntimeError("the till ended: " + repr(till.wait()))
    return WebDriver(till)


class TwoScreensOfOneModel(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = two_screens()
        cls.addClassCleanup(cls.display.stop)
        cls.till = Till(TILL, cls.display, automation=True)
        cls.addClassCleanup(cls.till.stop)
        cls.driver = driven(cls.till)
        cls.addClassCleanup(cls.driver.stop)
        wait_for(lambda: quietly(lambda: cls.driver.execute("return document.readyState")) == "complete",
                 what="the start page")
        cls.main_handle = cls.driver.command("GET", "/window")

    def setUp(self):
        self.driver.command("POST", "/window", {"handle": self.main_handle})

    def monitors(self):
        return self.driver.invoke("plugin:window|available_monitors")

    def test_each_screen_has_a_name_of_its_own_that_stays(self):
        expected = ["ok", [record("none", 0), record("none-2", 1)]]
        self.assertEqual(self.monitors(), expected)
        self.assertEqual(self.monitors(), expected)

    def test_a_television_opens_full_screen_on_each_screen(self):
        _, monitors = self.monitors()
        self.addCleanup(self.close_all_but_main)
        size = {"width": WIDTH, "height": HEIGHT}
        for monitor in monitors:
            # The monitor manager's own label: the name, as window labels allow it. The first
            # television stays open while the second opens beside it.
            label = monitor["name"]
            with self.subTest(label):
                self.driver.command("POST", "/window", {"handle": self.main_handle})
                before = set(self.driver.command("GET", "/window/handles"))
                options = {"label": label, "url": TELEVISION_PAGE, "x": monitor["position"]["x"],
                           "y": monitor["position"]["y"], "width": monitor["size"]["width"],
                           "height": monitor["size"]["height"], "focus": False, "fullscreen": True}
                self.assertEqual(self.driver.invoke("plugin:webview|create_webview_window", {"options": options}),
                                 ["ok", None])
                self.assertEqual(settled(lambda: self.driver.invoke("plugin:window|is_fullscreen", {"label": label}),
                                         ["ok", True]), ["ok", True])
                self.assertEqual(settled(lambda: self.driver.invoke("plugin:window|inner_size", {"label": label}),
                                         ["ok", size]), ["ok", size])
                handle = wait_for(lambda: set(self.driver.command("GET", "/window/handles")) - before,
                                  what="the television's page").pop()
                self.driver.command("POST", "/window", {"handle": handle})
                wait_for(lambda: quietly(lambda: self.driver.execute("return typeof window.__HOST__")) == "object",
                         what="the bridge in the television")
                self.assertEqual(settled(lambda: self.driver.invoke("plugin:window|current_monitor"),
                                         ["ok", monitor]), ["ok", monitor])
        self.driver.command("POST", "/window", {"handle": self.main_handle})
        self.assertEqual(sorted(self.driver.invoke("plugin:window|get_all_windows")[1]), ["main", "none", "none-2"])
        self.assertEqual(self.driver.invoke("plugin:window|is_fullscreen", {"label": "main"}), ["ok", False])
        self.assertEqual(self.monitors(), ["ok", monitors])

    def close_all_but_main(self):
        self.driver.command("POST", "/window", {"handle": self.main_handle})
        for label in self.driver.invoke("plugin:window|get_all_windows")[1]:
            if label != "main":
                self.driver.invoke("plugin:window|close", {"label": label})
        wait_for(lambda: self.driver.invoke("plugin:window|get_all_windows") == ["ok", ["main"]], what="the windows to go")


class MonitorManager(TerminalTest):
    """The monitor manager of a signed-in till on the same two screens, as an operator uses it."""

    DISPLAY = staticmethod(two_screens)
    CARDS = "return [...document.querySelectorAll('article h3')].map(h => h.innerText.trim())"

    def start(self):
        till = Till(TILL, self.display, automation=True, env=self.sntp.till_env())
        self.addCleanup(till.stop)
        driver = driven(till)
        self.addCleanup(driver.stop)
        self.till = till
        return till, driver

    def test_a_television_opens_on_each_screen_from_its_card(self):
        _, driver = self.start()
        self.sign_in(driver, "laura", "Keno-Laura-24")
        driver.command("POST", "/url", {"url": "orvane://localhost/orvane/vistel"})
        self.assertEqual(wait_for(lambda: quietly(lambda: driver.execute(self.CARDS)), what="the monitor cards"),
                         ["none", "none-2"])
        for index, label in enumerate(("none", "none-2")):
            driver.execute("document.querySelectorAll('article')[arguments[0]].querySelector('button').click()", index)
            wait_for(lambda: label in driver.invoke("plugin:window|get_all_windows")[1], what=f"the television {label}")
        for label in ("none", "none-2"):
            self.assertEqual(settled(lambda: driver.invoke("plugin:window|is_fullscreen", {"label": label}),
                                     ["ok", True]), ["ok", True], label)
        # Both cards show their television running: each can be stopped.
        stops = "return [...document.querySelectorAll('article button img')].filter(i => i.src.endsWith('stop.svg')).length"
        self.assertEqual(settled(lambda: driver.execute(stops), 2), 2)


if __name__ == "__main__":
    unittest.main()
