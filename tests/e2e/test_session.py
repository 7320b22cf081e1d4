"""Signing in and out of the real executable against the back-office simulator."""

import json
import os
import time
import unittest

from till_harness import OUTPUT, SimulatorTest, quietly, wait_for


class Session(SimulatorTest):
    def wait_for_path(self, driver, path):
        return wait_for(lambda: (quietly(driver.url) or "").endswith(path), what=f"the page {path}")

    def wait_for_text(self, driver, text):
        return wait_for(lambda: text in (quietly(driver.page_text) or ""), what=f"the text {text!r}")

    def store(self, till):
        path = os.path.join(till.home, "data", "bet.velmora.orvane", "store.bin")
        with open(path) as f:
            return json.load(f)

    def sign_in(self, driver, user, password):
        self.wait_for_path(driver, "/login")
        wait_for(lambda: quietly(lambda: driver.find("input[type=text]")), what="the sign-in form")
        driver.type_into(driver.find("input[type=text]"), user)
        driver.type_into(driver.find("input[type=password]"), password)
        driver.click(driver.find("button[type=submit]"))

    def test_an_empty_store_leads_to_the_sign_in_page(self):
        _, driver = self.start()
        self.wait_for_path(driver, "/login")
        driver.screenshot(os.path.join(OUTPUT, "sign-in.png"))

    def test_an_empty_user_name_sends_nothing_and_a_refused_sign_in_shows_the_message(self):
        _, driver = self.start()
        self.wait_for_path(driver, "/login")
        wait_for(lambda: quietly(lambda: driver.find("button[type=submit]")), what="the sign-in form")
        driver.click(driver.find("button[type=submit]"))
        time.sleep(0.5)
        self.assertTrue(driver.url().endswith("/login"))
        self.assertNotIn("Sesión expirada", driver.page_text())
        self.sign_in(driver, "laura", "not-her-password")
        self.wait_for_text(driver, "Sesión expirada o acceso denegado")
        self.assertTrue(driver.url().endswith("/login"))

    def test_a_good_sign_in_shows_the_frame_and_sign_out_keeps_only_the_settings(self):
        till, driver = self.start()
        self.sign_in(driver, "laura", "Keno-Laura-24")
        self.wait_for_path(driver, "/orvane/games/keno/keno4min")
        # The name sits in the user menu, folded until opened.
        wait_for(lambda: "Laura Gómez" in (quietly(lambda: driver.execute("return document.body.textContent")) or ""),
                 what="the user's name in the menu")
        # The store writes its file by itself shortly after the last change.
        stored = wait_for(lambda: (lambda s: s if s and "user" in s and "access_token" in s else None)(
            quietly(lambda: self.store(till))), what="the stored session")
        self.assertEqual(stored["user"]["userName"], "Laura Gómez")
        driver.screenshot(os.path.join(OUTPUT, "frame.png"))

        # The balance starts at the operator's credit; its eye hides it behind "---".
        wait_for(lambda: "1.000.000" in (quietly(driver.page_text) or ""), what="today's balance")
        driver.execute("document.querySelector('img[src$=\"open-eye.svg\"]').closest('button').click()")
        self.wait_for_text(driver, "---")
        # The refresh button reads the figures again; the page stays and shows no error.
        driver.execute("[...document.querySelectorAll('button')].find(b => b.innerText.includes('Acutalizar')).click()")
        time.sleep(1)
        self.assertTrue(driver.url().endswith("/orvane/games/keno/keno4min"))
        self.assertNotIn("Error", driver.page_text())

        driver.click(driver.find("details summary"))
        button = wait_for(lambda: quietly(lambda: driver.execute(
            "return [...document.querySelectorAll('button')].find(b => b.innerText.includes('Cerrar Sesión')) ? true : null")),
            what="the sign-out button")
        self.assertTrue(button)
        driver.execute("[...document.querySelectorAll('button')].find(b => b.innerText.includes('Cerrar Sesión')).click()")
        self.wait_for_path(driver, "/login")
        after = wait_for(lambda: (lambda s: s if s is not None and "access_token" not in s else None)(quietly(lambda: self.store(till))),
                         what="the session to leave the store")
        self.assertNotIn("user", after)

    def test_an_inactive_user_is_sent_back_to_sign_in(self):
        _, driver = self.start()
        self.sign_in(driver, "pedro", "Keno-Pedro-24")
        time.sleep(2)
        self.wait_for_path(driver, "/login")


if __name__ == "__main__":
    unittest.main()
