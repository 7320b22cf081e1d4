"""The till's windows stay the till's: drops, navigations and the context menu never
replace the application's page, page script opens no inspector in a shop's build,
automation needs its one switch, store names stay out of the web view's data, no
nesting of a call crashes the host, and a restart starts the program now on disk."""

import http.server
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import unittest

from till_harness import TILL, Display, PageHandler, Till, WebDriver, WebDriverError, quietly, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
# The drag source and the menu reader use GTK and AT-SPI through Debian's GObject
# bindings (python3-gi), which serve Debian's own Python.
SYSTEM_PYTHON = "/usr/bin/python3"
VARIANTS = os.environ.get("TILL_E2E_BIN", "../../build/tests/e2e")
IDENTIFIER = "bet.velmora.orvane"
TELEVISION = "orvane://localhost/orvane/vistel/games/keno/keno4min"
APP_READY = "return typeof window.__HOST__ === 'object' && document.readyState === 'complete'"
# What a page that tried to leave has had time to do before it is looked at again: the
# load of an outside page on loopback takes a fraction of it.
SETTLE_SECONDS = 3


class OutsideSite(PageHandler):
    """An outside site on loopback that notes every page asked of it."""

    def do_GET(self):
        self.server.asked.append(self.path)
        self.send_page(b"<!doctype html><title>outside</title><p>not the till</p>")


def outside_site(test):
    server = http.server.HTTPServer(("127.0.0.1", 0), OutsideSite)
    server.asked = []
    threading.Thread(target=server.serve_forever, daemon=True).start()
    test.addClassCleanup(server.server_close)
    test.addClassCleanup(server.shutdown)
    return server


def placement(display, window_id):
    """The window's inside on the screen: left, top, width and height."""
    shown = display.run(["xwininfo", "-id", window_id]).stdout
    values = dict(line.strip().split(":", 1) for line in shown.splitlines() if ":" in line)
    return tuple(int(values[key]) for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def driven_till(add_cleanup, executable=TILL):
    """A till with automation in a display of its own, its start page ready, and a driver
    on it: (display, till, driver), each ended through `add_cleanup`."""
    display = Display()
    add_cleanup(display.stop)
    till = Till(executable, display, automation=True)
    add_cleanup(till.stop)
    wait_for(display.windows, what="the main window")
    driver = WebDriver(till)
    add_cleanup(driver.stop)
    wait_for(lambda: quietly(lambda: driver.execute(APP_READY)), what="the start page")
    return display, till, driver


class TillWindowTest(unittest.TestCase):
    """A till with automation in a display of the class's own."""

    @classmethod
    def setUpClass(cls):
        cls.display, cls.till, cls.driver = driven_till(cls.addClassCleanup)
        cls.main_handle = cls.driver.command("GET", "/window")

    def setUp(self):
        self.show(self.main_handle)

    def show(self, handle):
        self.driver.command("POST", "/window", {"handle": handle})

    def assert_bridge_answers(self):
        self.assertEqual(self.driver.invoke("greet", {"name": "caja"})[0], "ok")


class StaysOnItsPages(TillWindowTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # With no operator stored the guard takes the main window to the sign-in page.
        wait_for(lambda: quietly(cls.driver.url) == "orvane://localhost/login", what="the sign-in page")
        wait_for(lambda: quietly(lambda: cls.driver.execute(APP_READY)), what="its bridge")
        cls.site = outside_site(cls)
        cls.outside = f"http://127.0.0.1:{cls.site.server_port}/"
        cls.files = tempfile.mkdtemp(prefix="till-drop-")
        cls.addClassCleanup(shutil.rmtree, cls.files, ignore_errors=True)
        cls.dropped_file = os.path.join(cls.files, "dropped.html")
        with open(cls.dropped_file, "w") as f:
            f.write("<!doctype html><title>dropped</title><input type=password>")

    def open_television(self):
        before = set(self.driver.command("GET", "/window/handles"))
        ids_before = {window_id for window_id, _ in self.display.windows()}
        answer = self.driver.invoke("plugin:webview|create_webview_window", {"options": {
            "label": "DUMMY0", "url": TELEVISION, "x": 0, "y": 0, "width": 640, "height": 480, "focus": False}})
        self.assertEqual(answer, ["ok", None])
        self.addCleanup(lambda: (self.show(self.main_handle), self.driver.invoke("plugin:window|close", {"label": "DUMMY0"})))
        handle = wait_for(lambda: set(self.driver.command("GET", "/window/handles")) - before, what="the television")
        window_id = wait_for(lambda: {i for i, _ in self.display.windows()} - ids_before, what="its X window")
        self.show(handle.pop())
        wait_for(lambda: quietly(lambda: self.driver.execute(APP_READY)), what="the television's page")
        return self.driver.command("GET", "/window"), window_id.pop()

    def centre(self, window_id):
        left, top, width, height = placement(self.display, window_id)
        return left + width // 2, top + height // 2

    def drag(self, kind, address, target_window):
        """Drags `address` as a file, link or text from a drag source of the test's own
        onto the window, with the pointer as a hand would, and waits for the drag's end."""
        source = subprocess.Popen([SYSTEM_PYTHON, os.path.join(HERE, "drag_source.py"), kind, address, "1000", "600"],
                                  env=self.display.env(), stdout=subprocess.PIPE, text=True)
        self.addCleanup(source.stdout.close)
        self.addCleanup(source.wait)
        self.addCleanup(source.kill)
        self.assertEqual(source.stdout.readline().strip(), "ready")
        found = wait_for(lambda: self.display.run(["xdotool", "search", "--name", f"^drag source {kind}$"]).stdout.split(),
                         what="the drag source's window")
        start_x, start_y = self.centre(found[0])
        self.display.run(["xdotool", "windowactivate", "--sync", target_window])
        end_x, end_y = self.centre(target_window)
        self.display.run(["xdotool", "mousemove", "--sync", str(start_x), str(start_y), "mousedown", "1"])
        for step in range(1, 11):
            x = start_x + (end_x - start_x) * step // 10
            y = start_y + (end_y - start_y) * step // 10
            self.display.run(["xdotool", "mousemove", "--sync", str(x), str(y)])
            time.sleep(0.1)
        self.display.run(["xdotool", "mousemove", "--sync", str(end_x + 3), str(end_y + 3)])
        time.sleep(0.3)
        self.display.run(["xdotool", "mouseup", "1"])
        said = [source.stdout.readline().strip() for _ in range(2)]
        self.assertEqual(said[0], "begin", "the drag did not start")
        self.assertTrue(said[1].startswith("end"), said)

    def assert_stays(self, handle, address):
        time.sleep(SETTLE_SECONDS)
        self.show(handle)
        self.assertEqual(self.driver.url(), address)
        self.assertTrue(self.driver.execute(APP_READY))
        self.assert_bridge_answers()

    def test_files_links_and_texts_dropped_on_the_main_window_or_a_television_change_nothing(self):
        main_window = self.display.windows()[0][0]
        television, television_window = self.open_television()
        for handle, window_id in ((self.main_handle, main_window), (television, television_window)):
            self.show(handle)
            address = self.driver.url()
            for kind, dropped in (("file", "file://" + self.dropped_file), ("link", self.outside),
                                  ("text", self.outside)):
                with self.subTest(window=window_id, kind=kind):
                    self.drag(kind, dropped, window_id)
                    self.assert_stays(handle, address)
        self.assertEqual(self.site.asked, [])

    def test_page_script_cannot_take_the_window_to_an_outside_address(self):
        address = self.driver.url()
        handles = self.driver.command("GET", "/window/handles")
        for script in ("window.location = arguments[0]",
                       "window.location.replace(arguments[0])",
                       "const a = document.createElement('a'); a.href = arguments[0]; document.body.append(a); a.click()",
                       "const f = document.createElement('form'); f.action = arguments[0]; document.body.append(f);"
                       " f.submit()",
                       "window.open(arguments[0])",
                       "window.location = 'file:///etc/passwd'",
                       "window.location = 'about:blank'",
                       "window.location = 'data:text/html,<title>data</title>'"):
            with self.subTest(script=script):
                self.driver.execute(script, self.outside)
                time.sleep(SETTLE_SECONDS)
                self.assertEqual(self.driver.url(), address)
                self.assertEqual(self.driver.command("GET", "/window/handles"), handles)
                self.assert_bridge_answers()
        self.assertEqual(self.site.asked, [])
        # The application's own pages stay reachable.
        self.driver.execute("window.location = '/login'")
        wait_for(lambda: quietly(lambda: self.driver.url()) == "orvane://localhost/login", what="the sign-in page")
        wait_for(lambda: quietly(lambda: self.driver.execute(APP_READY)), what="its bridge")


class ContextMenu(TillWindowTest):
    """The entries of the menu the right button opens, read back through the desktop's
    accessibility bus."""

    @classmethod
    def setUpClass(cls):
        cls.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"],
                                   stdout=subprocess.PIPE, text=True)
        cls.addClassCleanup(stop_bus, cls.bus)
        address = cls.bus.stdout.readline().strip()
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
        cls.addClassCleanup(os.environ.pop, "DBUS_SESSION_BUS_ADDRESS", None)
        super().setUpClass()

    def menu_entries(self, x, y):
        """The names of the entries of the menu a right click at x, y in the main window
        opens; [] when none opens."""
        window = self.display.windows()[0][0]
        self.display.run(["xdotool", "windowactivate", "--sync", window])
        left, top, _, _ = placement(self.display, window)
        self.display.run(["xdotool", "mousemove", "--sync", str(left + x), str(top + y), "click", "3"])
        time.sleep(1)
        read = subprocess.run([SYSTEM_PYTHON, os.path.join(HERE, "accessible_menu.py")],
                              env=self.display.env(), capture_output=True, text=True, timeout=60)
        self.display.run(["xdotool", "key", "Escape"])
        self.assertEqual(read.returncode, 0, read.stderr)
        return read.stdout.split("\n")[:-1]

    def test_only_editing_entries_are_offered(self):
        self.driver.execute(
            "document.body.innerHTML = '';"
            "const field = document.createElement('input'); field.value = 'caja uno';"
            "Object.assign(field.style, {position: 'fixed', left: '20px', top: '20px', width: '400px', height: '80px'});"
            "const words = document.createElement('p'); words.textContent = 'Ticket creado correctamente';"
            "Object.assign(words.style, {position: 'fixed', left: '20px', top: '200px', fontSize: '30px'});"
            "const link = document.createElement('a'); link.href = '/login'; link.textContent = 'Ingresar';"
            "Object.assign(link.style, {position: 'fixed', left: '20px', top: '400px', fontSize: '30px'});"
            "document.body.append(field, words, link); field.focus(); field.select();")
        in_field = self.menu_entries(100, 60)
        for entry in ("Cut", "Copy", "Paste", "Select All"):
            self.assertTrue(any(entry in name for name in in_field), (entry, in_field))
        self.driver.execute("getSelection().selectAllChildren(document.querySelector('p'))")
        cases = {"field": in_field, "page": self.menu_entries(600, 600), "selection": self.menu_entries(60, 220),
                 "link": self.menu_entries(40, 420)}
        for place, entries in cases.items():
            for gone in ("Back", "Forward", "Stop", "Reload", "New Window", "Download", "Inspect", "Open Link"):
                with self.subTest(place=place, entry=gone):
                    self.assertFalse(any(gone in name for name in entries), entries)
        self.assertEqual(cases["page"], [])
        self.assert_bridge_answers()


def stop_bus(bus):
    bus.terminate()
    bus.wait()


class ShopBuildInspector(unittest.TestCase):
    """Page script asks for the inspector; only a development build opens one. WebKit
    docks it in the window, under the page, which the page sees as its own height."""

    HEIGHT = "return window.innerHeight"

    def toggle(self, executable):
        """The page's height before the ask, the driver and the display."""
        display, _, driver = driven_till(self.addCleanup, executable)
        height = driver.execute(self.HEIGHT)
        self.assertEqual(driver.invoke("plugin:webview|internal_toggle_devtools", {}), ["ok", None])
        return height, driver, display

    def test_a_development_build_opens_it(self):
        height, driver, _ = self.toggle(TILL)
        wait_for(lambda: driver.execute(self.HEIGHT) < height, what="the inspector under the page")

    def test_a_build_without_developer_tools_opens_none(self):
        height, driver, display = self.toggle(os.path.join(VARIANTS, "orvane-no-developer-tools"))
        time.sleep(SETTLE_SECONDS)
        self.assertEqual(driver.execute(self.HEIGHT), height)
        self.assertEqual(len(display.windows()), 1)
        self.assertEqual(driver.invoke("greet", {"name": "caja"})[0], "ok")


class AutomationSwitch(unittest.TestCase):
    """Tills started with the inspector server named and another value than 1 for the
    switch: a driver's session is refused, or never answered."""

    VALUES = ("0", "", "false", "no")

    def test_only_the_value_1_lets_a_driver_attach(self):
        display = Display()
        self.addCleanup(display.stop)
        tills = {value: Till(TILL, display, automation=True, env={"ORVANE_AUTOMATION": value}) for value in self.VALUES}
        for till in tills.values():
            self.addCleanup(till.stop)
        wait_for(lambda: len(display.windows()) == len(tills), what="their main windows")
        outcomes = {}

        def attach(value):
            try:
                WebDriver(tills[value], timeout=30).stop()
                outcomes[value] = "attached"
            except (WebDriverError, OSError):
                outcomes[value] = "not attached"

        attempts = [threading.Thread(target=attach, args=(value,)) for value in tills]
        for attempt in attempts:
            attempt.start()
        for attempt in attempts:
            attempt.join()
        for value, till in tills.items():
            with self.subTest(value=value):
                self.assertEqual(outcomes[value], "not attached")
                self.assertIsNone(till.process.poll())


class StoreNames(TillWindowTest):
    def web_view_folder(self):
        return os.path.join(self.till.home, "data", IDENTIFIER, "webview")

    def test_no_store_is_named_inside_the_web_views_own_data(self):
        self.driver.execute("localStorage.setItem('kept', 'yes')")
        wait_for(lambda: os.path.isdir(self.web_view_folder()), what="the web view's data folder")
        for path in ("webview", "./webview", "webview/localstorage/orvane_localhost_0.localstorage",
                     "webview//./storage/salt"):
            with self.subTest(path=path):
                answer = self.driver.invoke("plugin:store|load", {"path": path})
                self.assertEqual(answer, ["error", f'store path not allowed: "{path}" (it is in the web view\'s own data)'])
        self.assertTrue(os.path.isdir(self.web_view_folder()))
        self.assertEqual(self.driver.execute("return localStorage.getItem('kept')"), "yes")
        # A name beside it is a store like any other.
        loaded = self.driver.invoke("plugin:store|load", {"path": "webview2.json"})
        self.assertEqual(loaded[0], "ok")


class DeepCalls(TillWindowTest):
    # The call's text as page script could post it, written without JSON.stringify (which
    # itself gives up far sooner), and the relay's answer to it.
    POST = ("const done = arguments[arguments.length - 1];"
            "const [id, head, open, inside, close, depth, tail] = arguments;"
            "const text = head + open.repeat(depth) + inside + close.repeat(depth) + tail;"
            "document.addEventListener('orvane-host-reply', (event) => {"
            "  if (event.detail.startsWith(id + ' ')) done(event.detail.slice(String(id).length + 1));"
            "});"
            "document.dispatchEvent(new CustomEvent('orvane-host-call', { detail: text }));")

    def test_calls_nested_past_the_bound_are_refused_and_the_host_answers_on(self):
        refusal = "0a call may nest arrays and objects at most 512 deep"
        objects = self.driver.execute_async(self.POST, 900001, '{"id":900001,"cmd":"greet","args":{"name":',
                                            '{"a":', "1", "}", 100000, "}}")
        self.assertEqual(objects, refusal)
        arrays = self.driver.execute_async(self.POST, 900002, '{"id":900002,"cmd":"save_file_tmp","args":{"buffer":',
                                           "[", "", "]", 200000, "}}")
        self.assertEqual(arrays, refusal)
        self.assert_bridge_answers()
        self.assertIsNone(self.till.process.poll())
        # At the bound (the call's object, its arguments and 510 arrays) the call is read, and
        # answered by its command.
        at_bound = self.driver.execute_async(self.POST, 900003, '{"id":900003,"cmd":"save_file_tmp","args":{"buffer":',
                                             "[", "", "]", 510, "}}")
        self.assertTrue(at_bound.startswith("0") and "512" not in at_bound, at_bound)


class RestartAfterAnUpdate(unittest.TestCase):
    """The program's file is replaced as an update replaces it, then page script restarts."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="till-installed-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.installed = os.path.join(self.folder, "orvane")
        shutil.copy2(TILL, self.installed)
        self.display, self.till, self.driver = driven_till(self.addCleanup, self.installed)

    def test_the_new_program_starts_and_this_one_ends(self):
        marker = os.path.join(self.folder, "started")
        replacement = self.installed + ".new"
        # The new version: it says it started, then runs the till without automation.
        with open(replacement, "w") as f:
            f.write(f"#!/bin/sh\necho $$ > '{marker}'\n"
                    f"exec env -u ORVANE_AUTOMATION -u WEBKIT_INSPECTOR_SERVER '{os.path.abspath(TILL)}'\n")
        os.chmod(replacement, 0o755)
        os.replace(replacement, self.installed)
        try:
            self.driver.execute("setTimeout(() => window.__HOST__.invoke('plugin:process|restart'), 100); return null")
        except WebDriverError:
            pass
        pid = int(wait_for(lambda: read_text(marker), what="the new program"))
        self.addCleanup(end_process, pid)
        code, _, _ = self.till.wait(timeout=60)
        self.assertEqual(code, 0)
        wait_for(lambda: self.display.run(["xdotool", "search", "--pid", str(pid), "--name", "."]).stdout.strip(),
                 what="the new till's window")
        self.assertTrue(running(pid))

    def test_a_program_that_cannot_start_leaves_this_one_running(self):
        os.remove(self.installed)
        answer = self.driver.invoke("plugin:process|restart")
        self.assertEqual(answer, ["error", f"the program {self.installed} could not be started: "
                                           f"Failed to execute child process “{self.installed}” (No such file or directory)"])
        self.assertEqual(self.driver.invoke("greet", {"name": "caja"})[0], "ok")
        self.assertIsNone(self.till.process.poll())
        with open(self.till.err_path) as err:
            self.assertIn(f"restart failed: the program {self.installed} could not be started", err.read())


def read_text(path):
    """The file's text, stripped; "" while there is none."""
    try:
        with open(path) as f:
            return f.read().strip()
    except FileNotFoundError:
        return ""


def running(pid):
    """Whether the process runs (an ended one waiting for its parent to reap it does not)."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


def end_process(pid):
    """Ends a process this test started but is not the parent of, and waits for it to go."""
    try:
        os.kill(pid, signal.SIGTERM)
        wait_for(lambda: not running(pid), timeout=10, what="the process's end")
    except ProcessLookupError:
        pass
    except TimeoutError:
        os.kill(pid, signal.SIGKILL)


if __name__ == "__main__":
    unittest.main()
