"""The six host commands called from a page of the real executable, against real
peers: a private CUPS scheduler with a receipt printer (started by the wrapper
script this test runs under) and an SNTP server on loopback."""

import os
import re
import shutil
import socket
import subprocess
import threading
import unittest

from till_harness import TILL, Display, SntpServer, Till, WebDriver, wait_for

TICKET = {"id": "01JF3Z8Q4WQ6R4X3V2B1N0M9K8", "round": 4021, "cupon": "000123",
          "createdAt": "2026-12-16T09:30:00-05:00", "bets": [{"nums": [3, 17, 42], "money": 2000}]}
SETTINGS = {"printer": {"width": 58, "enabled": True, "device": "Caja", "unit": "mm"},
            "ticket": {"disableLogo": False, "disableTipsQr": False, "showInfo": True, "textInfo": "Gracias",
                       "disabledShortVersion": False}}


def reset_peak_resident_size(pid):
    """Linux sets a process's peak resident size back to its present one on "5"."""
    with open(f"/proc/{pid}/clear_refs", "w") as f:
        f.write("5")


def resident_size(pid, field):
    """VmRSS (now) or VmHWM (the peak) of a process, in bytes."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) * 1024
    raise AssertionError(f"no {field} for process {pid}")


class HostCommands(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sntp = SntpServer(-2500)  # the server's clock 2.5 s behind the till's
        cls.addClassCleanup(cls.sntp.stop)
        cls.display = Display()
        cls.addClassCleanup(cls.display.stop)
        cls.till = Till(TILL, cls.display, automation=True,
                        env=cls.sntp.till_env())
        cls.addClassCleanup(cls.till.stop)
        wait_for(cls.display.windows, what="the main window")
        cls.driver = WebDriver(cls.till)
        cls.addClassCleanup(cls.driver.stop)
        subprocess.run(["lpadmin", "-p", "Caja", "-E", "-v", os.environ["TILL_TEST_PRINTER_URI"], "-m", "everywhere"],
                       check=True)
        # A new queue takes its media from the printer a moment after lpadmin returns;
        # until then prints fail. One print that goes through shows it is ready.
        wait_for(lambda: cls.driver.invoke("print_pdf", {"device": "Caja", "buffer": []}) == ["ok", None],
                 timeout=60, interval=1, what="the queue to take jobs")
        for leftover in os.listdir(os.path.join(cls.till.home, "tmp")):
            os.remove(os.path.join(cls.till.home, "tmp", leftover))

    def till_tmp(self):
        return os.path.join(self.till.home, "tmp")

    def test_printers_lists_the_users_queues(self):
        self.assertEqual(self.driver.invoke("printers"), ["ok", ["Caja"]])

    def test_a_ticket_laid_out_by_the_host_prints_as_one_job_and_leaves_no_file(self):
        status, pdf = self.driver.invoke("generate_keno4min_pdf", {"ticket": TICKET, "settings": SETTINGS})
        self.assertEqual(status, "ok", pdf)
        self.assertEqual(bytes(pdf[:5]), b"%PDF-")
        jobs = os.environ["TILL_TEST_JOB_DIR"]
        before = set(os.listdir(jobs))
        self.assertEqual(self.driver.invoke("print_pdf", {"device": "Caja", "buffer": pdf}), ["ok", None])
        landed = wait_for(lambda: [f for f in set(os.listdir(jobs)) - before if f.endswith(".pdf")], what="the job")
        self.assertRegex(landed[0], r"^\d+-\d{1,9}\.pdf$")
        self.assertEqual(os.listdir(self.till_tmp()), [])

    def test_texts_of_megabytes_cost_the_host_memory_in_proportion_to_their_length(self):
        """The page makes the long text itself, so that only the bridge carries it. The
        host's peak resident size is a coarse bound, reset before each call; no time."""
        megabyte = 1 << 20
        cases = [("id", "01JNQ3ZK8X9V2M4T6B7C8D9E0F", 6 * megabyte,
                  ["error", "QR code error: the text is too long for any QR code version at level M"]),
                 ("cupon", "000123-4567", 16 * megabyte, ["ok", "%PDF-"])]
        for field, unit, length, expected in cases:
            with self.subTest(field):
                reset_peak_resident_size(self.till.process.pid)
                before = resident_size(self.till.process.pid, "VmRSS")
                answer = self.driver.execute_async(
                    "const [field, unit, length, ticket, settings, done] = arguments;"
                    "ticket[field] = unit.repeat(Math.ceil(length / unit.length));"
                    "window.__HOST__.invoke('generate_keno4min_pdf', {ticket, settings})"
                    ".then(v => done(['ok', String.fromCharCode(...v.slice(0, 5))]), e => done(['error', String(e)]));",
                    field, unit, length, TICKET, SETTINGS)
                growth = resident_size(self.till.process.pid, "VmHWM") - before
                self.assertEqual(answer, expected)
                self.assertLess(growth, 10 * length + 64 * megabyte,
                                f"peak growth {growth // megabyte} MB for {length // megabyte} MB")

    def test_a_name_that_differs_only_in_case_is_not_a_printer(self):
        self.assertEqual(self.driver.invoke("print_pdf", {"device": "caja", "buffer": [37, 80, 68, 70]}),
                         ["error", "Printer not found"])

    def test_a_print_file_that_cannot_be_created_fails_the_task_and_the_host_goes_on(self):
        shutil.rmtree(self.till_tmp())
        try:
            status, text = self.driver.invoke("print_pdf", {"device": "Caja", "buffer": [37, 80, 68, 70]})
        finally:
            os.makedirs(self.till_tmp(), mode=0o700)
        self.assertEqual(status, "error")
        self.assertTrue(text.startswith("task print_pdf failed: "), text)
        self.assertEqual(self.driver.invoke("greet", {"name": "sigo"})[0], "ok")

    def test_the_clock_offset_is_the_tills_clock_minus_the_servers(self):
        status, offset = self.driver.invoke("get_time_offset", {"ignored": 1})
        self.assertEqual(status, "ok", offset)
        self.assertAlmostEqual(offset, 2500, delta=250)

    def test_save_file_tmp_writes_the_buffer_and_prints_its_path(self):
        self.assertEqual(self.driver.invoke("save_file_tmp", {"buffer": [104, 111, 108, 97]}), ["ok", None])
        saved = wait_for(lambda: os.listdir(self.till_tmp()), what="the saved file")
        self.assertRegex(saved[0], r"^\d{1,9}$")
        with open(os.path.join(self.till_tmp(), saved[0]), "rb") as f:
            self.assertEqual(f.read(), b"hola")
        os.remove(os.path.join(self.till_tmp(), saved[0]))


class SilentTimeServer(unittest.TestCase):
    """A time server that takes every request and never answers, as behind a firewall
    that drops NTP: the offset query waits for its time-out, and the windows do not."""

    def setUp(self):
        self.server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.addCleanup(self.server.close)
        self.server.bind(("127.0.0.1", 0))
        self.requests = 0
        threading.Thread(target=self.swallow, daemon=True).start()
        display = Display()
        self.addCleanup(display.stop)
        till = Till(TILL, display, automation=True,
                    env={"ORVANE_TIME_SERVER": f"127.0.0.1:{self.server.getsockname()[1]}"})
        self.addCleanup(till.stop)
        wait_for(display.windows, what="the main window")
        self.driver = WebDriver(till)
        self.addCleanup(self.driver.stop)

    def swallow(self):
        while True:
            try:
                self.server.recv(512)
            except OSError:
                return
            self.requests += 1

    def test_the_page_is_answered_while_the_offset_query_waits_and_the_query_still_fails(self):
        self.driver.execute(
            "window.__offset = null;"
            "window.__HOST__.invoke('get_time_offset', {})"
            ".then(v => { window.__offset = ['ok', v]; }, e => { window.__offset = ['error', String(e)]; });"
            "return null")
        wait_for(lambda: self.requests > 0, what="the till's request at the time server")
        self.assertEqual(self.driver.invoke("greet", {"name": "caja"})[0], "ok")
        self.assertIsNone(self.driver.execute("return window.__offset"),
                          "the offset query was answered before the greeting: it held the page")
        status, text = wait_for(lambda: self.driver.execute("return window.__offset"), timeout=30,
                                what="the offset query's answer")
        self.assertEqual(status, "error")
        self.assertTrue(text.startswith("Error al sincronizar con el servidor SNTP: "), text)


class SavedFilePath(unittest.TestCase):
    """The one line a till writes to standard output per saved buffer."""

    def test_the_path_line_reaches_standard_output(self):
        display = Display()
        self.addCleanup(display.stop)
        till = Till(TILL, display, automation=True)
        self.addCleanup(till.stop)
        wait_for(display.windows, what="the main window")
        driver = WebDriver(till)
        self.addCleanup(driver.stop)
        self.assertEqual(driver.invoke("save_file_tmp", {"buffer": []}), ["ok", None])
        driver.exit_till(0)
        code, out, _ = till.wait()
        self.assertEqual(code, 0)
        match = re.fullmatch(r"File path: (.+)\n", out)
        self.assertIsNotNone(match, out)
        self.assertTrue(match.group(1).startswith(os.path.join(till.home, "tmp") + "/"))
        self.assertEqual(os.path.getsize(match.group(1)), 0)


if __name__ == "__main__":
    unittest.main()
