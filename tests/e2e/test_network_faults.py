"""The real till against a back office that goes silent, resets, holds its answers, refuses
connections or fails with 500, behind a fault proxy switched while the till runs, and a machine
that loses its network for a moment. Runs in a network namespace of its own
(tests/e2e/in_own_network.sh), with a private CUPS scheduler (tests/printer/with_cups_scheduler.sh)."""

import os
import subprocess
import time
import unittest

from back_office_client import whole_shift
from fault_proxy import FAILURE_MESSAGE
from network_faults import (DEADLINE_SECONDS, HOST_CALL_SECONDS, RECORD, SLACK_SECONDS, FaultyNetworkTest,
                            set_default_route)
from terminal import TABLE_FRAME, TICKET_ROWS
from till_harness import ENTER, OUTPUT, quietly, wait_for

TICKET = {"id": "01JF3Z8Q4WQ6R4X3V2B1N0M9K8", "round": 4021, "cupon": "000123",
          "createdAt": "2026-12-16T09:30:00-05:00", "bets": [{"nums": [3, 17, 42], "money": 2000}]}
SETTINGS = {"printer": {"width": 80, "enabled": True, "device": "Caja", "unit": "mm"},
            "ticket": {"disableLogo": False, "disableTipsQr": False, "showInfo": True, "textInfo": "Gracias",
                       "disabledShortVersion": False}}
SALE_FAILED = "Error al crear la apuesta."
NO_ANSWER = "Error desconocido"
SOLD = "Ticket creado correctamente"
BOUND = DEADLINE_SECONDS + SLACK_SECONDS
COUPON = 6

# Scrolls the ticket table from its top until a row offers "Pagar", clicks it and answers the
# row's coupon (null when no row offers it).
PAY_A_WINNER = f"""
    const done = arguments[arguments.length - 1];
    {TABLE_FRAME}
    box.scrollTop = 0;
    let steps = 0;
    const step = () => {{
        for (const row of {TICKET_ROWS}) {{
            const pay = [...row.querySelectorAll('button')].find((b) => b.innerText.trim() === 'Pagar');
            if (pay) {{
                pay.click();
                return done(row.cells[{COUPON}].innerText.replace(/\\s/g, ''));
            }}
        }}
        if (box.scrollTop + box.clientHeight >= box.scrollHeight - 1 || ++steps >= 40) return done(null);
        box.scrollTop += box.clientHeight;
        requestAnimationFrame(() => requestAnimationFrame(step));
    }};
    requestAnimationFrame(() => requestAnimationFrame(step));"""
REFRESH = "document.querySelector('button[aria-label=Update]').click()"


class NetworkFaults(FaultyNetworkTest):
    # Long rounds, so every sale falls while bets are taken; the seller's shift starts with tickets
    # of drawn rounds, a quarter of which win, to be paid.
    SIMULATOR_FLAGS = ("--round-seconds", "900", "--close-seconds", "5", "--preload-tickets", "andres:60")
    # Each mode with the failure text it shows and the numbers of its sale.
    FAULTS = (("silent", NO_ANSWER, ("1", "2")), ("reset", NO_ANSWER, ("3", "4")), ("refuse", NO_ANSWER, ("5", "6")),
              ("500", FAILURE_MESSAGE, ("7", "8")), ("hold", NO_ANSWER, ("9", "10")))

    @classmethod
    def setUpClass(cls):
        subprocess.run(["lpadmin", "-p", "Caja", "-E", "-v", os.environ["TILL_TEST_PRINTER_URI"], "-m", "everywhere"],
                       check=True)
        super().setUpClass()

    def host_commands_answer(self, driver, pdf):
        """Greeting, laying out a ticket and printing it answer as they do with nothing hung."""
        for name, args in (("greet", {"name": "caja"}), ("generate_keno4min_pdf", {"ticket": TICKET, "settings": SETTINGS}),
                           ("print_pdf", {"device": "Caja", "buffer": pdf})):
            started = time.monotonic()
            status, value = driver.invoke(name, args)
            took = time.monotonic() - started
            self.assertEqual(status, "ok", f"{name}: {value}")
            self.assertLess(took, HOST_CALL_SECONDS, f"{name} took {took:.1f} s")

    def wait_until_exchanges_end(self, driver, since):
        """Every back-office exchange the page began since `since` ends within the deadline."""
        def ended():
            records = self.records(driver, since)
            return records if not [e for e in records["open"] if e["start"] < records["now"] - 1000] else None
        try:
            records = wait_for(ended, timeout=BOUND, interval=0.5, what="the exchanges to end")
        except TimeoutError:
            print("still open:", self.records(driver, since)["open"])
            raise
        longest = max((e["end"] - e["start"] for e in records["exchanges"]), default=0)
        self.assertLess(longest, BOUND * 1000, records["exchanges"])
        return records

    def coupons_listed(self, driver):
        """The coupons of every row, as the back office writes them (the table spaces their tail off)."""
        return {cells[COUPON].replace(" ", "") for cells in self.every_row(driver)}

    def test_a_sale_a_pay_and_the_list_end_within_the_deadline_and_the_till_recovers(self):
        _, driver = self.start()
        wait_for(lambda: (quietly(driver.url) or "").endswith("/login"), what="the sign-in page")
        wait_for(lambda: driver.invoke("print_pdf", {"device": "Caja", "buffer": []}) == ["ok", None],
                 timeout=60, interval=1, what="the queue to take jobs")
        self.sign_in(driver, "andres", "Keno-Andres-24")
        self.wait_for_board(driver)
        driver.execute(RECORD)
        status, pdf = driver.invoke("generate_keno4min_pdf", {"ticket": TICKET, "settings": SETTINGS})
        self.assertEqual(status, "ok", pdf)

        for mode, failure, picks in self.FAULTS:
            with self.subTest(mode=mode):
                self.wait_for_board(driver)
                self.pick(driver, picks)
                since = self.page_clock(driver)
                self.proxy.set_mode(mode)
                driver.press(ENTER)
                self.host_commands_answer(driver, pdf)
                self.wait_for_notices(driver, since, (failure, SALE_FAILED), f"the failed sale under {mode}")
                self.assertNotIn(SOLD, " ".join(self.notices_since(driver, since)))
                # The slip keeps the line to be sold again.
                self.assertEqual(self.slip_lines(driver), [([int(n) for n in picks], 500)])

                paying = self.page_clock(driver)
                coupon = driver.execute_async(PAY_A_WINNER)
                self.assertIsNotNone(coupon, "no winning ticket to pay")
                self.host_commands_answer(driver, pdf)
                self.wait_for_notices(driver, paying, (failure,), f"the failed pay under {mode}")
                self.assertNotIn("Ticket pagado correctamente.", " ".join(self.notices_since(driver, paying)))

                # The list's read, asked for by the frame's refresh button, ends too, and the host
                # commands still answer meanwhile.
                driver.execute(REFRESH)
                self.host_commands_answer(driver, pdf)
                self.wait_until_exchanges_end(driver, since)

                self.proxy.set_mode("pass")
                if mode in ("reset", "hold"):
                    self.made_sale_and_pay_are_listed(driver, picks, coupon)
                recovered = self.page_clock(driver)
                driver.press(ENTER)
                self.wait_for_notices(driver, recovered, (SOLD,), f"the sale after {mode}", timeout=60)
                wait_for(lambda: self.slip_lines(driver) == [], what="the slip to empty")
        driver.screenshot(os.path.join(OUTPUT, "network-faults-after.png"))

    def made_sale_and_pay_are_listed(self, driver, picks, paid_coupon):
        """The back office made the sale and the pay whose answers were lost or held: once it answers
        again, the till lists both as it holds them, before the slip is sold a second time."""
        numbers = sorted(int(n) for n in picks)
        held = [t for t in whole_shift("andres", "Keno-Andres-24", base=self.simulator_url)
                if [sorted(b["nums"]) for b in t["bets"]] == [numbers]]
        self.assertEqual(len(held), 1, held)
        wait_for(lambda: held[0]["cupon"] in self.coupons_listed(driver), timeout=90, interval=1,
                 what="the sale the back office made in the till's list")
        paid = [cells for cells in self.every_row(driver) if cells[COUPON].replace(" ", "") == paid_coupon]
        self.assertEqual(len(paid), 1)
        self.assertNotEqual(paid[0][4], "Pagar", "the pay the back office made is not shown")


class Offline(FaultyNetworkTest):
    """The machine loses its network: the web view reports it offline, and the back office is out of
    reach (here the proxy refuses, as a machine without a route cannot connect)."""

    SIMULATOR_FLAGS = ("--round-seconds", "900", "--close-seconds", "5")

    def test_a_sale_while_offline_fails_at_once_and_is_not_sold_when_the_network_returns(self):
        _, driver = self.start()
        self.sign_in(driver, "camila", "Keno-Camila-24")
        self.wait_for_board(driver)
        driver.execute(RECORD)
        self.pick(driver, ("61", "62", "63"))

        self.addCleanup(set_default_route, True)
        set_default_route(False)
        wait_for(lambda: driver.execute("return navigator.onLine") is False, what="the web view to go offline")
        self.proxy.set_mode("refuse")
        since = self.page_clock(driver)
        driver.press(ENTER)
        # At once: the connection is refused, and nothing waits for the network.
        took = self.wait_for_notices(driver, since, (NO_ANSWER, SALE_FAILED), "the failed sale while offline",
                                     timeout=SLACK_SECONDS)
        self.assertLess(took, SLACK_SECONDS)
        self.assertEqual(self.slip_lines(driver), [([61, 62, 63], 500)])

        self.proxy.set_mode("pass")
        set_default_route(True)
        wait_for(lambda: driver.execute("return navigator.onLine") is True, what="the web view to go online")
        time.sleep(5)
        self.assertNotIn(SOLD, " ".join(self.notices_since(driver, since)))
        self.assertEqual([t for t in whole_shift("camila", "Keno-Camila-24", base=self.simulator_url)
                          if sorted(t["bets"][0]["nums"]) == [61, 62, 63]], [])

        # Offline while the back office is in reach, a sale is sent at once and sold.
        set_default_route(False)
        wait_for(lambda: driver.execute("return navigator.onLine") is False, what="the web view to go offline again")
        since = self.page_clock(driver)
        driver.press(ENTER)
        self.wait_for_notices(driver, since, (SOLD,), "the sale while offline", timeout=SLACK_SECONDS)
        set_default_route(True)


if __name__ == "__main__":
    unittest.main()
