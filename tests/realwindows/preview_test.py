"""The print preview of a long listing, through the window system.

The listing of every record of about 100,000 sightings goes to the Print
Preview. The busy window keeps its working Cancel until the preview's first
page is read, so a stop near the meter's end still stops it; once the busy
window goes down the first page is on screen at once, and Esc closes the
preview.
"""

import os
import shutil
import time
import unittest

import harness

# From the busy window going down to the preview's first page drawn: the
# window coming up and one page painted, nothing more.
FIRST_PAGE_WITHIN_MS = 3000


class ListingPreview(harness.RealWindowsTest):

    def to_the_preview(self):
        d = self.display
        d.keys("alt+p")
        d.wait_active(r"Print Options$")
        d.keys("alt+r")

    def shot(self, name):
        """A picture of the screen into QUILLO_SHOT_DIR, when set, to look at."""
        folder = os.environ.get("QUILLO_SHOT_DIR")
        if folder and shutil.which("scrot"):
            self.display.run(["scrot", "-o", os.path.join(folder, name + ".png")], check=False)

    def test_the_first_page_shows_as_the_busy_window_goes_and_esc_closes_it(self):
        d = self.display
        quillo = self.open_quillo(self.home("mid"))
        self.listing_of_everything()

        # Stopped near the end of its meter: nothing is shown.
        quillo.set_mark()
        self.to_the_preview()
        quillo.wait_for("CANCEL", r"^offered", 120)
        quillo.wait_for("METER", r"^(9[0-9]|100)$", 600)
        d.keys("Escape")
        quillo.wait_for("CANCEL", r"^pressed", 30)
        said = quillo.wait_for("MESSAGE", r"", 60)
        self.assertEqual(said[2], "Report stopped - nothing is shown.")
        self.assertEqual(quillo.seen("SHOW", r"^TReportForm"), [])
        d.wait_active(r"^Message$")
        # A key that comes at once after a message shows is taken for one
        # typed ahead of it, and dropped: a reader answers a moment later.
        time.sleep(0.7)
        d.keys("Return")
        d.wait_gone(r"^Message$")
        d.wait_active(r"^Selected Sighting Records$")

        # Made whole: the busy window and its Cancel stay until the preview's
        # first page is read, then the page is on screen at once.
        quillo.set_mark()
        self.to_the_preview()
        first = quillo.wait_for("PAGE", r"^1/\d+$", 600)
        d.wait_active(r"^Print Preview$")
        lines = quillo.since_mark()
        at = lines.index(first)

        def last_before_page(kind, detail=None):
            """Where the last line of `kind` (and `detail`) before the page is."""
            return max(i for i, line in enumerate(lines[:at])
                       if line[1] == kind and detail in (None, line[2]))

        # The last of the stop's busy window may come after the mark: only
        # what comes last before the page counts.
        last_meter = last_before_page("METER")
        withdrawn = last_before_page("CANCEL", "withdrawn")
        down = last_before_page("BUSY", "down")
        self.assertLess(last_meter, withdrawn, "Cancel was withdrawn before the meter's end")
        self.assertLess(withdrawn, at)
        self.assertLess(down, at)
        self.assertEqual([line for line in lines[down:at] if line[1] in ("METER", "BUSY")],
                         [lines[down]], "work went on after the busy window went down")
        self.assertLess(first[0] - lines[down][0], FIRST_PAGE_WITHIN_MS,
                        "the first page came long after the busy window went down")
        pages = int(first[2].split("/")[1])
        self.assertGreater(pages, 1000)
        self.shot("preview_fitted")

        # Turned to the last page and zoomed, then closed with Esc.
        d.keys("End")
        quillo.wait_for("PAGE", rf"^{pages}/{pages}$", 30)
        d.keys("alt+i", "alt+i")
        self.shot("preview_zoomed")
        quillo.set_mark()
        d.keys("Escape")
        quillo.wait_for("HIDE", r"^TReportForm", 30)
        d.wait_active(r"^Selected Sighting Records$")
        self.assertEqual(quillo.seen("MESSAGE"), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
