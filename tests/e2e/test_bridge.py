"""The command bridge in the real executable: who may reach the host, and how."""

import http.server
import os
import threading
import unittest

from till_harness import Display, Till, WebDriver, WebDriverError, wait_for

TILL = os.environ.get("TILL_EXE", "../../build/orvane")


class OutsidePage(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = b"<!doctype html><title>outside</title><p>not the till</p>"
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def quietly(call):
    """The call's value, or None while the page is still loading."""
    try:
        return call()
    except WebDriverError:
        return None


class Bridge(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = Display()
        cls.till = Till(TILL, cls.display, automation=True)
        wait_for(cls.display.windows, what="the main window")
        cls.driver = WebDriver(cls.till)
        wait_for(lambda: cls.driver.execute("return document.readyState") == "complete", what="the start page")
        cls.main_handle = cls.driver.command("GET", "/window")

    @classmethod
    def tearDownClass(cls):
        cls.driver.stop()
        cls.till.stop()
        cls.display.stop()

    def setUp(self):
        self.driver.command("POST", "/window", {"handle": self.main_handle})

    def close_from_main(self, label):
        self.driver.command("POST", "/window", {"handle": self.main_handle})
        self.driver.invoke("plugin:window|close", {"label": label})

    def test_iframes_get_no_bridge_even_on_the_applications_own_pages(self):
        kinds = self.driver.execute_async(
            "const done = arguments[0];"
            "const frame = document.createElement('iframe');"
            "frame.onload = () => done([typeof window.__HOST__, typeof frame.contentWindow.__HOST__]);"
            "frame.src = '/login'; document.body.appendChild(frame);")
        self.assertEqual(kinds, ["object", "undefined"])

    def test_a_page_from_another_address_cannot_reach_the_host(self):
        server = http.server.HTTPServer(("127.0.0.1", 0), OutsidePage)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.shutdown)
        self.driver.command("POST", "/url", {"url": f"http://127.0.0.1:{server.server_port}/"})
        try:
            wait_for(lambda: quietly(lambda: self.driver.execute("return document.title")) == "outside", what="the outside page")
            self.assertEqual(self.driver.execute("return typeof window.__HOST__"), "undefined")
            self.assertEqual(self.driver.execute("return typeof window.webkit"), "undefined")
        finally:
            self.driver.command("POST", "/url", {"url": "orvane://localhost/"})
        wait_for(lambda: quietly(lambda: self.driver.execute("return typeof window.__HOST__")) == "object", what="the till again")
        self.assertEqual(self.driver.invoke("greet", {"name": "de vuelta"})[0], "ok")

    def test_unknown_host_commands_are_answered_as_not_found(self):
        self.assertEqual(self.driver.invoke("Greet", {"name": "x"}), ["error", "command Greet not found"])

    def test_window_commands_that_change_a_window_are_refused(self):
        for command in ("plugin:window|set_size", "plugin:window|set_fullscreen", "plugin:window|set_focus",
                        "plugin:window|set_position", "plugin:menu|nothing"):
            self.assertEqual(self.driver.invoke(command, {"label": "main"}),
                             ["error", f"Command {command} not allowed by ACL"])

    def test_only_the_main_window_reaches_the_updater(self):
        answer = self.driver.invoke("plugin:webview|create_webview_window",
                                    {"options": {"label": "DISPLAY9", "url": "/monitors?monitor=9&resolution=1x1"}})
        self.assertEqual(answer, ["ok", None])
        self.addCleanup(self.close_from_main, "DISPLAY9")
        main_answer = self.driver.invoke("plugin:updater|check")
        self.assertNotIn("not allowed by ACL", str(main_answer[1]))

        handles = wait_for(lambda: [h for h in self.driver.command("GET", "/window/handles") if h != self.main_handle],
                           what="the television window")
        self.driver.command("POST", "/window", {"handle": handles[0]})
        wait_for(lambda: quietly(lambda: self.driver.execute("return typeof window.__HOST__")) == "object", what="the bridge")
        self.assertEqual(self.driver.invoke("plugin:updater|check"),
                         ["error", "Command plugin:updater|check not allowed by ACL"])
        self.assertEqual(self.driver.invoke("plugin:app|version"), ["ok", "0.1.36"])
        self.assertEqual(self.driver.invoke("greet", {"name": "tv"})[0], "ok")

    def test_the_framework_lists_windows_and_monitors(self):
        windows = self.driver.invoke("plugin:window|get_all_windows")
        self.assertEqual(windows[0], "ok")
        self.assertIn("main", windows[1])
        status, monitors = self.driver.invoke("plugin:window|available_monitors")
        self.assertEqual(status, "ok")
        self.assertEqual(len(monitors), 1)
        self.assertEqual(monitors[0]["size"], {"width": 1280, "height": 1024})
        self.assertEqual(self.driver.invoke("plugin:window|current_monitor")[1]["name"], monitors[0]["name"])


if __name__ == "__main__":
    unittest.main()
