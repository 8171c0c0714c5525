"""The narrow windows of one field, as a user pastes far more into it than it
holds, seen in real windows.

Key Word, Enter New Attribute and Report Legend are sized by their content.
Their notice wraps to the window's width: the window keeps its width and
grows at its foot only, so a click where a button was seen still presses it.
A key typed into the full field is told as what became of it.
"""

import unittest

import notices_test
from keys_between_windows_test import BetweenWindows
from notices_test import button_places, parse_notice

# Letters put in as others, one not taken, and far more than the fields hold.
PASTED = "Łódź 🐦 marshes by the old harbour wall, a flock of godwits, north end"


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
