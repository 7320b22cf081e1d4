#!/usr/bin/env python3
"""Start-up time and memory of the till beside a bare WebKitGTK window.

Both programs load the same start page (the till from its embedded copy of the
front end, till_bare_webview from the build folder that copy was packed from) in
an 800×800 window on one private Xvfb display with openbox. Both run from private
copies taken at the start, so that a rebuild meanwhile changes nothing. Every run
starts from an empty home folder, and the two programs take turns, so that drift
of a shared machine falls on both. The figures are medians over the runs, with
the till's as a ratio of the bare window's.

How the load is seen without slowing it: the page records its own navigation
timing, so WebKitWebDriver attaches only once the start has gone quiet (or after
a delay) and reads performance.timeOrigin and the navigation entry's loadEventEnd
afterwards; exec → load is that instant less the wall-clock time taken just
before the exec. Both programs run with automation allowed and an inspector
server (ORVANE_AUTOMATION, WEBKIT_INSPECTOR_SERVER), so both pay for that alike.
A run in which the driver attached before the load event is thrown away and
repeated with a longer delay.

Peak RSS is VmHWM of /proc/PID/status, polled from outside every few
milliseconds; the figure is the first sample read after the load event, so it
covers the start up to the load and not what the page does after it (without the
host's bridge the bare page goes on differently). The web content process
(WebKitWebProcess below the program) is reported as well.
"""

import argparse
import hashlib
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "e2e"))
from till_harness import Display, WebDriver, free_port, stop_process, wait_for  # noqa: E402

POLL_SECONDS = 0.005
# The start counts as quiet when all its processes together use less than this
# share of one processor over the window below.
QUIET_SHARE = 0.05
QUIET_WINDOW = 0.5
CLOCK_TICK = os.sysconf("SC_CLK_TCK")

# Runs in the page once the timing has been taken: its address, its navigation
# timing, and the SHA-256 of the start page and of every file the document links.
PAGE_REPORT = r"""
const done = arguments[arguments.length - 1];
const navigation = performance.getEntriesByType('navigation')[0];
// Relative links are resolved against the address loaded, not the route the page went on to.
const loaded = navigation ? navigation.name : location.href;
const linked = Array.from(document.querySelectorAll('link[href], script[src]'),
                          e => new URL(e.getAttribute('href') ?? e.getAttribute('src'), loaded))
  .filter(u => u.origin === location.origin).map(u => u.origin + u.pathname);
const addresses = [location.origin + '/', ...new Set(linked)].sort();
const hex = b => Array.from(new Uint8Array(b), x => x.toString(16).padStart(2, '0')).join('');
Promise.all(addresses.map(a => fetch(a).then(r => r.arrayBuffer()).then(b => crypto.subtle.digest('SHA-256', b)).then(hex)))
  .then(digests => done({
    origin: performance.timeOrigin,
    load_end: navigation ? navigation.loadEventEnd : 0,
    href: location.href,
    files: Object.fromEntries(addresses.map((a, i) => [a.slice(location.origin.length), digests[i]])),
  }), e => done({error: String(e)}));
"""


def descendants(pid):
    """(pid, command name) of every process below pid."""
    found = []
    try:
        children = Path(f"/proc/{pid}/task/{pid}/children").read_text().split()
    except OSError:
        return found
    for child in map(int, children):
        try:
            found.append((child, Path(f"/proc/{child}/comm").read_text().strip()))
        except OSError:
            continue
        found.extend(descendants(child))
    return found


def peak_kib(pid):
    try:
        for line in Path(f"/proc/{pid}/status").read_text().splitlines():
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    except OSError:
        pass
    return None


def cpu_ticks(pid):
    try:
        fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])
    except (OSError, IndexError):
        return 0


class Sampler:
    """Peak RSS of the program and its web processes over time, read from outside."""

    def __init__(self, pid):
        self.pid = pid
        self.samples = []  # (wall time before the read, main KiB, web processes' KiB)
        self.cpu = []      # (monotonic time, ticks of the whole tree)

    def sample(self):
        taken = time.time()
        main = peak_kib(self.pid)
        tree = descendants(self.pid)
        web = [peak_kib(pid) for pid, name in tree if name.startswith("WebKitWebProces")]
        web_kib = sum(k for k in web if k) if web else None
        if main is not None:
            self.samples.append((taken, main, web_kib))
        self.cpu.append((time.monotonic(), cpu_ticks(self.pid) + sum(cpu_ticks(pid) for pid, _ in tree)))

    def quiet(self):
        now, ticks = self.cpu[-1]
        earlier = next((t for t in reversed(self.cpu) if t[0] <= now - QUIET_WINDOW), None)
        # Not before the web process is there: the engine has not started loading.
        if earlier is None or not self.samples or self.samples[-1][2] is None:
            return False
        then, old_ticks = earlier
        return (ticks - old_ticks) / CLOCK_TICK < QUIET_SHARE * (now - then)

    def at(self, wall_time):
        """The first sample read after wall_time."""
        return next((s for s in self.samples if s[0] >= wall_time), None)


def run_once(kind, argv, display, wait, keep_logs):
    home = Path(tempfile.mkdtemp(prefix=f"till-bench-{kind}-"))
    folders = {name: home / name for name in ("data", "cache", "config", "runtime", "tmp")}
    for folder in folders.values():
        folder.mkdir(mode=0o700)
    inspector_port = free_port()
    env = {
        **os.environ,
        "DISPLAY": display.name,
        "HOME": str(home),
        "XDG_DATA_HOME": str(folders["data"]),
        "XDG_CACHE_HOME": str(folders["cache"]),
        "XDG_CONFIG_HOME": str(folders["config"]),
        "XDG_RUNTIME_DIR": str(folders["runtime"]),
        "TMPDIR": str(folders["tmp"]),
        "ORVANE_AUTOMATION": "1",
        "WEBKIT_INSPECTOR_SERVER": f"127.0.0.1:{inspector_port}",
    }
    log_path = home / "output.log"
    driver = None
    with open(log_path, "wb") as log:
        exec_time = time.time()
        process = subprocess.Popen(argv, env=env, stdout=log, stderr=subprocess.STDOUT)
    try:
        sampler = Sampler(process.pid)
        started = time.monotonic()
        while True:
            if process.poll() is not None:
                raise RuntimeError(f"{kind} ended with {process.returncode}:\n{log_path.read_text(errors='replace')[-2000:]}")
            sampler.sample()
            if time.monotonic() - started >= wait["cap"] or (wait["quiet"] and sampler.quiet()):
                break
            time.sleep(POLL_SECONDS)
        attached = time.time()
        driver = WebDriver(inspector_port)
        report = driver.execute_async(PAGE_REPORT)
        if "error" in report:
            raise RuntimeError(f"{kind}: the page report failed: {report['error']}")
        load_time = (report["origin"] + report["load_end"]) / 1000 if report["load_end"] else None
        if load_time is None or load_time >= attached:
            return None  # the driver may have slowed the start: not a measurement
        at_load = sampler.at(load_time)
        if at_load is None:
            return None
        return {
            "navigation_ms": report["origin"] - exec_time * 1000,
            "load_ms": (load_time - exec_time) * 1000,
            "main_mib": at_load[1] / 1024,
            "web_mib": at_load[2] / 1024 if at_load[2] is not None else None,
            "sample_lag_ms": (at_load[0] - load_time) * 1000,
            "href": report["href"],
            "files": report["files"],
        }
    finally:
        if driver:
            driver.stop()
        leftovers = descendants(process.pid)
        stop_process(process)
        for pid, _ in leftovers:
            try:
                wait_for(lambda p=pid: not Path(f"/proc/{p}").exists(), timeout=5, what="the web engine's processes")
            except TimeoutError:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
        if keep_logs:
            print(f"  {kind} home kept: {home}", file=sys.stderr)
        else:
            shutil.rmtree(home, ignore_errors=True)


def measured(kind, argv, display, args, wait):
    """One valid run. When the driver came too early, quiet is no longer taken for
    a finished start, and the fixed delay grows."""
    for _ in range(6):
        result = run_once(kind, argv, display, wait, args.keep_logs)
        if result:
            return result
        wait["quiet"] = False
        wait["cap"] *= 2
        print(f"  {kind}: the driver attached before the load event; again, waiting {wait['cap']:.0f} s",
              file=sys.stderr)
    raise RuntimeError(f"{kind}: the driver attached before the load event in every try")


def disk_digests(front_end, files):
    digests = {}
    for address in files:
        path = front_end / (address.lstrip("/") or "index.html")
        digests[address] = hashlib.sha256(path.read_bytes()).hexdigest() if path.is_file() else None
    return digests


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build_dir", nargs="?", type=Path,
                        default=Path(os.environ.get("TILL_BUILD_DIR", REPO / "build")),
                        help="the build folder (default: $TILL_BUILD_DIR or build/)")
    parser.add_argument("--till", type=Path, help="the till (default: BUILD_DIR/orvane)")
    parser.add_argument("--bare", type=Path, help="the bare window (default: BUILD_DIR/tools/bench/till_bare_webview)")
    parser.add_argument("--front-end", type=Path,
                        help="the built front end the till embeds (default: the till's folder/ui/build)")
    parser.add_argument("--runs", type=int, default=5, help="measured runs of each program (default 5)")
    parser.add_argument("--warm-up", type=int, default=1, help="unmeasured runs of each first (default 1)")
    parser.add_argument("--settle", type=float, default=5.0,
                        help="the longest wait, in seconds, for the start to go quiet before the driver attaches")
    parser.add_argument("--verbose", action="store_true", help="print every run")
    parser.add_argument("--keep-logs", action="store_true", help="keep every run's home folder and output")
    args = parser.parse_args()
    args.till = (args.till or args.build_dir / "orvane").resolve()
    args.bare = (args.bare or args.build_dir / "tools" / "bench" / "till_bare_webview").resolve()
    args.front_end = (args.front_end or args.till.parent / "ui" / "build").resolve()
    for path in (args.till, args.bare):
        if not os.access(path, os.X_OK):
            parser.error(f"not an executable: {path}")
    if not (args.front_end / "index.html").is_file():
        parser.error(f"no index.html in {args.front_end}")
    if args.runs < 1:
        parser.error("--runs must be at least 1")
    return args


def print_table(args, runs, files):
    def median(kind, key):
        values = [r[key] for r in runs[kind] if r[key] is not None]
        return statistics.median(values) if values else None

    rows = [
        ("exec → navigation start (ms)", "navigation_ms", "{:.0f}"),
        ("exec → load event (ms)", "load_ms", "{:.0f}"),
        ("main process peak RSS (MiB)", "main_mib", "{:.1f}"),
        ("web process peak RSS (MiB)", "web_mib", "{:.1f}"),
    ]
    print(f"\n{args.runs} runs of each, turn about, after {args.warm_up} warm-up run(s) each; medians")
    print(f"  till: {args.till}\n  bare: {args.bare}\n  page: {args.front_end}/index.html; "
          f"{len(files)} file(s) the pages linked, each served with the bytes of that folder\n")
    print(f"{'':32}{'till':>10}{'bare':>10}{'till/bare':>11}{'paired':>8}")
    for label, key, form in rows:
        till, bare = median("till", key), median("bare", key)
        cells = [form.format(v) if v is not None else "-" for v in (till, bare)]
        ratio = f"{till / bare:.2f}" if till is not None and bare else "-"
        # The ratio within each turn, whose two runs saw about the same machine.
        pairs = [t[key] / b[key] for t, b in zip(runs["till"], runs["bare"]) if t[key] is not None and b[key]]
        paired = f"{statistics.median(pairs):.2f}" if pairs else "-"
        print(f"{label:32}{cells[0]:>10}{cells[1]:>10}{ratio:>11}{paired:>8}")
    print("\nPeak RSS is VmHWM at the load event (the first sample after it); till/bare is the")
    print("ratio of the medians, paired the median of the ratios within each turn.")


def measure(args, programs):
    display = Display()
    runs = {"till": [], "bare": []}
    wait = {"cap": args.settle, "quiet": True}
    try:
        for turn in range(args.warm_up + args.runs):
            # Each pair swaps who goes first, so that a trend in the machine's load cancels.
            order = ("till", "bare") if turn % 2 == 0 else ("bare", "till")
            for kind in order:
                result = measured(kind, programs[kind], display, args, wait)
                if turn >= args.warm_up:
                    runs[kind].append(result)
                if args.verbose:
                    label = "warm-up" if turn < args.warm_up else f"run {turn - args.warm_up + 1}"
                    web = f"{result['web_mib']:.1f}" if result["web_mib"] is not None else "-"
                    print(f"  {label:8} {kind}: navigation {result['navigation_ms']:.0f} ms, load {result['load_ms']:.0f} ms,"
                          f" main {result['main_mib']:.1f} MiB, web {web} MiB (read {result['sample_lag_ms']:.0f} ms after the load),"
                          f" {result['href']}", file=sys.stderr)
    finally:
        display.stop()
    return runs


def snapshot(args, folder):
    """Private copies of the programs and the front end: others may rebuild the
    build folder while the benchmark runs."""
    try:
        till = Path(shutil.copy2(args.till, folder / "orvane"))
        bare = Path(shutil.copy2(args.bare, folder / "till_bare_webview"))
        front_end = Path(shutil.copytree(args.front_end, folder / "front-end"))
    except OSError as error:
        sys.exit(f"cannot copy the programs (being rebuilt?): {error}")
    return {"till": [str(till)], "bare": [str(bare), str(front_end)]}, front_end


def main():
    args = parse_arguments()
    folder = Path(tempfile.mkdtemp(prefix="till-bench-programs-"))
    try:
        programs, front_end = snapshot(args, folder)
        runs = measure(args, programs)
        # The same page: every file either program served matches the build folder.
        checked = set()
        for kind in runs:
            for result in runs[kind]:
                if "/" not in result["files"] or result["files"] != disk_digests(front_end, result["files"]):
                    sys.exit(f"{kind} served files other than those of {args.front_end}: is the till built from it?")
                checked.update(result["files"])
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print_table(args, runs, checked)


if __name__ == "__main__":
    main()
