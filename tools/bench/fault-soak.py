#!/usr/bin/env python3
"""A soak of the real till against a back office whose faults are drawn at random: SALES sales
through the board and Enter, each sent while the fault proxy of the end-to-end tests
(tests/e2e/fault_proxy.py) is in a mode drawn at random (passing, silent, resetting after the
answer, holding answers 40 s, refusing connections, answering 500), the fault ended once the till
has shown the sale's outcome. Not a test: nothing is asserted, the figures are printed.

After each sale the back office is asked whether it holds the ticket the page sent (the page's
identifier is the ticket's); one it made while the till showed a failure is waited for in the
till's list (the first rows drawn), and the wait is recorded. At the end the list is read again
(the frame's refresh) and compared, whole, with the back office's tickets:

- every ticket the back office holds is in the till's list;
- every "Ticket creado correctamente" matches exactly one ticket of the back office;
- every ticket made while the till showed its failure was listed before the next sale.

It runs in a network namespace of its own (it starts itself under tests/e2e/in_own_network.sh
when it is not in one), where the proxy takes the port the front end was built to call
(TILL_SIMULATOR_PORT, default 8787) and the simulator another; no lock is needed.

Usage:
  python3 tools/bench/fault-soak.py [BUILD_DIR] [--sales 200] [--seed 24]
"""

import argparse
import collections
import os
import random
import re
import sys
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "e2e"))

from back_office_client import back_office, whole_shift  # noqa: E402
from fault_proxy import FaultProxy  # noqa: E402
from network_faults import RECORD, RECORDS, in_own_network_namespace  # noqa: E402
from terminal import DRAWN_ROWS, ROW_COUNT, SCROLL_TO_END, TABLE_FRAME, TerminalTest  # noqa: E402
from till_harness import ENTER, SIMULATOR_PORT, free_port, quietly, start_simulator, stop_process, wait_for  # noqa: E402
from till_session import PASSWORD, PICK, USER, open_till, sign_in  # noqa: E402

# Half the sales meet a fault, the faults equally often.
MODES = ("pass",) * 5 + ("silent", "reset", "hold", "refuse", "500")
SOLD, FAILED = "Ticket creado correctamente", "Error al crear la apuesta."
COUPON = 6
SALE_PATH = re.compile(r"/keno4min/tickets/([0-9A-HJKMNP-TV-Z]{26})$")


def outcome(driver, since):
    """What the till showed of the sale sent at `since`: (shown, identifiers the page sent)."""
    records = quietly(lambda: driver.execute(RECORDS, since)) or {"notices": [], "exchanges": [], "open": []}
    texts = " ".join(text for _, text in records["notices"])
    sent = {m.group(1) for e in records["exchanges"] + records["open"]
            if e["method"] == "PUT" and (m := SALE_PATH.search(e["url"]))}
    shown = "sold" if SOLD in texts else "failed" if FAILED in texts else None
    return shown, sent


def top_coupons(driver):
    """The coupons of the rows drawn with the table's view at its top: the newest tickets."""
    driver.execute(TABLE_FRAME + "box.scrollTop = 0;")
    return {cells[COUPON].replace(" ", "") for cells in quietly(lambda: driver.execute(DRAWN_ROWS)) or []}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", default=str(REPO / "build"))
    parser.add_argument("--sales", type=int, default=200)
    parser.add_argument("--seed", type=int, default=24)
    args = parser.parse_args()
    if not in_own_network_namespace():
        wrapper = str(REPO / "tests" / "e2e" / "in_own_network.sh")
        os.execv(wrapper, [wrapper, sys.executable, *sys.argv])

    build = Path(args.build).resolve()
    draw = random.Random(args.seed)
    cleanups = []
    try:
        upstream = free_port()
        simulator = start_simulator(("--round-seconds", "3600", "--close-seconds", "5"),
                                    executable=build / "tools" / "backoffice-sim" / "backoffice-sim", port=upstream)
        cleanups.append(lambda: stop_process(simulator, timeout=10))
        base = f"http://127.0.0.1:{upstream}/v1"
        proxy = FaultProxy(SIMULATOR_PORT, upstream)
        cleanups.append(proxy.stop)
        till, driver = open_till(build / "orvane", build / "tools" / "sntp-server" / "sntp-server", cleanups,
                                 printing=False)
        sign_in(driver)
        token = back_office("auth/signin", body={"username": USER, "password": PASSWORD, "client": "Orvane"},
                            base=base)["access_token"]
        driver.execute(RECORD)

        attempts = []  # (mode, shown, seconds to the outcome, identifiers sent)
        made_after_failure = []  # (sale, seconds until listed, or None when never)
        for sale in range(1, args.sales + 1):
            wait_for(lambda: quietly(lambda: driver.execute(TerminalTest.BOARD_READY)), timeout=120, what="the board")
            # A slip that a failed sale left is sold again as it is, as an operator would.
            if not quietly(lambda: driver.execute(TerminalTest.SLIP_LINES)):
                for number in draw.sample(range(1, 81), draw.randint(1, 5)):
                    driver.execute(PICK, str(number))
            mode = draw.choice(MODES)
            since = driver.execute("return Date.now()")
            proxy.set_mode(mode)
            started = time.monotonic()
            driver.press(ENTER)
            try:
                shown, sent = wait_for(lambda: (lambda o: o if o[0] else None)(outcome(driver, since)), timeout=120,
                                       interval=0.2, what="the sale's outcome")
            finally:
                proxy.set_mode("pass")
            took = time.monotonic() - started
            attempts.append((mode, shown, took, sent))
            if shown == "failed":
                for identifier in sent:
                    try:
                        ticket = back_office(f"keno4min/tickets/{identifier}", token, base=base)
                    except Exception:
                        ticket = None
                    if not ticket:
                        continue  # not made
                    listed_at = time.monotonic()
                    try:
                        wait_for(lambda: ticket["cupon"] in top_coupons(driver), timeout=90, interval=0.5,
                                 what="the made sale in the list")
                        made_after_failure.append((sale, time.monotonic() - listed_at))
                    except TimeoutError:
                        made_after_failure.append((sale, None))
            print(f"sale {sale:>3}: {mode:<6} {shown:<6} {took:6.1f} s", flush=True)

        driver.execute("document.querySelector('button[aria-label=Update]').click()")
        time.sleep(5)
        held = whole_shift(USER, PASSWORD, base=base)
        # The table loads its further pages as it is scrolled: every page, before the rows are read.
        try:
            wait_for(lambda: driver.execute(SCROLL_TO_END) is not None and driver.execute(ROW_COUNT) >= len(held),
                     timeout=120, interval=0.5, what="every page of the list")
        except TimeoutError:
            print(f"the list holds {driver.execute(ROW_COUNT)} rows", flush=True)
        listed = {cells[COUPON].replace(" ", "") for cells in TerminalTest.every_row(None, driver)}
        report(attempts, made_after_failure, held, listed)
    finally:
        for cleanup in reversed(cleanups):
            cleanup()


def report(attempts, made_after_failure, held, listed):
    held_ids = {t["id"] for t in held}
    by_mode = collections.defaultdict(list)
    for mode, shown, took, _ in attempts:
        by_mode[mode].append((shown, took))
    print("\nmode    sales  sold  failed  longest to the outcome (s)")
    for mode in sorted(by_mode):
        rows = by_mode[mode]
        print(f"{mode:<7} {len(rows):>5} {sum(s == 'sold' for s, _ in rows):>5} {sum(s == 'failed' for s, _ in rows):>7}"
              f"  {max(t for _, t in rows):8.1f}")
    sold_ids = [sent for _, shown, _, sent in attempts if shown == "sold"]
    matched = sum(len(sent & held_ids) == 1 for sent in sold_ids)
    failed_made = sum(len(sent & held_ids) for _, shown, _, sent in attempts if shown == "failed")
    print(f"\nback office tickets: {len(held)}; in the till's list after the last read: "
          f"{len({t['cupon'] for t in held} & listed)} (missing {len({t['cupon'] for t in held} - listed)})")
    print(f"'{SOLD}' shown: {len(sold_ids)}; each matching exactly one back-office ticket: {matched}")
    print(f"made by the back office while the till showed its failure: {failed_made}; listed before the next sale: "
          f"{sum(1 for _, seconds in made_after_failure if seconds is not None)}, never listed: "
          f"{sum(1 for _, seconds in made_after_failure if seconds is None)}; longest wait for the list "
          f"{max((s for _, s in made_after_failure if s is not None), default=0):.1f} s")


if __name__ == "__main__":
    main()
