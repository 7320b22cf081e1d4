"""Start-up and the main window's life, with the real executable."""

import http.server
import os
import threading
import unittest

from till_harness import TILL, Display, PageHandler, Till, WebDriver, quietly, wait_for

VARIANTS = os.environ.get("TILL_E2E_BIN", "../../build/tests/e2e")


class NormalStart(unittest.TestCase):
    def setUp(self):
        self.display = Display()
        self.till = Till(TILL, self.display, automation=True)
        self.addCleanup(self.display.stop)
        self.addCleanup(self.till.stop)
        self.window = wait_for(self.display.windows, what="the main window")[0][0]

    def test_opens_one_square_window_titled_with_the_product_name_on_the_start_page(self):
        driver = WebDriver(self.till)
        self.addCleanup(driver.stop)
        wait_for(lambda: driver.execute("return document.readyState") == "complete", what="the start page")
        self.assertEqual([title for _, title in self.display.windows()], ["orvane"])
        self.assertEqual(self.display.geometry(self.window), (800, 800))
        self.assertTrue(driver.url().startswith("orvane://localhost/"))
        icon = self.display.run(["xprop", "-id", self.window, "_NET_WM_ICON"]).stdout
        self.assertIn("Icon (32 x 32)", icon)

    def test_closing_the_main_window_ends_the_process_with_exit_code_0(self):
        self.display.close_window(self.window)
        code, _, _ = self.till.wait()
        self.assertEqual(code, 0)

    def test_closing_the_main_window_takes_a_second_window_with_it(self):
        driver = WebDriver(self.till)
        self.addCleanup(driver.stop)
        answer = driver.invoke("plugin:webview|create_webview_window",
                               {"options": {"label": "DUMMY1", "url": "/orvane/vistel/games/keno/keno4min", "width": 300, "height": 200}})
        self.assertEqual(answer, ["ok", None])
        wait_for(lambda: len(self.display.windows()) == 2, what="the second window")
        self.display.close_window(self.window)
        code, _, _ = self.till.wait()
        self.assertEqual(code, 0)
        self.assertEqual(self.display.windows(), [])

    def test_closing_another_window_leaves_the_main_window_running(self):
        driver = WebDriver(self.till)
        self.addCleanup(driver.stop)
        driver.invoke("plugin:webview|create_webview_window", {"options": {"label": "DUMMY1", "url": "/monitors?monitor=1"}})
        second = wait_for(lambda: [w for w, _ in self.display.windows() if w != self.window], what="the second window")[0]
        self.display.close_window(second)
        wait_for(lambda: len(self.display.windows()) == 1, what="the second window to go")
        self.assertIsNone(self.till.process.poll())
        self.assertEqual(driver.invoke("greet", {"name": "x"})[0], "ok")

    def test_process_exit_ends_with_the_code_asked_for(self):
        driver = WebDriver(self.till)
        self.addCleanup(driver.stop)
        driver.exit_till(7)
        code, _, _ = self.till.wait()
        self.assertEqual(code, 7)


class LanguageHeard(PageHandler):
    """A page that keeps the languages the web view asked for."""

    def do_GET(self):
        self.server.languages = self.headers.get("Accept-Language")
        self.send_page(b"<!doctype html><title>heard</title>")


class SpanishWebView(unittest.TestCase):
    """The shop is Colombian: page script formats in es-CO on a machine of any locale."""

    SEEN = ("return [navigator.language, Intl.DateTimeFormat().resolvedOptions().locale,"
            " Intl.NumberFormat().resolvedOptions().locale, (50075).toLocaleString(),"
            " new Date(2026, 11, 16).toLocaleDateString()]")

    def test_pages_see_colombian_spanish_whatever_the_process_locale(self):
        server = http.server.HTTPServer(("127.0.0.1", 0), LanguageHeard)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.shutdown)
        for process_locale in ("C", "en_US.UTF-8"):
            with self.subTest(process_locale=process_locale):
                display = Display()
                self.addCleanup(display.stop)
                till = Till(TILL, display, automation=True, env={"LANG": process_locale, "LC_ALL": process_locale})
                self.addCleanup(till.stop)
                driver = WebDriver(till)
                self.addCleanup(driver.stop)
                wait_for(lambda: quietly(lambda: driver.execute("return document.readyState")) == "complete", what="the start page")
                self.assertEqual(driver.execute(self.SEEN), ["es-CO", "es-CO", "es-CO", "50.075", "16/12/2026"])
                server.languages = None
                driver.command("POST", "/url", {"url": f"http://127.0.0.1:{server.server_port}/"})
                wait_for(lambda: server.languages, what="the page's request")
                self.assertEqual(server.languages.replace(" ", ""), "es-CO,es;q=0.90")


class BrokenBuilds(unittest.TestCase):
    """Variant builds whose packaged configuration is faulty never show a window."""

    def run_variant(self, variant):
        display = Display()
        self.addCleanup(display.stop)
        till = Till(os.path.join(VARIANTS, f"orvane-{variant}"), display)
        self.addCleanup(till.stop)
        code, _, err = till.wait()
        self.assertEqual(display.windows(), [])
        return code, err

    def test_without_the_main_window_setup_fails(self):
        code, err = self.run_variant("no-main")
        self.assertEqual(code, 101)
        self.assertIn("thread 'main' failed at src/", err)
        self.assertIn("the main window `main` does not exist", err)

    def test_a_context_that_cannot_be_built_reports_its_thread_and_the_creation_line(self):
        code, err = self.run_variant("bad-version")
        self.assertEqual(code, 101)
        lines = err.splitlines()
        self.assertIn("thread 'app-context' failed at src/", lines[0])
        self.assertIn('not a semantic version: "0.1.x"', err)
        self.assertEqual(lines[-1], "failed to create the generated application context")

    def test_an_unreadable_updater_section_stops_the_build(self):
        code, err = self.run_variant("bad-updater")
        self.assertEqual(code, 101)
        self.assertIn("error while running the application", err)
        self.assertIn("updater", err)


if __name__ == "__main__":
    unittest.main()
