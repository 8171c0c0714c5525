"""Cancel, Esc and Alt+C stop long work at any point of its meter.

Each case starts a work that offers Cancel, on a data set large enough that
it lasts, waits until its meter is well under way, stops it as a user does
(Esc, Alt+C, a double click on Cancel) through the window system, and checks
that it stopped within a moment of the key or click: its stop message, which
the second click does not close, no file of that name written or
half-written, the earlier file as it was.
"""

import os
import time
import unittest

import harness

# How far in the meter is when the user stops the work, each way at another
# point of it.
STOP_AT = {"Escape": 20, "alt+c": 45, "click": 70}
# How long the work may go on once Cancel was taken.
STOPS_WITHIN_MS = 2000


def meter_at_least(percent):
    """A pattern for METER lines of at least `percent`."""
    return r"^(" + "|".join(str(p) for p in range(percent, 101)) + r")$"


class StopWorkCase(harness.RealWindowsTest):

    def stop_work(self, program, how, stop_message):
        """Once the meter is STOP_AT[how] in, stops the work by `how` (a key
        combination, or "click" on Cancel) and checks it stopped at once with
        `stop_message`."""
        program.wait_for("CANCEL", r"^offered", 120)
        program.wait_for("METER", meter_at_least(STOP_AT[how]), 600)
        if how == "click":
            # Where Cancel stands now on the busy window.
            place = [line for line in program.lines() if line[1] == "CANCEL" and
                     line[2].startswith("at ")][-1]
            x, y = (int(v) for v in place[2].split()[1:])
            # Clicked twice, as an impatient user does: the second click
            # comes once the work has stopped.
            self.display.double_click_in(self.display.wait_window(r"^Quillo$"), x, y)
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
        if how == "click":
            time.sleep(1)
            closed = [line for line in program.seen("HIDE", r"^QloMess") if line[0] >= said[0]]
            self.assertEqual(closed, [], "the second click closed the stop message unread")
        self.answer(["Return"])
        self.display.wait_gone(r"^Message$")

    def earlier_file(self, path, contents):
        """A file of that name from before; the folder's files noted."""
        with open(path, "wb") as file:
            file.write(contents)
        self.earlier = (path, contents, set(os.listdir(os.path.dirname(path))))

    def assert_as_before(self):
        """The earlier file as it was, and nothing new beside it."""
        path, contents, files_before = self.earlier
        with open(path, "rb") as kept:
            self.assertEqual(kept.read(), contents, f"{path} was changed")
        leftovers = sorted(set(os.listdir(os.path.dirname(path))) - files_before)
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
                self.listing_of_everything(wait=False)
                self.stop_work(quillo, how, r"^Listing stopped - no records were listed\.$")
                self.display.wait_active(r"^Select Listing Criteria$")
                self.assertEqual(quillo.seen("SHOW", r"^ListForm"), [], "a listing was shown")
                self.display.keys("alt+q")
                self.display.wait_gone(r"^Select Listing Criteria$")

    def test_the_stream_and_comma_exports_stop(self):
        quillo = self.quillo
        self.listing_of_everything()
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
                self.earlier_file(path, f"the earlier {kind} file".encode())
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
                self.assert_as_before()
                self.display.wait_active(r"^Selected Sighting Records$")


class MoreWorkOnAMillion(StopWorkCase):
    """The eBird export, a backup and a stream read, on about a million
    sightings."""

    def setUp(self):
        super().setUp()
        home = self.home("big")
        self.out = self.backup_set_up(home)
        self.quillo = self.open_quillo(home)

    def test_the_ebird_export_stops(self):
        d = self.display
        quillo = self.quillo
        self.listing_of_everything()
        self.ebird_export_manager(quillo)
        # The statements, then the file's name.
        d.keys("alt+s", "n", "alt+c", "y", "alt+n")
        d.wait_active(r"^Create eBird Export File$")
        path = os.path.join(self.out, "ALL.csv")
        d.type(path)
        d.keys("Return")
        d.wait_active(r"^eBird Export Manager$")
        self.earlier_file(path, b"the earlier upload file")
        for how in ("Escape", "alt+c", "click"):
            with self.subTest(how=how):
                quillo.set_mark()
                d.keys("alt+e")
                self.stop_work(quillo, how, r"^eBird Export stopped - no file was written\.$")
                self.assert_as_before()
                d.wait_active(r"^eBird Export Manager$")

    def test_a_backup_stops(self):
        d = self.display
        quillo = self.quillo
        path = os.path.join(self.out, "SAMPLE.QLZ")
        self.earlier_file(path, b"the earlier backup")
        d.keys("alt+w")
        d.wait_active(r"^Quillo Backup$")
        for how in ("Escape", "alt+c", "click"):
            with self.subTest(how=how):
                quillo.set_mark()
                # The data set's own folder, then Back Up.
                d.keys("alt+1", "End", "alt+3")
                quillo.wait_for("QUESTION", r"OK to overwrite existing backup file", 60)
                self.answer(["alt+y"])
                self.stop_work(quillo, how,
                               r"^Backup stopped - .*SAMPLE\.QLZ was not written\.")
                self.assert_as_before()
                d.wait_active(r"^Quillo Backup$")

    def test_a_stream_read_stops(self):
        d = self.display
        quillo = self.quillo
        # A stream of every record, written whole first.
        path = os.path.join(self.out, "ALL.STR")
        self.stream_of_everything(quillo, path)
        for how in ("Escape", "alt+c", "click"):
            with self.subTest(how=how):
                quillo.set_mark()
                d.keys("alt+f", "s", "r")
                d.wait_active(r"Stream", 30)
                d.type(path)
                d.keys("Return")
                self.stop_work(quillo, how, r"^Stream Read stopped - .*ALL\.STR was not read\.")
                d.wait_active(r"^Quillo - Version")


class ReportsOnAHundredThousand(StopWorkCase):
    """A listing's report to the preview and to a PDF file."""

    def test_a_reports_pages_and_its_pdf_stop(self):
        d = self.display
        quillo = self.open_quillo(self.home("mid"))
        out = os.path.join(self.work, "out")
        os.mkdir(out)
        self.listing_of_everything()
        for how in ("Escape", "alt+c", "click"):
            with self.subTest(step="pages", how=how):
                quillo.set_mark()
                d.keys("alt+p")
                d.wait_active(r"Print Options$")
                d.keys("alt+r")
                self.stop_work(quillo, how, r"^Report stopped - nothing is shown\.$")
                self.assertEqual(quillo.seen("SHOW", r"^TReportForm"), [])
                d.wait_active(r"^Selected Sighting Records$")
        # The preview made whole, then its PDF stopped.
        d.keys("alt+p")
        d.wait_active(r"Print Options$")
        d.keys("alt+r")
        d.wait_active(r"^Print Preview$", 600)
        path = os.path.join(out, "ALL.pdf")
        self.earlier_file(path, b"the earlier report")
        for how in ("Escape", "alt+c", "click"):
            with self.subTest(step="pdf", how=how):
                quillo.set_mark()
                d.keys("alt+f")
                d.wait_active(r"^Save Report As$")
                d.type(path)
                d.keys("Return")
                # Qt's own question: replace the file?
                quillo.wait_for("SHOW", r"^QMessageBox Save Report As")
                time.sleep(0.3)
                d.keys("alt+y")
                self.stop_work(quillo, how, r"^Report stopped - .*ALL\.pdf was not written\.$")
                self.assert_as_before()
                d.wait_active(r"^Print Preview$")


if __name__ == "__main__":
    unittest.main(verbosity=2)
