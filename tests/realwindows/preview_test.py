"""The print preview of a long listing, through the window system.

The listing of every record of about 100,000 sightings goes to the Print
Preview. The busy window keeps its working Cancel until the preview's first
page is read, so a stop near the meter's end still stops it; once the busy
window goes down the first page is on screen at once, and Esc closes the
preview. The listing of about a million goes there too: a page typed into
the page field and Enter turns to that page, at any of its tens of thousands
of pages, and the buttons beside the page's number stay where they are.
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


# The controls beside the page's number, which stay put as it grows.
PAGE_CONTROLS = ("PageEdit", "GoToBtn", "FirstBtn", "PgUpBtn", "PgDnBtn", "LastBtn")


def places(detail):
    """The controls of a PLACES line by name: (x, y, w, h) in the window."""
    controls = {}
    for part in detail.split()[2:]:
        name, _, rect = part.partition("=")
        controls[name] = tuple(int(v) for v in rect.split(","))
    return controls


class PageFieldOfAMillion(harness.RealWindowsTest):

    def settled(self, quillo):
        """Waits until the trace has been still for a moment."""
        last = None
        for _ in range(40):
            now = len(quillo.lines())
            if now == last:
                return
            last = now
            time.sleep(0.4)

    def test_a_page_typed_and_enter_turns_to_that_page_only(self):
        d = self.display
        quillo = self.open_quillo(self.home("big"))
        self.listing_of_everything()
        quillo.set_mark()
        d.keys("alt+p")
        d.wait_active(r"Print Options$")
        d.keys("alt+r")
        first = quillo.wait_for("PAGE", r"^1/\d+$", 1200)
        window = d.wait_window(r"^Print Preview$")
        d.wait_active(r"^Print Preview$")
        pages = int(first[2].split("/")[1])
        self.assertGreater(pages, 9999)
        self.settled(quillo)
        seen = places(quillo.seen("PLACES", r"^TReportForm ")[-1][2])
        # Into the field, which keeps the keys after each Enter.
        x, y, w, h = seen["PageEdit"]
        d.click_in(window, x + w // 2, y + h // 2)
        for page in (5, 123, 2000, 12345, 20000, pages - 1, pages):
            with self.subTest(page=page):
                quillo.set_mark()
                # Over what the field holds: the page and Enter.
                d.keys("ctrl+a", *str(page), "Return")
                quillo.wait_for("PAGE", rf"^{page}/{pages}$", 30)
                self.settled(quillo)
                self.assertEqual([line[2] for line in quillo.seen("PAGE")], [f"{page}/{pages}"],
                                 "Enter turned past the page typed")
                now = places(quillo.seen("PLACES", r"^TReportForm ")[-1][2])
                self.assertEqual({name: now[name] for name in PAGE_CONTROLS},
                                 {name: seen[name] for name in PAGE_CONTROLS},
                                 "a control beside the page's number moved")
        quillo.set_mark()
        d.keys("Escape")
        quillo.wait_for("HIDE", r"^TReportForm", 30)


if __name__ == "__main__":
    unittest.main(verbosity=2)
