#!/usr/bin/env python3
"""A long shift in the real executable: what a sale costs, how much memory the till
holds and how much it works while idle, as the shift's ticket list grows.

One till session against the back-office simulator on port 8787 (run it under the
end-to-end lock: `flock /tmp/till-e2e.lock ...`), with short rounds and the
operator's shift preloaded with N tickets (`--preload-tickets`), so the run does
not have to sell them all:

  1. sign in; the table shows its first page (15 rows);
  2. S sales through the board and Enter, with few rows loaded, then idle for I
     seconds, rounds ending meanwhile;
  3. a forced load of every page of the table (the page holding its view at the
     end until every ticket is listed), timed per page;
  4. S sales more, with every row loaded and the view left at the end of the
     list (so each round's end reads every loaded page again, as the list does for
     an operator looking at the oldest tickets), then idle for I seconds again.

The two idle phases differ only in the rows loaded. In each, every round end's read
of the list is found by its requests and its CPU counted above the rate of the
rest of the idle, which holds the draw's own animation.

The window is 1280 by 1000 pixels, as on a till's monitor.

Every 25 sales (and at each phase's end) it records the main and the web process's
RSS and CPU time, the web process's anonymous memory and its JavaScript heap as the
last garbage collection left it (and the last full collection: an eden collection
leaves the old generation alone), the DOM's size, the rows loaded, where the table's view
stands (its frame's scrollTop, the first row drawn and the first row in sight) and the block's median of
Enter -> "Ticket creado correctamente" (taken in the page: the key event's time
to the notice node's insertion, as tools/bench/main-road-benchmark.py does), and
counts the ticket-list requests the page sends at each round's end. It prints the
samples, the slopes per 100 sales (MB, ms, CPU-s) of each sales phase, and the
figures at the end; the ratios that matter are within one run. What the JavaScript
heap does not account for of the web process's growth is the web engine's own memory
(DOM, layout, painting, its allocator's pages), which page script reaches only through
what it puts on the page. The heap comes from JavaScriptCore's log of its collections
(JSC_logGC=1, which the web process inherits), read from the till's standard error.

After every sale it also reads the web process's RSS, the rows loaded and the view, and prints
(as they come, and again at the end) each fall of the RSS by more than 100 MB within 30 s and each fall of
the rows loaded, with the view before and after: a round's end keeps the list's pages only as
far as the view reaches, so a view that moved would show there. From what the page noted it
also tells, for the round ends with every row loaded, how many rows each read came back short,
how far the view was pushed up and how soon paging had the rows back.

Printing is off unless --printing is given; then it runs under
tests/printer/with_cups_scheduler.sh and every sale is printed on its queue.

A build whose front end talks to another port (cmake -DTILL_PUBLIC_BASE_URL=
http://localhost:8797/v1) runs without the lock: --port 8797.

Usage:
  flock /tmp/till-e2e.lock python3 tools/bench/long-shift-benchmark.py [BUILD_DIR]
      [--preload 2000] [--sales 100] [--round-seconds 60] [--idle-seconds 90] [--printing]
      [--till EXECUTABLE] [--port 8787] [--record FILE.json]
"""

import argparse
import json
import os
import random
import re
import statistics
import sys
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "e2e"))

from terminal import ROW_COUNT, SCROLL_TO_END, TABLE_FRAME, TICKET_ROWS, TerminalTest  # noqa: E402
from till_harness import ENTER, SIMULATOR_PORT, quietly, start_simulator, wait_for  # noqa: E402
from till_session import (ARM, NOTICE, PICK, STOP_PROBE, USER, clean_up, enter_instant, open_till,  # noqa: E402
                          probe_reading, sign_in)

SAMPLE_EVERY = 25
CLOCK_TICK = os.sysconf("SC_CLK_TCK")
DOM_SIZE = "return document.getElementsByTagName('*').length"
OVERLAY_SHOWN = "return document.body.innerText.includes('Partida está en proceso')"
HOLD_AT_END = ("const scroll = () => { " + SCROLL_TO_END.replace("return box.scrollTop;", "")
               + " window.__holdAtEnd = requestAnimationFrame(scroll); }; scroll(); return true")
RELEASE_END = "cancelAnimationFrame(window.__holdAtEnd); return true"
# Where the table's view stands: its frame's offset, the first row drawn and the first row in sight
# (0 the newest ticket), with the time, round and coupon of that one, and the rows loaded.
VIEW = TABLE_FRAME + f"""
    const drawn = [...{TICKET_ROWS}];
    const top = box === document.scrollingElement ? 0 : box.getBoundingClientRect().top;
    const seen = drawn.find((r) => r.getBoundingClientRect().bottom > top);
    const index = (r) => r ? Number(r.getAttribute('aria-rowindex')) - 2 : null;
    return {{rows: (() => {{ {ROW_COUNT} }})(), top: box.scrollTop, height: box.scrollHeight,
             first: index(drawn[0]), seen: index(seen),
             ticket: seen ? [0, 1, 6].map((i) => seen.cells[i].innerText.trim()).join(' ') : null}};"""
# Between two readings the page notes, with their time, each change of the rows loaded, each
# scroll of the table's frame and each request for a page of the list, with the frame's offset
# then: what moved the view, and when, shows in what it noted before a fall of the rows.
# The table and its frame are found at each note: the page may draw them anew.
WATCH_VIEW = """
    window.__viewLog = [];
    const note = (what) => {
        """ + TABLE_FRAME + """
        const rows = (() => { """ + ROW_COUNT + """ })();
        window.__viewLog.push([Math.round(performance.now()), what, rows, Math.round(box.scrollTop)]);
    };
    new MutationObserver(() => note('rows'))
        .observe(document.body, {subtree: true, attributes: true, attributeFilter: ['aria-rowcount']});
    document.addEventListener('scroll', () => note('scroll'), {capture: true, passive: true});
    window.__onListRequest = () => note('page');
    return true"""
TAKE_VIEW_LOG = "const log = window.__viewLog; window.__viewLog = []; return log"
# A fall of the web process's RSS by more than this within half a minute is a release of its
# memory; WebKit gives the pages back over a second or so, across several sales.
RSS_FALL_MB = 100
RSS_FALL_SECONDS = 30
# Every host call crosses the bridge as a DOM event carrying the JSON text of {id, cmd, args}:
# the list's requests are counted from them, and noted in the view's log once it is watched.
COUNT_LIST_REQUESTS = """
    window.__listRequests = 0;
    document.addEventListener('orvane-host-call', (event) => {
        const call = JSON.parse(event.detail);
        if (call.cmd === 'plugin:http|fetch' && JSON.stringify(call.args).includes('keno4min/tickets?')) {
            window.__listRequests++;
            window.__onListRequest?.();
        }
    });"""


def start_shift_simulator(exe, port, preload, round_seconds):
    return start_simulator(("--round-seconds", str(round_seconds), "--close-seconds", "8",
                            "--preload-tickets", f"{USER}:{preload}"), executable=exe, port=port)


def web_process(till_pid):
    """The web process the till started for its window."""
    for task in os.listdir(f"/proc/{till_pid}/task"):
        with open(f"/proc/{till_pid}/task/{task}/children") as listing:
            for child in listing.read().split():
                with open(f"/proc/{child}/comm") as comm:
                    if comm.read().startswith("WebKitWebProces"):
                        return int(child)
    return None


def usage(pid):
    """RSS in MB and CPU time in seconds of one process."""
    with open(f"/proc/{pid}/status") as status:
        rss_kb = next(int(line.split()[1]) for line in status if line.startswith("VmRSS:"))
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return rss_kb / 1024.0, (int(fields[11]) + int(fields[12])) / CLOCK_TICK


def anonymous_mb(pid):
    """The process's anonymous resident memory in MB: its heaps, without mapped files."""
    with open(f"/proc/{pid}/smaps_rollup") as rollup:
        return next(int(line.split()[1]) for line in rollup if line.startswith("Anonymous:")) / 1024.0


class CollectionLog:
    """The web process's JavaScript heap as JavaScriptCore's log of its collections gives it: a
    collection's line names its heap ("[GC<0x7f1f194000c0>: "), its kind ("=> EdenCollection")
    and, at its end, what it left ("=> 16462kb, p=..."), on the same line or a later one of the
    same heap. The page's workers have heaps of their own: the page's is the largest."""

    HEAP = re.compile(r"\[GC<(0x[0-9a-f]+)>")
    KIND = re.compile(r"=> (Eden|Full)Collection")
    LEFT = re.compile(r"=> (\d+)kb, p=")

    def __init__(self, path):
        self.path, self.offset = path, 0
        self.heaps = {}

    def read(self):
        with open(self.path, "rb") as log:
            log.seek(self.offset)
            text = log.read()
        # A line still being written is read again next time.
        complete = text.rfind(b"\n") + 1
        self.offset += complete
        for line in text[:complete].decode(errors="replace").splitlines():
            if not (heap := self.HEAP.search(line)):
                continue
            state = self.heaps.setdefault(heap.group(1), {"kind": None, "last": 0.0, "full": float("nan"),
                                                          "collections": 0, "full_collections": 0})
            if kind := self.KIND.search(line):
                state["kind"] = kind.group(1)
            if left := self.LEFT.search(line):
                state["last"] = int(left.group(1)) / 1024.0
                state["collections"] += 1
                if state["kind"] == "Full":
                    state["full"] = state["last"]
                    state["full_collections"] += 1
        return self

    def page(self):
        """The page's heap: MB left by its last collection and by its last full one, and the counts."""
        if not self.heaps:
            return {"last": float("nan"), "full": float("nan"), "collections": 0, "full_collections": 0}
        return max(self.heaps.values(), key=lambda state: state["last"])


def describe_view(view):
    return (f"{view['rows']} rows, view {view['top']:.0f} of {view['height']:.0f} px, "
            f"rows {view['first']}/{view['seen']} drawn/in sight ({view['ticket']})")


def describe_fall(what, before, after):
    return (f"{what} at {after['at']:.0f} s, sale {before['sold']}→{after['sold']} ({after['phase']}): web RSS "
            f"{before['web_rss']:.0f}→{after['web_rss']:.0f} MB; before {describe_view(before['view'])}; after "
            f"{describe_view(after['view'])}")


def describe_log(log):
    """The page's notes between two readings, runs of the same kind at the same offset as one."""
    if not log:
        return "the page noted nothing"
    start, runs = log[0][0], []
    for at, what, rows, top in log:
        if runs and runs[-1][1] == what and runs[-1][3] == top:
            runs[-1][2], runs[-1][4] = rows, runs[-1][4] + 1
        else:
            runs.append([at - start, what, rows, top, 1])
    return "; ".join(f"+{at / 1000:.1f} s {what}{f' ×{n}' if n > 1 else ''} {rows} rows at {top} px"
                     for at, what, rows, top, n in runs)


def round_end_reads(trace, phase):
    """What each read of the list at a round's end did to the rows in `phase`, from the page's notes:
    how many rows it came back short of what was loaded before it, how far the view moved up
    then, and the seconds until paging had every row back (None when it never had).

    A read asks for as many pages as are loaded, 15 rows each, while each sale of the round put its
    row in the first: the read comes back short by the round's sales, the view is pushed up to the
    shorter end, and the end of the list pages on; the rows all come back only if the view moves
    down with the pages that arrive, else paging stops a page later and the list stays short."""
    # The first reading of the phase holds what the page noted before it began.
    notes = [note for point in [p for p in trace if p["phase"] == phase][1:] for note in point["log"]]
    reads, last_page, held = [], None, None
    for i, (at, what, rows, top) in enumerate(notes):
        if what == "page" and (last_page is None or at - last_page > 5000):
            before = next(((r, t) for _, w, r, t in reversed(notes[:i]) if w != "page"), (rows, top))
            held = {"rows": before[0], "top": before[1], "low": None}
            reads.append(held)
        if what == "page":
            last_page = at
        elif held and held["low"] is None and rows < held["rows"]:
            held["low"] = (at, rows, top)
        elif held and held["low"] is not None and rows < held["low"][1]:
            held["low"] = (at, rows, top)
        elif held and held["low"] is not None and rows >= held["rows"]:
            held["refill"] = (at - held["low"][0]) / 1000
            held = None
    return [{"short": read["rows"] - read["low"][1], "moved": read["top"] - read["low"][2],
             "refill": read.get("refill")} for read in reads if read["low"] is not None]


def slope(points):
    """Least-squares slope of (x, y) points, per 100 units of x."""
    if len(points) < 2:
        return float("nan")
    xs, ys = zip(*points)
    mx, my = statistics.fmean(xs), statistics.fmean(ys)
    den = sum((x - mx) ** 2 for x in xs)
    return float("nan") if den == 0 else 100 * sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / den


class Shift:
    def __init__(self, driver, till):
        self.driver, self.till = driver, till
        self.web = wait_for(lambda: web_process(till.process.pid), what="the web process")
        self.collections = CollectionLog(till.err_path)
        self.samples = []
        self.trace, self.rss_falls, self.row_falls = [], [], []
        # The highest reading a fall is measured from starts after the last fall, and a fall under
        # way is [highest, lowest so far].
        self.since, self.falling = 0, None
        self.sold = 0
        self.started = time.monotonic()
        self.picks = random.Random(7)

    def js(self, script, *args):
        return wait_for(lambda: quietly(lambda: self.driver.execute(script, *args)) is not None or None,
                        timeout=30, what="the page") and self.driver.execute(script, *args)

    def sample(self, phase, block):
        main_rss, main_cpu = usage(self.till.process.pid)
        web_rss, web_cpu = usage(self.web)
        heap = self.collections.read().page()
        row = {"phase": phase, "sold": self.sold, "main_rss": main_rss, "main_cpu": main_cpu, "web_rss": web_rss,
               "web_cpu": web_cpu, "web_anon": anonymous_mb(self.web), "js_heap": heap["last"],
               "js_heap_full": heap["full"], "dom": self.js(DOM_SIZE), "rows": self.js(ROW_COUNT),
               "view": self.js(VIEW), "median": statistics.median(block) if block else float("nan"),
               "at": time.monotonic()}
        self.samples.append(row)
        view = row["view"]
        print(f"{phase:<8} sold {row['sold']:>5}  rows {row['rows']:>5}  dom {row['dom']:>7}  "
              f"web {web_rss:7.1f} MB (anon {row['web_anon']:6.1f}, JS heap {heap['last']:5.1f}, after a full "
              f"collection {heap['full']:5.1f}) {web_cpu:8.1f} s  main {main_rss:6.1f} MB {main_cpu:7.1f} s  "
              f"enter→notice median {row['median']:7.1f} ms  view {view['top']:7.0f} px, rows {view['first']}/"
              f"{view['seen']} drawn/in sight", flush=True)

    def follow(self, phase):
        """Reads the web process's RSS, the rows and the view after a sale, and notes each fall."""
        point = {"phase": phase, "sold": self.sold, "web_rss": usage(self.web)[0], "view": self.js(VIEW),
                 "at": time.monotonic() - self.started, "log": quietly(lambda: self.driver.execute(TAKE_VIEW_LOG)) or []}
        before = self.trace[-1] if self.trace else None
        self.trace.append(point)
        if not before:
            return
        if self.falling and point["web_rss"] < self.falling[1]["web_rss"]:
            self.falling[1] = point
        elif self.falling:
            self.end_fall()
        else:
            high = max((p for p in self.trace[self.since:] if point["at"] - p["at"] <= RSS_FALL_SECONDS),
                       key=lambda p: p["web_rss"])
            if high["web_rss"] - point["web_rss"] > RSS_FALL_MB:
                self.falling = [high, point]
        if point["view"]["rows"] < before["view"]["rows"]:
            self.row_falls.append((before, point))
            print("  " + describe_fall("rows fell", before, point), flush=True)
            print("    " + describe_log(point["log"]), flush=True)

    def end_fall(self):
        """Notes the fall under way, if any, as it stands."""
        if not self.falling:
            return
        high, low = self.falling
        self.rss_falls.append((high, low))
        print("  " + describe_fall("web RSS fell", high, low), flush=True)
        self.falling, self.since = None, len(self.trace) - 1

    def wait_for_open_bets(self):
        """Until the board is usable and the round is not closing."""
        wait_for(lambda: quietly(lambda: self.driver.execute(TerminalTest.BOARD_READY))
                 and quietly(lambda: self.driver.execute(OVERLAY_SHOWN)) is False,
                 timeout=180, interval=0.2, what="open bets")

    def sell(self):
        """One sale of 1 to 3 numbers with Enter; its Enter -> notice in ms, or None when the round closed on it."""
        self.wait_for_open_bets()
        for n in self.picks.sample(range(1, 81), self.picks.randint(1, 3)):
            self.driver.execute(PICK, str(n))
        self.driver.execute(ARM, NOTICE)
        self.driver.press(ENTER)
        try:
            state = probe_reading(self.driver, "notice", timeout=20, interval=0.05, what="the notice")
        except TimeoutError:
            self.driver.execute(STOP_PROBE)
            return None
        self.driver.execute(STOP_PROBE)
        self.sold += 1
        return state["notice"] - enter_instant(state)[0]

    def sales(self, phase, count):
        block, every = [], []
        while len(every) < count:
            took = self.sell()
            if took is None:
                continue
            self.follow(phase)
            block.append(took)
            every.append(took)
            if len(every) % SAMPLE_EVERY == 0:
                self.sample(phase, block)
                block = []
        if block:
            self.sample(phase, block)
        return every

    def load_every_page(self, expected):
        """Holds the view at the end until `expected` rows are listed; the seconds each 150 rows took.

        The page itself scrolls to the end on every frame, as an operator holding the scroll bar
        down would: scrolled from here, each page would also wait for WebDriver's round trips."""
        self.js(HOLD_AT_END)
        started = last = time.monotonic()
        marks, rows = [], self.js(ROW_COUNT)
        grew = started
        # A list that stops growing for a minute has stopped paging.
        while rows < expected and time.monotonic() - grew < 60:
            time.sleep(0.1)
            now_rows = quietly(lambda: self.driver.execute(ROW_COUNT)) or rows
            if now_rows // 150 > rows // 150:
                now = time.monotonic()
                marks.append((now_rows, (now - last) / 10.0))  # 150 rows = 10 pages
                last = now
            if now_rows > rows:
                grew = time.monotonic()
            rows = now_rows
        self.js(RELEASE_END)
        return rows, time.monotonic() - started, marks

    def idle(self, seconds):
        """What both processes do while nothing is done: their CPU seconds, the list requests, and
        the round ends' reads of the list, each with its CPU above the rate of the rest of the idle.

        Sampled twice a second; a read is a run of list requests less than 5 s apart, widened by
        two samples either side. The rest of the idle holds the draw's and the progress bar's animations:
        its rate stands for what the processes do anyway while a read runs."""
        self.js("window.__listRequests = 0; return true")
        samples, started = [], time.monotonic()
        while True:
            now = time.monotonic()
            requests = quietly(lambda: self.driver.execute("return window.__listRequests"))
            samples.append((now, usage(self.till.process.pid)[1], usage(self.web)[1],
                            requests if requests is not None else (samples[-1][3] if samples else 0)))
            if now - started >= seconds:
                break
            time.sleep(0.5)
        reads, inside = [], set()
        for i in range(1, len(samples)):
            if samples[i][3] <= samples[i - 1][3]:
                continue
            if reads and samples[i][0] - samples[reads[-1][1]][0] < 5:
                reads[-1][1] = i
            else:
                reads.append([i - 1, i])
        for read in reads:
            read[0], read[1] = max(0, read[0] - 2), min(len(samples) - 1, read[1] + 2)
            inside.update(range(read[0] + 1, read[1] + 1))
        rest = [i for i in range(1, len(samples)) if i not in inside]
        rest_seconds = sum(samples[i][0] - samples[i - 1][0] for i in rest) or float("nan")
        rate = [sum(samples[i][k] - samples[i - 1][k] for i in rest) / rest_seconds for k in (1, 2)]

        def above_rate(read):
            first, last = samples[read[0]], samples[read[1]]
            span = last[0] - first[0]
            return {"requests": last[3] - first[3], "seconds": span,
                    "main": last[1] - first[1] - rate[0] * span, "web": last[2] - first[2] - rate[1] * span}
        first, last = samples[0], samples[-1]
        return {"main": last[1] - first[1], "web": last[2] - first[2], "requests": last[3] - first[3],
                "rate": rate, "reads": [above_rate(read) for read in reads]}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build_dir", nargs="?", default=str(REPO / "build"))
    parser.add_argument("--preload", type=int, default=2000)
    parser.add_argument("--sales", type=int, default=100)
    parser.add_argument("--round-seconds", type=float, default=60)
    parser.add_argument("--idle-seconds", type=float, default=90)
    parser.add_argument("--printing", action="store_true")
    parser.add_argument("--record", help="a file for the samples and the after-sale readings, as JSON")
    parser.add_argument("--till", help="the till executable (default BUILD_DIR/orvane)")
    parser.add_argument("--port", type=int, default=SIMULATOR_PORT,
                        help="the simulator's port: the one the till's front end was built against")
    args = parser.parse_args()

    build = Path(args.build_dir).resolve()
    till_exe, sim_exe = Path(args.till or build / "orvane"), build / "tools" / "backoffice-sim" / "backoffice-sim"
    sntp_exe = build / "tools" / "sntp-server" / "sntp-server"
    if args.printing and "TILL_TEST_PRINTER_URI" not in os.environ:
        sys.exit("--printing runs under tests/printer/with_cups_scheduler.sh")

    cleanups = []
    try:
        simulator = start_shift_simulator(sim_exe, args.port, args.preload, args.round_seconds)
        cleanups.append(lambda: (simulator.terminate(), simulator.wait(10)))
        till, driver = open_till(till_exe, sntp_exe, cleanups, args.printing, env={"JSC_logGC": "1"})
        # A till's window is wide: the table lays its columns out as it does there.
        driver.command("POST", "/window/rect", {"width": 1280, "height": 1000})
        sign_in(driver)
        shift = Shift(driver, till)
        wait_for(lambda: (quietly(lambda: driver.execute(ROW_COUNT)) or 0) >= 15, timeout=60, what="the first page")
        driver.execute(COUNT_LIST_REQUESTS)
        driver.execute(WATCH_VIEW)
        time.sleep(3)
        shift.sample("start", [])

        few = shift.sales("few", args.sales)
        idle_few = shift.idle(args.idle_seconds)
        shift.sample("idle", [])
        few_rows = shift.samples[-1]["rows"]
        loaded, took, marks = shift.load_every_page(args.preload + shift.sold)
        print(f"forced load: {loaded} rows in {took:.1f} s; seconds per page by rows loaded: "
              + ", ".join(f"{rows}:{sec:.2f}" for rows, sec in marks), flush=True)
        shift.sample("loaded", [])
        many = shift.sales("many", args.sales)
        idle_many = shift.idle(args.idle_seconds)
        shift.sample("idle", [])
        shift.end_fall()

        first = shift.samples[0]
        peak = max(s["web_rss"] for s in shift.samples)
        after_100 = next((s["web_rss"] for s in shift.samples if s["sold"] >= min(100, args.sales)), first["web_rss"])
        print()
        print(f"Long shift: {args.preload} preloaded, {shift.sold} sold, rounds of {args.round_seconds:g} s, "
              f"printing {'on' if args.printing else 'off'}, till {till_exe}")
        for phase in ("few", "many"):
            points = [s for s in shift.samples if s["phase"] == phase]
            print(f"  {phase:<5} rows {points[0]['rows']:>5}-{points[-1]['rows']:<5} "
                  f"web RSS {slope([(s['sold'], s['web_rss']) for s in points]):+7.1f} MB/100 sales  "
                  f"JS heap {slope([(s['sold'], s['js_heap']) for s in points]):+6.1f} MB/100 sales  "
                  f"web CPU {slope([(s['sold'], s['web_cpu']) for s in points]):6.1f} s/100 sales  "
                  f"main CPU {slope([(s['sold'], s['main_cpu']) for s in points]):6.1f} s/100 sales  "
                  f"enter→notice {slope([(s['sold'], s['median']) for s in points]):+7.1f} ms/100 sales")
        med_few, med_many = statistics.median(few), statistics.median(many)
        print(f"  Enter → notice median: {med_few:.1f} ms with few rows, {med_many:.1f} ms with every row loaded "
              f"(ratio {med_many / med_few:.2f}; target ≤ 1.25)")
        print(f"  forced load of every page: {loaded} rows in {took:.1f} s")
        print(f"  web RSS: {first['web_rss']:.0f} MB at start, {after_100:.0f} MB after the first sales, peak "
              f"{peak:.0f} MB (ratio {peak / after_100:.2f}; target < 2), {shift.samples[-1]['web_rss']:.0f} MB idle")
        heap = shift.collections.page()
        heaps = [s["js_heap"] for s in shift.samples if s["js_heap"] == s["js_heap"]]
        print(f"  JS heap: {max(heaps, default=float('nan')):.1f} MB at most, {heap['last']:.1f} MB at the end "
              f"({heap['full']:.1f} MB after the last full collection); {heap['collections']} collections, "
              f"{heap['full_collections']} full")
        for idle, rows in ((idle_few, few_rows), (idle_many, shift.samples[-1]["rows"])):
            print(f"  idle {args.idle_seconds:g} s with {rows} rows: web {idle['web']:.1f} CPU-s, main {idle['main']:.1f} "
                  f"CPU-s, {idle['requests']} list requests; outside the list's reads web {idle['rate'][1]:.2f}, "
                  f"main {idle['rate'][0]:.2f} cores")
            for read in idle["reads"]:
                print(f"    a round end's read: {read['requests']} pages in {read['seconds']:.1f} s, above that rate "
                      f"web {read['web']:+.1f} CPU-s, main {read['main']:+.1f} CPU-s (target < 2 with 2,000 rows)")
        for what, falls in ((f"web RSS falls of more than {RSS_FALL_MB} MB", shift.rss_falls),
                            ("falls of the rows loaded", shift.row_falls)):
            print(f"  {len(falls)} {what}")
            for before, after in falls:
                print("    " + describe_fall("", before, after).lstrip())
                if falls is shift.row_falls:
                    print("      " + describe_log(after["log"]))
        reads = round_end_reads(shift.trace, "many")
        if reads:
            refills = [read["refill"] for read in reads if read["refill"] is not None]
            print(f"  round ends with every row loaded: {len(reads)} reads came back "
                  f"{min(r['short'] for r in reads)}-{max(r['short'] for r in reads)} rows short, the view pushed up "
                  f"{min(r['moved'] for r in reads)}-{max(r['moved'] for r in reads)} px; paging had them back in "
                  f"{min(refills, default=float('nan')):.1f}-{max(refills, default=float('nan')):.1f} s"
                  f"{f' ({len(reads) - len(refills)} never)' if len(refills) < len(reads) else ''}")
        # What each release leaves is the shift's floor: held memory that no release gives back raises it.
        lows = [(after["sold"], after["web_rss"]) for _, after in shift.rss_falls]
        if lows:
            print(f"  web RSS after each fall: {', '.join(f'{rss:.0f}' for _, rss in lows)} MB "
                  f"({slope(lows):+.1f} MB/100 sales)")
        if args.record:
            with open(args.record, "w") as record:
                json.dump({"samples": shift.samples, "trace": shift.trace}, record)
    finally:
        clean_up(cleanups)


if __name__ == "__main__":
    main()
