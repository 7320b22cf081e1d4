"""Runs the real till executable in a real X display for end-to-end tests.

Every run gets its own display (Xvfb with openbox, so that close requests arrive
as they do on a desktop), its own HOME and XDG folders, and, when asked for, a
WebKitWebDriver session attached to the till's own windows. `SimulatorTest`
adds the peers of a signed-in till: the back-office simulator and an SNTP server.
"""

import base64
import http.server
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import unittest
import urllib.error
import urllib.request

TILL = os.environ.get("TILL_EXE", "../../build/orvane")
BUILD = os.environ.get("TILL_BUILD_DIR", "../../build")
SIMULATOR = os.path.join(BUILD, "tools", "backoffice-sim", "backoffice-sim")
SNTP_SERVER = os.path.join(BUILD, "tools", "sntp-server", "sntp-server")
OUTPUT = os.environ.get("TILL_E2E_OUTPUT", os.path.join(BUILD, "e2e-output"))
# The port the front end of a default build talks to; a build for another address names its own.
SIMULATOR_PORT = int(os.environ.get("TILL_SIMULATOR_PORT", "8787"))
ENTER = "\ue007"  # the Enter key, as WebDriver names it


class PageHandler(http.server.BaseHTTPRequestHandler):
    """Answers a loopback web server's requests with HTML pages, and logs nothing."""

    def send_page(self, body):
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


# Generous by default: these machines are shared, and a loaded one can take many seconds to start
# a display, a web process or a driver. A wait ends as soon as its condition holds.
def wait_for(predicate, timeout=60.0, interval=0.1, what="condition"):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    raise TimeoutError(f"timed out waiting for {what}")


def settled(read, expected, timeout=10.0):
    """What read() gives once it gives expected, or what it gives when the time is up."""
    deadline = time.monotonic() + timeout
    while True:
        value = read()
        if value == expected or time.monotonic() > deadline:
            return value
        time.sleep(0.1)


def stop_process(process, timeout=5):
    """Asks a child process to end, kills it if it has not within `timeout` seconds, and reaps it."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def quietly(call):
    """The call's value, or None while the page cannot answer (loading, navigating)."""
    try:
        return call()
    except WebDriverError:
        return None


class Display:
    """An Xvfb server with openbox on a display number of its own."""

    def __init__(self, size="1280x1024x24"):
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", size, "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        if not number:
            stop_process(self.xvfb)
            raise RuntimeError("Xvfb did not start")
        self.name = f":{number}"
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env(),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_for(lambda: self.run(["wmctrl", "-m"]).returncode == 0, what="the window manager")
        except BaseException:
            self.stop()
            raise

    def env(self):
        return {**os.environ, "DISPLAY": self.name}

    def run(self, argv):
        return subprocess.run(argv, env=self.env(), capture_output=True, text=True)

    def windows(self):
        """The managed top-level windows as (id, title) pairs."""
        listing = self.run(["wmctrl", "-l"])
        result = []
        for line in listing.stdout.splitlines():
            parts = line.split(None, 3)
            if len(parts) >= 3:
                result.append((parts[0], parts[3] if len(parts) == 4 else ""))
        return result

    def geometry(self, window_id):
        info = self.run(["xwininfo", "-id", window_id]).stdout
        values = {}
        for line in info.splitlines():
            line = line.strip()
            for key in ("Width", "Height"):
                if line.startswith(key + ":"):
                    values[key.lower()] = int(line.split(":")[1])
        return values["width"], values["height"]

    def close_window(self, window_id):
        """Asks the window to close as its close button would."""
        self.run(["wmctrl", "-i", "-c", window_id])

    def stop(self):
        for process in (self.wm, self.xvfb):
            stop_process(process)


class Till:
    """The till executable (or another program of the benchmarks, with its `args`)
    started in a display, with its own home folder."""

    def __init__(self, executable, display, automation=False, env=None, args=()):
        self.home = tempfile.mkdtemp(prefix="till-home-")
        self.inspector_port = free_port() if automation else None
        environment = {
            **display.env(),
            "HOME": self.home,
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "runtime"),
            "TMPDIR": os.path.join(self.home, "tmp"),
        }
        for folder in ("data", "cache", "config", "runtime", "tmp"):
            os.makedirs(os.path.join(self.home, folder), mode=0o700)
        # These displays have only Mesa's software rasteriser, which now and then crashes
        # the web process in WebKit's Skia GPU painting threads: pages paint on the CPU here.
        environment["WEBKIT_SKIA_ENABLE_CPU_RENDERING"] = "1"
        if automation:
            environment["ORVANE_AUTOMATION"] = "1"
            environment["WEBKIT_INSPECTOR_SERVER"] = f"127.0.0.1:{self.inspector_port}"
        environment.update(env or {})
        self.started = time.monotonic()
        # The streams go to files: a pipe nobody reads would stall a till that writes a lot.
        self.out_path, self.err_path = os.path.join(self.home, "stdout"), os.path.join(self.home, "stderr")
        with open(self.out_path, "w") as out, open(self.err_path, "w") as err:
            self.process = subprocess.Popen([executable, *args], env=environment, stdout=out, stderr=err)

    def wait(self, timeout=20):
        """The exit code, and what the till wrote to its two streams."""
        self.process.wait(timeout=timeout)
        with open(self.out_path) as out, open(self.err_path) as err:
            return self.process.returncode, out.read(), err.read()

    def stop(self):
        stop_process(self.process)
        shutil.rmtree(self.home, ignore_errors=True)


class WebDriver:
    """A W3C WebDriver session on WebKitWebDriver, attached to a running till."""

    def __init__(self, target, timeout=60):
        """`target` is a Till started with automation, or the inspector port of any program;
        `timeout` bounds each request, in seconds."""
        inspector_port = target if isinstance(target, int) else target.inspector_port
        self.timeout = timeout
        self.port = free_port()
        self.driver = subprocess.Popen(
            ["WebKitWebDriver", f"--port={self.port}", f"--target=127.0.0.1:{inspector_port}"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.base = f"http://127.0.0.1:{self.port}"
        try:
            wait_for(self._ready, what="WebKitWebDriver")
            session = self._request("POST", "/session", {"capabilities": {"alwaysMatch": {}}})
        except BaseException:
            self.driver.kill()
            self.driver.wait()
            raise
        self.session = session["sessionId"]

    def _ready(self):
        try:
            return self._request("GET", "/status").get("ready", False)
        except (urllib.error.URLError, ConnectionError, json.JSONDecodeError):
            return False

    def _request(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=self.timeout) as answer:
                return json.loads(answer.read() or b"{}").get("value", {})
        except urllib.error.HTTPError as error:
            payload = json.loads(error.read() or b"{}").get("value", {})
            raise WebDriverError(payload.get("error"), payload.get("message")) from None

    def command(self, method, path, body=None):
        return self._request(method, f"/session/{self.session}{path}", body)

    def execute(self, script, *args):
        return self.command("POST", "/execute/sync", {"script": script, "args": list(args)})

    def execute_async(self, script, *args):
        return self.command("POST", "/execute/async", {"script": script, "args": list(args)})

    def invoke(self, name, args=None):
        """Calls the host through the page's bridge: ("ok", value) or ("error", text)."""
        return self.execute_async(
            "const done = arguments[arguments.length - 1];"
            "window.__HOST__.invoke(arguments[0], arguments[1])"
            ".then(v => done(['ok', v]), e => done(['error', String(e)]));",
            name, args or {})

    def url(self):
        return self.command("GET", "/url")

    def exit_till(self, code):
        """Asks the till to end with `code`. The page goes with the process, so the
        driver's answer to this script may be lost: that is the expected outcome."""
        try:
            self.execute("setTimeout(() => window.__HOST__.invoke('plugin:process|exit', {code: arguments[0]}), 100);"
                         "return null", code)
        except WebDriverError:
            pass

    ELEMENT = "element-6066-11e4-a52e-4f735466cecf"

    def find(self, css):
        """The first element matching `css`, or None."""
        found = self.command("POST", "/elements", {"using": "css selector", "value": css})
        return found[0][self.ELEMENT] if found else None

    def click(self, element):
        self.command("POST", f"/element/{element}/click", {})

    def type_into(self, element, text):
        self.command("POST", f"/element/{element}/value", {"text": text})

    def press(self, key):
        """Presses and releases one key on the window, wherever the focus is."""
        self.command("POST", "/actions", {"actions": [{"type": "key", "id": "keyboard", "actions": [
            {"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]}]})

    def page_text(self):
        return self.execute("return document.body ? document.body.innerText : ''")

    def screenshot(self, path):
        with open(path, "wb") as f:
            f.write(base64.b64decode(self.command("GET", "/screenshot")))

    def stop(self):
        try:
            self._request("DELETE", f"/session/{self.session}")
        except Exception:
            pass
        stop_process(self.driver)


class WebDriverError(Exception):
    def __init__(self, error, message):
        super().__init__(f"{error}: {message}")
        self.error = error


class SntpServer:
    """Our SNTP server on a free loopback port, its clock `offset_ms` from this machine's."""

    def __init__(self, offset_ms=0, executable=SNTP_SERVER):
        self.process = subprocess.Popen([executable, "--port", "0", "--offset-ms", str(offset_ms)],
                                        stdout=subprocess.PIPE, text=True)
        self.port = int(self.process.stdout.readline().strip())

    def till_env(self):
        """What points a till's clock at this server."""
        return {"ORVANE_TIME_SERVER": f"127.0.0.1:{self.port}"}

    def stop(self):
        stop_process(self.process)


def start_simulator(flags=(), executable=SIMULATOR, port=SIMULATOR_PORT):
    """The back-office simulator on its port, once it listens."""
    process = subprocess.Popen([str(executable), "--port", str(port), *flags], stdout=subprocess.PIPE, text=True)
    # It prints its port once it listens, and nothing when it cannot (its error goes to stderr):
    # a till of this test must not talk to another test's simulator on the same port.
    if not process.stdout.readline().strip():
        process.wait()
        raise RuntimeError(f"the back-office simulator did not start on port {port} (exit code {process.returncode})")
    return process


class SimulatorTest(unittest.TestCase):
    """Tests of tills against a back-office simulator of the class's own, started with
    `SIMULATOR_FLAGS`, in a display of the class's own. The tills take their time from
    an SNTP server on loopback: the host asks for it on its main thread, so a time server
    out of reach would hold the till's windows on every ask."""

    SIMULATOR_FLAGS = ()
    DISPLAY = Display

    # Each peer is stopped by a class cleanup, which unittest runs even when a later step of
    # setUpClass fails: a simulator left behind would hold the port of every class after it.
    @classmethod
    def setUpClass(cls):
        os.makedirs(OUTPUT, exist_ok=True)
        cls.simulator = start_simulator(cls.SIMULATOR_FLAGS)
        cls.addClassCleanup(stop_process, cls.simulator, timeout=10)
        cls.sntp = SntpServer()
        cls.addClassCleanup(cls.sntp.stop)
        cls.display = cls.DISPLAY()
        cls.addClassCleanup(cls.display.stop)

    def start(self):
        """A till on the class's display and a WebDriver session on it, both ended after the test."""
        till = Till(TILL, self.display, automation=True, env=self.sntp.till_env())
        self.addCleanup(till.stop)
        wait_for(self.display.windows, what="the main window")
        driver = WebDriver(till)
        self.addCleanup(driver.stop)
        self.till = till
        return till, driver

    def report_till(self):
        """Prints whether the test's till still runs and the end of what it wrote, for a failure's record."""
        print("till exit status:", self.till.process.poll())
        with open(self.till.err_path, errors="replace") as err:
            print("till stderr (end):", "".join(err.readlines()[-30:]))
