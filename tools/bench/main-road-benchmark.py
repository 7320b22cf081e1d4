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

Two baselines are taken right after every sale, in the same run, and every
figure is set beside them:

  direct           the same sale request sent straight to the simulator by a
                   plain HTTP client (Python's http.client, a new connection
                   for every request): PUT of a new
                   ULID with the same gzip JSON body of three numbers, under a
                   token of another seller signed in the same way; from the
                   connection to the whole answer read.
  lp               `lp -d Caja` of a ticket PDF laid out by the till's own
                   generate_keno4min_pdf, from starting lp to the job's file in
                   the printer's job folder (the same sign as Enter -> job).

Enter -> notice is reported as its excess over the direct exchange (target: at
most 15 ms); Enter -> job as a ratio to direct + lp (target: at most 1.3).

The breakdown (--breakdown N, after the sales): the host calls of one sale made
one after the other from page script, as the front end makes them, each timed
with performance.now(): the store read of the token, the body's gzip, the HTTP
plugin's fetch, fetch_send (the exchange with the back office) and
fetch_read_body, reading the answer, the ticket's PDF and its conversions, and
print_pdf until the scheduler has taken the job. Enter -> notice minus the first
steps is the front end's own work (the sale's mutation, the list, the notice).

The trace (--trace N, after the measured sales): N more sales, each with a
timeline taken in the page from the Enter key on: every host call (from its DOM
event to its answer's), every stretch of at least 4 ms in which the page's script
thread could run nothing else (a message loop on a MessageChannel notes its own
gaps), the animation frames and the notice. The loop keeps the thread busy, so
these sales are not among the measured ones. It shows where a real sale waits:
on the host, on the page's own work, or on neither (an answer under way).

The frames (--frames N, after the sales): what one frame of the terminal page
costs the web process, set against the same page without the till. The bare
window (till_bare_webview, serving the same built front end on the same scheme)
is given a copy of the terminal page's DOM as it stands after the sales, its
scripts left out: the same elements and style sheets, no Svelte, no host. In
both, N rounds of each case, the two programs alternating: the change is made,
the page laid out, and the frame after it timed from its animation-frame
callback to the next task (the frame's style, layout and painting):

  idle       no change;
  repaint    the root element's colour changed (every text of the page drawn again);
  grow       the element after the ticket table (an empty marker) made 4 px
             taller: nothing in sight changes, the page only gets longer;
  prepend    a copy of the table's first row put before it, as a sale adds its
             ticket.

A case that costs the bare copy as much as the till is the engine's own price for
that change on this machine, not the till's script.

Usage:
  tests/printer/with_cups_scheduler.sh python3 tools/bench/main-road-benchmark.py [BUILD_DIR] [--sales 20]
      [--breakdown 10] [--trace 0] [--frames 0]
"""

import argparse
import collections
import gzip
import http.client
import json
import os
import random
import socket
import statistics
import subprocess
import sys
import threading
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "e2e"))

from terminal import TerminalTest  # noqa: E402
from till_harness import ENTER, SIMULATOR_PORT, Display, Till, WebDriver, quietly, start_simulator, wait_for  # noqa: E402
from till_session import (ARM, NOTICE, PICK, SETTINGS, STOP_PROBE, clean_up, enter_instant, open_till,  # noqa: E402
                          probe_reading, sign_in)

POLL_SECONDS = 0.005
DIRECT_SELLER = {"username": "laura", "password": "Keno-Laura-24", "client": "Orvane"}
STAKE = 1000
TICKET = {"id": "01JF3Z8Q4WQ6R4X3V2B1N0M9K8", "round": 4021, "cupon": "000123",
          "createdAt": "2026-12-16T09:30:00-05:00", "bets": [{"nums": [3, 17, 42], "money": STAKE}]}

# The board as the end-to-end tests read it.
BOARD_READY, PICKED = TerminalTest.BOARD_READY, TerminalTest.PICKED
NOTICE_SHOWN = ("const t = document.querySelector('[data-sonner-toaster]');"
                "return !!t && t.textContent.includes(arguments[0])")

# A sale's timeline, taken in the page; installed right after ARM. The bridge's DOM events
# carry each call's id and name at the start of its text, and each answer's id.
TRACE = r"""
const trace = window.__saleTrace = {events: [], running: true};
const note = (kind, detail) => trace.events.push([performance.now(), kind, detail]);
const onCall = (event) => {
  const found = /"id":(\d+),"cmd":"([^"]+)"/.exec(event.detail.slice(0, 200));
  if (found) note('call', [Number(found[1]), found[2]]);
};
const onReply = (event) => note('reply', Number(event.detail.slice(0, event.detail.indexOf(' '))));
document.addEventListener('orvane-host-call', onCall, true);
document.addEventListener('orvane-host-reply', onReply, true);
const channel = new MessageChannel();
let last = performance.now();
channel.port1.onmessage = () => {
  const now = performance.now();
  if (now - last >= 4) note('blocked', now - last);
  last = now;
  if (trace.running) channel.port2.postMessage(0);
};
channel.port2.postMessage(0);
const frame = () => { note('frame', null); if (trace.running) requestAnimationFrame(frame); };
requestAnimationFrame(frame);
trace.stop = () => {
  trace.running = false;
  document.removeEventListener('orvane-host-call', onCall, true);
  document.removeEventListener('orvane-host-reply', onReply, true);
};
"""
TAKE_TRACE = "const t = window.__saleTrace; t.stop(); return t.events"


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


# One sale's host calls, made as the front end makes them; milliseconds per step.
BREAKDOWN = r"""
const [baseUrl, numbers, stake, ticketId, ticket, settings] = arguments;
const done = arguments[arguments.length - 1];
const invoke = (cmd, args) => window.__HOST__.invoke(cmd, args);
const steps = {};
let last = performance.now();
const step = (name) => { const now = performance.now(); steps[name] = now - last; last = now; };
(async () => {
  const rid = await invoke('plugin:store|load', { path: 'store.bin' });
  step('store load (once per page)');
  const [token] = await invoke('plugin:store|get', { rid, key: 'access_token' });
  step('store get of the token');
  const text = JSON.stringify({ bets: [{ nums: numbers, money: stake }] });
  const compression = new CompressionStream('gzip');
  const writer = compression.writable.getWriter();
  writer.write(new TextEncoder().encode(text));
  writer.close();
  const reader = compression.readable.getReader();
  const parts = [];
  for (let part = await reader.read(); !part.done; part = await reader.read()) parts.push(part.value);
  const body = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  parts.reduce((at, p) => (body.set(p, at), at + p.length), 0);
  step('gzip of the body');
  const request = new Request(`${baseUrl}/keno4min/tickets/${ticketId}`, { method: 'PUT', body,
    headers: { 'Content-Type': 'application/json', 'Authorization': `Bearer ${token}`, 'Content-Encoding': 'gzip' } });
  const data = Array.prototype.slice.call(new Uint8Array(await request.arrayBuffer()));
  const frid = await invoke('plugin:http|fetch', { clientConfig: { method: request.method, url: request.url,
    headers: [...request.headers.entries()], data } });
  step('http fetch');
  const answer = await invoke('plugin:http|fetch_send', { rid: frid });
  step('http fetch_send (exchange)');
  const bytes = await invoke('plugin:http|fetch_read_body', { rid: answer.rid });
  step('http fetch_read_body');
  const json = await new Response(new Uint8Array(bytes), { status: answer.status, headers: answer.headers }).json();
  step('answer read as JSON');
  if (json.code !== 201) throw new Error(`sale refused: ${JSON.stringify(json)}`);
  const pdf = new Uint8Array(await invoke('generate_keno4min_pdf', { ticket: { ...ticket, id: ticketId,
    round: json.data.round, cupon: json.data.cupon, bets: [{ nums: numbers, money: stake }] }, settings }));
  step('generate_keno4min_pdf');
  const buffer = Array.prototype.slice.call(pdf);
  step('PDF bytes to an array');
  await invoke('print_pdf', { device: settings.printer.device, buffer });
  step('print_pdf (job taken)');
  return Object.entries(steps);
})().then(done, (e) => done({ failed: String(e) }));
"""


FRAME_CASES = r"""
const done = arguments[arguments.length - 1];
(async () => {
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const nextTask = () => new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve(performance.now());
    channel.port2.postMessage(0);
  });
  const frame = () => new Promise((resolve) => requestAnimationFrame(async () => {
    const start = performance.now();
    resolve((await nextTask()) - start);
  }));
  const tbody = document.querySelector('tbody');
  const marker = tbody.closest('table').nextElementSibling;
  let copy = null;
  const cases = {
    idle: [() => {}, () => {}],
    repaint: [() => (document.documentElement.style.color = '#010101'), () => (document.documentElement.style.color = '')],
    grow: [() => (marker.style.height = `${marker.offsetHeight + 4}px`), () => (marker.style.height = '')],
    prepend: [() => {
      const row = tbody.querySelector('tr[aria-rowindex]');
      copy = row.cloneNode(true);
      row.before(copy);
    }, () => copy.remove()],
  };
  const times = {};
  for (const [name, [change, undo]] of Object.entries(cases)) {
    await sleep(20);
    await frame();
    change();
    void document.body.offsetHeight;
    times[name] = [await frame()];
    undo();
    void document.body.offsetHeight;
    await frame();
  }
  times.elements = [document.getElementsByTagName('*').length];
  times.styleRules = [[...document.styleSheets].reduce((sum, sheet) => sum + sheet.cssRules.length, 0)];
  done(times);
})().catch((error) => done(String(error)));
"""

# The terminal page's DOM without its scripts, for the bare window.
PAGE_COPY = ("const copy = document.documentElement.cloneNode(true);"
             "copy.querySelectorAll('script').forEach((s) => s.remove());"
             "return '<!DOCTYPE html>' + copy.outerHTML")
WRITE_COPY = "document.open(); document.write(arguments[0]); document.close()"


def measure_frames(build, driver, rounds):
    """Each case's frame times in the till's terminal page and in its copy in the bare window, on a
    display of its own at the till's window size, rounds alternating."""
    html = driver.execute(PAGE_COPY)
    size = driver.command("GET", "/window/rect")
    display = Display()
    bare = bare_driver = None
    try:
        bare = Till(str(build / "tools" / "bench" / "till_bare_webview"), display, automation=True,
                    args=[str(build / "ui" / "build")])
        wait_for(display.windows, what="the bare window")
        bare_driver = WebDriver(bare)
        loaded = lambda: quietly(lambda: bare_driver.execute("return document.readyState")) == "complete"  # noqa: E731
        wait_for(loaded, what="the bare window's page")
        bare_driver.command("POST", "/window/rect", {"width": size["width"], "height": size["height"]})
        bare_driver.execute(WRITE_COPY, html)
        wait_for(loaded, what="the copy of the terminal page")
        for session in (driver, bare_driver):
            session.command("POST", "/timeouts", {"script": 120_000})
        times = {"till": collections.defaultdict(list), "bare": collections.defaultdict(list)}
        for _ in range(rounds):
            for program, session in (("till", driver), ("bare", bare_driver)):
                answer = session.execute_async(FRAME_CASES)
                if not isinstance(answer, dict):
                    raise RuntimeError(f"frames in the {program} page: {answer}")
                for name, values in answer.items():
                    times[program][name] += values
        return times
    finally:
        if bare_driver:
            bare_driver.stop()
        if bare:
            bare.stop()
        display.stop()


def new_ulid(picks):
    """A ULID as the till makes one: 48 bits of milliseconds, 80 random bits, Crockford base 32."""
    alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ"
    value = (int(time.time() * 1000) << 80) | picks.getrandbits(80)
    return "".join(alphabet[(value >> (5 * i)) & 31] for i in reversed(range(26)))


class DirectClient:
    """The back office's sale, sent straight to the simulator by a plain HTTP client."""

    def __init__(self):
        self.token = self.exchange("POST", "/v1/auth/signin", DIRECT_SELLER)[1]["data"]["access_token"]

    def exchange(self, method, path, body, token=None):
        data = gzip.compress(json.dumps(body).encode())
        headers = {"Content-Type": "application/json", "Content-Encoding": "gzip"}
        if token:
            headers["Authorization"] = f"Bearer {token}"
        connection = http.client.HTTPConnection("localhost", SIMULATOR_PORT, timeout=30)
        try:
            connection.request(method, path, body=data, headers=headers)
            answer = connection.getresponse()
            return answer.status, json.loads(answer.read())
        finally:
            connection.close()

    def sale(self, picks, numbers):
        """Milliseconds of one sale's exchange."""
        start = time.perf_counter()
        status, answer = self.exchange("PUT", f"/v1/keno4min/tickets/{new_ulid(picks)}",
                                       {"bets": [{"nums": numbers, "money": STAKE}]}, self.token)
        elapsed = (time.perf_counter() - start) * 1000.0
        if status != 201 or answer.get("code") != 201:
            raise RuntimeError(f"direct sale refused: {status} {answer}")
        return elapsed


def wait_until_printer_idle():
    """The printer takes one job at a time: a job sent while it still prints the last one waits."""
    wait_for(lambda: subprocess.run(["lpstat", "-o", "Caja"], capture_output=True, text=True).stdout.strip() == "",
             timeout=60, interval=POLL_SECONDS, what="the printer to be idle")


def lp_job(pdf_path, watcher, sale):
    """Milliseconds from starting lp with the ticket to its job's file at the printer."""
    wait_until_printer_idle()
    before = watcher.snapshot()
    start = time.time()
    subprocess.run(["lp", "-d", "Caja", "-t", f"lp-{sale}", pdf_path], check=True, stdout=subprocess.DEVNULL)
    landed = wait_for(lambda: watcher.new_since(before), timeout=60, interval=POLL_SECONDS, what="lp's job")
    return (min(landed.values()) - start) * 1000.0


def port_taken(port):
    with socket.socket() as s:
        return s.connect_ex(("127.0.0.1", port)) == 0


def start_simulator_when_free(exe):
    """The simulator on its fixed port, once no other run holds that port (e2e runs take turns on it)."""
    deadline = time.monotonic() + 600
    while True:
        while port_taken(SIMULATOR_PORT):
            if time.monotonic() > deadline:
                raise RuntimeError(f"port {SIMULATOR_PORT} stayed taken by another program")
            time.sleep(1)
        try:
            # Long rounds with a short close, so that every sale falls in a round that takes bets.
            return start_simulator(("--round-seconds", "900", "--close-seconds", "5"), executable=exe)
        except RuntimeError:
            print(f"port {SIMULATOR_PORT} was taken meanwhile; waiting for it", file=sys.stderr)


def sale_timeline(events, enter, notice):
    """A traced sale's host calls (name, sent, answered; ms after the Enter), the stretches the
    page's thread was held between the Enter and the notice (ms), and its frames."""
    calls, sent = [], {}
    for at, kind, detail in events:
        if kind == "call":
            sent[detail[0]] = (detail[1], at - enter)
        elif kind == "reply" and detail in sent:
            name, start = sent.pop(detail)
            calls.append((name, start, at - enter))
    # Each stretch as far as it lies between the Enter and the notice.
    held = [(max(at - length, enter) - enter, min(at, notice) - max(at - length, enter)) for at, kind, length in events
            if kind == "blocked" and at > enter and at - length < notice]
    frames = [at - enter for at, kind, _ in events if kind == "frame" and at >= enter]
    return calls, held, frames


def print_timeline(sale, calls, held, frames, notice):
    print(f"  trace of sale {sale}: notice at {notice:.0f} ms; frames at "
          + ", ".join(f"{f:.0f}" for f in frames if f <= notice + 50))
    for name, start, end in sorted(calls, key=lambda c: c[1]):
        print(f"    {start:6.0f} → {end:6.0f} ms  {end - start:5.0f} ms  {name}")
    for start, length in held:
        print(f"    {start:6.0f} → {start + length:6.0f} ms  {length:5.0f} ms  page thread held")


def median_of(values):
    return statistics.median(values) if values else float("nan")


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
    parser.add_argument("build_dir", nargs="?", default=os.environ.get("TILL_BUILD_DIR", str(REPO / "build")))
    parser.add_argument("--sales", type=int, default=20)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--breakdown", type=int, default=10, help="sales replayed step by step (default 10)")
    parser.add_argument("--trace", type=int, default=0, help="sales traced in the page after the measured ones")
    parser.add_argument("--frames", type=int, default=0,
                        help="rounds of the frame cases, in the till and in a bare copy of its page (default 0)")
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
    breakdown = []
    traces = []
    frames = None
    try:
        simulator = start_simulator_when_free(simulator_exe)
        cleanups.append(lambda: (simulator.terminate(), simulator.wait(10)))
        till, driver = open_till(till_exe, sntp_exe, cleanups, printing=True)

        sign_in(driver)

        watcher = JobWatcher(jobs)
        watcher.start()
        cleanups.append(lambda: setattr(watcher, "running", False))
        direct = DirectClient()
        status, ticket_pdf = driver.invoke("generate_keno4min_pdf", {"ticket": TICKET, "settings": SETTINGS})
        if status != "ok":
            raise RuntimeError(f"generate_keno4min_pdf: {ticket_pdf}")
        pdf_file = tempfile.NamedTemporaryFile(prefix="main-road-ticket-", suffix=".pdf")
        cleanups.append(pdf_file.close)
        pdf_file.write(bytes(ticket_pdf))
        pdf_file.flush()
        # Whatever the readiness print left behind settles before the first sale.
        time.sleep(1)
        picks = random.Random(args.seed)

        print(f"{'sale':>4}  {'enter→notice':>13}  {'→painted':>9}  {'enter→job':>10}  {'(mtime)':>8}  "
              f"{'send→enter':>10}  {'direct':>8}  {'lp':>8}  numbers", flush=True)
        for sale in range(1, args.sales + args.trace + 1):
            traced = sale > args.sales
            # The board is locked while it replays the last draw, and picks are dropped when the replay ends.
            wait_for(lambda: quietly(lambda: driver.execute(BOARD_READY)), timeout=120, what="the board")
            wait_for(lambda: quietly(lambda: driver.execute(NOTICE_SHOWN, NOTICE)) is False, timeout=30,
                     what="the previous notice to go")
            numbers = sorted(picks.sample(range(1, 81), 3))
            for n in numbers:
                driver.execute(PICK, str(n))
            if len(driver.execute(PICKED)) != 3:
                raise RuntimeError(f"sale {sale}: the board does not show 3 picks")

            wait_until_printer_idle()
            before = watcher.snapshot()
            origin = driver.execute(ARM, NOTICE)
            if traced:
                driver.execute(TRACE)
            sent = time.time()
            driver.press(ENTER)
            try:
                state = probe_reading(driver, "notice", timeout=30, interval=0.1, what="the sale's notice")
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
                state = probe_reading(driver, "painted", timeout=5, what="the frame after the notice")
            driver.execute(STOP_PROBE)

            enter, usable = enter_instant(state)
            enter_wall = (origin + enter) / 1000.0
            if traced:
                # A sale makes six host calls (token, fetch, send, body, PDF, print); the print's
                # answer comes a moment after its job lands.
                events = wait_for(lambda: (lambda e: e if sum(k == "reply" for _, k, _ in e) >= 6 else None)(
                    driver.execute("return window.__saleTrace.events")), timeout=5, what="the print's answer")
                events = driver.execute(TAKE_TRACE) or events
                calls, held, frame_times = sale_timeline(events, enter, state["notice"])
                traces.append((calls, held, state["notice"] - enter))
                print_timeline(sale, calls, held, frame_times, state["notice"] - enter)
                continue
            row = {
                "notice": state["notice"] - enter,
                "painted": state["painted"] - enter,
                "job": (seen - enter_wall) * 1000.0,
                "job_mtime": (mtime - enter_wall) * 1000.0,
                "send": (enter_wall - sent) * 1000.0,
                "stamp": usable,
                "clock": state["date"] - (state["origin"] + state["now"]),
            }
            # The baselines of this sale, once the till's job has landed.
            row["direct"] = direct.sale(picks, numbers)
            row["lp"] = lp_job(pdf_file.name, watcher, sale)
            rows.append(row)
            print(f"{sale:>4}  {row['notice']:>10.1f} ms  {row['painted']:>6.1f} ms  {row['job']:>7.1f} ms  "
                  f"{row['job_mtime']:>8.1f}  {row['send']:>7.1f} ms  {row['direct']:>5.1f} ms  {row['lp']:>5.1f} ms"
                  f"  {numbers}", flush=True)
            # The next sale waits for the notice to go and the board to be unlocked (top of the loop).
        base_url = f"http://localhost:{SIMULATOR_PORT}/v1"
        for replay in range(args.breakdown):
            before = watcher.snapshot()
            numbers = sorted(picks.sample(range(1, 81), 3))
            steps = driver.execute_async(BREAKDOWN, base_url, numbers, STAKE, new_ulid(picks), TICKET, SETTINGS)
            if isinstance(steps, dict):
                raise RuntimeError(f"breakdown: {steps['failed']}")
            wait_for(lambda: watcher.new_since(before), timeout=60, interval=POLL_SECONDS, what="the replayed job")
            breakdown.append(dict(steps))
        if args.frames:
            wait_for(lambda: quietly(lambda: driver.execute(NOTICE_SHOWN, NOTICE)) is False, timeout=30,
                     what="the last notice to go")
            frames = measure_frames(build, driver, args.frames)
    finally:
        clean_up(cleanups)

        if rows:
            print()
            print(f"Sales measured: {len(rows)} (3 numbers each), build {build}")
            print(summary("Enter → notice in DOM", [r["notice"] for r in rows]))
            print(summary("Enter → notice frame", [r["painted"] for r in rows]))
            print(summary("Enter → job file seen", [r["job"] for r in rows]))
            print(summary("Enter → job file mtime", [r["job_mtime"] for r in rows]))
            print(summary("key sent → Enter in page", [r["send"] for r in rows]))
            print(summary("direct exchange", [r["direct"] for r in rows]))
            print(summary("lp → job file seen", [r["lp"] for r in rows]))
            print(summary("direct + lp", [r["direct"] + r["lp"] for r in rows]))
            print()
            notice, job = median_of([r["notice"] for r in rows]), median_of([r["job"] for r in rows])
            base_notice = median_of([r["direct"] for r in rows])
            base_job = median_of([r["direct"] + r["lp"] for r in rows])
            excess = median_of([r["notice"] - r["direct"] for r in rows])
            ratio = median_of([r["job"] / (r["direct"] + r["lp"]) for r in rows])
            print(f"{'figure (medians)':<22}{'till':>10}{'baseline':>12}{'ratio':>8}{'per sale':>14}")
            print(f"{'Enter → notice':<22}{notice:8.1f}ms{base_notice:10.1f}ms{notice / base_notice:8.2f}"
                  f"{excess:+11.1f} ms   (baseline: direct; per sale: notice − direct)")
            print(f"{'Enter → job':<22}{job:8.1f}ms{base_job:10.1f}ms{job / base_job:8.2f}"
                  f"{ratio:11.2f} ×    (baseline: direct + lp; per sale: job / (direct + lp))")
            stamps = sum(r["stamp"] for r in rows)
            print(f"Enter instant: key event timeStamp in {stamps} of {len(rows)} sales, listener time otherwise.")
            skew = statistics.median(r["clock"] for r in rows)
            print(f"Page clock check: Date.now() − (timeOrigin + now()) median {skew:.1f} ms.")
            print("Job: the file appearing in the printer's job folder (polled every 5 ms) is taken as the sign "
                  "that the scheduler accepted the job.")
        if traces:
            print(f"\nTraced sales: {len(traces)}; medians of each host call inside a real sale, and of the page's "
                  "thread held between the Enter and the notice")
            names = dict.fromkeys(name for calls, _, _ in traces for name, _, _ in calls)
            for name in names:
                print(f"  {name:<30}{median_of([e - s for calls, _, _ in traces for n, s, e in calls if n == name]):8.1f} ms")
            print(f"  {'page thread held':<30}{median_of([sum(l for _, l in held) for _, held, _ in traces]):8.1f} ms")
            print(f"  {'Enter → notice':<30}{median_of([notice for _, _, notice in traces]):8.1f} ms")
        if breakdown:
            print(f"\nOne sale's host calls from page script, one after the other: medians of {len(breakdown)}")
            for name in breakdown[0]:
                print(f"  {name:<30}{median_of([b[name] for b in breakdown]):8.2f} ms")
            sale_steps = ("store get of the token", "gzip of the body", "http fetch", "http fetch_send (exchange)",
                          "http fetch_read_body", "answer read as JSON")
            to_answer = median_of([sum(b[n] for n in sale_steps) for b in breakdown])
            print(f"  {'token to parsed answer':<30}{to_answer:8.2f} ms   (Enter → notice less this: the "
                  "front end's own work)")
        if frames:
            rounds = len(frames["till"]["idle"])
            print(f"\nOne frame of the terminal page after each change, medians of {rounds} rounds "
                  "(till: the page itself; bare: a copy of its DOM in a bare web view)")
            print(f"  {'case':<12}{'till':>9}{'bare':>9}{'till ÷ bare':>13}")
            for name in ("idle", "repaint", "grow", "prepend"):
                till_ms, bare_ms = median_of(frames["till"][name]), median_of(frames["bare"][name])
                print(f"  {name:<12}{till_ms:7.1f}ms{bare_ms:7.1f}ms{till_ms / bare_ms:13.2f}")
            print("  the pages: " + "; ".join(
                f"{program} {frames[program]['elements'][-1]} elements, {frames[program]['styleRules'][-1]} style rules"
                for program in ("till", "bare")))


if __name__ == "__main__":
    main()
