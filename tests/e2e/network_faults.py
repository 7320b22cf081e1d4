"""The peers of the tests of a till whose network fails: the back-office simulator behind a fault
proxy of our own, in a network namespace of the test's own, where the proxy takes the port the
front end was built to call and the simulator listens on another."""

import os
import subprocess
import time

from fault_proxy import FaultProxy
from terminal import TerminalTest
from till_harness import (OUTPUT, SIMULATOR_PORT, SntpServer, free_port, quietly, start_simulator,
                          stop_process, wait_for)

# The HTTP plugin's deadlines: no connection within 10 s, no byte for 15 s, no whole answer within
# 30 s. An operator's answer may take the longest of them and a loaded machine's slack.
DEADLINE_SECONDS = 30
SLACK_SECONDS = 20
# What the host commands that printing needs take at worst on a loaded machine, with nothing hung.
HOST_CALL_SECONDS = 10

# Records, in the page, every notice shown and every back-office exchange the page makes through
# the host: the bridge's calls and replies travel as DOM events that any script of the page sees.
RECORD = """
    if (window.__faults) return;
    const faults = window.__faults = {notices: [], exchanges: [], open: new Map()};
    // The first notice comes with the list that holds it.
    const seen = new WeakSet();
    new MutationObserver((changes) => {
        for (const change of changes) for (const node of change.addedNodes) {
            if (node.nodeType !== 1) continue;
            for (const notice of [node, ...node.querySelectorAll('[data-sonner-toast]')]) {
                if (!notice.hasAttribute('data-sonner-toast') || seen.has(notice)) continue;
                seen.add(notice);
                const at = Date.now();
                setTimeout(() => faults.notices.push([at, notice.textContent.trim()]), 0);
            }
        }
    }).observe(document.body, {childList: true, subtree: true});
    const calls = new Map();
    document.addEventListener('orvane-host-call', (event) => {
        const call = JSON.parse(event.detail);
        if (call.cmd.startsWith('plugin:http|')) calls.set(call.id, call);
    });
    document.addEventListener('orvane-host-reply', (event) => {
        const text = event.detail, space = text.indexOf(' ');
        const call = calls.get(Number(text.slice(0, space)));
        if (!call) return;
        calls.delete(call.id);
        const ok = text[space + 1] === '1', value = text.slice(space + 2), now = Date.now();
        const end = (exchange, outcome) => {
            exchange.end = now;
            exchange.outcome = outcome;
            faults.exchanges.push(exchange);
        };
        if (call.cmd === 'plugin:http|fetch') {
            const exchange = {url: call.args.clientConfig.url, method: call.args.clientConfig.method, start: now};
            if (ok) faults.open.set(Number(value), exchange); else end(exchange, value);
        } else if (call.cmd === 'plugin:http|fetch_send' || call.cmd === 'plugin:http|fetch_read_body') {
            const exchange = faults.open.get(call.args.rid);
            if (!exchange) return;
            faults.open.delete(call.args.rid);
            if (!ok) end(exchange, value);
            else if (call.cmd === 'plugin:http|fetch_read_body') end(exchange, 'read');
            else faults.open.set(JSON.parse(value).rid, exchange);
        }
    });"""
# The records since `since` (the page's clock, ms): notices, ended exchanges, and the exchanges
# still open with their age.
RECORDS = """
    const since = arguments[0], faults = window.__faults, now = Date.now();
    return {now, notices: faults.notices.filter(([at]) => at >= since),
            exchanges: faults.exchanges.filter((e) => e.start >= since),
            open: [...faults.open.values()].filter((e) => e.start >= since).map((e) => ({...e, age: now - e.start}))};"""


def in_own_network_namespace():
    """Whether in_own_network.sh started this process (another namespace's is not always readable)."""
    return os.environ.get("TILL_OWN_NETWORK") == "1"


def set_default_route(present):
    """Adds or removes the namespace's default route through lo: the web view's sign of a network."""
    subprocess.run(["ip", "route", "replace" if present else "del", "default", "dev", "lo"], check=True)


class FaultyNetworkTest(TerminalTest):
    """Tests of tills whose back office sits behind `cls.proxy`."""

    @classmethod
    def setUpClass(cls):
        if not in_own_network_namespace():
            raise RuntimeError("run under tests/e2e/in_own_network.sh: the proxy takes the till's own port")
        os.makedirs(OUTPUT, exist_ok=True)
        upstream = free_port()
        cls.simulator = start_simulator(cls.SIMULATOR_FLAGS, port=upstream)
        cls.addClassCleanup(stop_process, cls.simulator, timeout=10)
        cls.proxy = FaultProxy(SIMULATOR_PORT, upstream)
        cls.addClassCleanup(cls.proxy.stop)
        cls.simulator_url = f"http://127.0.0.1:{upstream}/v1"
        cls.sntp = SntpServer()
        cls.addClassCleanup(cls.sntp.stop)
        cls.display = cls.DISPLAY()
        cls.addClassCleanup(cls.display.stop)

    def setUp(self):
        self.proxy.set_mode("pass")
        self.addCleanup(self.proxy.set_mode, "pass")

    def page_clock(self, driver):
        return driver.execute("return Date.now()")

    def records(self, driver, since):
        return driver.execute(RECORDS, since)

    def notices_since(self, driver, since):
        return [text for _, text in self.records(driver, since)["notices"]]

    def wait_for_notices(self, driver, since, texts, what, timeout=DEADLINE_SECONDS + SLACK_SECONDS):
        """Waits until every text has been shown as a notice since `since`; the seconds it took."""
        started = time.monotonic()
        try:
            wait_for(lambda: all(any(text in notice for notice in self.notices_since(driver, since)) for text in texts),
                     timeout=timeout, interval=0.25, what=what)
        except TimeoutError:
            quietly(lambda: driver.screenshot(os.path.join(OUTPUT, "network-faults-no-notice.png")))
            print("notices:", self.notices_since(driver, since), "records:", self.records(driver, since))
            self.report_till()
            raise
        return time.monotonic() - started
