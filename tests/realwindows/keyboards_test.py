"""Keys typed at a typist's pace on other keyboards, and keys typed while
the program works.

Every key goes one way: while windows change or the program works, the keys
wait in the order typed for the window they are meant for, and the program
reads each as the keyboard made it: a letter typed with AltGr (the third
level of a key), a letter of the keyboard's second layout, each in its
place. A key typed while work runs waits for what the work brings, and
never presses a button of the window the work was started from.
"""

import os
import time
import unittest

import harness
from keys_between_windows_test import CRITERIA, LISTING, BetweenWindows, date_code, digits


class OtherKeyboards(BetweenWindows):

    def tearDown(self):
        self.display.run(["setxkbmap", "-layout", "us"], check=False)
        super().tearDown()

    def keyboard(self, *layouts):
        """The display's keyboard: these layouts, the first one in use."""
        self.display.run(["setxkbmap", "-layout", ",".join(layouts)])
        self.settled()

    def comment_in_a_burst(self, comment):
        """Mallard's sighting typed in one burst, its comment typed as a
        person on this keyboard types it; the record stored."""
        d = self.display

        def type_it():
            d.keys("slash", *digits("MALL"), "Return", "Return", *digits("07"), "Return",
                   *digits("01"), "Return", *digits("24"), "Return", *digits("Mins"), "Return")
            d.type(comment)
            d.keys("Return", "Return")

        record = self.sighting_typed(type_it)
        return record[29:29 + record[28]]

    def test_a_comment_typed_with_altgr_on_a_german_keyboard(self):
        self.keyboard("de")
        for round in range(3):
            with self.subTest(round=round):
                self.assertEqual(self.comment_in_a_burst("@€{x}|y [@€]"),
                                 "@€{x}|y [@€]".encode("cp1252"))

    def test_a_comment_typed_in_the_keyboards_second_layout(self):
        # The letters are those of the second layout's keys, which the
        # first layout (US) has other characters on.
        self.keyboard("us", "de")
        for round in range(2):
            with self.subTest(round=round):
                self.assertEqual(self.comment_in_a_burst("Grüße öäß"),
                                 "Grüße öäß".encode("cp1252"))

    def test_dates_typed_at_once_keep_every_digit(self):
        d = self.display
        for round in range(3):
            with self.subTest(round=round):
                d.keys("alt+l")
                d.wait_active(CRITERIA)
                self.settled()
                self.quillo.set_mark()
                # The 15th to the 27th: a digit lost after an Enter would
                # make it the 5th or the 7th.
                d.keys("alt+d", *digits("07"), "Return", *digits("15"), "Return",
                       *digits("2024"), "Return", *digits("07"), "Return", *digits("27"),
                       "Return", *digits("2024"), "Return", "alt+l", "Return")
                listed = self.quillo.wait_for("LISTING", r"", 60)
                self.assertEqual(self.quillo.seen("MESSAGE"), [])
                self.assertEqual(int(listed[2].split()[0]),
                                 self.sightings_between(date_code(7, 15, 2024),
                                                        date_code(7, 27, 2024)))
                self.settled()
                self.assert_listing_in_front("the listing made in a burst")
                d.keys("Escape")
                d.wait_gone(LISTING)
                d.keys("Escape")
                d.wait_gone(CRITERIA)
                self.settled()

    def test_the_export_mode_takes_the_keys_typed_ahead_of_it(self):
        self.listing()
        d = self.display
        path = os.path.join(self.work, "AHEAD.STR")
        self.quillo.set_mark()
        d.keys("alt+x", "alt+s", "Return")
        d.wait_active(r"^Create Sighting Stream Record File$")
        d.type(path)
        d.keys("Return")
        self.quillo.wait_for("MESSAGE", r"^Stream Export Complete", 120)
        self.assertTrue(os.path.exists(path))

    def test_an_enter_typed_during_a_backup_starts_no_second_one(self):
        d = self.display
        d.keys("alt+w")
        d.wait_active(r"^Quillo Backup$")
        self.settled()
        self.quillo.set_mark()
        # The data set's own folder, Back Up, and an Enter while it works.
        d.keys("alt+1", "End", "alt+3")
        self.quillo.wait_for("BUSY", r"^up", 60)
        d.keys("Return")
        self.quillo.wait_for("BUSY", r"^down", 120)
        self.settled()
        time.sleep(1)
        self.assertEqual(self.quillo.seen("QUESTION", r"OK to overwrite"), [])
        self.assertEqual(len(self.quillo.seen("BUSY", r"^up")), 1, "a second backup ran")


if __name__ == "__main__":
    unittest.main(verbosity=2)
