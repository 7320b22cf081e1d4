"""Self-updates of the real executable from a signed feed over HTTPS on this machine."""

import http.server
import json
import os
import shutil
import socket
import ssl
import subprocess
import tempfile
import threading
import time
import unittest

from till_harness import Display, Till, WebDriver, quietly, wait_for

VARIANTS = os.environ.get("TILL_E2E_BIN", "../../build/tests/e2e")
KEY = os.environ.get("TILL_TEST_UPDATE_KEY", "../../build/tests/e2e/update-key/test.key")
SIGN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "sign-update", "sign-update.sh")
FEED_PORT = 47811  # the port the local-feed build's endpoint names
THIS_PLATFORM = "linux-x86_64"


class Feed(http.server.BaseHTTPRequestHandler):
    files = {}
    broken = False

    def do_GET(self):
        path = self.path.split("?")[0]
        if self.broken:
            self.send_response(500)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        body = next((content for prefix, content in self.files.items() if path.startswith(prefix)), None)
        if body is None:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class SilentScheduler:
    """A print scheduler on loopback that takes connections and never answers: a
    print sent to it stays in hand until the scheduler goes."""

    def __init__(self):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.address = "127.0.0.1:%d" % self.listener.getsockname()[1]
        self.connections = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            self.connections.append(connection)

    def stop(self):
        self.listener.close()
        for connection in self.connections:
            connection.close()


class SelfUpdate(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="till-feed-")
        cls.addClassCleanup(shutil.rmtree, cls.folder, ignore_errors=True)
        cert, key = os.path.join(cls.folder, "cert.pem"), os.path.join(cls.folder, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                        "-days", "1", "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost"],
                       check=True, capture_output=True)
        cls.cert = cert
        cls.server = http.server.HTTPServer(("127.0.0.1", FEED_PORT), Feed)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        cls.server.socket = context.wrap_socket(cls.server.socket, server_side=True)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.addClassCleanup(cls.server.shutdown)
        cls.display = Display()
        cls.addClassCleanup(cls.display.stop)

    def publish(self, version, tamper=False, signed_as=None, signed_for=THIS_PLATFORM):
        """Signs an installer that leaves a marker file, and offers it as `version` for
        this platform; the signing script signs it as release `signed_as` (default:
        the offered version) of the platform `signed_for`."""
        marker = os.path.join(self.folder, f"installed-{version}-{time.monotonic_ns()}")
        package = os.path.join(self.folder, "installer.sh")
        with open(package, "w") as f:
            f.write(f"#!/bin/sh\necho installed > '{marker}'\n")
        feed = json.loads(subprocess.run([SIGN, "-k", KEY, "-v", signed_as or version, "-p", signed_for,
                                          "-u", f"https://localhost:{FEED_PORT}/package", package],
                                         check=True, capture_output=True, text=True).stdout)
        # What a hostile feed does with a validly signed package: offer it as another
        # version, or as this platform's.
        feed["version"] = version
        feed["platforms"] = {THIS_PLATFORM: feed["platforms"][signed_for]}
        with open(package, "rb") as f:
            content = f.read()
        Feed.files = {"/update/": json.dumps(feed).encode(), "/package": content + (b"#" if tamper else b"")}
        return marker

    def start(self):
        till = Till(os.path.join(VARIANTS, "orvane-local-feed"), self.display, automation=True,
                    env={"ORVANE_UPDATER_CA_FILE": self.cert})
        self.addCleanup(till.stop)
        wait_for(self.display.windows, what="the main window")
        driver = WebDriver(till)
        self.addCleanup(driver.stop)
        return till, driver

    def footer_after_start(self):
        """The page frame's update status, in a till whose store already holds a user."""
        till, driver = self.start()
        # The first start has no user: let it settle on the sign-in page before one is stored.
        wait_for(lambda: (quietly(driver.url) or "").endswith("/login"), what="the sign-in page")
        status, rid = driver.invoke("plugin:store|load", {"path": "store.bin"})
        self.assertEqual(status, "ok", rid)
        user = {"userId": "u-1", "userName": "Prueba", "role": "SELLER", "isActive": True,
                "metadata": {"club_id": "club-centro", "username": "prueba"}}
        driver.invoke("plugin:store|set", {"rid": rid, "key": "user", "value": user})
        driver.command("POST", "/url", {"url": "orvane://localhost/orvane/games/keno/keno4min"})
        return till, driver

    def test_the_footer_shows_the_version_when_the_feed_has_nothing_newer(self):
        self.publish("0.1.36")
        _, driver = self.footer_after_start()
        wait_for(lambda: "Orvane v0.1.36" in (quietly(driver.page_text) or ""), timeout=30, what="the version text")

    def test_the_footer_offers_a_retry_when_the_feed_fails(self):
        Feed.broken = True
        self.addCleanup(setattr, Feed, "broken", False)
        _, driver = self.footer_after_start()
        wait_for(lambda: all(text in (quietly(driver.page_text) or "") for text in ("Actualización fallida.", "Reintentar")),
                 timeout=30, what="the failure and its retry button")

    def test_no_newer_version_means_no_update(self):
        self.publish("0.1.36")
        _, driver = self.start()
        self.assertEqual(driver.invoke("plugin:updater|check"), ["ok", None])

    def test_a_newer_signed_package_is_installed_and_the_till_ends_with_exit_code_0(self):
        marker = self.publish("0.2.0")
        till, driver = self.start()
        status, update = driver.invoke("plugin:updater|check")
        self.assertEqual(status, "ok", update)
        self.assertEqual((update["version"], update["currentVersion"]), ("0.2.0", "0.1.36"))
        driver.execute("setTimeout(() => window.__HOST__.invoke('plugin:updater|download_and_install', {rid: %d}), 0);"
                       "return null" % update["rid"])
        code, _, _ = till.wait(30)
        self.assertEqual(code, 0)
        wait_for(lambda: os.path.exists(marker), what="the installer's marker")

    def test_an_update_lets_a_print_in_hand_finish_before_the_till_ends(self):
        marker = self.publish("0.2.0")
        scheduler = SilentScheduler()
        self.addCleanup(scheduler.stop)
        till = Till(os.path.join(VARIANTS, "orvane-local-feed"), self.display, automation=True,
                    env={"ORVANE_UPDATER_CA_FILE": self.cert, "CUPS_SERVER": scheduler.address})
        self.addCleanup(till.stop)
        wait_for(self.display.windows, what="the main window")
        driver = WebDriver(till)
        self.addCleanup(driver.stop)
        status, update = driver.invoke("plugin:updater|check")
        self.assertEqual(status, "ok", update)
        status, text = driver.invoke("plugin:updater|download", {"rid": update["rid"]})
        self.assertEqual(status, "ok", text)
        driver.execute("window.__HOST__.invoke('print_pdf', {device: 'Caja', buffer: [37, 80, 68, 70]}).catch(() => {});"
                       "setTimeout(() => window.__HOST__.invoke('plugin:updater|install', {rid: %d}), 0);"
                       "return null" % update["rid"])
        wait_for(lambda: scheduler.connections, what="the print's connection to the scheduler")
        # Starting a downloaded installer takes a moment; the till waits for the print.
        time.sleep(5)
        self.assertIsNone(till.process.poll())
        self.assertFalse(os.path.exists(marker))
        scheduler.stop()
        code, _, _ = till.wait(60)
        self.assertEqual(code, 0)
        wait_for(lambda: os.path.exists(marker), what="the installer's marker")

    def assert_refused_in_the_footer(self, marker, refusal):
        """The frame's update fails as any updater failure does, the installer never
        runs and the till goes on; the updater says why."""
        till, driver = self.footer_after_start()
        wait_for(lambda: "Actualización fallida." in (quietly(driver.page_text) or ""), timeout=30, what="the failure")
        status, update = driver.invoke("plugin:updater|check")
        self.assertEqual(status, "ok", update)
        status, text = driver.invoke("plugin:updater|download_and_install", {"rid": update["rid"]})
        self.assertEqual(status, "error", text)
        self.assertIn(refusal, text)
        self.assertFalse(os.path.exists(marker))
        self.assertIsNone(till.process.poll())

    def test_an_old_release_replayed_as_a_newer_version_is_refused_and_nothing_runs(self):
        marker = self.publish("9.9.9", signed_as="0.1.30")
        self.assert_refused_in_the_footer(
            marker, 'the update package is signed as version "0.1.30", not as the offered version 9.9.9')

    def test_a_package_signed_for_another_platform_is_refused_and_nothing_runs(self):
        marker = self.publish("0.2.0", signed_for="windows-x86_64")
        self.assert_refused_in_the_footer(
            marker, 'the update package is signed for the platform "windows-x86_64", not for linux-x86_64')

    def test_a_tampered_package_is_refused_and_nothing_runs(self):
        marker = self.publish("0.2.0", tamper=True)
        till, driver = self.start()
        status, update = driver.invoke("plugin:updater|check")
        self.assertEqual(status, "ok", update)
        status, text = driver.invoke("plugin:updater|download_and_install", {"rid": update["rid"]})
        self.assertEqual(status, "error")
        self.assertIn("signature", text)
        self.assertFalse(os.path.exists(marker))
        self.assertIsNone(till.process.poll())


if __name__ == "__main__":
    unittest.main()
