"""The store file `store.bin` with the real executable: shared by every window, saved
by itself shortly after the last change, the token sealed on disk, whole after a
kill, a damaged file kept aside instead of stopping the start, and a keyring locked or
gone costing the token alone, without a prompt."""

import os
import random
import stat
import threading
import time
import unittest

from store_helpers import IDENTIFIER, DataHome, SecretService, TillRun, no_secret_service, wait_for
from till_harness import Display, start_simulator, stop_process

TOKEN = "eyJhbGciOiJIUzI1NiJ9.c2Vzc2lvbi1vZi1jYWphMQ.sig"
USER = {"userId": "u1", "userName": "caja1", "role": "seller", "isActive": True,
        "metadata": {"club_id": "c7", "username": "caja1"}}


def mode_of(path):
    return stat.S_IMODE(os.lstat(path).st_mode)


class OneRun(unittest.TestCase):
    """One till with its main window and a second window on one store."""

    @classmethod
    def setUpClass(cls):
        cls.display = Display()
        cls.addClassCleanup(cls.display.stop)
        cls.data = DataHome()
        cls.addClassCleanup(cls.data.remove)
        cls.run_ = TillRun(cls.display, cls.data, no_secret_service(cls.data))
        cls.addClassCleanup(cls.run_.stop)
        cls.main = cls.run_.main
        cls.second = cls.run_.open_second_window("DISPLAY2")
        cls.second_rid = cls.run_.rid
        cls.run_.switch_to(cls.main)
        cls.main_rid = cls.run_.call("load", path="store.bin")

    def in_window(self, handle, rid):
        self.run_.switch_to(handle)
        self.run_.rid = rid

    def test_two_windows_see_one_store(self):
        self.assertEqual(self.main_rid, self.second_rid)
        self.in_window(self.main, self.main_rid)
        self.run_.set("shared", {"from": "main"})
        self.in_window(self.second, self.second_rid)
        self.assertEqual(self.run_.get("shared"), [{"from": "main"}, True])
        self.run_.set("shared", {"from": "DISPLAY2"})
        self.assertEqual(self.run_.call("delete", rid=self.second_rid, key="gone"), False)
        self.in_window(self.main, self.main_rid)
        self.assertEqual(self.run_.get("shared"), [{"from": "DISPLAY2"}, True])

    def test_the_token_is_sealed_on_disk_yet_clear_in_every_window(self):
        self.in_window(self.main, self.main_rid)
        self.run_.set("access_token", TOKEN)
        sealed = wait_for(lambda: (self.data.stored() or {}).get("access_token"), timeout=5,
                          what="the token on disk")
        self.assertTrue(sealed.startswith("secretbox:"), sealed)
        self.assertNotIn(TOKEN, self.data.store_text())
        self.assertNotIn("c2Vzc2lvbi1vZi1jYWphMQ", self.data.store_text())
        self.assertEqual(self.run_.get("access_token"), [TOKEN, True])
        self.in_window(self.second, self.second_rid)
        self.assertEqual(self.run_.get("access_token"), [TOKEN, True])
        self.assertEqual(mode_of(self.data.folder), 0o700)
        self.assertEqual(mode_of(self.data.store_file), 0o600)
        self.assertEqual(mode_of(self.data.key_file), 0o600)

    def test_a_burst_of_changes_is_on_disk_shortly_after_its_last_change(self):
        self.in_window(self.main, self.main_rid)
        samples = []  # (monotonic time, value of "burst" on disk), every few milliseconds
        done = threading.Event()

        def watch():
            while not done.is_set():
                # stored() raises on a half-written file: every sample is a whole store.
                samples.append((time.monotonic(), (self.data.stored() or {}).get("burst")))
                time.sleep(0.003)

        watcher = threading.Thread(target=watch)
        watcher.start()
        try:
            widest_gap = self.run_.driver.execute_async(
                "const [rid, done] = [arguments[0], arguments[arguments.length - 1]];"
                "(async () => {"
                "  let last = performance.now(), widest = 0;"
                "  for (let i = 0; i < 100; i++) {"
                "    await window.__HOST__.invoke('plugin:store|set', {rid, key: 'burst', value: i});"
                "    const now = performance.now(); widest = Math.max(widest, now - last); last = now;"
                "  }"
                "  done(widest);"
                "})().catch(e => done(String(e)));", self.main_rid)
            ended = time.monotonic()
            wait_for(lambda: samples and samples[-1][1] == 99, timeout=10, interval=0.01, what="the last value on disk")
        finally:
            done.set()
            watcher.join()
        landed = next(when for when, value in samples if value == 99)
        self.assertLess(landed - ended, 2.0)
        self.assertIsInstance(widest_gap, (int, float), widest_gap)
        # The burst outlasts the 100 ms delay, yet each change starts it again: no value
        # but the last reaches the disk, unless the page itself paused about that long
        # between two changes.
        if widest_gap < 80:
            self.assertEqual({value for _, value in samples} - {None, 99}, set())


def mid_save_kill(run, data, within):
    """Kills the till as soon as a save of it is seen under way, or after `within`
    seconds; true when the kill came before the save ended."""
    deadline = time.monotonic() + within
    while time.monotonic() < deadline and not data.temporaries():
        time.sleep(0.0005)
    run.kill()
    return bool(data.temporaries())  # the save's file outlived its writer


class AcrossRuns(unittest.TestCase):
    """Runs of the till one after the other on one data folder."""

    def setUp(self):
        self.display = Display()
        self.addCleanup(self.display.stop)
        self.data = DataHome()
        self.addCleanup(self.data.remove)

    def start(self, bus_address=None):
        run = TillRun(self.display, self.data, bus_address or no_secret_service(self.data))
        self.addCleanup(run.stop)
        return run

    def test_what_was_written_is_read_back_after_a_restart(self):
        first = self.start()
        first.set("user_note", {"shift": 3, "caja": "caja1"})
        first.set("access_token", TOKEN)
        wait_for(lambda: "access_token" in (self.data.stored() or {}), timeout=5, what="the save")
        first.stop()
        second = self.start()
        self.assertEqual(second.get("user_note"), [{"shift": 3, "caja": "caja1"}, True])
        self.assertEqual(second.get("access_token"), [TOKEN, True])
        second.open_second_window("DISPLAY3")
        self.assertEqual(second.get("access_token"), [TOKEN, True])

    def test_a_kill_in_the_middle_of_writes_never_leaves_a_damaged_file(self):
        pad = 2 * 1024 * 1024  # large enough that a save takes a while and a kill may land in it
        mid_save = 0
        for round_ in range(10):
            run = self.start()
            self.assertEqual(self.data.kept_aside(), [], f"round {round_}")
            # A save the new run has just begun has its own file for a moment; a leftover
            # of the kill would stay.
            wait_for(lambda: self.data.temporaries() == [], timeout=5,
                     what=f"round {round_}: no leftovers of the kill")
            if round_ == 0:
                run.set("access_token", TOKEN)
            else:
                value, exists = run.get("payload")
                self.assertTrue(exists, f"round {round_}")
                self.assertEqual(value["pad"], str(value["n"] % 10) * pad, f"round {round_}")
                self.assertEqual(run.get("access_token"), [TOKEN, True], f"round {round_}")
            # Changes 80 to 140 ms apart: most outlast the save delay, so saves run
            # all along, each of a file of some megabytes.
            run.driver.execute(
                "const [rid, size] = arguments; let n = 0;"
                "const write = () => window.__HOST__.invoke('plugin:store|set',"
                "    {rid, key: 'payload', value: {n, pad: String(n % 10).repeat(size)}})"
                "  .then(() => { n++; setTimeout(write, 80 + Math.random() * 60); });"
                "write(); return null;", run.rid, pad)
            wait_for(lambda: "payload" in (self.data.stored() or {}), timeout=10, what="a first save")
            # The kill lands while a save is under way (its temporary file is there)
            # where the watch sees one in time, else at some moment of the writes.
            time.sleep(random.uniform(0.0, 0.3))
            if mid_save_kill(run, self.data, within=3.0):
                mid_save += 1
            stored = self.data.stored()  # raises if the kill left a file that is not JSON
            self.assertIn("payload", stored)
        self.assertGreater(mid_save, 0, "no kill came in the middle of a save")

    def test_a_damaged_file_is_kept_aside_and_the_till_starts_with_an_empty_store(self):
        os.makedirs(self.data.folder, mode=0o700)
        damaged = '{"user": {"userId": "u1", "userName": "caja1"'
        with open(self.data.store_file, "w", encoding="utf-8") as f:
            f.write(damaged)
        run = self.start()
        self.assertIsNone(run.till.process.poll())
        self.assertEqual(run.get("user"), [None, False])
        self.assertNotIn("user", run.call("keys", rid=run.rid))
        kept = self.data.kept_aside()
        self.assertEqual(len(kept), 1, kept)
        self.assertRegex(os.path.basename(kept[0]), r"^store\.bin\.damaged-\d{8}T\d{6}Z$")
        with open(kept[0], encoding="utf-8") as f:
            self.assertEqual(f.read(), damaged)
        self.assertEqual(mode_of(kept[0]), 0o600)
        run.set("user", USER)
        wait_for(lambda: "user" in (self.data.stored() or {}), timeout=5, what="a good file in its place")

    def test_with_a_secret_service_the_key_is_kept_there(self):
        service = SecretService()
        self.addCleanup(service.stop)
        first = self.start(service.address)
        first.set("access_token", TOKEN)
        wait_for(lambda: "access_token" in (self.data.stored() or {}), timeout=5, what="the save")
        self.assertNotIn(TOKEN, self.data.store_text())
        self.assertFalse(os.path.exists(self.data.key_file))
        self.assertIn(f"label = Store key of {IDENTIFIER}", service.items())
        first.stop()
        second = self.start(service.address)
        self.assertEqual(second.get("access_token"), [TOKEN, True])


SETTINGS = {"printer": {"enabled": True, "device": "Caja", "unit": "mm", "width": 80},
            "ticket": {"disableLogo": False, "disableTipsQr": False, "disabledShortVersion": False,
                       "showInfo": True, "textInfo": "Gracias"}}


class KeyringComesAndGoes(unittest.TestCase):
    """Runs of the till whose keyring is there one day and locked or gone the next: the
    token sealed under its key is dropped, and the rest of the store stays where it is.
    The back office refuses the stored operator's requests without a token, which sends
    the page to the sign-in page, where each run settles."""

    @classmethod
    def setUpClass(cls):
        cls.simulator = start_simulator()
        cls.addClassCleanup(stop_process, cls.simulator, timeout=10)

    def setUp(self):
        self.display = Display()
        self.addCleanup(self.display.stop)
        self.data = DataHome()
        self.addCleanup(self.data.remove)
        self.service = SecretService(self.display)
        self.addCleanup(self.service.stop)

    def start(self, bus_address):
        run = TillRun(self.display, self.data, bus_address)
        self.addCleanup(run.stop)
        return run

    def signed_in_day(self, bus_address):
        run = self.start(bus_address)
        run.set("settings", SETTINGS)
        run.set("user", USER)
        run.set("access_token", TOKEN)
        wait_for(lambda: "access_token" in (self.data.stored() or {}), timeout=5, what="the save")
        run.stop()

    def assert_only_the_token_is_gone(self, run):
        self.assertEqual(run.get("settings"), [SETTINGS, True])
        self.assertEqual(run.get("user"), [USER, True])
        self.assertEqual(run.get("access_token"), [None, False])
        self.assertEqual(self.data.kept_aside(), [])

    def sign_in_again(self, run, token):
        """Stores a new token; a save that waited on a prompt would not land in time."""
        before = (self.data.stored() or {}).get("access_token")
        run.set("access_token", token)
        sealed = wait_for(lambda: (self.data.stored() or {}).get("access_token") not in (None, before)
                          and self.data.stored()["access_token"], timeout=10, what="the new token's save")
        self.assertTrue(sealed.startswith("secretbox:"), sealed)
        self.assertNotIn(token, self.data.store_text())

    def assert_no_prompt(self, run):
        self.assertEqual(self.service.prompts(), [])
        titles = [title for _, title in self.display.windows()]
        self.assertEqual(len(titles), 1, titles)  # the till's main window alone

    def test_a_locked_keyring_drops_the_token_and_keeps_the_rest(self):
        self.signed_in_day(self.service.address)
        self.assertFalse(os.path.exists(self.data.key_file))
        self.service.lock()
        self.service.watch_prompts()
        run = self.start(self.service.address)
        self.assert_only_the_token_is_gone(run)
        self.sign_in_again(run, TOKEN + ".2")
        # The locked keyring takes no key: the new one is in the key file.
        self.assertTrue(os.path.exists(self.data.key_file))
        self.assert_no_prompt(run)
        run.stop()
        self.assertEqual(self.start(self.service.address).get("access_token"), [TOKEN + ".2", True])
        self.assertEqual(self.service.prompts(), [])

    def test_a_new_counter_with_a_locked_keyring_signs_in_without_a_prompt(self):
        self.service.lock()
        self.service.watch_prompts()
        run = self.start(self.service.address)
        run.set("settings", SETTINGS)
        self.sign_in_again(run, TOKEN)
        self.assertTrue(os.path.exists(self.data.key_file))
        self.assert_no_prompt(run)
        run.stop()
        second = self.start(self.service.address)
        self.assertEqual(second.get("access_token"), [TOKEN, True])
        self.assertEqual(second.get("settings"), [SETTINGS, True])

    def test_a_day_without_the_keyring_drops_the_token_and_keeps_the_rest(self):
        self.signed_in_day(self.service.address)
        run = self.start(no_secret_service(self.data))
        self.assert_only_the_token_is_gone(run)
        self.sign_in_again(run, TOKEN + ".2")
        run.stop()
        # Both keys serve once the keyring is back: the token of the day without it opens.
        self.assertEqual(self.start(self.service.address).get("access_token"), [TOKEN + ".2", True])


if __name__ == "__main__":
    unittest.main()
