"""Keys typed as one window closes and the program opens or shows the next.

A typist at 30 ms a key who never waits: the key that closes one window and
the keys after it go out in one burst, through the window system. When a
window closes, the keys go back to the window it was opened from; when a
key closes one step of a chain, the keys typed after it go to the window
the chain opens next. Nothing else comes forward.
"""

import os
import struct
import time
import unittest

import harness

LISTING = r"^Selected Sighting Records$"
CRITERIA = r"^Select Listing Criteria$"


def date_code(month, day, year):
    return (year - 1930) * 10000 + month * 100 + day


def digits(text):
    """The keys that type `text`, one a character."""
    return [{" ": "space"}.get(c, c) for c in text]


class BetweenWindows(harness.RealWindowsTest):
    """The mid-sized program folder, its backup set up, quillo open."""

    def setUp(self):
        super().setUp()
        self.home_folder = self.home("mid")
        # A backup destination of its own, and the backup's first-use help
        # seen, so that Back Up Now opens its window and nothing else.
        destination = os.path.join(self.work, "backups")
        os.mkdir(destination)
        with open(os.path.join(self.home_folder, "QLOBACKUP.INI"), "w") as settings:
            settings.write(f"[Archive Paths]\r\nDestination Path={destination}\r\n")
        with open(os.path.join(self.home_folder, "BUH.QLO"), "w") as seen:
            seen.write("Visited Backup Help\r\n")
        self.quillo = self.open_quillo(self.home_folder)
        self.data_set = os.path.join(self.home_folder, "SAMPLE")

    def settled(self):
        """Waits until no window has come or gone for a moment."""
        d = self.display
        last = None
        for _ in range(40):
            now = (d.windows(), d.active_title(), len(self.quillo.lines()))
            if now == last:
                return
            last = now
            time.sleep(0.4)

    def listing(self):
        d = self.display
        d.keys("alt+l")
        d.wait_active(CRITERIA)
        d.keys("alt+l")
        d.wait_active(r"^Sequence$")
        d.keys("Return")
        d.wait_active(LISTING, 120)
        self.settled()

    def assert_listing_in_front(self, why):
        titles = [t for _, t in self.display.windows()]
        self.assertEqual(self.display.active_title(), "Selected Sighting Records", why)
        self.assertEqual(titles[-1], "Selected Sighting Records",
                         f"{why}: another window stands over the listing")

    def species_number(self, english):
        """The number of the species `english` in the master checklist."""
        with open(os.path.join(self.data_set, "MASTER.QLO"), "rb") as master:
            data = master.read()
        for at in range(0, len(data), 110):
            name = data[at + 8:at + 8 + data[at + 7]]
            if name == english.encode():
                return struct.unpack_from("<H", data, at + 5)[0]
        raise AssertionError(f"no {english} in the master checklist")

    def record_in_a_burst(self, first_keys):
        """`first_keys` (which choose a bird), then in the same burst Enter,
        the date, the place by the start of its name, a comment and OK on
        the confirmation; the record stored."""
        record = self.sighting_typed(lambda: self.display.keys(
            *first_keys, "Return", *digits("07"), "Return", *digits("01"), "Return",
            *digits("24"), "Return", *digits("Mins"), "Return", *digits("burst"), "Return",
            "Return"))
        self.assertEqual(record[29:29 + record[28]], b"burst")
        return record

    def sighting_typed(self, type_it):
        """The one sighting record that `type_it`, a burst of keys, stores."""
        sightings = os.path.join(self.data_set, "SIGHTING.DAT")
        size = os.path.getsize(sightings)
        self.quillo.set_mark()
        type_it()
        self.quillo.wait_for("HIDE", r"^RecConfirm", 60)
        self.settled()
        self.assertEqual(os.path.getsize(sightings), size + 111, "not one sighting added")
        with open(sightings, "rb") as file:
            file.seek(size)
            return file.read(111)

    def sightings_between(self, first, last):
        with open(os.path.join(self.data_set, "SIGHTING.DAT"), "rb") as file:
            data = file.read()
        count = 0
        for at in range(111, len(data) - 110, 111):
            link, = struct.unpack_from("<I", data, at)
            date, = struct.unpack_from("<i", data, at + 10)
            if link == 0 and first <= date <= last:
                count += 1
        return count


class KeysBetweenWindows(BetweenWindows):

    def test_print_options_opened_and_closed_at_once_leave_the_keys_with_the_listing(self):
        self.listing()
        quillo = self.quillo
        for burst in range(3):
            with self.subTest(burst=burst):
                quillo.set_mark()
                self.display.keys("alt+p", "Escape")
                quillo.wait_for("HIDE", r"^TPrintOptForm")
                self.settled()
                self.assert_listing_in_front("after Print Options closed")
                self.assertEqual(quillo.seen("SHOW", r"^PlacesTable"), [])

    def test_an_exports_end_message_stands_over_the_listing(self):
        self.listing()
        d = self.display
        quillo = self.quillo
        path = os.path.join(self.work, "ALL.STR")
        for round in range(2):
            with self.subTest(round=round):
                if os.path.exists(path):
                    os.remove(path)
                quillo.set_mark()
                d.keys("alt+x")
                d.wait_active(r"^Select Export Mode$")
                time.sleep(0.7)
                d.keys("alt+s", "Return")
                d.wait_active(r"^Create Sighting Stream Record File$")
                d.type(path)
                d.keys("Return")
                quillo.wait_for("MESSAGE", r"^Stream Export Complete", 120)
                d.wait_active(r"^Message$")
                self.settled()
                titles = [t for _, t in d.windows()]
                self.assertEqual(titles[-2:], ["Selected Sighting Records", "Message"],
                                 "the message does not stand over the listing")
                time.sleep(0.2)
                d.keys("Return")
                d.wait_gone(r"^Message$")
                self.settled()
                self.assert_listing_in_front("after the end message")

    def test_a_trip_added_in_one_burst_gets_the_dates_typed(self):
        d = self.display
        d.keys("alt+t")
        d.wait_active(r"Trip Log$")
        self.settled()
        self.quillo.set_mark()
        # Add; Esc on the places table (a date range only); the first and the
        # last day; Esc on the key words (none); a description and Enter.
        d.keys("alt+a", "Escape", *digits("07"), "Return", *digits("01"), "Return",
               *digits("24"), "Return", *digits("07"), "Return", *digits("03"), "Return",
               *digits("24"), "Return", "Escape", *digits("burst"), "Return")
        self.quillo.wait_for("HIDE", r"^DescEditForm", 60)
        # "Data changed. You MAY need to re-sort the Trip Log"
        self.quillo.wait_for("MESSAGE", r"re-sort", 30)
        time.sleep(0.7)
        d.keys("Return")
        d.wait_gone(r"^Message$")
        self.settled()
        with open(os.path.join(self.data_set, "TRIPS.QLO"), "rb") as trips:
            data = trips.read()
        self.assertEqual(len(data), 209, "not one trip")
        start, end = struct.unpack_from("<ii", data, 33)
        self.assertEqual((start, end), (date_code(7, 1, 2024), date_code(7, 3, 2024)))
        description = data[161:161 + data[160]]
        self.assertEqual(description, b"burst")
        self.assertRegex(d.active_title(), r"Trip Log$")

    def test_a_sighting_recorded_in_one_burst_is_stored_as_typed(self):
        # The second bird of the list, then the whole sighting.
        record = self.record_in_a_burst(["Down"])
        (date,) = struct.unpack_from("<i", record, 10)
        self.assertEqual(date, date_code(7, 1, 2024))
        self.assertRegex(self.display.active_title(), r"^Quillo - Version")

    def test_find_and_band_hand_the_keys_to_the_list_they_close_into(self):
        for name, keys in (("Gadwall", ["period", *digits("Gadwall"), "Return"]),
                           ("Mallard", ["slash", *digits("MALL"), "Return"])):
            with self.subTest(name=name):
                record = self.record_in_a_burst(keys)
                self.assertEqual(struct.unpack_from("<H", record, 4)[0], self.species_number(name))

    def test_the_criteria_date_windows_take_a_burst(self):
        d = self.display
        d.keys("alt+l")
        d.wait_active(CRITERIA)
        self.settled()
        self.quillo.set_mark()
        # Date Range: the first and the last day of July 2024, then List and
        # the Sequence window's OK.
        d.keys("alt+d", *digits("07"), "Return", *digits("01"), "Return", *digits("2024"),
               "Return", *digits("07"), "Return", *digits("31"), "Return", *digits("2024"),
               "Return", "alt+l", "Return")
        listed = self.quillo.wait_for("LISTING", r"", 60)
        self.assertEqual(self.quillo.seen("MESSAGE"), [])
        count = int(listed[2].split()[0])
        self.assertEqual(count, self.sightings_between(date_code(7, 1, 2024),
                                                       date_code(7, 31, 2024)))
        self.settled()
        self.assert_listing_in_front("the listing made in a burst")

    def test_the_preview_closed_at_once_leaves_the_keys_with_the_listing(self):
        d = self.display
        # One bird's listing ("?" lists the bird selected in the main list).
        d.keys("Down", "question")
        d.wait_active(LISTING, 60)
        self.settled()
        for burst in range(2):
            with self.subTest(burst=burst):
                self.quillo.set_mark()
                d.keys("alt+p", "alt+r", "Escape")
                self.quillo.wait_for("HIDE", r"^(TReportForm|ReportForm)", 60)
                self.settled()
                self.assert_listing_in_front("after the preview closed")

    def test_the_restore_window_closed_at_once_leaves_the_keys_with_the_main_window(self):
        d = self.display
        for burst in range(2):
            with self.subTest(burst=burst):
                self.quillo.set_mark()
                # Utilities > Restore Data, Esc; then Find.
                d.keys("alt+u", "o", "Escape", "period")
                self.quillo.wait_for("SHOW", r"^NameForm Finding a Bird", 30)
                self.assertTrue(self.quillo.seen("SHOW", r"Quillo Restore"))
                self.assertEqual(self.quillo.seen("MESSAGE"), [])
                d.wait_active(r"^Finding a Bird$")
                d.keys("Escape")
                d.wait_gone(r"^Finding a Bird$")
                self.settled()

    def test_the_backup_window_closed_at_once_leaves_the_keys_with_the_main_window(self):
        d = self.display
        for burst in range(2):
            with self.subTest(burst=burst):
                self.quillo.set_mark()
                # Back Up Now and at once Esc: it asks whether to leave
                # without a backup. Yes, and at once Find, which only the
                # main window has.
                d.keys("alt+w", "Escape")
                self.quillo.wait_for("QUESTION", r"QUIT backup anyway", 30)
                time.sleep(0.7)
                d.keys("alt+y", "period")
                self.quillo.wait_for("SHOW", r"^NameForm Finding a Bird", 30)
                self.assertEqual(self.quillo.seen("MESSAGE"), [])
                d.wait_active(r"^Finding a Bird$")
                d.keys("Escape")
                d.wait_gone(r"^Finding a Bird$")
                self.settled()


if __name__ == "__main__":
    unittest.main(verbosity=2)
