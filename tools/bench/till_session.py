"""What the benchmarks that sell through the real till share: the till opened on a display of
its own, with its clock and a WebDriver session, the seller's sign-in, the board's picks, and the
probe that times a sale in the page from the Enter key to its notice."""

import os
import subprocess
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
# The end-to-end tests' harness drives the till; the benchmarks that import this put it on the
# path themselves, and so does this for whatever else imports it.
E2E = str(REPO / "tests" / "e2e")
if E2E not in sys.path:
    sys.path.insert(0, E2E)

from terminal import TerminalTest  # noqa: E402
from till_harness import Display, SntpServer, Till, WebDriver, quietly, wait_for  # noqa: E402

USER, PASSWORD = "andres", "Keno-Andres-24"
NOTICE = "Ticket creado correctamente"
SETTINGS = {"printer": {"enabled": True, "device": "Caja", "width": 80, "unit": "mm"},
            "ticket": {"disableLogo": False, "disableTipsQr": False, "showInfo": True, "textInfo": "Gracias por jugar",
                       "disabledShortVersion": False}}

# Picks a number on the board, as the end-to-end tests find its cell.
PICK = f"{TerminalTest.CELLS}.find(b => b.innerText.trim() === arguments[0]).click()"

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

STOP_PROBE = "window.__mainRoadBench && window.__mainRoadBench.stop()"


def probe_reading(driver, instant, **wait):
    """The probe's reading once it holds `instant` ("notice" or "painted"); `wait` is wait_for's."""
    return wait_for(lambda: (lambda s: s if s and s[instant] is not None else None)(
        quietly(lambda: driver.execute(READ))), **wait)


def enter_instant(reading):
    """The Enter instant of a reading, on the page's clock, and whether it is the key event's own
    stamp: the listener's time stands in for a stamp that is not on that clock."""
    stamp, listener = reading["enter"], reading["enterListener"]
    usable = stamp is not None and 0 < stamp <= listener and listener - stamp < 1000
    return (stamp if usable else listener), usable


def open_till(till_exe, sntp_exe, cleanups, printing, env=None):
    """The till on a display of its own, its clock on an SNTP server on loopback (the host asks
    for the time on its main thread: a time server out of reach would be in the figures) and a
    WebDriver session on it, at the sign-in page; each one's stop goes into `cleanups`. With
    `printing`, the queue "Caja" is added, takes jobs, and the stored settings print on it.
    `env` adds to the till's environment (its web process inherits it)."""
    if printing:
        subprocess.run(["lpadmin", "-p", "Caja", "-E", "-v", os.environ["TILL_TEST_PRINTER_URI"], "-m", "everywhere"],
                       check=True)
    display = Display()
    cleanups.append(display.stop)
    sntp = SntpServer(executable=str(sntp_exe))
    cleanups.append(sntp.stop)
    till = Till(str(till_exe), display, automation=True, env={**sntp.till_env(), **(env or {})})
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


def sign_in(driver):
    """Signs the seller in on the sign-in page and waits for the terminal."""
    wait_for(lambda: quietly(lambda: driver.find("input[type=password]")), what="the sign-in form")
    driver.type_into(driver.find("input[type=text]"), USER)
    driver.type_into(driver.find("input[type=password]"), PASSWORD)
    driver.click(driver.find("button[type=submit]"))
    wait_for(lambda: (quietly(driver.url) or "").endswith("/orvane/games/keno/keno4min"), what="the terminal")


def clean_up(cleanups):
    """Runs the stops in `cleanups`, the last first, each whether or not one before it failed."""
    for cleanup in reversed(cleanups):
        try:
            cleanup()
        except Exception as error:  # a cleanup that fails must not hide the figures
            print(f"cleanup: {error}", file=sys.stderr)
