"""The Debian package on this machine: installed, its launcher started in a display,
updated from a signed feed over HTTPS on loopback, removed. Needs root (dpkg)."""

import glob
import http.server
import json
import os
import shutil
import signal
import ssl
import subprocess
import tempfile
import threading
import unittest

from test_updater import KEY, SIGN, Feed
from till_harness import Display, Till, WebDriver, quietly, wait_for

RELEASES = os.environ.get("TILL_RELEASES", "../../build/release-test/out")
FEED_PORT = int(os.environ.get("TILL_PACKAGE_FEED_PORT", "29413"))
LAUNCHER = "/usr/bin/orvane"
USER = {"userId": "u-1", "userName": "Prueba", "role": "SELLER", "isActive": True,
        "metadata": {"club_id": "club-centro", "username": "prueba"}}


def release_file(version, pattern):
    found = glob.glob(os.path.join(RELEASES, version, pattern))
    if len(found) != 1:
        raise RuntimeError(f"no single {pattern} for {version} in {RELEASES}")
    return found[0]


def setUpModule():
    if os.geteuid() != 0:
        raise unittest.SkipTest("installing the Debian package needs root (dpkg); run the test as root")
    if os.path.exists(LAUNCHER):
        raise unittest.SkipTest(f"{LAUNCHER} is already installed here; the test installs and removes its own")
    subprocess.run(["dpkg", "-i", release_file("0.1.36", "orvane_0.1.36_*.deb")], check=True, capture_output=True)


def tearDownModule():
    if os.geteuid() == 0:
        subprocess.run(["dpkg", "--purge", "orvane"], check=True, capture_output=True)


def processes_of(home):
    """The processes whose environment names this test's home folder: the tills and
    launchers an update started, which are not the test's children."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/environ", "rb") as f:
                    if f"HOME={home}".encode() in f.read().split(b"\0"):
                        found.append(int(entry))
            except OSError:
                pass
    return found


class Account(unittest.TestCase):
    """The installed launcher started in a display for one operator's account."""

    @classmethod
    def setUpClass(cls):
        cls.display = Display()
        cls.addClassCleanup(cls.display.stop)

    def setUp(self):
        # One account for every start of a test, as a counter's operator has.
        self.home = tempfile.mkdtemp(prefix="till-account-")
        self.addCleanup(shutil.rmtree, self.home, ignore_errors=True)
        for folder in ("data", "cache", "config", "runtime", "tmp"):
            os.makedirs(os.path.join(self.home, folder), mode=0o700)
        self.data = os.path.join(self.home, "data", "bet.velmora.orvane")
        self.addCleanup(self.stop_everything_of_the_account)

    def stop_everything_of_the_account(self):
        for pid in processes_of(self.home):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass

    def start(self, env=None):
        environment = {"HOME": self.home, "TMPDIR": os.path.join(self.home, "tmp")}
        for name in ("data", "cache", "config", "runtime"):
            environment[f"XDG_{name.upper()}_{'DIR' if name == 'runtime' else 'HOME'}"] = os.path.join(self.home, name)
        till = Till(LAUNCHER, self.display, automation=True, env={**environment, **(env or {})})
        self.addCleanup(till.stop)
        return till

    def attach(self, till):
        """A driver on whichever till the account's launcher runs now, once its page has loaded."""
        def driver():
            try:
                return WebDriver(till.inspector_port)
            except Exception:
                return None
        attached = wait_for(driver, timeout=120, what="a till to drive")
        self.addCleanup(attached.stop)
        wait_for(lambda: (quietly(attached.url) or "").startswith("orvane://localhost/"), what="the till's page")
        return attached

    def record_of(self, version):
        try:
            with open(os.path.join(self.data, "starts", version)) as f:
                return json.load(f)
        except (OSError, json.JSONDecodeError):
            return None


class InstalledTill(Account):
    def test_the_package_installs_the_launcher_its_till_and_the_desktop_entry(self):
        listing = subprocess.run(["dpkg", "-L", "orvane"], check=True, capture_output=True, text=True).stdout.split()
        for path in (LAUNCHER, "/usr/lib/orvane/0.1.36/orvane", "/usr/share/applications/bet.velmora.orvane.desktop",
                     "/usr/share/icons/hicolor/256x256/apps/bet.velmora.orvane.png", "/usr/share/doc/orvane/copyright",
                     "/usr/share/doc/orvane/front-end-licences.txt"):
            self.assertIn(path, listing)
        self.assertNotIn("debug_info", subprocess.run(["objdump", "-h", "/usr/lib/orvane/0.1.36/orvane"],
                                                      capture_output=True, text=True).stdout)
        depends = subprocess.run(["dpkg-query", "-W", "-f=${Depends}", "orvane"], capture_output=True, text=True).stdout
        for library in ("libwebkit2gtk-4.1-0", "libsimdjson14", "libcups2"):
            self.assertIn(library, depends)

    def test_the_installed_launcher_opens_the_till_and_its_page_loads(self):
        till = self.start()
        wait_for(self.display.windows, what="the main window")
        driver = self.attach(till)
        wait_for(lambda: (quietly(driver.url) or "").endswith("/login"), what="the sign-in page")
        wait_for(lambda: (self.record_of("0.1.36") or {}).get("startedCleanly"), what="the launcher's record")
        driver.exit_till(0)
        code, _, errors = till.wait(60)
        self.assertEqual(code, 0, errors)


class Update(Account):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        folder = tempfile.mkdtemp(prefix="till-package-feed-")
        cls.addClassCleanup(shutil.rmtree, folder, ignore_errors=True)
        cls.cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cls.cert,
                        "-days", "1", "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost"],
                       check=True, capture_output=True)
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", FEED_PORT), Feed)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cls.cert, key)
        cls.server.socket = context.wrap_socket(cls.server.socket, server_side=True)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.addClassCleanup(cls.server.server_close)
        cls.addClassCleanup(cls.server.shutdown)
        cls.packages = {}
        for version in ("0.2.0", "0.3.0"):
            package = release_file(version, f"orvane-{version}-linux-*.run")
            feed = json.loads(subprocess.run(
                [SIGN, "-k", KEY, "-v", version, "-u", f"https://localhost:{FEED_PORT}/package", package],
                check=True, capture_output=True, text=True).stdout)
            with open(package, "rb") as f:
                cls.packages[version] = (json.dumps(feed).encode(), f.read())

    def offer(self, version):
        feed, package = self.packages[version]
        Feed.files = {"/update/": feed, "/package": package}
        self.addCleanup(setattr, Feed, "files", {})

    def start(self, env=None):
        return super().start({"ORVANE_UPDATER_CA_FILE": self.cert, **(env or {})})

    def footer_shows(self, driver, version):
        """Signs a user into the store, opens the terminal and waits for its footer's version."""
        status, rid = driver.invoke("plugin:store|load", {"path": "store.bin"})
        self.assertEqual(status, "ok", rid)
        driver.invoke("plugin:store|set", {"rid": rid, "key": "user", "value": USER})
        driver.command("POST", "/url", {"url": "orvane://localhost/orvane/games/keno/keno4min"})
        wait_for(lambda: f"Orvane v{version}" in (quietly(driver.page_text) or ""), timeout=60,
                 what=f"the footer's version {version}")

    def test_an_update_starts_the_new_version_and_a_version_that_fails_brings_the_previous_one_back(self):
        self.offer("0.2.0")
        first = self.start()
        # The installed version finds the update at once, installs it and ends.
        code, _, errors = first.wait(180)
        self.assertEqual(code, 0, errors)
        driver = self.attach(first)
        self.footer_shows(driver, "0.2.0")
        self.assertTrue(os.access(os.path.join(self.data, "versions", "0.2.0", "orvane"), os.X_OK))
        self.assertTrue(self.record_of("0.2.0")["startedCleanly"])
        self.assertEqual(glob.glob(os.path.join(self.home, "tmp", "till-update-*")), [], "staging folders left")

        # 0.3.0 ends with 101 at every start: the launcher brings 0.2.0 back, which
        # takes 0.3.0 once more, and then no longer.
        self.offer("0.3.0")
        driver.exit_till(0)
        wait_for(lambda: not processes_of(self.home), timeout=60, what="the till to end")
        second = self.start()
        wait_for(lambda: (self.record_of("0.3.0") or {}).get("failedStarts") == 2, timeout=300,
                 what="two failed starts of 0.3.0")
        driver = self.attach(second)
        self.footer_shows(driver, "0.2.0")
        self.assertFalse(self.record_of("0.3.0")["startedCleanly"])
        with open(os.path.join(self.data, "versions.log")) as log:
            self.assertEqual(log.read().count("orvane 0.3.0: installed"), 2)
        self.assertEqual(glob.glob(os.path.join(self.home, "tmp", "till-update-*")), [], "staging folders left")
        driver.exit_till(0)


if __name__ == "__main__":
    unittest.main()
