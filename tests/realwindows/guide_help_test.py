"""F1 pressed in real windows in the messages and questions that no window
of their own explains: the guide opens at the part that quotes them, the one
about the command they came from, whatever window the window manager gave
the keys to on the way.
"""

import time
import unittest

import harness

# A message takes the keys pressed once the typing before it has paused so
# long.
PAUSE_S = 0.7
READER = r"^Quillo 6 User's Guide$"


class GuideHelp(harness.RealWindowsTest):

    def setUp(self):
        super().setUp()
        self.quillo = self.open_quillo(self.home("mid"))

    def has_keys(self, window):
        self.quillo.wait_for("FOCUS", "^" + window + "$", 60)
        time.sleep(PAUSE_S)

    def assert_f1_opens(self, window, part, said):
        """F1 in `window` opens the guide at `part`; Esc closes the guide
        and gives the keys back to `window`."""
        q, d = self.quillo, self.display
        self.has_keys(window)
        q.set_mark()
        d.keys("F1")
        opened = q.wait_for("GUIDE", "", 30)
        self.assertEqual(opened[2], part, f"F1 in {said}")
        d.wait_active(READER, 30)
        q.set_mark()
        d.keys("Escape")
        d.wait_gone(READER, 30)
        self.has_keys(window)

    def test_f1_in_the_messages_of_the_county_summary_about_and_exit(self):
        q, d = self.quillo, self.display
        # Reports > County Summary, and the places table left without a state.
        d.keys("alt+r", "o")
        q.wait_for("MESSAGE", r"^At the next dialog, select the STATE", 30)
        self.has_keys("QloMess")
        q.set_mark()
        d.keys("Return")
        self.has_keys("PlacesTable")
        q.set_mark()
        d.keys("Escape")
        q.wait_for("MESSAGE", r"^No Place Selected - canceling operation\.$", 30)
        self.assert_f1_opens("QloMess", "reports", "No Place Selected")
        q.set_mark()
        d.keys("Return")
        q.wait_for("FOCUS", "^QloMain$", 30)

        # Help > About Quillo 6.
        q.set_mark()
        d.keys("alt+h", "a")
        q.wait_for("MESSAGE", r"Running in", 30)
        self.assert_f1_opens("Attention", "program-folder", "the About box")
        q.set_mark()
        d.keys("Return")
        q.wait_for("FOCUS", "^QloMain$", 30)

        # File > Exit, and No: Quillo stays.
        q.set_mark()
        d.keys("alt+f", "x")
        q.wait_for("QUESTION", r"QUIT +Quillo\?", 30)
        self.assert_f1_opens("ConfirmMess", "quit", "the question to quit")
        q.set_mark()
        d.keys("Escape")
        q.wait_for("FOCUS", "^QloMain$", 30)
        self.assertIsNone(q.process.poll(), "Esc on the question to quit keeps Quillo open")


if __name__ == "__main__":
    unittest.main()
