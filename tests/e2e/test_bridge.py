"""The command bridge in the real executable: who may reach the host, and how."""

import http.server
import threading
import unittest

from till_harness import TILL, Display, PageHandler, Till, WebDriver, quietly, wait_for


DOMAIN = "velmora.bet"


class OutsidePage(PageHandler):
    def do_GET(self):
        if self.path.startswith("/redirect"):
            self.send_response(302)
            self.send_header("Location", f"http://127.0.0.1:{self.server.server_port}/")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        body = b"<!doctype html><title>outside</title><p>not the till</p>"
        if self.path.startswith("/listening"):
            # What any script of an outside page could do: hear the DOM event the bridge's relay uses.
            body += (b"<script>window.heard = [];"
                     b"document.addEventListener('orvane-host-event', (e) => window.heard.push(e.detail));</script>")
        self.send_page(body)


class Bridge(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = Display()
        cls.addClassCleanup(cls.display.stop)
        cls.till = Till(TILL, cls.display, automation=True)
        cls.addClassCleanup(cls.till.stop)
        wait_for(cls.display.windows, what="the main window")
        cls.driver = WebDriver(cls.till)
        cls.addClassCleanup(cls.driver.stop)
        wait_for(lambda: cls.driver.execute("return document.readyState") == "complete", what="the start page")
        cls.main_handle = cls.driver.command("GET", "/window")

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

    LISTEN = ("const done = arguments[arguments.length - 1];"
              "window.heard = window.heard || [];"
              "const id = window.__HOST__.registerCallback((event) => window.heard.push(event));"
              "window.__HOST__.invoke('plugin:event|listen', {event: arguments[0], handler: id})"
              ".then(() => done(id), (e) => done(String(e)));")

    def show(self, handle):
        self.driver.command("POST", "/window", {"handle": handle})

    def load(self, url, ready):
        self.driver.command("POST", "/url", {"url": url})
        wait_for(lambda: quietly(lambda: self.driver.execute(ready)), what=url)

    def emit_from(self, handle, *events):
        """Emits each event to every window and to main, from the page of `handle`."""
        self.show(handle)
        for event in events:
            self.assertEqual(self.driver.invoke("plugin:event|emit", {"event": event, "payload": "for all"}), ["ok", None])
            self.assertEqual(self.driver.invoke("plugin:event|emit_to", {"event": event, "target": {"label": "main"},
                                                                         "payload": "for main"}), ["ok", None])
        self.show(self.main_handle)

    def heard_two(self, script):
        """What the page heard once it has heard two events (emit and emit_to), or more."""
        def two_or_more():
            seen = self.driver.execute(script)
            return seen if len(seen) >= 2 else None

        return wait_for(two_or_more, what="the events")

    def test_host_events_reach_only_the_applications_own_pages(self):
        server = http.server.HTTPServer(("127.0.0.1", 0), OutsidePage)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.shutdown)
        answer = self.driver.invoke("plugin:webview|create_webview_window",
                                    {"options": {"label": "emitter", "url": "/monitors", "focus": False}})
        self.assertEqual(answer, ["ok", None])
        self.addCleanup(self.close_from_main, "emitter")
        emitter = wait_for(lambda: [h for h in self.driver.command("GET", "/window/handles") if h != self.main_handle],
                           what="the emitting window")[0]
        self.show(emitter)
        wait_for(lambda: quietly(lambda: self.driver.execute("return typeof window.__HOST__")) == "object", what="its bridge")
        self.show(self.main_handle)
        app_ready = "return typeof window.__HOST__ === 'object'"
        heard = "return window.heard.map((e) => [e.event, e.payload])"

        old_callback = self.driver.execute_async(self.LISTEN, "ping")
        self.assertIsInstance(old_callback, int)
        self.emit_from(emitter, "ping")
        self.assertEqual(self.heard_two(heard), [["ping", "for all"], ["ping", "for main"]])

        self.addCleanup(self.load, "orvane://localhost/", app_ready)
        self.load(f"http://127.0.0.1:{server.server_port}/listening", "return document.title === 'outside'")
        self.emit_from(emitter, "ping")
        self.assertEqual(self.driver.execute("return window.heard"), [])

        # Back on an application page: the old listener is gone even where its callback number is taken again.
        self.load("orvane://localhost/", app_ready)
        self.driver.execute("window.stale = [];"
                            "while (window.__HOST__.registerCallback((e) => window.stale.push(e)) < arguments[0]);",
                            old_callback)
        self.assertIsInstance(self.driver.execute_async(self.LISTEN, "pong"), int)
        self.emit_from(emitter, "ping", "pong")
        self.assertEqual(self.heard_two(heard), [["pong", "for all"], ["pong", "for main"]])
        self.assertEqual(self.driver.execute("return window.stale"), [])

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

    def test_host_commands_answer_exactly_through_the_bridge(self):
        sentence = "! You've been greeted from the host."
        cases = [
            ("greet", {"name": " Ana  María "}, ["ok", "Hello,  Ana  María " + sentence]),
            ("greet", {"name": ""}, ["ok", "Hello, " + sentence]),
            ("greet", {"name": "x", "extra": [1, 2]}, ["ok", "Hello, x" + sentence]),
            ("gReet", {"name": "x"}, ["error", "command gReet not found"]),
            ("greet!", {"name": "x"}, ["error", "command greet! not found"]),
            ("generate_keno4min_pdfx", {}, ["error", "command generate_keno4min_pdfx not found"]),
            ("print_pdf", {"buffer": [1]}, ["error", "command print_pdf missing required key device"]),
        ]
        for name, args, expected in cases:
            with self.subTest(name=name, args=args):
                self.assertEqual(self.driver.invoke(name, args), expected)
        for element in (256, -1, 1.5):
            with self.subTest(element=element):
                status, text = self.driver.invoke("print_pdf", {"device": "x", "buffer": [0, element]})
                self.assertEqual(status, "error")
                self.assertTrue(text.startswith("invalid args `buffer` for command `print_pdf`: "), text)

    def fetch(self, url):
        return self.driver.invoke("plugin:http|fetch",
                                  {"clientConfig": {"method": "GET", "url": url, "headers": [], "data": None}})

    def test_page_script_reaches_only_the_addresses_of_the_http_scope(self):
        allowed = ["http://localhost:1", "http://localhost:65535/x?y", f"https://api.{DOMAIN}/v1",
                   f"https://a.b.{DOMAIN}/", f"https://API.{DOMAIN.upper()}/v1"]
        refused = ["http://127.0.0.1/", f"https://{DOMAIN}/", f"http://api.{DOMAIN}/v1",
                   f"https://x.{DOMAIN}@evil.test/", f"https://x.{DOMAIN}.evil.test/", f"https://x.{DOMAIN}:8443/",
                   f"https://x.{DOMAIN}./", f"https://evil{DOMAIN}/", f"https://x\\.{DOMAIN}\\@evil.test/",
                   "https://x.velmora\uff0ebet/", "file:///etc/passwd", "ftp://localhost/"]
        for url in allowed:
            with self.subTest(url=url):
                status, rid = self.fetch(url)
                self.assertEqual(status, "ok", rid)
                self.driver.invoke("plugin:http|fetch_cancel", {"rid": rid})
        for url in refused:
            with self.subTest(url=url):
                status, text = self.fetch(url)
                self.assertEqual(status, "error")
                self.assertTrue(text.startswith("url not allowed on the configured scope: "), text)

    def test_a_redirect_out_of_the_scope_is_refused_and_not_followed(self):
        server = http.server.HTTPServer(("127.0.0.1", 0), OutsidePage)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.shutdown)
        status, rid = self.fetch(f"http://localhost:{server.server_port}/redirect")
        self.assertEqual(status, "ok", rid)
        status, text = self.driver.invoke("plugin:http|fetch_send", {"rid": rid})
        self.assertEqual((status, text), ("error", f"url not allowed on the configured scope: http://127.0.0.1:{server.server_port}/"))

    def test_the_opener_refuses_addresses_outside_its_scope(self):
        for url in ("file:///etc/passwd", "javascript:alert(1)", "smb://host/share"):
            with self.subTest(url=url):
                self.assertEqual(self.driver.invoke("plugin:opener|open_url", {"url": url}),
                                 ["error", f"Not allowed to open url {url}"])

    def test_namespaces_the_till_does_not_use_answer_that_the_host_does_not_support_them(self):
        status, text = self.driver.invoke("plugin:tray|new", {})
        self.assertEqual(status, "error")
        self.assertIn("does not support tray", text)
        self.assertEqual(self.driver.invoke("plugin:path|join", {"paths": ["/a", "b", "../c"]}), ["ok", "/a/c"])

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
