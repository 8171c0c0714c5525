"""Where the windows of one program stand beside another program's.

A busy window stays above its own program's windows only: a program started
while another one works puts its refusal in front of that busy window, with
the keys. A window that comes up at the end of work the user turned away
from (the print preview, the message that tells how an export or a PDF
went) comes up behind the other program's window the user is in and leaves
the keys there; once the user comes back it is in front, with the keys.
"""

import os
import re
import subprocess
import time
import unittest

import harness

MAIN = r"^Quillo - Version"
LISTING = r"^Selected Sighting Records$"
ARCHIVER = r"^Quillo Data Set Back Up$"
OTHER = "Another Program"


class Windows:
    """What the window manager says of the windows: their process and place."""

    def __init__(self, display):
        self.display = display

    def pid(self, window):
        out = self.display.run(["xprop", "-id", str(window), "_NET_WM_PID"], check=False)
        found = re.search(r"= (\d+)", out)
        return int(found.group(1)) if found else None

    def stack(self):
        """(id, title, pid) of the managed windows, bottom first."""
        return [(w, t, self.pid(w)) for w, t in self.display.windows()]

    def active(self):
        out = self.display.run(["xdotool", "getactivewindow"], check=False).strip()
        return int(out) if out.isdigit() else None


class OtherPrograms(harness.RealWindowsTest):

    def setUp(self):
        super().setUp()
        self.seen = Windows(self.display)

    def other_window(self):
        """Another program's window over the middle of the screen, in front
        with the keys, as a user puts it there with a click."""
        other = subprocess.Popen(["xmessage", "-geometry", "700x500+290+260", "-title", OTHER,
                                  "-buttons", "Close", "keys here"], env=self.display.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (other.poll() is None and other.kill(), other.wait()))
        window = self.display.wait_window(rf"^{OTHER}$", 30)
        self.display.run(["xdotool", "windowactivate", "--sync", str(window)], check=False)
        self.display.click_in(window, 350, 150)
        self.display.wait_active(rf"^{OTHER}$", 30)
        return window

    def assert_behind(self, program, other, why):
        """No window of `program` stands above the other program's window,
        which has the keys."""
        stack = self.seen.stack()
        ids = [w for w, _, _ in stack]
        self.assertIn(other, ids, why)
        above = [t for w, t, p in stack[ids.index(other) + 1:] if p == program.process.pid]
        self.assertEqual(above, [], f"{why}: above the other program's window")
        self.assertEqual(self.seen.active(), other, f"{why}: the keys left it")

    def stays_behind(self, program, other, why, seconds=3.0):
        """Behind, for `seconds`, while the user types into the other program."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.display.type("abc")
            self.assert_behind(program, other, why)
            time.sleep(0.2)

    def back_to(self, window, x, y):
        """The user clicks into the program's `window` again."""
        self.display.click_in(window, x, y)


class RefusalsOverABusyWindow(OtherPrograms):
    """Quillo makes the print preview of about a million sightings under its
    busy window; the restorer and the converter, started on its data set
    meanwhile, refuse in front of that busy window."""

    def test_a_refusal_comes_up_in_front_of_another_programs_busy_window(self):
        d = self.display
        home = self.home("big")
        data_set = os.path.join(home, "SAMPLE")
        quillo = self.open_quillo(home)
        self.listing_of_everything()
        quillo.set_mark()
        d.keys("alt+p")
        d.wait_active(r"Print Options$")
        d.keys("alt+r")
        quillo.wait_for("CANCEL", r"^offered", 600)
        quillo.wait_for("METER", r"^[1-9]\d?$", 600)

        def busy_window():
            stack = self.seen.stack()
            top = [w for w, t, p in stack if p == quillo.process.pid]
            return top[-1] if top else None

        busy = d.until(busy_window, 30, "quillo's busy window")
        quillo.set_mark()
        for name, args in (("restorer", [data_set]), ("lifton", [home, data_set + "/"])):
            with self.subTest(program=name):
                program = self.start(home, name, args)
                said = program.wait_for_any(("MESSAGE", ""), ("QUESTION", ""), timeout=120)

                def refusal_in_front():
                    active = self.seen.active()
                    return active is not None and self.seen.pid(active) == program.process.pid

                d.until(refusal_in_front, 30, f"{name}'s refusal with the keys ({said[2]})")
                self.assertEqual(quillo.seen("BUSY", r"^down$"), [],
                                 "the busy window went down before the refusal came")
                stack = self.seen.stack()
                ids = [w for w, _, _ in stack]
                refusal = self.seen.active()
                self.assertGreater(ids.index(refusal), ids.index(busy),
                                   f"{name}'s refusal stands behind quillo's busy window")
                program.stop()


class EndOfWorkBehind(OtherPrograms):
    """Quillo on about 100,000 sightings, its listing of everything up."""

    def setUp(self):
        super().setUp()
        self.quillo = self.open_quillo(self.home("mid"))
        self.listing_of_everything()
        self.listing = self.display.wait_window(LISTING)

    def test_a_preview_and_its_pdfs_message_stay_behind_until_the_user_is_back(self):
        d = self.display
        quillo = self.quillo
        quillo.set_mark()
        d.keys("alt+p")
        d.wait_active(r"Print Options$")
        d.keys("alt+r")
        quillo.wait_for("CANCEL", r"^offered", 120)
        other = self.other_window()
        quillo.wait_for("PAGE", r"^1/\d+$", 900)
        self.stays_behind(quillo, other, "the print preview")
        self.assertTrue(quillo.seen("BEHIND", r"^TReportForm$"))

        # Back in the program: the preview comes in front with the keys.
        self.back_to(self.listing, 5, 5)
        d.wait_active(r"^Print Preview$", 30)

        # Its PDF, written while the user is in the other program: the
        # message that ends it stays behind too.
        path = os.path.join(self.work, "ALL.pdf")
        quillo.set_mark()
        d.keys("alt+f")
        d.wait_active(r"^Save Report As$")
        d.type(path)
        d.keys("Return")
        quillo.wait_for("CANCEL", r"^offered", 120)
        self.display.run(["xdotool", "windowactivate", "--sync", str(other)], check=False)
        d.wait_active(rf"^{OTHER}$", 30)
        said = quillo.wait_for_any(("MESSAGE", ""), ("QUESTION", ""), timeout=900)
        quillo.wait_for("SHOW", r"^(QloMess|ConfirmMess)", 60)
        self.stays_behind(quillo, other, f"the PDF's last words: {said[2]}")
        self.assertTrue(quillo.seen("BEHIND", r"^(QloMess|ConfirmMess)$"))
        self.assertTrue(os.path.exists(path))

        # Back again: the message is in front, above the preview, with the keys.
        window = d.wait_window(r"^Print Preview$")
        self.back_to(window, 5, 5)
        d.until(lambda: (t := d.active_title()) is not None and t != OTHER
                and t != "Print Preview", 30, "the PDF's message in front")
        self.assertEqual(d.top_title(), d.active_title())

    def test_an_exports_message_stays_behind_until_the_user_is_back(self):
        d = self.display
        quillo = self.quillo
        quillo.set_mark()
        self.start_stream_export(os.path.join(self.work, "ALL.STR"))
        quillo.wait_for("BUSY", r"^up$", 120)
        other = self.other_window()
        quillo.wait_for("MESSAGE", r"^Stream Export Complete", 900)
        quillo.wait_for("SHOW", r"^QloMess", 60)
        self.stays_behind(quillo, other, "the export's message")
        self.assertTrue(quillo.seen("BEHIND", r"^QloMess$"))
        self.back_to(self.listing, 5, 5)
        d.wait_active(r"^Message$", 30)
        self.assertEqual(d.top_title(), "Message")
        self.answer(["Return"])
        d.wait_active(LISTING, 30)


if __name__ == "__main__":
    unittest.main(verbosity=2)
