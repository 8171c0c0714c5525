"""The narrow windows of one field, as a user pastes far more into it than it
holds, and the windows of dates and names, as a user pastes a date written
otherwise or a name from a web page, seen in real windows.

Key Word, Enter New Attribute and Report Legend are sized by their content.
Their notice wraps to the window's width: the window keeps its width and
grows at its foot only, so a click where a button was seen still presses it.
A key typed into the full field is told as what became of it. The date
windows, the name windows and the comment window keep their width and every
button and field where it stood while the notice shows.
"""

import time
import unittest

import notices_test
from keys_between_windows_test import CRITERIA, BetweenWindows, digits
from notices_test import button_places, parse_notice

# Letters put in as others, one not taken, and far more than the fields hold.
PASTED = "Łódź 🐦 marshes by the old harbour wall, a flock of godwits, north end"
# Into a date's Month: a date written in full, and one in words with letters
# the files cannot hold.
PASTED_DATES = ("2026-07-16", "Łódź, 16 July 2026 🐦")


def places(detail):
    """The window's (width, height) and its controls by name, (x, y, w, h) in
    the window, of a PLACES line."""
    parts = detail.split()
    width, height = (int(v) for v in parts[1].split("x"))
    controls = {}
    for part in parts[2:]:
        name, _, rect = part.partition("=")
        controls[name] = tuple(int(v) for v in rect.split(","))
    return (width, height), controls


class NarrowNotices(BetweenWindows):
    # The notices' helpers, not their tests.
    paste = notices_test.Notices.paste
    notices = notices_test.Notices.notices
    assert_notice_clear = notices_test.Notices.assert_notice_clear

    def paste_into(self, name, title, click):
        """Pastes over the field of the window `name` (titled `title`), which
        has the keys; checks its notice and that the window kept its width,
        then a key typed into the full field; clicks where the button `click`
        was seen, which closes the window."""
        d = self.display
        seen = button_places(self.quillo.wait_for("BUTTONS", "^" + name + " ")[2])
        self.settled()
        window = d.wait_window(title)
        _, _, width, height = d.geometry(window)
        self.quillo.set_mark()
        d.keys("ctrl+a")
        self.paste(PASTED)
        self.quillo.wait_for("NOTICE", "^" + name + " .*Ł")
        (_, at, size, _, _, text), = self.assert_notice_clear(name, "as pasted")
        self.assertEqual(size[0], width, f"the window widened for the notice: {text}")
        self.assertGreaterEqual(size[1], height)
        self.assertLessEqual(at[0] + at[2], width)
        self.assertEqual(d.geometry(window)[2], width)
        # A key typed into the full field: the notice names that, not the paste.
        self.quillo.set_mark()
        d.keys("x")
        full = self.quillo.wait_for("NOTICE", "^" + name + " .*is full")
        said = parse_notice(full[2])[5]
        self.assertRegex(said, r"^The field holds \d+ characters at most and is full: the "
                               r"character put in was left out\.$")
        self.assert_notice_clear(name, "after a key")
        self.assertEqual(d.geometry(window)[2], width)
        x, y, w, h = seen[click]
        d.click_in(window, x + w // 2, y + h // 2)
        self.quillo.wait_for("HIDE", "^" + name + "$", 20)
        # The list may say that nothing was added.
        self.settled()
        if self.quillo.seen("MESSAGE"):
            d.keys("Return")
            self.settled()

    def test_key_word_and_new_attribute_keep_their_buttons_where_they_were_seen(self):
        d = self.display
        for menu_key, list_title, name, title in (
                ("k", r"^Key Words$", "KeyWordForm", r"^Key Word$"),
                ("a", r"^Attributes$", "NewAttForm", r"^Enter New Attribute$")):
            with self.subTest(window=name):
                d.keys("alt+f", menu_key)
                d.wait_active(list_title)
                self.settled()
                self.quillo.set_mark()
                d.keys("alt+a")
                d.wait_active(title)
                self.paste_into(name, title, "CancelBtn")
                d.wait_active(list_title)
                self.settled()
                d.keys("Escape")
                d.wait_gone(list_title)
                self.settled()

    def assert_nothing_moves(self, name, title, pasted):
        """Pastes each of `pasted` over the field with the keys in the window
        `name` (titled `title`), shown since the mark: each gives a notice
        that covers nothing, the window keeps its width, and every button and
        field stays where it stood as the window showed."""
        d = self.display
        (width, height), seen = places(self.quillo.wait_for("PLACES", "^" + name + " ")[2])
        self.settled()
        window = d.wait_window(title)
        self.assertEqual(d.geometry(window)[2], width)
        for text in pasted:
            with self.subTest(window=title, pasted=text):
                self.quillo.set_mark()
                d.keys("ctrl+a")
                self.paste(text)
                self.quillo.wait_for("NOTICE", "^" + name + " ")
                self.settled()
                (_, at, size, _, _, said), = self.assert_notice_clear(name, "as pasted")
                self.assertEqual(size[0], width, f"the window widened for the notice: {said}")
                self.assertGreaterEqual(size[1], height)
                self.assertLessEqual(at[0] + at[2], width)
                self.assertEqual(d.geometry(window)[2], width)
                (now_width, _), now = places(self.quillo.seen("PLACES", "^" + name + " ")[-1][2])
                self.assertEqual(now_width, width)
                self.assertEqual(now, seen, f"a control moved for the notice: {said}")

    def cancel(self, title, back_to, *messages):
        """Esc on the window `title`; the `messages` that say what was
        cancelled answered in turn; the keys back at `back_to`."""
        d = self.display
        self.quillo.set_mark()
        d.keys("Escape")
        d.wait_gone(title)
        for message in messages:
            self.quillo.wait_for("MESSAGE", message, 30)
            self.quillo.set_mark()
            d.wait_active(r"^Message$")
            # A key at once after a message shows is taken as typed ahead.
            time.sleep(0.7)
            d.keys("Return")
            self.quillo.wait_for("HIDE", r"^QloMess", 30)
        d.wait_active(back_to)
        self.settled()

    def test_the_date_windows_keep_their_width_and_every_place_for_a_pasted_date(self):
        d = self.display
        main = r"^Quillo - Version"
        # Recording a sighting: its date.
        self.quillo.set_mark()
        d.keys("Down", "Return")
        d.wait_active(r"^Enter Sighting Date$")
        self.assert_nothing_moves("DateEntryForm", r"^Enter Sighting Date$", PASTED_DATES)
        self.cancel(r"^Enter Sighting Date$", main, r"^Sighting cancelled$")
        # Trips > Add, a date range only: its first day.
        d.keys("alt+t")
        d.wait_active(r"Trip Log$")
        self.settled()
        self.quillo.set_mark()
        d.keys("alt+a")
        d.wait_active(r"^Places( |$)")
        self.settled()
        self.quillo.set_mark()
        d.keys("Escape")
        d.wait_active(r"^Enter STARTING Date$")
        self.assert_nothing_moves("DateEntryForm", r"^Enter STARTING Date$", PASTED_DATES)
        self.cancel(r"^Enter STARTING Date$", r"Trip Log$", r"^Operation cancelled$")
        d.keys("Escape")
        d.wait_active(main)
        self.settled()
        # List Records > Date Range: its first day.
        d.keys("alt+l")
        d.wait_active(CRITERIA)
        self.settled()
        self.quillo.set_mark()
        d.keys("alt+d")
        d.wait_active(r"^Enter STARTING Date$")
        self.assert_nothing_moves("DateEntryForm", r"^Enter STARTING Date$", PASTED_DATES)
        self.cancel(r"^Enter STARTING Date$", CRITERIA)

    def test_the_name_and_comment_windows_keep_their_width_and_every_place(self):
        d = self.display
        main = r"^Quillo - Version"
        # Find.
        self.quillo.set_mark()
        d.keys("period")
        d.wait_active(r"^Finding a Bird$")
        self.assert_nothing_moves("NameForm", r"^Finding a Bird$", [PASTED])
        self.cancel(r"^Finding a Bird$", main)
        # A new data set's folder name.
        self.quillo.set_mark()
        d.keys("alt+f", "n")
        d.wait_active(r"^New Data Set Directory Entry$")
        self.assert_nothing_moves("NameForm", r"^New Data Set Directory Entry$", [PASTED])
        self.cancel(r"^New Data Set Directory Entry$", main, r"^No name entered$",
                    r"^Did not add new directory")
        # A sighting's comment, its date and place typed.
        self.quillo.set_mark()
        d.keys("Down", "Return", *digits("07"), "Return", *digits("01"), "Return",
               *digits("24"), "Return", *digits("Mins"), "Return")
        d.wait_active(r"^Enter Comments$", 60)
        self.assert_nothing_moves("CommentForm", r"^Enter Comments$", [PASTED])
        self.cancel(r"^Enter Comments$", main, r"^Sighting cancelled$")

    def test_report_legend_keeps_its_buttons_where_they_were_seen(self):
        d = self.display
        self.listing()
        d.keys("alt+p")
        d.wait_active(r"^Report/Listing Print Options$")
        self.settled()
        self.quillo.set_mark()
        d.keys("alt+g")
        d.wait_active(r"^Report Legend$")
        self.paste_into("TLegendForm", r"^Report Legend$", "OKBtn")
        d.wait_active(r"^Report/Listing Print Options$")
        self.settled()
        d.keys("Escape")
        d.wait_gone(r"^Report/Listing Print Options$")


if __name__ == "__main__":
    unittest.main(verbosity=2)
