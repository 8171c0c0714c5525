"""What the busy window says, and where the keys stay, seen in real windows.

Every busy window names the work under way under its meter, with its count
as it goes: a listing's print preview, the Species Seen and census
previews, a PDF written from a preview, a stream read from a file and
imported, the opening after a kill, which also says that it cannot be
stopped. The preview's page label and a listing's footer count with
thousands separators. A listing made while the user went to another program's
window leaves the keys there.
"""

import glob
import os
import re
import signal
import subprocess
import time
import unittest

import harness

LISTING = r"^Selected Sighting Records$"
MAIN = r"^Quillo - Version"
# A count as the program writes it for the user: 1,234,567.
COUNT = r"\d{1,3}(?:,\d{3})*"


def counted(words, unit):
    """A STAGE line of `words` with its count: "<words>: 1,234 of 5,678 records"."""
    return "^" + re.escape(words) + ": " + COUNT + " of " + COUNT + " " + unit + "$"


class BusyWords(harness.RealWindowsTest):
    """The mid-sized program folder (about 100,000 sightings), quillo open."""

    def setUp(self):
        super().setUp()
        self.home_folder = self.home("mid")
        self.data_set = os.path.join(self.home_folder, "SAMPLE")
        self.quillo = self.open_quillo(self.home_folder)

    def answer_message(self, keys):
        """Answers the program's message or question once it has the keys."""
        self.display.wait_active(r"^(Quillo|Message|Please Confirm)$", 60)
        self.answer(keys)

    def words_of(self, lines):
        """The STAGE lines between the busy window going up and down."""
        return [line[2] for line in lines if line[1] == "STAGE" and line[2]]

    def assert_said_first(self, words):
        """The busy window came up naming `words`: its STAGE came before it."""
        lines = self.quillo.since_mark()
        up = next(i for i, line in enumerate(lines) if line[1] == "BUSY" and line[2] == "up")
        said = [line[2] for line in lines[:up] if line[1] == "STAGE"]
        self.assertTrue(said, "the busy window came up without words")
        self.assertEqual(said[-1], words, "the busy window came up saying something else")

    def preview_of_the_listing(self):
        d = self.display
        self.quillo.set_mark()
        d.keys("alt+p")
        d.wait_active(r"Print Options$")
        d.keys("alt+r")
        d.wait_active(r"^Print Preview$", 600)

    def test_a_listings_preview_says_what_it_makes_and_counts_with_separators(self):
        d = self.display
        quillo = self.quillo
        self.listing_of_everything()
        self.preview_of_the_listing()
        self.assert_said_first("Making the print preview")
        made = quillo.seen("STAGE", counted("Making the print preview", "records"))
        self.assertGreater(len(made), 10, "the preview's count did not move")
        self.assertRegex(made[-1][2], r": ([\d,]+) of \1 records$")

        # The page label counts with separators, as the footer of its pages.
        label = quillo.wait_for("PAGE-LABEL", r"^1/", 60)
        pages = int(quillo.wait_for("PAGE", r"^1/\d+$", 60)[2].split("/")[1])
        self.assertGreater(pages, 1000)
        self.assertEqual(label[2], f"1/{pages:,}")
        with open(os.path.join(self.data_set, "RPTFILE.TMP"), "rb") as page_file:
            footers = set(re.findall(rb" ~ ([\d,]+) records", page_file.read()))
        self.assertTrue(footers, "no footer with the count of records")
        for footer in footers:
            self.assertRegex(footer.decode(), "^" + COUNT + "$")
            self.assertIn(b",", footer)
        quillo.set_mark()
        d.keys("End")
        quillo.wait_for("PAGE-LABEL", rf"^{re.escape(f'{pages:,}/{pages:,}')}$", 60)
        d.keys("Escape")
        d.wait_active(LISTING)

    def pdf_of_the_preview(self, name):
        """The preview in front written as a PDF file under `name`, in a
        folder of its own, the mark set as it starts: the preview's pages,
        and the files in that folder."""
        d = self.display
        quillo = self.quillo
        pages = int(quillo.wait_for("PAGE", r"^1/\d+$", 60)[2].split("/")[1])
        out = os.path.join(self.work, "out")
        os.mkdir(out)
        quillo.set_mark()
        d.keys("alt+f")
        d.wait_active(r"^Save Report As$")
        d.type(os.path.join(out, name))
        d.keys("Return")
        quillo.wait_for("QUESTION", r"was written", 900)
        self.answer_message(["alt+n"])
        d.wait_active(r"^Print Preview$")
        return pages, os.listdir(out)

    def criteria_of(self, menu_keys, title):
        """The Reports menu item by its keys: its criteria window."""
        d = self.display
        self.quillo.set_mark()
        d.keys("alt+r", *menu_keys)
        d.wait_active(title)

    def run_to_the_preview(self):
        """Run on the criteria, then Print Preview in the print options,
        any advice on the font declined; every trace line since the mark."""
        d = self.display
        quillo = self.quillo
        d.keys("alt+r")
        d.wait_active(r"Print Options$")
        d.keys("alt+r")
        answered = 0
        while True:
            index, line = d.until(
                lambda: next(((i, l) for i, l in enumerate(quillo.since_mark()) if i >= answered and
                              ((l[1] == "QUESTION" and l[2].startswith("Recommend")) or
                               (l[1] == "SHOW" and l[2].startswith("TReportForm")))), None),
                600, "the preview or the font's advice")
            if line[1] == "SHOW":
                break
            self.answer_message(["alt+n"])
            answered = index + 1
        d.wait_active(r"^Print Preview$", 60)
        return quillo.since_mark()

    def test_species_seen_and_census_previews_say_what_they_do(self):
        d = self.display
        quillo = self.quillo
        self.criteria_of(["s"], r"Species Seen")
        words = self.words_of(self.run_to_the_preview())
        self.assertIn("Finding the species seen", words)
        self.assertIn("Making the print preview", words)
        self.assertLess(words.index("Finding the species seen"),
                        words.index("Making the print preview"))

        # Its PDF, under a name with a period inside: the busy window says
        # what it writes, page by page, and the file gets its extension.
        pages, files = self.pdf_of_the_preview("Mr. Smith list")
        self.assert_said_first("Writing the PDF file")
        written = quillo.seen("STAGE", counted("Writing the PDF file", "pages"))
        self.assertGreater(len(written), 1, "the PDF's count did not move")
        self.assertTrue(written[-1][2].endswith(f"{pages:,} of {pages:,} pages"), written[-1][2])
        self.assertEqual(files, ["Mr. Smith list.pdf"])
        d.keys("Escape")
        d.wait_gone(r"^Print Preview$")

        d.wait_active(r"Species Seen")
        d.keys("alt+c")
        d.wait_active(MAIN)
        self.criteria_of(["1"], r"^10 Years by Year Report Criteria$")
        d.keys("alt+d")
        d.wait_active(r"^Date Entry$")
        # Ten years the sightings hold, ending before the last date stored.
        d.type("2015")
        d.keys("Return")
        d.wait_gone(r"^Date Entry$")
        quillo.set_mark()
        words = self.words_of(self.run_to_the_preview())
        self.assertIn("Counting the sightings for the census", words)
        self.assertIn("Making the print preview", words)
        d.keys("Escape")
        d.wait_gone(r"^Print Preview$")

    def test_a_stream_read_and_import_say_what_they_do(self):
        d = self.display
        quillo = self.quillo
        out = os.path.join(self.work, "out")
        os.mkdir(out)
        path = os.path.join(out, "ALL.STR")
        self.stream_of_everything(self.quillo, path)
        quillo.set_mark()
        d.keys("alt+f", "s", "r")
        d.wait_active(r"Stream", 30)
        d.type(path)
        d.keys("Return")
        quillo.wait_for("MESSAGE", r"read from", 300)
        self.assert_said_first("Reading the record stream file")
        read = quillo.seen("STAGE", counted("Reading the record stream file", "bytes"))
        self.assertGreater(len(read), 10)
        size = os.path.getsize(path)
        self.assertTrue(read[-1][2].endswith(f"{size:,} of {size:,} bytes"), read[-1][2])
        self.answer_message(["Return"])
        d.wait_active(MAIN)

        # Import all: the check, the adds with their count, and that it
        # cannot be stopped once under way.
        quillo.set_mark()
        d.keys("alt+f", "s", "i")
        quillo.wait_for("MESSAGE", r"^All records checked OK", 300)
        self.answer_message(["Return"])
        quillo.wait_for("QUESTION", r"", 60)
        self.answer_message(["alt+i"])
        quillo.wait_for("MESSAGE", r"^Stream import complete", 900)
        lines = quillo.since_mark()
        words = self.words_of(lines)
        self.assertTrue(any(w.startswith("Checking the stream's records: ") for w in words),
                        words[:5])
        adds = [w for w in words
                if re.match(counted("Importing the stream's records", "records"), w)]
        self.assertGreater(len(adds), 10)
        first_add = next(i for i, line in enumerate(lines)
                         if line[1] == "STAGE" and line[2] == adds[0])
        said = [line for line in lines[:first_add] if line[1] == "NOSTOP"]
        self.assertTrue(said and said[-1][2] == "said",
                        "the import did not say it cannot be stopped")
        self.answer_message(["Return"])
        d.wait_active(MAIN)

    def test_the_opening_after_a_kill_names_its_stages_and_cannot_be_stopped(self):
        quillo = self.quillo
        quillo.process.send_signal(signal.SIGKILL)
        quillo.process.wait(30)
        self.display.wait_gone(MAIN)
        again = self.start(self.home_folder)
        again.wait_for("BUSY", r"^up$", 300)
        again.wait_for("MESSAGE", r"improperly terminated", 600)
        lines = again.lines()
        up = next(i for i, line in enumerate(lines) if line[1] == "BUSY" and line[2] == "up")
        before = [line for line in lines[:up] if line[1] in ("STAGE", "NOSTOP")]
        self.assertIn(("NOSTOP", "said"), [(line[1], line[2]) for line in before],
                      "the busy window came up without saying it cannot be stopped")
        self.assertEqual([line[2] for line in before if line[1] == "STAGE"][-1:],
                         ["Opening the data set"])
        words = self.words_of(lines)
        for stage in ("Checking the sighting file", "Setting the checklist marks",
                      "Setting the seen marks"):
            self.assertTrue(any(w.startswith(stage) for w in words), f"{stage}: {words}")
        # Said for the whole work: withdrawn only as the busy window went.
        withdrawn = next(i for i, line in enumerate(lines)
                         if line[1] == "NOSTOP" and line[2] == "withdrawn")
        last_meter = max(i for i, line in enumerate(lines) if line[1] == "METER")
        self.assertGreater(withdrawn, last_meter)
        self.answer_message(["Return"])
        self.display.wait_active(MAIN, 60)


class KeysStayWithAnotherProgram(harness.RealWindowsTest):
    """Another program's window the user goes to keeps the keys."""

    def other_window(self):
        """Another program's window, in front with the keys."""
        other = subprocess.Popen(["xmessage", "-title", "Another Program", "-buttons", "Close",
                                  "keys here"], env=self.display.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (other.poll() is None and other.kill(), other.wait()))
        window = self.display.wait_window(r"^Another Program$", 30)
        self.display.run(["xdotool", "windowactivate", "--sync", str(window)], check=False)
        self.display.wait_active(r"^Another Program$", 30)
        return window

    def stays_there(self, why, seconds=3.0):
        """The keys stay with the other program's window for `seconds`."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.assertEqual(self.display.active_title(), "Another Program", why)
            time.sleep(0.1)

    def test_a_listing_made_meanwhile_leaves_the_keys_with_the_other_program(self):
        d = self.display
        quillo = self.open_quillo(self.home("big"))
        self.listing_of_everything(wait=False)
        quillo.wait_for("METER", r"^([2-9]\d|100)$", 600)
        self.other_window()
        quillo.wait_for("SHOW", r"^ListForm", 900)
        self.stays_there("the new listing took the keys from the other program")
        # Clicked, it takes them; gone to the other program again, it stays
        # behind.
        listing = d.wait_window(LISTING)
        d.click_in(listing, 300, 200)
        d.wait_active(LISTING)
        self.other_window()
        self.stays_there("the listing took the keys back")

    def test_a_listing_opened_with_the_user_stays_behind_once_left(self):
        d = self.display
        self.open_quillo(self.home("mid"))
        self.listing_of_everything()
        self.other_window()
        self.stays_there("the listing took the keys back before it was clicked")


if __name__ == "__main__":
    unittest.main(verbosity=2)
