"""What the store's end-to-end tests need beside the harness: a data folder that
outlives one run of the till, runs of the till on it, and a Secret Service of the
test's own (a private session bus with an unlocked GNOME keyring).
"""

import glob
import json
import os
import shutil
import signal
import subprocess
import tempfile

from till_harness import Till, WebDriver, WebDriverError, stop_process, wait_for

TILL = os.environ.get("TILL_EXE", "../../build/orvane")
IDENTIFIER = "bet.velmora.orvane"


def quietly(call):
    """The call's value, or None while a page is still loading."""
    try:
        return call()
    except WebDriverError:
        return None


class DataHome:
    """An XDG_DATA_HOME of the test's own, kept from one run of the till to the next."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="till-data-")
        self.folder = os.path.join(self.path, IDENTIFIER)
        self.store_file = os.path.join(self.folder, "store.bin")
        self.key_file = os.path.join(self.folder, "store.key")

    def store_text(self):
        """The store file's text, or None while there is none."""
        try:
            with open(self.store_file, encoding="utf-8") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def stored(self):
        """The store file's keys, or None while there is none. A file that is not
        JSON raises: the store must never leave one."""
        text = self.store_text()
        return None if text is None else json.loads(text)

    def kept_aside(self):
        return sorted(glob.glob(self.store_file + ".damaged-*"))

    def temporaries(self):
        return sorted(glob.glob(os.path.join(self.folder, ".store.bin.*")))

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


class SecretService:
    """A D-Bus session bus with a GNOME keyring daemon whose login collection is made
    and unlocked at start, as a desktop login does; all in a folder of its own."""

    LOGIN = "/org/freedesktop/secrets/collection/login"

    def __init__(self, display=None):
        """With a display, prompts the keyring opens (its password asks) appear on it,
        as they would over a till on a desktop."""
        self.root = tempfile.mkdtemp(prefix="till-keyring-")
        for folder in ("home", "data", "config", "cache", "runtime"):
            os.makedirs(os.path.join(self.root, folder), mode=0o700)
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": os.path.join(self.root, "home"),
            "XDG_DATA_HOME": os.path.join(self.root, "data"),
            "XDG_CONFIG_HOME": os.path.join(self.root, "config"),
            "XDG_CACHE_HOME": os.path.join(self.root, "cache"),
            "XDG_RUNTIME_DIR": os.path.join(self.root, "runtime"),
        }
        if display is not None:
            self.env["DISPLAY"] = display.name
        self.prompt_watch = None
        read_fd, write_fd = os.pipe()
        self.bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", f"--address=unix:path={self.root}/bus",
             f"--print-address={write_fd}"],
            pass_fds=(write_fd,), env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            self.address = pipe.readline().strip()
        if not self.address:
            self.stop()
            raise RuntimeError("the session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.address
        # --unlock reads the login password from standard input and makes the collection.
        self.keyring = subprocess.Popen(
            ["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
            stdin=subprocess.PIPE, env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.keyring.stdin.write(b"till-test-login")
        self.keyring.stdin.close()
        try:
            wait_for(self._ready, what="the Secret Service")
        except TimeoutError:
            self.stop()
            raise

    def _dbus(self, *argv):
        return subprocess.run(["dbus-send", "--session", "--print-reply", *argv],
                              env=self.env, capture_output=True, text=True).stdout

    def _ready(self):
        # Asked before the daemon owns its name, the bus would start another one by activation.
        owned = self._dbus("--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets")
        return "boolean true" in owned and "/collection/" in self._dbus(
            "--dest=org.freedesktop.secrets", "/org/freedesktop/secrets",
            "org.freedesktop.Secret.Service.ReadAlias", "string:default")

    def lock(self):
        """Locks the login collection, as a session with automatic log-in leaves it."""
        self._dbus("--dest=org.freedesktop.secrets", "/org/freedesktop/secrets",
                   "org.freedesktop.Secret.Service.Lock", f"array:objpath:{self.LOGIN}")
        wait_for(lambda: "boolean true" in self._dbus(
            "--dest=org.freedesktop.secrets", self.LOGIN, "org.freedesktop.DBus.Properties.Get",
            "string:org.freedesktop.Secret.Collection", "string:Locked"), what="the login collection locked")

    def watch_prompts(self):
        """From now on notes every call on the bus that shows a keyring prompt."""
        self.prompt_log = os.path.join(self.root, "prompts.log")
        with open(self.prompt_log, "w") as log:
            self.prompt_watch = subprocess.Popen(
                ["dbus-monitor", "--address", self.address, "interface='org.freedesktop.Secret.Prompt'"],
                env=self.env, stdout=log, stderr=subprocess.DEVNULL)
        # The monitor's own greeting shows it is in place.
        wait_for(lambda: os.path.getsize(self.prompt_log) > 0, what="the bus monitor")

    def prompts(self):
        """The prompt calls noted since watch_prompts."""
        with open(self.prompt_log, encoding="utf-8", errors="replace") as log:
            return [line for line in log if "interface=org.freedesktop.Secret.Prompt" in line]

    def items(self):
        """The keyring's items for the till, as secret-tool lists them."""
        # The secret itself comes too, as bytes that are no text.
        listing = subprocess.run(["secret-tool", "search", "--all", "application", IDENTIFIER],
                                 env=self.env, capture_output=True, text=True, errors="replace")
        return listing.stdout + listing.stderr

    def stop(self):
        for process in (getattr(self, "prompt_watch", None), getattr(self, "keyring", None), self.bus):
            if process is not None:
                stop_process(process)
        shutil.rmtree(self.root, ignore_errors=True)


def no_secret_service(data):
    """A session bus address that leads nowhere: the till keeps its key in the key file,
    and a developer's own keyring is left alone."""
    return f"unix:path={data.path}/no-session-bus"


class TillRun:
    """One run of the real till on a data folder, with a WebDriver session on its main
    window once its page has settled on the sign-in page (no operator is stored)."""

    def __init__(self, display, data, bus_address):
        self.display = display
        self.till = Till(TILL, display, automation=True,
                         env={"XDG_DATA_HOME": data.path, "DBUS_SESSION_BUS_ADDRESS": bus_address})
        try:
            wait_for(display.windows, what="the main window")
            self.driver = WebDriver(self.till)
            wait_for(lambda: (quietly(self.driver.url) or "").endswith("/login"), what="the sign-in page")
            self.main = self.driver.command("GET", "/window")
        except Exception:
            self.till.stop()
            raise
        self.rid = self.call("load", path="store.bin")

    def call(self, command, **args):
        """A store command from the current window's page; its value, or a failure."""
        status, value = self.driver.invoke(f"plugin:store|{command}", args)
        if status != "ok":
            raise AssertionError(f"store {command} failed: {value}")
        return value

    def get(self, key):
        """[value, exists] as page script sees it."""
        return self.call("get", rid=self.rid, key=key)

    def set(self, key, value):
        self.call("set", rid=self.rid, key=key, value=value)

    def open_second_window(self, label):
        """Opens a second window of the application (a monitor's identification page,
        which asks the back office nothing) and makes it the current one, its store
        loaded."""
        answer = self.driver.invoke("plugin:webview|create_webview_window",
                                    {"options": {"label": label, "url": "/monitors?monitor=2&resolution=1x1"}})
        if answer != ["ok", None]:
            raise AssertionError(f"the window {label} was not created: {answer}")
        handle = wait_for(lambda: [h for h in self.driver.command("GET", "/window/handles") if h != self.main],
                          what=f"the window {label}")[0]
        self.driver.command("POST", "/window", {"handle": handle})
        wait_for(lambda: quietly(lambda: self.driver.execute("return typeof window.__HOST__")) == "object",
                 what="the bridge of the second window")
        self.rid = self.call("load", path="store.bin")
        return handle

    def switch_to(self, handle):
        self.driver.command("POST", "/window", {"handle": handle})

    def kill(self):
        """Ends the till at once, as a power cut would, and its WebDriver with it."""
        self.till.process.send_signal(signal.SIGKILL)
        self.till.process.wait(10)
        self._end_driver()
        wait_for(lambda: not self.display.windows(), what="the killed till's windows to go")
        self.till.stop()

    def stop(self):
        self.driver.stop()
        self.till.stop()

    def _end_driver(self):
        # Without its till a WebDriver session cannot be ended politely; the driver is.
        stop_process(self.driver.driver)
