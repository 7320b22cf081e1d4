"""The shift's ticket table in the real executable, in short rounds of the back-office
simulator: cancelling a pending ticket, repeating one, paying one and paying them all,
with the frame's figures kept in step and agreeing with the back office's afterwards."""

import os
import re
import unittest

from terminal import DRAWN_ROWS, TICKET_ROWS, TerminalTest
from till_harness import ENTER, OUTPUT, quietly, wait_for

ROUND_SECONDS = 60
CLOSED_SECONDS = 10
STAKE = 500
# Lines of one number, on 61 of the 80 numbers: a draw of 20 leaves only 60 numbers out,
# so such a ticket wins whatever the draw. A number hit pays 3.5 times its stake.
SURE_WIN_LINES = 61
ONE_HIT_PRIZE = 1750

# Clicks the button whose text is given in row `index`; twice in a row when asked, as a double click.
CLICK_IN_ROW = f"""
    const [index, text, twice] = arguments;
    const row = {TICKET_ROWS}[index];
    const button = [...row.querySelectorAll('button')].find(b => text === '' ? b.title === 'repetir' : b.innerText.trim() === text);
    button.click();
    if (twice) button.click();"""
FILL_SLIP = f"""
    const cells = [...document.querySelectorAll('.grid-rows-8 > button')].slice(0, {SURE_WIN_LINES});
    for (const cell of cells) {{
        cell.click();
        window.dispatchEvent(new KeyboardEvent('keydown', {{key: ' ', bubbles: true}}));
    }}
    return document.querySelectorAll('[role=listitem]').length;"""

DATE, ROUND, TOTAL, PRIZE, PAID, PAY_DATE, COUPON = range(7)


def pesos(text):
    return int(re.sub(r"[^\d]", "", text))


class TicketTable(TerminalTest):
    SIMULATOR_FLAGS = ("--round-seconds", str(ROUND_SECONDS), "--close-seconds", str(CLOSED_SECONDS))

    def rows(self, driver):
        return quietly(lambda: driver.execute(DRAWN_ROWS)) or []

    def shows(self, driver, text):
        return text in (quietly(driver.page_text) or "").replace("\xa0", " ")

    def wait_for_row(self, driver, index, cell, text, timeout=20, what=None):
        """The rows once row `index` shows `text` in `cell`."""
        def row_shows():
            rows = self.rows(driver)
            return rows if len(rows) > index and rows[index][cell] == text else None
        return wait_for(row_shows, timeout=timeout, interval=0.25, what=what or f"row {index} to show {text!r}")

    def figures(self, driver):
        return self.figure(driver, "Balance"), self.figure(driver, "Ganancias")

    def wait_for_figures(self, driver, expected, what):
        wait_for(lambda: self.figures(driver) == expected, what=what)

    def latest_balls(self, driver):
        return [int(b) for b in driver.execute("return [...document.querySelectorAll('.grid-cols-20 > div')]"
                                               ".map(b => b.innerText.trim())")]

    def test_cancel_repeat_pay_and_pay_all_keep_the_row_and_the_figures_in_step(self):
        _, driver = self.start()
        self.sign_in(driver, "andres", "Keno-Andres-24")
        balance = wait_for(lambda: self.figure(driver, "Balance") or None, what="the balance")
        profit = self.figure(driver, "Ganancias")
        self.wait_for_open_bets(driver, 25, timeout=ROUND_SECONDS + 30)

        # A pending ticket is cancelled: its stake comes back as its prize, and leaves the figures.
        self.sell(driver, ("1", "2"))
        self.wait_for_row(driver, 0, PAID, "Cancelar", what="the sold ticket")
        self.wait_for_figures(driver, (balance - STAKE, profit + STAKE), "the figures after the sale")
        driver.execute(CLICK_IN_ROW, 0, "Cancelar", False)
        wait_for(lambda: self.shows(driver, "Ticket cancelado correctamente"), what="the cancel's notice")
        cancelled = self.wait_for_row(driver, 0, PAID, "-", what="the cancelled ticket")[0]
        self.assertEqual(pesos(cancelled[PRIZE]), STAKE)
        self.assertNotEqual(cancelled[PAY_DATE], "-")
        self.wait_for_figures(driver, (balance, profit), "the figures after the cancel")

        # A ticket that must win goes into the same round and is drawn with it.
        self.assertEqual(driver.execute(FILL_SLIP), SURE_WIN_LINES)
        driver.press(ENTER)
        sold = self.wait_for_row(driver, 0, PAID, "Cancelar", what="the second ticket")[0]
        self.assertEqual(pesos(sold[TOTAL]), SURE_WIN_LINES * STAKE)
        taken = SURE_WIN_LINES * STAKE
        self.wait_for_figures(driver, (balance - taken, profit + taken), "the figures after the second sale")
        self.wait_for_row(driver, 0, PAID, "En partida", timeout=ROUND_SECONDS, what="the ticket in the draw")
        won = self.wait_for_row(driver, 0, PAID, "Pagar", timeout=CLOSED_SECONDS + 30, what="the winning ticket")[0]
        hits = [b for b in self.latest_balls(driver) if b <= SURE_WIN_LINES]
        self.assertEqual(len(self.latest_balls(driver)), 20)
        self.assertEqual(pesos(won[PRIZE]), ONE_HIT_PRIZE * len(hits), (won, hits))
        prize = pesos(won[PRIZE])
        driver.screenshot(os.path.join(OUTPUT, "ticket-table-winning.png"))

        # The winning ticket is sold again, in the round now taking bets; it is put first.
        driver.execute(CLICK_IN_ROW, 0, "", True)
        wait_for(lambda: self.shows(driver, "Ticket repetido correctamente"), what="the repeat's notice")
        repeated = self.wait_for_row(driver, 0, PAID, "Cancelar", what="the repeated ticket")
        self.assertEqual(len(repeated), 3)
        self.assertEqual((repeated[0][TOTAL], int(repeated[0][ROUND])), (won[TOTAL], int(won[ROUND]) + 1))
        self.assertNotEqual(repeated[0][COUPON], won[COUPON])
        taken += SURE_WIN_LINES * STAKE
        self.wait_for_figures(driver, (balance - taken, profit + taken), "the figures after the repeat")

        # The first winner is paid: the prize goes out of the till.
        self.assertEqual(repeated[1][PAID], "Pagar")
        driver.execute(CLICK_IN_ROW, 1, "Pagar", False)
        wait_for(lambda: self.shows(driver, "Ticket pagado correctamente."), what="the payment's notice")
        paid = self.wait_for_row(driver, 1, PAID, "", what="the paid ticket")[1]
        self.assertNotEqual(paid[PAY_DATE], "-")
        self.wait_for_figures(driver, (balance - taken + prize, profit + taken - prize), "the figures after the payment")

        # Once the repeated ticket is drawn, paying all pays it and says what it paid.
        second = self.wait_for_row(driver, 0, PAID, "Pagar", timeout=ROUND_SECONDS + 30, what="the repeat to win")[0]
        second_prize = pesos(second[PRIZE])
        driver.execute("[...document.querySelectorAll('thead button')].find(b => b.innerText.includes('Toda'))"
                       ".click()")
        wait_for(lambda: self.shows(driver, "Haga doble click para pagar todas las apuestas"),
                 what="the hint a single click gives")
        self.assertEqual(self.rows(driver)[0][PAID], "Pagar")
        driver.execute("const b = [...document.querySelectorAll('thead button')].find(b => b.innerText.includes('Toda'));"
                       "b.click(); b.click();")
        total = f"{second_prize:,}".replace(",", ".")
        wait_for(lambda: self.shows(driver, f"Cupones pagados: 1 por un total de $ {total} COP"),
                 what="the pay-all notice")
        self.wait_for_row(driver, 0, PAID, "", what="the ticket paid with the others")
        paid_out = prize + second_prize
        expected = (balance - taken + paid_out, profit + taken - paid_out)
        self.wait_for_figures(driver, expected, "the figures after paying all")

        # Read afresh, the back office's figures and rows are the ones the till kept.
        driver.execute("document.querySelector('[aria-label=Update]').click()")
        rows = wait_for(lambda: (lambda rows: rows if [row[PAID] for row in rows] == ["Andrés Rojas", "Andrés Rojas", "-"]
                                 else None)(self.rows(driver)), what="the paid tickets read afresh with their cashier")
        self.assertEqual([pesos(row[PRIZE]) for row in rows], [second_prize, prize, STAKE])
        self.assertEqual(self.figures(driver), expected)
        driver.screenshot(os.path.join(OUTPUT, "ticket-table-after-pay-all.png"))


if __name__ == "__main__":
    unittest.main()
