"""The shift's ticket list in the real executable: a sale the back office accepted with an
answer the till cannot use, older tickets after a busy round, and a long shift paged to its end."""

import os
import re
import unittest

from back_office_client import whole_shift
from terminal import DRAWN_ROWS, ROW_COUNT, SCROLL_TO_END, TerminalTest
from till_harness import ENTER, OUTPUT, quietly, wait_for

# Whether row `index` of the table is drawn and lies inside the scrolling frame's visible area.
ROW_SHOWN = """
    const row = document.querySelector(`tbody tr[aria-rowindex="${arguments[0] + 2}"]`);
    if (!row) return false;
    let box = row.parentElement;
    while (box && !/(auto|scroll)/.test(getComputedStyle(box).overflowY)) box = box.parentElement;
    const area = (box ?? document.documentElement).getBoundingClientRect(), r = row.getBoundingClientRect();
    return r.bottom > area.top && r.top < Math.min(area.bottom, innerHeight);"""
ROUND, PAID, COUPON = 1, 4, 6


class TicketListTest(TerminalTest):
    def rows(self, driver):
        """The rows drawn: with the view at the top, the first ones."""
        return quietly(lambda: driver.execute(DRAWN_ROWS)) or []

    def row_count(self, driver):
        return quietly(lambda: driver.execute(ROW_COUNT)) or 0

    def shows(self, driver, text):
        return text in (quietly(driver.page_text) or "").replace("\xa0", " ")

    def sell_quickly(self, driver, count):
        """Sells `count` one-number tickets with Enter, each once the one before is listed."""
        start = self.row_count(driver)
        for i in range(count):
            self.pick(driver, [str(i % 80 + 1)])
            driver.press(ENTER)
            wait_for(lambda: self.row_count(driver) >= start + i + 1, timeout=30, interval=0.1,
                     what=f"sale {i + 1} to be listed")

    def scroll_until(self, driver, rows, timeout):
        """Scrolls to the end of the list again and again until it holds `rows` rows."""
        def grown():
            quietly(lambda: driver.execute(SCROLL_TO_END))
            return self.row_count(driver) >= rows
        wait_for(grown, timeout=timeout, interval=0.5, what=f"{rows} rows by scrolling")


class AcceptedSaleWithAnUnusableAnswer(TicketListTest):
    SIMULATOR_FLAGS = ("--unusable-sale-answer", "--round-seconds", "120", "--close-seconds", "10")

    def test_the_sale_stands_the_slip_empties_and_the_row_is_read_again(self):
        _, driver = self.start()
        self.sign_in(driver, "laura", "Keno-Laura-24")
        balance = wait_for(lambda: self.figure(driver, "Balance") or None, timeout=30, what="the balance")
        profit = self.figure(driver, "Ganancias")
        self.wait_for_open_bets(driver, 30, timeout=150)
        self.sell(driver, ("7", "14"))
        wait_for(lambda: self.shows(driver, "Ticket creado correctamente"), timeout=30, what="the sale's notice")
        # The row the till built is replaced by the back office's own, coupon and round included.
        listed = wait_for(lambda: (lambda rows: rows if rows and re.fullmatch(r"\d{8} \d{4}", rows[0][COUPON])
                                   else None)(self.rows(driver)), what="the ticket read again with its coupon")
        held = whole_shift("laura", "Keno-Laura-24")
        self.assertEqual(len(held), 1)
        self.assertEqual(listed[0][COUPON].replace(" ", ""), held[0]["cupon"])
        self.assertEqual(int(listed[0][ROUND]), held[0]["round"])
        self.assertEqual(len(listed), 1)
        self.assertEqual(self.slip_lines(driver), [])
        wait_for(lambda: (self.figure(driver, "Balance"), self.figure(driver, "Ganancias")) == (balance - 500, profit + 500),
                 what="the figures after the sale")
        for refusal in ("Error al crear la apuesta.", "Respuesta no válida del servicio"):
            self.assertFalse(self.shows(driver, refusal), refusal)


class OlderTicketsAfterABusyRound(TicketListTest):
    # After the 20 s of a draw, 60 s of betting: room for 18 sales.
    SIMULATOR_FLAGS = ("--round-seconds", "90", "--close-seconds", "10")

    def test_after_the_round_end_reads_the_list_as_fifteen_rows_scrolling_brings_the_older_ones(self):
        _, driver = self.start()
        self.sign_in(driver, "andres", "Keno-Andres-24")
        self.wait_for_open_bets(driver, 45, timeout=150)
        self.sell_quickly(driver, 18)
        sold_round = int(self.rows(driver)[0][ROUND])
        # The round's end reads the one loaded page again, 15 rows, with the draw's results.
        wait_for(lambda: (lambda rows: bool(rows) and rows[0][PAID] in ("-", "Pagar"))(self.rows(driver)),
                 timeout=150, interval=0.5, what="the list read again after the draw")
        self.scroll_until(driver, 18, timeout=30)
        rows = self.every_row(driver)
        self.assertEqual([int(row[ROUND]) for row in rows[:18]], [sold_round] * 18)
        wait_for(lambda: driver.execute(SCROLL_TO_END) is not None and driver.execute(ROW_SHOWN, 17),
                 what="row 18 on screen")
        driver.screenshot(os.path.join(OUTPUT, "ticket-list-older-tickets.png"))


class LongShift(TicketListTest):
    PRELOADED = 2100
    SIMULATOR_FLAGS = ("--round-seconds", "600", "--preload-tickets", f"camila:{PRELOADED}")

    def test_the_last_ticket_of_a_long_shift_is_reached_by_scrolling(self):
        _, driver = self.start()
        self.sign_in(driver, "camila", "Keno-Camila-24")
        wait_for(lambda: self.row_count(driver) >= 15, timeout=30, what="the first page")
        self.scroll_until(driver, self.PRELOADED, timeout=240)
        # However long the shift, the table draws only the rows about the visible area.
        self.assertLess(len(self.rows(driver)), 100)
        rows = self.every_row(driver)
        self.assertEqual(len(rows), self.PRELOADED)
        held = whole_shift("camila", "Keno-Camila-24")
        self.assertEqual([row[COUPON].replace(" ", "") for row in rows], [t["cupon"] for t in held])
        wait_for(lambda: driver.execute(SCROLL_TO_END) is not None and driver.execute(ROW_SHOWN, self.PRELOADED - 1),
                 what="the last row on screen")
        driver.screenshot(os.path.join(OUTPUT, "ticket-list-long-shift-end.png"))


if __name__ == "__main__":
    unittest.main()
