#!/usr/bin/env python3
"""How long a sale takes in the real executable, from the Enter key to what the
seller sees and to what the printer gets.

Runs under tests/printer/with_cups_scheduler.sh (a private CUPS scheduler and an
80 mm receipt printer that keeps every job as a file) and does what the main-road
end-to-end test does: the back-office simulator on port 8787 with long rounds,
an SNTP server on loopback for the till's clock, the printer "Caja" added with
lpadmin, the settings written to the store, the sign-in, then sale after sale of
3 numbers picked on the board and sold with Enter (WebDriver key actions).
Reported, per sale and as medians with quartiles:

  Enter -> notice  from the Enter key to the success notice "Ticket creado
                   correctamente" appearing in the page's DOM;
  Enter -> job     from the Enter key to the print job accepted by the
                   scheduler. The practical sign taken for it is the job's file
                   appearing in the printer's job folder ($TILL_TEST_JOB_DIR),
                   i.e. once the scheduler has accepted the job and handed it on
                   to the printer; the figure therefore includes that hand-over.

How the times are taken without WebDriver round trips in them: before each
Enter a script in the page installs a keydown listener (capture phase, on the
window) and a MutationObserver on the document. The Enter instant is the key
event's own timeStamp (performance.now() scale), or the listener's
performance.now() if that stamp looks unusable; the notice instant is the
observer's performance.now() when a node carrying the notice text is added
(also reported: the next animation frame after it, roughly when it is painted).
For the job, the Enter instant is turned into wall-clock time as
performance.timeOrigin + t and set against the wall-clock time at which a
thread polling the job folder every 5 ms first saw the new file (its mtime,
the last write, is reported beside it).

After each sale the script waits for the notice to go, for the job to land and
for the board to be unlocked before the next one. Nothing is asserted: a sale
that does not go through stops the run and the figures so far are printed.

Usage:
  tests/printer/with_cups_scheduler.sh python3 tools/bench/main-road-benchmark.py [BUILD_DIR] [--sales 20]
"""

import argparse
import collections
import os
import random
import socket
import statistics
import subprocess
import sys
import threading
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "e2e"))

from till_harness import ENTER, SIMULATOR_PORT, Display, SntpServer, Till, WebDriver, quietly, wait_for  # noqa: E402

NOTICE = "Ticket creado correctamente"
POLL_SECONDS = 0.005
SETTINGS = {"printer": {"enabled": True, "device": "Caja", "width": 80, "unit": "mm"},
            "ticket": {"disableLogo": False, "disableTipsQr": False, "showInfo": True, "textInfo": "Gracias por jugar",
                       "disabledShortVersion": False}}

CELLS = "[...document.querySelectorAll('.grid-rows-8 > button')]"
BOARD_READY = (f"const cell = {CELLS}.find(b => b.innerText.trim() === '42');"
               "return cell && !cell.disabled ? true : null")
PICKED = f"return {CELLS}.filter(b => b.className.includes('bg-[#C89B27]')).length"
PICK = f"{CELLS}.find(b => b.innerText.trim() === arguments[0]).click()"
NOTICE_SHOWN = ("const t = document.querySelector('[data-sonner-toaster]');"
                "return !!t && t.textContent.includes(arguments[0])")

# Installed in the page right before each Enter. Only nodes added or changed are
# looked at, so the observer costs the page next to nothing.
ARM = r"""
const text = arguments[0];
const bench = window.__mainRoadBench = {enter: null, enterListener: null, notice: null, painted: null,
                                        origin: performance.timeOrigin, armedAt: performance.now()};
const onKey = (event) => {
  if (event.key !== 'Enter' || bench.enter !== null) return;
  bench.enterListener = performance.now();
  bench.enter = event.timeStamp;
  window.removeEventListener('keydown', onKey, true);
};
window.addEventListener('keydown', onKey, true);
const has = (node) => node && (node.nodeType === Node.TEXT_NODE ? node.data : node.textContent || '').includes(text);
const observer = new MutationObserver((records) => {
  for (const r of records) {
    if (has(r.target && r.type === 'characterData' ? r.target : null) || [...r.addedNodes].some(has)) {
      bench.notice = performance.now();
      observer.disconnect();
      requestAnimationFrame(() => { bench.painted = performance.now(); });
      return;
    }
  }
});
observer.observe(document.body, {childList: true, subtree: true, characterData: true});
bench.stop = () => { observer.disconnect(); window.removeEventListener('keydown', onKey, true); };
return bench.origin;
"""
READ = ("const b = window.__mainRoadBench;"
        "return b ? {enter: b.enter, enterListener: b.enterListener, notice: b.notice, painted: b.painted,"
        " origin: b.origin, now: performance.now(), date: Date.now()} : null")


class JobWatcher(threading.Thread):
    """Polls the printer's job folder and keeps the wall-clock time each job file was first seen."""

    def __init__(self, folder):
        super().__init__(daemon=True)
        self.folder = folder
        self.seen = {name: 0.0 for name in os.listdir(folder)}
        self.lock = threading.Lock()
        self.running = True

    def run(self):
        while self.running:
            names = os.listdir(self.folder)
            now = time.time()
            with self.lock:
                for name in names:
                    self.seen.setdefault(name, now)
            time.sleep(POLL_SECONDS)

    def snapshot(self):
        with self.lock:
            return dict(self.seen)

    def new_since(self, before):
        with self.lock:
            return {n: t for n, t in self.seen.items() if n not in before and n.endswith(".pdf")}


def port_taken(port):
    with socket.socket() as s:
        return s.connect_ex(("127.0.0.1", port)) == 0


def start_simulator(exe):
    """The simulator on its fixed port, once no other run holds that port (e2e runs take turns on it)."""
    deadline = time.monotonic() + 600
    while True:
        while port_taken(SIMULATOR_PORT):
            if time.monotonic() > deadline:
                raise RuntimeError(f"port {SIMULATOR_PORT} stayed taken by another program")
            time.sleep(1)
        # Long rounds with a short close, so that every sale falls in a round that takes bets.
        simulator = subprocess.Popen([str(exe), "--port", str(SIMULATOR_PORT), "--round-seconds", "900",
                                      "--close-seconds", "5"], stdout=subprocess.PIPE, text=True)
        if simulator.stdout.readline() and simulator.poll() is None:
            return simulator
        simulator.wait(10)
        print(f"port {SIMULATOR_PORT} was taken meanwhile; waiting for it", file=sys.stderr)


def open_till(till_exe, sntp_exe, cleanups, printing):
    """The till on a display of its own, its clock on an SNTP server on loopback (the host asks
    for the time on its main thread: a time server out of reach would be in the figures) and a
    WebDriver session on it, at the sign-in page; each one's stop goes into `cleanups`. With
    `printing`, the queue "Caja" is added, takes jobs, and the stored settings print on it."""
    if printing:
        subprocess.run(["lpadmin", "-p", "Caja", "-E", "-v", os.environ["TILL_TEST_PRINTER_URI"], "-m", "everywhere"],
                       check=True)
    display = Display()
    cleanups.append(display.stop)
    sntp = SntpServer(executable=str(sntp_exe))
    cleanups.append(sntp.stop)
    till = Till(str(till_exe), display, automation=True, env=sntp.till_env())
    cleanups.append(till.stop)
    wait_for(display.windows, what="the main window")
    driver = WebDriver(till)
    cleanups.append(driver.stop)
    wait_for(lambda: (quietly(driver.url) or "").endswith("/login"), what="the sign-in page")
    if printing:
        status, rid = driver.invoke("plugin:store|load", {"path": "store.bin"})
        if status != "ok":
            raise RuntimeError(f"store load: {rid}")
        driver.invoke("plugin:store|set", {"rid": rid, "key": "settings", "value": SETTINGS})
        # The queue takes media from its printer a moment after lpadmin; one print shows it is ready.
        wait_for(lambda: driver.invoke("print_pdf", {"device": "Caja", "buffer": []}) == ["ok", None],
                 timeout=60, interval=1, what="the queue to take jobs")
    return till, driver


def summary(label, values):
    if not values:
        return f"{label:<28} no samples"
    if len(values) >= 2:
        q1, q2, q3 = statistics.quantiles(values, n=4, method="inclusive")
    else:
        q1 = q2 = q3 = values[0]
    return (f"{label:<28} n={len(values):<3} median {q2:8.1f} ms   quartiles {q1:8.1f} .. {q3:8.1f} ms"
            f"   min {min(values):8.1f}  max {max(values):8.1f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build_dir", nargs="?", default="/work/build-lead")
    parser.add_argument("--sales", type=int, default=20)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()

    for name in ("CUPS_SERVER", "TILL_TEST_PRINTER_URI", "TILL_TEST_JOB_DIR"):
        if name not in os.environ:
            sys.exit(f"{name} is not set: run this under tests/printer/with_cups_scheduler.sh")
    build = Path(args.build_dir).resolve()
    till_exe = build / "orvane"
    simulator_exe = build / "tools" / "backoffice-sim" / "backoffice-sim"
    sntp_exe = build / "tools" / "sntp-server" / "sntp-server"
    for exe in (till_exe, simulator_exe, sntp_exe):
        if not os.access(exe, os.X_OK):
            sys.exit(f"missing {exe}")
    jobs = os.environ["TILL_TEST_JOB_DIR"]
    output = build / "e2e-output"
    output.mkdir(exist_ok=True)

    cleanups = []
    rows = []
    try:
        simulator = start_simulator(simulator_exe)
        cleanups.append(lambda: (simulator.terminate(), simulator.wait(10)))
        till, driver = open_till(till_exe, sntp_exe, cleanups, printing=True)

        wait_for(lambda: quietly(lambda: driver.find("input[type=password]")), what="the sign-in form")
        driver.type_into(driver.find("input[type=text]"), "andres")
        driver.type_into(driver.find("input[type=password]"), "Keno-Andres-24")
        driver.click(driver.find("button[type=submit]"))
        wait_for(lambda: (quietly(driver.url) or "").endswith("/orvane/games/keno/keno4min"), what="the terminal")

        watcher = JobWatcher(jobs)
        watcher.start()
        cleanups.append(lambda: setattr(watcher, "running", False))
        # Whatever the readiness print left behind settles before the first sale.
        time.sleep(1)
        picks = random.Random(args.seed)

        print(f"{'sale':>4}  {'enter→notice':>13}  {'→painted':>9}  {'enter→job':>10}  {'(mtime)':>8}  "
              f"{'send→enter':>10}  numbers", flush=True)
        for sale in range(1, args.sales + 1):
            # The board is locked while it replays the last draw, and picks are dropped when the replay ends.
            wait_for(lambda: quietly(lambda: driver.execute(BOARD_READY)), timeout=120, what="the board")
            wait_for(lambda: quietly(lambda: driver.execute(NOTICE_SHOWN, NOTICE)) is False, timeout=30,
                     what="the previous notice to go")
            numbers = sorted(picks.sample(range(1, 81), 3))
            for n in numbers:
                driver.execute(PICK, str(n))
            if driver.execute(PICKED) != 3:
                raise RuntimeError(f"sale {sale}: the board does not show 3 picks")

            before = watcher.snapshot()
            origin = driver.execute(ARM, NOTICE)
            sent = time.time()
            driver.press(ENTER)
            try:
                state = wait_for(lambda: (lambda s: s if s and s["notice"] is not None else None)(
                    quietly(lambda: driver.execute(READ))), timeout=30, interval=0.1, what="the sale's notice")
            except TimeoutError:
                quietly(lambda: driver.screenshot(str(output / "main-road-benchmark-failed.png")))
                print(f"till exit status: {till.process.poll()}", file=sys.stderr)
                for label, path in (("stdout", till.out_path), ("stderr", till.err_path)):
                    with open(path) as stream:
                        tail = "".join(collections.deque(stream, maxlen=40))
                    print(f"--- till {label} (last lines) ---\n{tail}", file=sys.stderr)
                raise RuntimeError(f"sale {sale}: no success notice within 30 s "
                                   f"(screenshot, if any, in {output / 'main-road-benchmark-failed.png'})") from None
            landed = wait_for(lambda: watcher.new_since(before), timeout=60, interval=POLL_SECONDS,
                              what="the printed ticket")
            name, seen = min(landed.items(), key=lambda item: item[1])
            mtime = os.stat(os.path.join(jobs, name)).st_mtime
            if state["painted"] is None:
                state = wait_for(lambda: (lambda s: s if s and s["painted"] is not None else None)(
                    quietly(lambda: driver.execute(READ))), timeout=5, what="the frame after the notice")
            driver.execute("window.__mainRoadBench && window.__mainRoadBench.stop()")

            stamp, listener = state["enter"], state["enterListener"]
            # The key event's own stamp when it is on the page's clock; else the listener's.
            usable = stamp is not None and 0 < stamp <= listener and listener - stamp < 1000
            enter = stamp if usable else listener
            enter_wall = (origin + enter) / 1000.0
            row = {
                "notice": state["notice"] - enter,
                "painted": state["painted"] - enter,
                "job": (seen - enter_wall) * 1000.0,
                "job_mtime": (mtime - enter_wall) * 1000.0,
                "send": (enter_wall - sent) * 1000.0,
                "stamp": usable,
                "clock": state["date"] - (state["origin"] + state["now"]),
            }
            rows.append(row)
            print(f"{sale:>4}  {row['notice']:>10.1f} ms  {row['painted']:>6.1f} ms  {row['job']:>7.1f} ms  "
                  f"{row['job_mtime']:>8.1f}  {row['send']:>7.1f} ms  {numbers}", flush=True)
            # The next sale waits for the notice to go and the board to be unlocked (top of the loop).
    finally:
        for cleanup in reversed(cleanups):
            try:
                cleanup()
            except Exception as error:  # a cleanup that fails must not hide the figures
                print(f"cleanup: {error}", file=sys.stderr)

        if rows:
            print()
            print(f"Sales measured: {len(rows)} (3 numbers each), build {build}")
            print(summary("Enter → notice in DOM", [r["notice"] for r in rows]))
            print(summary("Enter → notice frame", [r["painted"] for r in rows]))
            print(summary("Enter → job file seen", [r["job"] for r in rows]))
            print(summary("Enter → job file mtime", [r["job_mtime"] for r in rows]))
            print(summary("key sent → Enter in page", [r["send"] for r in rows]))
            stamps = sum(r["stamp"] for r in rows)
            print(f"Enter instant: key event timeStamp in {stamps} of {len(rows)} sales, listener time otherwise.")
            skew = statistics.median(r["clock"] for r in rows)
            print(f"Page clock check: Date.now() − (timeOrigin + now()) median {skew:.1f} ms.")
            print("Job: the file appearing in the printer's job folder (polled every 5 ms) is taken as the sign "
                  "that the scheduler accepted the job.")


if __name__ == "__main__":
    main()
