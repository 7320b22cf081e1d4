"""The road of one sale in the real executable: sign-in, picking numbers on the
board, Enter, and the ticket printed on a receipt printer of a private CUPS
scheduler (started by the wrapper this test runs under)."""

import os
import subprocess
import time
import unittest

from till_harness import Display, Till, WebDriver, WebDriverError, wait_for

TILL = os.environ.get("TILL_EXE", "../../build/orvane")
BUILD = os.environ.get("TILL_BUILD_DIR", "../../build")
SIMULATOR = os.path.join(BUILD, "tools", "backoffice-sim", "backoffice-sim")
OUTPUT = os.environ.get("TILL_E2E_OUTPUT", os.path.join(BUILD, "e2e-output"))
SIMULATOR_PORT = 8787  # the port this build's front end talks to

SETTINGS = {"printer": {"enabled": True, "device": "Caja", "width": 80, "unit": "mm"},
            "ticket": {"disableLogo": False, "disableTipsQr": False, "showInfo": True, "textInfo": "Gracias por jugar",
                       "disabledShortVersion": False}}
ENTER = "\ue007"


def ulid_time(identifier):
    """The creation time, in seconds since 1970, that a ULID's first ten characters carry."""
    alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ"
    milliseconds = 0
    for character in identifier[:10]:
        milliseconds = milliseconds * 32 + alphabet.index(character)
    return milliseconds / 1000


def quietly(call):
    try:
        return call()
    except WebDriverError:
        return None


class MainRoad(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        os.makedirs(OUTPUT, exist_ok=True)
        # Long rounds with a short close, so the sale falls in a round that takes bets.
        cls.simulator = subprocess.Popen([SIMULATOR, "--port", str(SIMULATOR_PORT), "--round-seconds", "900",
                                          "--close-seconds", "5"], stdout=subprocess.PIPE, text=True)
        cls.simulator.stdout.readline()
        subprocess.run(["lpadmin", "-p", "Caja", "-E", "-v", os.environ["TILL_TEST_PRINTER_URI"], "-m", "everywhere"],
                       check=True)
        cls.display = Display()

    @classmethod
    def tearDownClass(cls):
        cls.display.stop()
        cls.simulator.terminate()
        cls.simulator.wait(10)

    def test_a_sale_made_with_enter_is_sold_shown_and_printed(self):
        till = Till(TILL, self.display, automation=True)
        self.addCleanup(till.stop)
        wait_for(self.display.windows, what="the main window")
        driver = WebDriver(till)
        self.addCleanup(driver.stop)

        wait_for(lambda: (quietly(driver.url) or "").endswith("/login"), what="the sign-in page")
        status, rid = driver.invoke("plugin:store|load", {"path": "store.bin"})
        self.assertEqual(status, "ok", rid)
        self.assertEqual(driver.invoke("plugin:store|set", {"rid": rid, "key": "settings", "value": SETTINGS}), ["ok", None])
        # The queue takes media from its printer a moment after lpadmin; one print shows it is ready.
        wait_for(lambda: driver.invoke("print_pdf", {"device": "Caja", "buffer": []}) == ["ok", None],
                 timeout=60, interval=1, what="the queue to take jobs")

        wait_for(lambda: quietly(lambda: driver.find("input[type=password]")), what="the sign-in form")
        driver.type_into(driver.find("input[type=text]"), "andres")
        driver.type_into(driver.find("input[type=password]"), "Keno-Andres-24")
        driver.click(driver.find("button[type=submit]"))
        wait_for(lambda: (quietly(driver.url) or "").endswith("/orvane/games/keno/keno4min"), what="the terminal")
        # The board is locked while it replays the last draw, and picks are dropped when the replay ends.
        board_ready = ("const cell = [...document.querySelectorAll('.grid-cols-10 > button')].find(b => b.innerText.trim() === '42');"
                       "return cell && !cell.disabled ? true : null")
        wait_for(lambda: quietly(lambda: driver.execute(board_ready)), timeout=60, what="the board")

        jobs = os.environ["TILL_TEST_JOB_DIR"]
        before = {f for f in os.listdir(jobs) if f.endswith(".pdf")}
        wait_for(lambda: "1.000.000" in (quietly(driver.page_text) or ""), what="the balance before the sale")
        self.sell(driver, ("3", "17", "42"))

        try:
            wait_for(lambda: "Ticket creado correctamente" in (quietly(driver.page_text) or ""), timeout=30,
                     what="the sale's notice")
        except TimeoutError:
            driver.screenshot(os.path.join(OUTPUT, "terminal-sale-failed.png"))
            raise
        landed = wait_for(lambda: [f for f in os.listdir(jobs) if f.endswith(".pdf") and f not in before], timeout=60,
                          what="the printed ticket")
        self.assertEqual(len(landed), 1)
        info = subprocess.run(["pdfinfo", os.path.join(jobs, landed[0])], capture_output=True, text=True).stdout
        self.assertRegex(info, r"Pages:\s+1\n")
        self.assertRegex(info, r"Page size:\s+226\.77\d* x ")  # across the whole 80 mm roll
        text = subprocess.run(["pdftotext", os.path.join(jobs, landed[0]), "-"], capture_output=True, text=True).stdout
        self.assertIn("Gracias por jugar", text)
        codes = self.qr_codes(os.path.join(jobs, landed[0]))
        self.assertEqual(len(codes), 1, codes)
        self.assertRegex(codes[0], r"^https://verify\.velmora\.bet/verify_ticket/[0-9A-HJKMNP-TV-Z]{26}$")
        self.assertLess(abs(ulid_time(codes[0][-26:]) - time.time()), 120)
        # The sale's total leaves the balance at once.
        wait_for(lambda: "999.500" in (quietly(driver.page_text) or ""), what="the balance after the sale")
        driver.screenshot(os.path.join(OUTPUT, "terminal-after-sale.png"))

        # A printer that does not exist fails the print, and the sale stands.
        settings = {**SETTINGS, "printer": {**SETTINGS["printer"], "device": ""}}
        status, rid = driver.invoke("plugin:store|load", {"path": "store.bin"})
        driver.invoke("plugin:store|set", {"rid": rid, "key": "settings", "value": settings})
        driver.command("POST", "/url", {"url": "orvane://localhost/orvane/games/keno/keno4min"})
        wait_for(lambda: quietly(lambda: driver.execute(self.BOARD_READY)), timeout=60, what="the board again")
        self.sell(driver, ("5", "6"))
        wait_for(lambda: all(t in (quietly(driver.page_text) or "") for t in ("Ticket creado correctamente",
                                                                              "Failed to print ticket")),
                 timeout=30, what="the sale and the failed print")

    BOARD_READY = ("const cell = [...document.querySelectorAll('.grid-cols-10 > button')].find(b => b.innerText.trim() === '42');"
                   "return cell && !cell.disabled ? true : null")

    def sell(self, driver, numbers):
        """Picks the numbers on the board and sells them with the Enter key."""
        picked = ("return [...document.querySelectorAll('.grid-cols-10 > button')]"
                  ".filter(b => b.className.includes('bg-[#C89B27]')).length")
        for number in numbers:
            driver.execute("[...document.querySelectorAll('.grid-cols-10 > button')]"
                           ".find(b => b.innerText.trim() === arguments[0]).click()", number)
        self.assertEqual(driver.execute(picked), len(numbers))
        driver.command("POST", "/actions", {"actions": [{"type": "key", "id": "keyboard", "actions": [
            {"type": "keyDown", "value": ENTER}, {"type": "keyUp", "value": ENTER}]}]})

    def qr_codes(self, pdf):
        """The QR codes a real decoder reads off the printed page."""
        picture = pdf + ".png"
        subprocess.run(["pdftoppm", "-r", "300", "-singlefile", "-png", pdf, pdf], check=True)
        found = subprocess.run(["zbarimg", "--quiet", "--raw", picture], capture_output=True, text=True).stdout
        return found.split()



if __name__ == "__main__":
    unittest.main()
