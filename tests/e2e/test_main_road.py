"""The road of one sale in the real executable: sign-in, picking numbers on the
board, Enter, and the ticket printed on a receipt printer of a private CUPS
scheduler (started by the wrapper this test runs under)."""

import os
import subprocess
import time
import unittest

from draw_record import DrawRecording, faults, late_twentieth, strip_whole
from terminal import TerminalTest
from till_harness import ENTER, OUTPUT, quietly, wait_for


def ulid_time(identifier):
    """The creation time, in seconds since 1970, that a ULID's first ten characters carry."""
    alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ"
    milliseconds = 0
    for character in identifier[:10]:
        milliseconds = milliseconds * 32 + alphabet.index(character)
    return milliseconds / 1000


class MainRoad(TerminalTest):
    # Long rounds with a short close, so the sales fall in a round that takes bets. The
    # figures are read late, so figures that change at once were not read afresh.
    SIMULATOR_FLAGS = ("--round-seconds", "900", "--close-seconds", "5", "--delay-ms", "3000",
                       "--fault-path", "core/orvanes/get_profit")

    @classmethod
    def setUpClass(cls):
        subprocess.run(["lpadmin", "-p", "Caja", "-E", "-v", os.environ["TILL_TEST_PRINTER_URI"], "-m", "everywhere"],
                       check=True)
        super().setUpClass()

    def stored_settings(self, driver):
        status, rid = driver.invoke("plugin:store|load", {"path": "store.bin"})
        status, (settings, _) = driver.invoke("plugin:store|get", {"rid": rid, "key": "settings"})
        return rid, settings

    def change_printer(self, driver, **changes):
        """Changes the stored printer settings and opens the terminal afresh, which reads them."""
        rid, settings = self.stored_settings(driver)
        settings["printer"].update(changes)
        driver.invoke("plugin:store|set", {"rid": rid, "key": "settings", "value": settings})
        driver.command("POST", "/url", {"url": "orvane://localhost/orvane/games/keno/keno4min"})
        self.wait_for_board(driver)

    def qr_codes(self, pdf):
        """The QR codes a real decoder reads off the printed page."""
        picture = pdf + ".png"
        subprocess.run(["pdftoppm", "-r", "300", "-singlefile", "-png", pdf, pdf], check=True)
        found = subprocess.run(["zbarimg", "--quiet", "--raw", picture], capture_output=True, text=True).stdout
        return found.split()

    def test_a_sale_made_with_enter_is_sold_shown_and_printed(self):
        _, driver = self.start()
        wait_for(lambda: (quietly(driver.url) or "").endswith("/login"), what="the sign-in page")
        # The queue takes media from its printer a moment after lpadmin; one print shows it is ready.
        wait_for(lambda: driver.invoke("print_pdf", {"device": "Caja", "buffer": []}) == ["ok", None],
                 timeout=60, interval=1, what="the queue to take jobs")
        self.sign_in(driver, "andres", "Keno-Andres-24")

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
        self.assertEqual({k: v for k, v in self.stored_settings(driver)[1]["printer"].items() if k != "unit"},
                         {"enabled": True, "device": "Caja", "width": 80})
        driver.command("POST", "/url", {"url": "orvane://localhost/orvane/games/keno/keno4min"})
        self.wait_for_board(driver)

        # Three numbers go on the slip with Space, a random line of two goes on top of them.
        self.pick(driver, ("3", "17", "42"))
        driver.press(" ")
        self.random_line(driver, 2)
        lines = wait_for(lambda: (lambda shown: shown if len(shown) == 2 else None)(self.slip_lines(driver)), what="two slip lines")
        (drawn, drawn_stake), placed = lines
        self.assertEqual(placed, ([3, 17, 42], 500))
        self.assertEqual((len(set(drawn)), drawn_stake), (2, 500))
        self.assertTrue(all(1 <= n <= 80 for n in drawn), drawn)

        jobs = os.environ["TILL_TEST_JOB_DIR"]
        before = {f for f in os.listdir(jobs) if f.endswith(".pdf")}
        # Until the figures are read the frame shows zeros; the seller's credit is not zero.
        balance = wait_for(lambda: self.figure(driver, "Balance") or None, timeout=30, what="the balance before the sale")
        profit = self.figure(driver, "Ganancias")
        driver.execute(self.RECORD_HOST_CALLS)
        driver.press(ENTER)

        try:
            wait_for(lambda: "Ticket creado correctamente" in (quietly(driver.page_text) or ""), timeout=30,
                     what="the sale's notice")
        except TimeoutError:
            driver.screenshot(os.path.join(OUTPUT, "terminal-sale-failed.png"))
            raise
        # The sale's total moves both figures at once, with no read of them on the way.
        wait_for(lambda: (self.figure(driver, "Balance"), self.figure(driver, "Ganancias")) == (balance - 1000, profit + 1000),
                 what="the figures after the sale")
        self.assertFalse([c for c in self.host_calls(driver) if "get_profit" in str(c["args"])])
        self.assertEqual(self.slip_lines(driver), [])
        self.assertEqual(driver.execute(self.PICKED), [])
        try:
            landed = wait_for(lambda: [f for f in os.listdir(jobs) if f.endswith(".pdf") and f not in before], timeout=60,
                              what="the printed ticket")
        except TimeoutError:
            driver.screenshot(os.path.join(OUTPUT, "terminal-print-failed.png"))
            print("stored settings:", self.stored_settings(driver)[1])
            raise
        self.assertEqual(len(landed), 1)
        info = subprocess.run(["pdfinfo", os.path.join(jobs, landed[0])], capture_output=True, text=True).stdout
        self.assertRegex(info, r"Pages:\s+1\n")
        self.assertRegex(info, r"Page size:\s+226\.77\d* x ")  # across the whole 80 mm roll
        text = subprocess.run(["pdftotext", os.path.join(jobs, landed[0]), "-"], capture_output=True, text=True).stdout
        self.assertIn("Apuestas (2)", text)
        codes = self.qr_codes(os.path.join(jobs, landed[0]))
        self.assertEqual(len(codes), 1, codes)
        self.assertRegex(codes[0], r"^https://verify\.velmora\.bet/verify_ticket/[0-9A-HJKMNP-TV-Z]{26}$")
        self.assertLess(abs(ulid_time(codes[0][-26:]) - time.time()), 120)
        driver.screenshot(os.path.join(OUTPUT, "terminal-after-sale.png"))

        # With printing turned off a sale lays nothing out and prints nothing. (The page goes on
        # calling the host for its clock and its stored records meanwhile.)
        self.change_printer(driver, enabled=False)
        before = {f for f in os.listdir(jobs) if f.endswith(".pdf")}
        driver.execute(self.RECORD_HOST_CALLS)
        self.sell(driver, ("11", "12"))
        wait_for(lambda: "Ticket creado correctamente" in (quietly(driver.page_text) or ""), timeout=30,
                 what="the unprinted sale's notice")
        time.sleep(2)
        commands = {c["cmd"] for c in self.host_calls(driver)}
        self.assertEqual(commands & {"generate_keno4min_pdf", "print_pdf"}, set())
        self.assertIn("plugin:http|fetch", commands)  # the sale itself went through the host
        self.assertEqual({f for f in os.listdir(jobs) if f.endswith(".pdf")}, before)

        # A printer that does not exist fails the print, and the sale stands.
        self.change_printer(driver, enabled=True, device="")
        self.sell(driver, ("5", "6"))
        wait_for(lambda: all(t in (quietly(driver.page_text) or "") for t in ("Ticket creado correctamente",
                                                                              "Failed to print ticket")),
                 timeout=30, what="the sale and the failed print")
        self.assertEqual(self.slip_lines(driver), [])

        # A stored record the till cannot use (here without its printer switch) fails the print
        # in sight rather than printing nothing unseen, and the printer page says so, keeps
        # what the record holds and mends it when saved.
        rid, settings = self.stored_settings(driver)
        del settings["printer"]["enabled"]
        settings["printer"]["device"] = "Caja"
        driver.invoke("plugin:store|set", {"rid": rid, "key": "settings", "value": settings})
        driver.command("POST", "/url", {"url": "orvane://localhost/orvane/games/keno/keno4min"})
        before = {f for f in os.listdir(jobs) if f.endswith(".pdf")}
        self.sell(driver, ("7", "8"))
        wait_for(lambda: all(t in (quietly(driver.page_text) or "") for t in ("Ticket creado correctamente",
                                                                              "Failed to print ticket")),
                 timeout=30, what="the sale and the print failed in sight")
        self.assertEqual({f for f in os.listdir(jobs) if f.endswith(".pdf")}, before)
        driver.command("POST", "/url", {"url": "orvane://localhost/orvane/settings/printer"})
        wait_for(lambda: "La configuración guardada no es válida" in (quietly(driver.page_text) or ""),
                 what="the notice of the unusable settings")
        wait_for(lambda: quietly(lambda: driver.execute("return document.querySelector('select').value")) == "Caja",
                 timeout=60, what="the stored printer selected")
        driver.execute("""
            document.querySelector('input[type=checkbox]').click();
            [...document.querySelectorAll('button')].find(b => b.innerText.includes('Guardar')).click();""")
        wait_for(lambda: "Configuración guardada exitosamente" in (quietly(driver.page_text) or ""), what="the mended settings")
        self.assertEqual(self.stored_settings(driver)[1]["printer"],
                         {"enabled": True, "device": "Caja", "unit": "mm", "width": 80})


class RefusedSale(TerminalTest):
    """A sale the back office refuses shows its message and the terminal's own, and keeps the slip."""

    SIMULATOR_FLAGS = ("--round-seconds", "900", "--close-seconds", "5", "--fail-500-json",
                       "--fault-path", "keno4min/tickets")

    def test_the_services_message_and_the_sale_failure_are_shown(self):
        _, driver = self.start()
        self.sign_in(driver, "camila", "Keno-Camila-24")
        self.wait_for_board(driver)
        self.pick(driver, ("20", "21", "22"))
        driver.press(" ")
        self.sell(driver, ("8", "9"))
        wait_for(lambda: all(t in (quietly(driver.page_text) or "") for t in ("Error interno del servidor",
                                                                              "Error al crear la apuesta.")),
                 timeout=30, what="the two failure notices")
        self.assertNotIn("Ticket creado correctamente", driver.page_text())
        # The picks went onto the slip as the sale's last line, and the slip stays to be sold again.
        self.assertEqual(self.slip_lines(driver), [([20, 21, 22], 500), ([8, 9], 500)])


class DrawTime(TerminalTest):
    """Short rounds: bets close, the overlay covers the sales area, and the next draw is shown."""

    maxDiff = None  # a fault list names every frame that showed a ball off the clock

    ROUND_SECONDS = 50
    CLOSED_SECONDS = 15
    SIMULATOR_FLAGS = ("--round-seconds", str(ROUND_SECONDS), "--close-seconds", str(CLOSED_SECONDS))
    # The terminal's draw views: the strip's balls fading in, the board's cells turning gold.
    VIEWS = [{"name": "strip", "selector": ".grid-cols-20 > div", "number": None, "kind": "opacity"},
             {"name": "board", "selector": ".grid-rows-8 > button", "number": None, "kind": "painted",
              "painted": [200, 155, 39], "unpainted": [255, 255, 255]}]

    def put_a_line_on_the_slip(self, driver):
        """Puts a line on the slip while bets are taken, waiting for the next round if they close meanwhile."""
        for _ in range(3):
            wait_for(lambda: not self.overlay_shown(driver), timeout=60, what="bets to open")
            self.wait_for_board(driver)
            self.pick(driver, ("30", "31"))
            driver.press(" ")
            if self.slip_lines(driver) == [([30, 31], 500)] and not self.overlay_shown(driver):
                return
        self.fail("no line could be put on the slip while bets were open")

    def test_bets_close_under_the_overlay_and_the_draw_comes_a_ball_a_second(self):
        _, driver = self.start()
        self.sign_in(driver, "laura", "Keno-Laura-24")
        self.put_a_line_on_the_slip(driver)

        wait_for(lambda: self.overlay_shown(driver), timeout=self.ROUND_SECONDS + 10, interval=0.2,
                 what="bets to close")
        # The overlay lies over the board, the strip and the slip alike, and the slip is emptied.
        covered = driver.execute(r"""
            const overlay = [...document.querySelectorAll('.absolute.inset-0')].find(o => o.innerText.includes(arguments[0]));
            const box = overlay.getBoundingClientRect();
            const [board, slip] = overlay.parentElement.children;
            const inside = (element) => { const r = element.getBoundingClientRect();
                return r.left >= box.left && r.right <= box.right && r.top >= box.top && r.bottom <= box.bottom; };
            const onTop = (element) => { const r = element.getBoundingClientRect();
                return overlay.contains(document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2)); };
            const parts = [board, slip, document.querySelector('.grid-rows-8'), document.querySelector('.grid-cols-20')];
            return {inside: parts.map(inside), onTop: parts.map(onTop), round: overlay.innerText.match(/#(\d+)/)[1]};""",
                                 self.OVERLAY)
        self.assertEqual((covered["inside"], covered["onTop"]), ([True] * 4, [True] * 4))
        wait_for(lambda: self.slip_lines(driver) == [], timeout=self.CLOSED_SECONDS, what="the slip to empty")
        driver.screenshot(os.path.join(OUTPUT, "terminal-bets-closed.png"))

        # From the round's end the draw comes in on the strip and the board, each ball at its second
        # on the back office's clock, however the frames come.
        recording = DrawRecording(driver, self.VIEWS)
        try:
            round_number, balls, end, ours = recording.wait_for_the_next_draw(
                self.CLOSED_SECONDS + 60, settled=lambda frame: not frame["locked"])
        finally:
            driver.screenshot(os.path.join(OUTPUT, "terminal-after-draw.png"))
        self.assertEqual(str(round_number), covered["round"])
        self.assertEqual(len(set(balls)), 20)
        self.assertEqual(faults(ours, balls, end, "strip", "arrive"), [])
        self.assertEqual(faults(ours, balls, end, "board", "paint", held=lambda frame: frame["locked"]), [])
        # The twentieth ball is whole by 21 s after the end: every frame drawn from then shows it.
        self.assertEqual(late_twentieth(ours, end), [])

        whole = [strip_whole(frame) for frame in ours]
        self.assertEqual(whole, sorted(whole), "a ball once shown went again")
        self.assertTrue(any(0 < count < 20 for count in whole), f"no frame was drawn during the draw: {whole}")
        # The board keeps its colours while it is locked for the replay, and in step with the strip.
        for frame in (frame for frame in ours if frame["locked"]):
            painted = {number for number, value in frame["board"] if value}
            shown = {number for number, opacity in frame["strip"] if opacity > 0.5}
            self.assertLessEqual(painted, set(balls))
            self.assertLessEqual(abs(len(painted) - len(shown)), 2, frame)
        self.assertTrue(all(frame["locked"] for frame, count in zip(ours, whole) if 1 <= count < 20))
        self.assertFalse(any(frame["overlay"] for frame, count in zip(ours, whole) if count >= 1))


if __name__ == "__main__":
    unittest.main()
