"""The road of one sale in the real executable: sign-in, picking numbers on the
board, Enter, and the ticket printed on a receipt printer of a private CUPS
scheduler (started by the wrapper this test runs under)."""

import os
import re
import subprocess
import time
import unittest

from till_harness import Display, Till, WebDriver, WebDriverError, wait_for

TILL = os.environ.get("TILL_EXE", "../../build/orvane")
BUILD = os.environ.get("TILL_BUILD_DIR", "../../build")
SIMULATOR = os.path.join(BUILD, "tools", "backoffice-sim", "backoffice-sim")
OUTPUT = os.environ.get("TILL_E2E_OUTPUT", os.path.join(BUILD, "e2e-output"))
SIMULATOR_PORT = 8787  # the port this build's front end talks to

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


class Terminal:
    """What the tests do on the sales terminal."""

    BOARD_READY = ("const cell = [...document.querySelectorAll('.grid-cols-10 > button')].find(b => b.innerText.trim() === '42');"
                   "return cell && !cell.disabled ? true : null")

    def balance(self, driver):
        """The balance the page frame shows, in pesos."""
        found = re.search(r"Balance - COP\s*\$\s*([\d.]+)", quietly(driver.page_text) or "")
        return int(found.group(1).replace(".", "")) if found else None

    def wait_for_board(self, driver):
        """The board locks while it replays the last draw and drops picks when the replay ends:
        wait until it has stayed unlocked for a while."""
        steady = []

        def settled():
            steady.append(bool(quietly(lambda: driver.execute(self.BOARD_READY))))
            return len(steady) >= 4 and all(steady[-4:])
        wait_for(settled, timeout=90, interval=0.5, what="the board to settle")

    def sell(self, driver, numbers):
        """Picks the numbers on the board and sells them with the Enter key."""
        self.wait_for_board(driver)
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


class MainRoad(Terminal, unittest.TestCase):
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
        # The queue takes media from its printer a moment after lpadmin; one print shows it is ready.
        wait_for(lambda: driver.invoke("print_pdf", {"device": "Caja", "buffer": []}) == ["ok", None],
                 timeout=60, interval=1, what="the queue to take jobs")

        wait_for(lambda: quietly(lambda: driver.find("input[type=password]")), what="the sign-in form")
        driver.type_into(driver.find("input[type=text]"), "andres")
        driver.type_into(driver.find("input[type=password]"), "Keno-Andres-24")
        driver.click(driver.find("button[type=submit]"))
        wait_for(lambda: (quietly(driver.url) or "").endswith("/orvane/games/keno/keno4min"), what="the terminal")

        # Printing is set up on the settings page, as an operator does it.
        driver.command("POST", "/url", {"url": "orvane://localhost/orvane/settings/printer"})
        wait_for(lambda: quietly(lambda: driver.execute(
            "return [...document.querySelectorAll('option')].some(o => o.value === 'Caja') || null")), timeout=60,
            what="the printer list")
        driver.execute("""
            const [enabled] = document.querySelectorAll('input[type=checkbox]');
            if (!enabled.checked) enabled.click();
            const [device, width] = document.querySelectorAll('select');
            device.value = 'Caja'; device.dispatchEvent(new Event('change', {bubbles: true}));
            width.value = '80'; width.dispatchEvent(new Event('change', {bubbles: true}));
            [...document.querySelectorAll('button')].find(b => b.innerText.includes('Guardar')).click();""")
        wait_for(lambda: "Configuración guardada exitosamente" in (quietly(driver.page_text) or ""), what="the saved settings")
        driver.command("POST", "/url", {"url": "orvane://localhost/orvane/games/keno/keno4min"})
        # The board is locked while it replays the last draw, and picks are dropped when the replay ends.
        board_ready = ("const cell = [...document.querySelectorAll('.grid-cols-10 > button')].find(b => b.innerText.trim() === '42');"
                       "return cell && !cell.disabled ? true : null")
        wait_for(lambda: quietly(lambda: driver.execute(board_ready)), timeout=60, what="the board")

        jobs = os.environ["TILL_TEST_JOB_DIR"]
        before = {f for f in os.listdir(jobs) if f.endswith(".pdf")}
        balance = wait_for(lambda: self.balance(driver), what="the balance before the sale")
        self.sell(driver, ("3", "17", "42"))

        try:
            wait_for(lambda: "Ticket creado correctamente" in (quietly(driver.page_text) or ""), timeout=30,
                     what="the sale's notice")
        except TimeoutError:
            driver.screenshot(os.path.join(OUTPUT, "terminal-sale-failed.png"))
            raise
        try:
            landed = wait_for(lambda: [f for f in os.listdir(jobs) if f.endswith(".pdf") and f not in before], timeout=60,
                              what="the printed ticket")
        except TimeoutError:
            driver.screenshot(os.path.join(OUTPUT, "terminal-print-failed.png"))
            status, rid = driver.invoke("plugin:store|load", {"path": "store.bin"})
            print("stored settings:", driver.invoke("plugin:store|get", {"rid": rid, "key": "settings"}))
            raise
        self.assertEqual(len(landed), 1)
        info = subprocess.run(["pdfinfo", os.path.join(jobs, landed[0])], capture_output=True, text=True).stdout
        self.assertRegex(info, r"Pages:\s+1\n")
        self.assertRegex(info, r"Page size:\s+226\.77\d* x ")  # across the whole 80 mm roll
        text = subprocess.run(["pdftotext", os.path.join(jobs, landed[0]), "-"], capture_output=True, text=True).stdout
        self.assertIn("Apuestas (1)", text)
        codes = self.qr_codes(os.path.join(jobs, landed[0]))
        self.assertEqual(len(codes), 1, codes)
        self.assertRegex(codes[0], r"^https://verify\.velmora\.bet/verify_ticket/[0-9A-HJKMNP-TV-Z]{26}$")
        self.assertLess(abs(ulid_time(codes[0][-26:]) - time.time()), 120)
        # The sale's total leaves the balance at once.
        wait_for(lambda: self.balance(driver) == balance - 500, what="the balance after the sale")
        driver.screenshot(os.path.join(OUTPUT, "terminal-after-sale.png"))

        # A printer that does not exist fails the print, and the sale stands.
        status, rid = driver.invoke("plugin:store|load", {"path": "store.bin"})
        status, (settings, _) = driver.invoke("plugin:store|get", {"rid": rid, "key": "settings"})
        self.assertEqual((settings["printer"]["enabled"], settings["printer"]["device"], settings["printer"]["width"]),
                         (True, "Caja", 80))
        settings["printer"]["device"] = ""
        driver.invoke("plugin:store|set", {"rid": rid, "key": "settings", "value": settings})
        driver.command("POST", "/url", {"url": "orvane://localhost/orvane/games/keno/keno4min"})
        wait_for(lambda: quietly(lambda: driver.execute(self.BOARD_READY)), timeout=60, what="the board again")
        self.sell(driver, ("5", "6"))
        wait_for(lambda: all(t in (quietly(driver.page_text) or "") for t in ("Ticket creado correctamente",
                                                                              "Failed to print ticket")),
                 timeout=30, what="the sale and the failed print")

class RefusedSale(Terminal, unittest.TestCase):
    """A sale the back office refuses shows its message and the terminal's own."""

    @classmethod
    def setUpClass(cls):
        cls.simulator = subprocess.Popen([SIMULATOR, "--port", str(SIMULATOR_PORT), "--round-seconds", "900",
                                          "--close-seconds", "5", "--fail-500-json", "--fault-path", "keno4min/tickets"],
                                         stdout=subprocess.PIPE, text=True)
        cls.simulator.stdout.readline()
        cls.display = Display()

    @classmethod
    def tearDownClass(cls):
        cls.display.stop()
        cls.simulator.terminate()
        cls.simulator.wait(10)

    def test_the_services_message_and_the_sale_failure_are_shown(self):
        till = Till(TILL, self.display, automation=True)
        self.addCleanup(till.stop)
        wait_for(self.display.windows, what="the main window")
        driver = WebDriver(till)
        self.addCleanup(driver.stop)
        wait_for(lambda: quietly(lambda: driver.find("input[type=password]")), what="the sign-in form")
        driver.type_into(driver.find("input[type=text]"), "camila")
        driver.type_into(driver.find("input[type=password]"), "Keno-Camila-24")
        driver.click(driver.find("button[type=submit]"))
        wait_for(lambda: (quietly(driver.url) or "").endswith("/orvane/games/keno/keno4min"), what="the terminal")
        self.sell(driver, ("8", "9"))
        wait_for(lambda: all(t in (quietly(driver.page_text) or "") for t in ("Error interno del servidor",
                                                                              "Error al crear la apuesta.")),
                 timeout=30, what="the two failure notices")
        self.assertNotIn("Ticket creado correctamente", driver.page_text())


if __name__ == "__main__":
    unittest.main()
