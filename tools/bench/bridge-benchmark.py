#!/usr/bin/env python3
"""Round trips per second through the command bridge, from page script, beside baselines.

The till runs on a private Xvfb display with its own home folder; WebKitWebDriver
attaches to its main window, and every loop runs in that page: one call after the
other, each awaited, for a fixed time, counted with performance.now(). All cases of
a round run one after the other and the rounds repeat, each starting one case
later, so that drift of a shared machine and the garbage one case leaves fall on
every case alike; the figures are medians over the rounds.

Two groups, each measured against baselines of the same shape:
  small      greet {name}
  100 KB     a 102 400-byte buffer as the front end passes it, a JSON array
             of numbers (made once with Array.from of a Uint8Array: the front
             end's own conversion per call is not the bridge's), to
             save_file_tmp (writes it to a file in the till's own TMPDIR; the
             files are removed after every loop) and to print_pdf with a device
             that does not exist (reads the buffer, then looks the device up
             among the printers and answers without printing). print_pdf with
             an empty buffer shows what the printer lookup alone costs.

Baselines:
  bare       the platform's own floor: till_bare_webview (built with the till), a
             bare GTK/WebKitGTK window on the same page, whose script message
             handler with reply answers every message at once; its page posts
             the call's JSON text, the same {cmd, args} as the till's, and awaits
             the answer in the same loop. Run beside the till in the same rounds.
  bare read  the same, with a handler that first takes the message's text out as
             UTF-8 (jsc_value_to_string), as any host must before it can act on a
             call: what the platform itself charges for handing the host the text.
  page echo  the relay's own shape without the host: a DOM event carrying the
             call as JSON text, answered by a listener in the page with another
             event carrying the JSON answer. It never leaves the web process, so
             a command's ratio against it is the whole cost of reaching the host.
  not found  __HOST__.invoke of a name no part of the host knows, answered at
             once with "command ... not found": the full trip to the host and
             back with no command behind it, the floor of every host call.

The loops run in the monitor identification page, a static page of the till:
the start page goes on to the game page, whose clock and back-office requests
would run beside the loops.

The printer lookup asks the CUPS scheduler. Run under a private one to get
"Printer not found" (without a scheduler the answer is "Failed to get printers"):
  tests/printer/with_cups_scheduler.sh python3 tools/bench/bridge-benchmark.py BUILD_DIR
"""

import argparse
import os
import shutil
import statistics
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "e2e"))

from till_harness import Display, Till, WebDriver, WebDriverError, wait_for  # noqa: E402

BUFFER_BYTES = 100 * 1024
MISSING_PRINTER = "no such printer (bridge benchmark)"
QUIET_PAGE = "orvane://localhost/monitors?monitor=1&resolution=800x800"

# Defines window.__bridgeBench in the page: the cases of the program ('till' or
# 'bare'), and a loop that runs one of them.
PAGE_SETUP = r"""
const [program, bufferBytes, missingPrinter] = arguments;
const bytes = Array.from(new Uint8Array(bufferBytes).map((_, i) => i % 256));
const bare = (cmd, args) => window.webkit.messageHandlers.bare.postMessage(JSON.stringify({ cmd, args }));
const bareRead = (cmd, args) => window.webkit.messageHandlers.bare_read.postMessage(JSON.stringify({ cmd, args }));
// The page echo answers as the host's relay does: an event with the id and the JSON answer.
document.addEventListener('bridge-bench-call', (event) => {
  const { id } = JSON.parse(event.detail);
  document.dispatchEvent(new CustomEvent('bridge-bench-reply',
    { detail: JSON.stringify({ id, ok: true, value: JSON.stringify(null) }) }));
});
const pending = new Map();
let next = 1;
document.addEventListener('bridge-bench-reply', (event) => {
  const { id, value } = JSON.parse(event.detail);
  const resolve = pending.get(id);
  pending.delete(id);
  resolve(JSON.parse(value));
});
const echo = (cmd, args) => new Promise((resolve) => {
  const id = next++;
  pending.set(id, resolve);
  document.dispatchEvent(new CustomEvent('bridge-bench-call', { detail: JSON.stringify({ id, cmd, args }) }));
});
const host = (cmd, args) => window.__HOST__.invoke(cmd, args);
const cases = program === 'bare' ? {
  'small: bare': () => bare('greet', { name: 'caja' }),
  '100 KB: bare': () => bare('save_file_tmp', { buffer: bytes }),
  'small: bare read': () => bareRead('greet', { name: 'caja' }),
  '100 KB: bare read': () => bareRead('save_file_tmp', { buffer: bytes }),
} : {
  'small: page echo': () => echo('greet', { name: 'caja' }),
  'small: not found': () => host('bench_no_such_command', { name: 'caja' }),
  'small: greet': () => host('greet', { name: 'caja' }),
  '100 KB: page echo': () => echo('save_file_tmp', { buffer: bytes }),
  '100 KB: not found': () => host('bench_no_such_command', { buffer: bytes }),
  '100 KB: save_file_tmp': () => host('save_file_tmp', { buffer: bytes }),
  '100 KB: print_pdf': () => host('print_pdf', { device: missingPrinter, buffer: bytes }),
  'empty: print_pdf': () => host('print_pdf', { device: missingPrinter, buffer: [] }),
};
const settle = (promise) => promise.then((v) => ['ok', v], (e) => ['error', String(e)]);
window.__bridgeBench = {
  names: Object.keys(cases),
  async run(name, seconds) {
    const call = cases[name];
    const answer = await settle(call());
    let count = 0;
    const start = performance.now();
    let now = start;
    while (now - start < seconds * 1000) {
      await settle(call());
      count += 1;
      now = performance.now();
    }
    return { answer, count, ms: now - start };
  },
};
return window.__bridgeBench.names;
"""

RUN_CASE = """
const [name, seconds] = arguments;
const done = arguments[arguments.length - 1];
window.__bridgeBench.run(name, seconds).then(done, (e) => done({ failed: String(e) }));
"""

# The empty print_pdf carries next to nothing: it is set against the small baselines.
BARE = {"small": "small: bare", "100 KB": "100 KB: bare", "empty": "small: bare"}
BARE_READ = {"small": "small: bare read", "100 KB": "100 KB: bare read", "empty": "small: bare read"}
BASELINES = {"small": "small: page echo", "100 KB": "100 KB: page echo", "empty": "small: page echo"}
FLOORS = {"small": "small: not found", "100 KB": "100 KB: not found", "empty": "small: not found"}


def page_ready(driver, program):
    # The bare window has no host bridge; its message handler is there from the start.
    probe = "typeof window.__HOST__" if program == "till" else "typeof window.webkit.messageHandlers.bare"
    # The start page's own navigations may still be under way when the quiet page is
    # asked for: only the quiet page's document will do.
    try:
        ready = f"location.href == {QUIET_PAGE!r} && document.readyState == 'complete' && {probe}"
        return driver.execute(f"return {ready}") == "object"
    except WebDriverError:
        return False  # between two pages


def clear_folder(folder):
    for entry in Path(folder).iterdir():
        if entry.is_dir():
            shutil.rmtree(entry, ignore_errors=True)
        else:
            entry.unlink(missing_ok=True)


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build_dir", nargs="?", type=Path,
                        default=Path(os.environ.get("TILL_BUILD_DIR", REPO / "build")),
                        help="the build folder (default: $TILL_BUILD_DIR or build/)")
    parser.add_argument("--till", type=Path, help="the till (default: BUILD_DIR/orvane)")
    parser.add_argument("--bare", type=Path,
                        help="the bare window (default: BUILD_DIR/tools/bench/till_bare_webview)")
    parser.add_argument("--front-end", type=Path,
                        help="the built front end the bare window serves (default: BUILD_DIR/ui/build)")
    parser.add_argument("--rounds", type=int, default=16, help="measured rounds of every case (default 16)")
    parser.add_argument("--seconds", type=float, default=0.5, help="length of one case's loop in seconds (default 0.5)")
    parser.add_argument("--verbose", action="store_true", help="print every round")
    args = parser.parse_args()
    args.till = (args.till or args.build_dir / "orvane").resolve()
    args.bare = (args.bare or args.build_dir / "tools" / "bench" / "till_bare_webview").resolve()
    args.front_end = (args.front_end or args.build_dir / "ui" / "build").resolve()
    for program in (args.till, args.bare):
        if not program.is_file():
            parser.error(f"no program at {program}")
    if not (args.front_end / "index.html").is_file():
        parser.error(f"no index.html in {args.front_end}")
    return args


def measure(cases, till, args):
    """`cases` is a list of (driver, case name), the till's and the bare window's."""
    names = [name for _, name in cases]
    rates = {name: [] for name in names}
    answers = {}
    # One unmeasured round first: the page's code and the host's paths warm up.
    for round_number in range(args.rounds + 1):
        # Each round starts one case later, so that no case always follows the same one.
        shift = round_number % len(cases)
        for driver, name in cases[shift:] + cases[:shift]:
            result = driver.execute_async(RUN_CASE, name, args.seconds)
            if "failed" in result:
                raise RuntimeError(f"{name}: {result['failed']}")
            answers.setdefault(name, result["answer"])
            if round_number:
                rates[name].append(result["count"] * 1000.0 / result["ms"])
                if args.verbose:
                    print(f"  round {round_number} {name:24} {rates[name][-1]:10.1f}/s", file=sys.stderr)
            # save_file_tmp leaves one file per call in the till's TMPDIR.
            clear_folder(os.path.join(till.home, "tmp"))
    return rates, answers


def short(answer):
    status, value = answer
    text = value if isinstance(value, str) else repr(value)
    return f"{status}: {text[:48]}"


def spread(values):
    """The interquartile range as a share of the median."""
    if len(values) < 2:
        return 0.0
    low, _, high = statistics.quantiles(values, n=4)
    return (high - low) / statistics.median(values)


def report(args, rates, answers):
    medians = {name: statistics.median(values) for name, values in rates.items()}
    print(f"\n{args.rounds} rounds of {args.seconds:g} s per case, one call at a time, "
          "each round starting one case later; medians")
    print(f"  till: {args.till}")
    print(f"  bare: {args.bare} serving {args.front_end}")
    print(f"  CUPS_SERVER: {os.environ.get('CUPS_SERVER', '(not set: the system default)')}")
    print(f"\n{'case':24}{'calls/s':>10}{'IQR':>6}{'µs/call':>10}{'× bare':>9}{'× read':>9}{'× echo':>9}"
          f"{'× floor':>9}  first answer")
    for name, rate in medians.items():
        group = name.split(":")[0]
        ratios = "".join(f"{medians[baseline[group]] / rate:9.2f}"
                         for baseline in (BARE, BARE_READ, BASELINES, FLOORS))
        print(f"{name:24}{rate:10.1f}{spread(rates[name]):6.0%}{1e6 / rate:10.1f}{ratios}  {short(answers[name])}")
    print("\nIQR: interquartile range of the rounds' rates over their median.")
    print("× bare: time per call over the bare window's script message with reply of the same payload.")
    print("× read: the same, over the bare window's handler that takes the text out before it answers.")
    print("× echo: time per call over the page echo of the same payload (never leaves the page).")
    print("× floor: time per call over an unknown command with the same payload (reaches the host, no work).")
    print("The empty print_pdf is set against the small baselines.")


def open_quiet_page(program, process, display, args, windows_before):
    """A WebDriver session on the program's window, on the quiet page, with the cases defined."""
    wait_for(lambda: len(display.windows()) > windows_before, what=f"the {program} window")
    driver = WebDriver(process)
    wait_for(lambda: driver.execute("return document.readyState") == "complete", what="the start page")
    driver.command("POST", "/url", {"url": QUIET_PAGE})
    wait_for(lambda: page_ready(driver, program), what="the identification page")
    driver.command("POST", "/timeouts", {"script": int((args.seconds + 30) * 1000)})
    return driver, driver.execute(PAGE_SETUP, program, BUFFER_BYTES, MISSING_PRINTER)


def main():
    args = parse_arguments()
    display = Display()
    till = bare = None
    drivers = []
    try:
        till = Till(str(args.till), display, automation=True)
        till_driver, till_cases = open_quiet_page("till", till, display, args, 0)
        drivers.append(till_driver)
        windows = len(display.windows())
        bare = Till(str(args.bare), display, automation=True, args=[str(args.front_end)])
        bare_driver, bare_cases = open_quiet_page("bare", bare, display, args, windows)
        drivers.append(bare_driver)
        cases = [(till_driver, name) for name in till_cases] + [(bare_driver, name) for name in bare_cases]
        rates, answers = measure(cases, till, args)
        report(args, rates, answers)
    finally:
        for driver in drivers:
            driver.stop()
        for program in (bare, till):
            if program:
                program.stop()
        display.stop()


if __name__ == "__main__":
    main()
