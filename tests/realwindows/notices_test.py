"""What a field says of the text pasted into it, seen in real windows.

A paste from a web page or a mail brings letters the data set's files cannot
hold, signs a field does not take and more than a field holds. The field
says so in a notice in its window. Here the window manager places and sizes
the windows, and maximizes them: the notice must cover no control, no label
and no part of its field, stay until the field is edited again, and never
move a button from under a pointer aimed at it, however long the user looked
away.
"""

import re
import subprocess
import time
import unittest

from keys_between_windows_test import BetweenWindows, LISTING

SCREEN = (1280, 1024)
# How long a user may look away before clicking what was seen.
LOOKED_AWAY_S = 8


def parse_notice(detail):
    """(window, (x, y, w, h), (window w, h), covered, inside, text) of a
    NOTICE line."""
    match = re.match(
        r"^(\S+) (-?\d+),(-?\d+),(\d+),(\d+) in (\d+)x(\d+) covers (\S+)( outside)? \| (.*)$",
        detail)
    if not match:
        raise AssertionError(f"not a notice line: {detail}")
    g = match.groups()
    return (g[0], tuple(int(v) for v in g[1:5]), (int(g[5]), int(g[6])), g[7], g[8] is None,
            g[9])


def button_places(detail):
    """The buttons of a BUTTONS line, by name: (x, y, w, h) in the window."""
    places = {}
    for part in detail.split()[1:]:
        name, _, rect = part.partition("=")
        places[name] = tuple(int(v) for v in rect.split(","))
    return places


class Notices(BetweenWindows):

    def paste(self, text):
        """Puts `text` on the clipboard, as another program does, and pastes
        it into the field with the keys."""
        xclip = subprocess.Popen(["xclip", "-selection", "clipboard", "-i"],
                                 env=self.display.env, stdin=subprocess.PIPE,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        xclip.communicate(text.encode("utf-8"), timeout=20)
        self.display.keys("ctrl+v")

    def notices(self, window):
        """Where the notices of `window` stand now, one per notice text."""
        latest = {}
        for line in self.quillo.since_mark():
            if line[1] == "NOTICE" and line[2].startswith(window + " "):
                notice = parse_notice(line[2])
                latest[notice[5]] = notice
        return list(latest.values())

    def assert_notice_clear(self, window, why, count=1):
        self.settled()
        notices = self.notices(window)
        self.assertEqual(len(notices), count, f"{why}: {notices}")
        for _, at, size, covered, inside, text in notices:
            self.assertEqual(covered, "nothing", f"{why}: the notice covers {covered}: {text}")
            self.assertTrue(inside, f"{why}: the notice {at} is not inside the window {size}")
        return notices

    def assert_on_screen(self, title, why):
        window = self.display.wait_window(title)
        left, top, width, height = self.display.geometry(window)
        self.assertTrue(left >= 0 and top >= 0 and left + width <= SCREEN[0] and
                        top + height <= SCREEN[1],
                        f"{why}: the window {left},{top} {width}x{height} is off the screen")
        return window

    def maximize(self, title, on):
        self.display.run(["wmctrl", "-r", title, "-b",
                          ("add" if on else "remove") + ",maximized_vert,maximized_horz"])
        self.settled()

    def open_places(self):
        d = self.display
        d.keys("alt+a")
        d.wait_active(r"^Places( |$)")
        self.settled()

    def test_a_place_names_notice_covers_nothing_and_ok_stays_where_it_was_seen(self):
        d = self.display
        self.open_places()
        # More than the 30 characters a place name holds, with a letter
        # put in as another and one that is not taken: three sentences.
        pasted = "Łake 🐦 Shore Road by the old harbour wall, north end"
        for key, name in (("alt+a", "Lake Shore Road"), ("alt+e", "Lake Shore Road (renamed)")):
            with self.subTest(window=key):
                self.quillo.set_mark()
                d.keys(key)
                d.wait_active(r"^Place Name Entry$")
                seen = button_places(self.quillo.wait_for("BUTTONS", r"^NameForm ")[2])
                self.settled()
                d.keys("ctrl+a")
                self.paste(pasted)
                self.quillo.wait_for("NOTICE", r"^NameForm ")
                (_, _, _, _, _, text), = self.assert_notice_clear("NameForm", "as pasted")
                self.assertEqual(text.count(" | "), 2, text)
                self.assertIn("🐦", text)
                window = self.assert_on_screen(r"^Place Name Entry$", "as pasted")
                if key == "alt+e":
                    self.maximize("Place Name Entry", True)
                    self.assert_notice_clear("NameForm", "maximized")
                    self.maximize("Place Name Entry", False)
                    self.assert_notice_clear("NameForm", "restored")
                    self.assertEqual(
                        button_places(self.quillo.seen("BUTTONS", r"^NameForm ")[0][2]), seen)
                # The user looked away; the notice is still there, and a
                # click where OK was seen presses OK.
                time.sleep(LOOKED_AWAY_S)
                self.assertEqual([line for line in self.quillo.since_mark()
                                  if line[1] == "NOTICE" and not line[2].startswith("NameForm ")],
                                 [])
                x, y, w, h = seen["PlaceEnterOKBtn"]
                d.click_in(window, x + w // 2, y + h // 2)
                self.quillo.wait_for("HIDE", r"^NameForm$", 20)
                d.wait_active(r"^Places( |$)")
                self.assertEqual(self.quillo.seen("MESSAGE"), [])
                self.settled()
        d.keys("Escape")
        d.wait_gone(r"^Places$")

    def test_a_field_notes_notices_cover_nothing_normal_and_maximized(self):
        d = self.display
        self.open_places()
        self.quillo.set_mark()
        d.keys("alt+n")
        d.wait_active(r"Field Note|Creating a New Field Note")
        self.settled()
        title = d.active_title()
        # A letter put in as another, and far more than a note holds.
        self.paste("Łomża marshes, a flock of godwits\n" + "godwit " * 1300)
        self.quillo.wait_for("NOTICE", r"^FieldNoteForm .*Field Note is full")
        notices = self.assert_notice_clear("FieldNoteForm", "as pasted", count=2)
        said = " ".join(notice[5] for notice in notices)
        self.assertRegex(said, r"What was pasted was cut in line \d+ after \"…[a-z ]+\", and the "
                               r"[\d,]+ characters after that were left out\.")
        self.assertIn("Ł", said)
        self.assert_on_screen(re.escape(title), "as pasted")
        self.maximize(title, True)
        self.assert_notice_clear("FieldNoteForm", "maximized", count=2)
        self.maximize(title, False)
        self.assert_notice_clear("FieldNoteForm", "restored", count=2)
        # Left without storing it.
        d.keys("alt+c")
        time.sleep(0.8)
        if self.quillo.seen("QUESTION"):
            d.keys("alt+y")
        d.wait_active(r"^Places( |$)")

    def test_a_data_sets_name_tells_what_it_cannot_take_and_ok_stays_where_it_was_seen(self):
        d = self.display
        self.quillo.set_mark()
        d.keys("alt+f", "n")
        d.wait_active(r"^New Data Set Directory Entry$")
        seen = button_places(self.quillo.wait_for("BUTTONS", r"^NameForm ")[2])
        self.settled()
        self.paste("Kraków 2 and the rest")
        self.quillo.wait_for("NOTICE", r"^NameForm ")
        (_, _, _, _, _, text), = self.assert_notice_clear("NameForm", "as pasted")
        self.assertIn("\"ó\" and a blank cannot be in a data set's folder name", text)
        window = self.assert_on_screen(r"^New Data Set Directory Entry$", "as pasted")
        time.sleep(LOOKED_AWAY_S)
        x, y, w, h = seen["PlaceEnterOKBtn"]
        d.click_in(window, x + w // 2, y + h // 2)
        self.quillo.wait_for("HIDE", r"^NameForm$", 20)
        # OK asks whether to make the folder: No makes nothing.
        self.quillo.wait_for("QUESTION", r"(?i)krakw2", 20)
        time.sleep(0.8)
        d.keys("alt+n")
        self.quillo.wait_for("MESSAGE", r"not made", 20)
        time.sleep(0.8)
        d.keys("Return")

    def test_the_ebird_party_size_names_what_it_did_not_take(self):
        d = self.display
        self.listing()
        d.wait_active(LISTING)
        self.ebird_export_manager(self.quillo)
        self.settled()
        self.quillo.set_mark()
        d.keys("alt+y", "ctrl+a")
        self.paste("Ł3 🐦\t4")
        self.quillo.wait_for("NOTICE", r"^eBirdForm ")
        (_, _, _, _, _, text), = self.assert_notice_clear("eBirdForm", "as pasted")
        self.assertIn("\"Ł\", a blank, \"🐦\" and a tab cannot be in a whole number", text)
        self.assert_on_screen(r"^eBird Export Manager$", "as pasted")
        # Letters typed are named as they come, and not taken.
        self.quillo.set_mark()
        d.type("ab")
        self.quillo.wait_for("NOTICE", r"^eBirdForm .*\"a\" and \"b\" cannot be in a whole number")
        # Leaving the field: it kept its number, and nothing is said.
        d.keys("Tab")
        self.settled()
        self.assertEqual(self.quillo.seen("MESSAGE"), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
