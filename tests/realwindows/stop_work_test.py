"""Cancel, Esc and Alt+C stop long work at any point of its meter.

Each case starts a work that offers Cancel, on a data set large enough that
it lasts, waits until its meter is well under way, stops it as a user does
(Esc, Alt+C, a click on Cancel) through the window system, and checks that
it stopped within a moment of the key or click: its stop message, no file
of that name written or half-written, the earlier file as it was.
"""

import os
import time
import unittest

import harness

# How far in the meter is when the user stops the work.
STOP_AT = 20
# How long the work may go on once Cancel was taken.
STOPS_WITHIN_MS = 2000


def meter_at_least(percent):
    """A pattern for METER lines of at least `percent`."""
    return r"^(" + "|".join(str(p) for p in range(percent, 101)) + r")$"


class StopWorkCase(harness.RealWindowsTest):

    def listing_of_everything(self):
        """List Records > List > Sequence's OK: the listing of every record."""
        d = self.display
        d.keys("alt+l")
        d.wait_active(r"^Select Listing Criteria$")
        d.keys("alt+l")
        d.wait_active(r"^Sequence$")
        d.keys("Return")

    def answer(self, keys):
        """Answers the message or question up, once it takes keys."""
        time.sleep(0.7)
        self.display.keys(*keys)

    def stop_work(self, program, how, stop_message):
        """Once the meter is STOP_AT in, stops the work by `how` (a key
        combination, or "click" on Cancel) and checks it stopped at once with
        `stop_message`."""
        offered = program.wait_for("CANCEL", r"^offered", 120)
        program.wait_for("METER", meter_at_least(STOP_AT), 600)
        if how == "click":
            x, y = (int(v) for v in offered[2].split()[-2:])
            self.display.click_in(self.display.wait_window(r"^Quillo$"), x, y)
        else:
            self.display.keys(how)
        pressed = program.wait_for("CANCEL", r"^pressed", 30)
        said = program.wait_for("MESSAGE", r"", 60)
        meters = [int(line[2]) for line in program.since_mark()
                  if line[1] == "METER" and line[0] <= pressed[0]]
        self.assertLess(max(meters), 100, f"{how}: the work was over when Cancel was taken")
        self.assertRegex(said[2], stop_message, f"{how}: not the stop message")
        self.assertLess(said[0] - pressed[0], STOPS_WITHIN_MS,
                        f"{how}: the work went on after Cancel")
        self.display.wait_window(r"^Message$")
        self.answer(["Return"])
        self.display.wait_gone(r"^Message$")

    def assert_as_before(self, path, earlier, folder):
        with open(path, "rb") as kept:
            self.assertEqual(kept.read(), earlier, f"{path} was changed")
        leftovers = sorted(set(os.listdir(folder)) - self.files_before)
        self.assertEqual(leftovers, [], "a file was left behind")


class ExportsAndTheListing(StopWorkCase):
    """On a data set of about a million sightings."""

    def setUp(self):
        super().setUp()
        self.quillo = self.open_quillo(self.home("big"))
        self.out = os.path.join(self.work, "out")
        os.mkdir(self.out)

    def export(self, mode_keys, dialog, path, questions=()):
        """Export from the listing: the mode, the file's name, the questions."""
        d = self.display
        d.keys("alt+x")
        d.wait_active(r"^Select Export Mode$")
        self.answer(mode_keys)
        d.wait_active(dialog)
        d.type(path)
        d.keys("Return")
        if os.path.exists(path):
            d.wait_window(r"^" + dialog.strip("^$") + r"$")
            time.sleep(0.3)
            d.keys("alt+y")
        for keys in questions:
            self.quillo.wait_for("QUESTION", r"", 30)
            self.answer(keys)

    def test_the_listings_build_stops(self):
        quillo = self.quillo
        for how in ("Escape", "alt+c", "click"):
            with self.subTest(how=how):
                quillo.set_mark()
                self.listing_of_everything()
                self.stop_work(quillo, how, r"^Listing stopped - no records were listed\.$")
                self.display.wait_active(r"^Select Listing Criteria$")
                self.assertEqual(quillo.seen("SHOW", r"^ListForm"), [], "a listing was shown")
                self.display.keys("alt+q")
                self.display.wait_gone(r"^Select Listing Criteria$")

    def test_the_stream_and_comma_exports_stop(self):
        quillo = self.quillo
        self.listing_of_everything()
        self.display.wait_active(r"^Selected Sighting Records$", 300)
        cases = [
            ("Escape", "stream", "ALL.STR"),
            ("alt+c", "stream", "ALL.STR"),
            ("click", "stream", "ALL.STR"),
            ("Escape", "comma", "ALL.CSV"),
            ("alt+c", "comma", "ALL.CSV"),
            ("click", "comma", "ALL.CSV"),
        ]
        for how, kind, name in cases:
            with self.subTest(how=how, kind=kind):
                path = os.path.join(self.out, name)
                earlier = f"the earlier {kind} file".encode()
                with open(path, "wb") as file:
                    file.write(earlier)
                self.files_before = set(os.listdir(self.out))
                quillo.set_mark()
                if kind == "stream":
                    self.export(["alt+s", "Return"], r"^Create Sighting Stream Record File$", path)
                    stop = r"^Stream Export stopped - .*ALL\.STR was not written\.$"
                else:
                    # Attributes, every linked place, four-digit years.
                    self.export(["alt+d", "Return"], r"^Create Export File$", path,
                                [["alt+y"], ["alt+y"], ["alt+n"]])
                    stop = r"^Export stopped - .*ALL\.CSV was not written\.$"
                self.stop_work(quillo, how, stop)
                self.assert_as_before(path, earlier, self.out)
                self.display.wait_active(r"^Selected Sighting Records$")


if __name__ == "__main__":
    unittest.main(verbosity=2)
