"""Whether a program already runs comes only from the lock its running copy
holds, never from what a lock file says.

quillo starts on a program folder brought from another computer with the
lock file of a quillo that ran there, and on a copy of a program folder made
while quillo runs in the original; a second start in the folder a quillo
runs in brings that quillo forward and opens no main window of its own. A
program folder that is not there is named in a message, with the way to
make one. The archiver's lock, kept per user, follows the same rule.
"""

import os
import re
import shutil
import subprocess
import unittest

import harness

MAIN = r"^Quillo - Version"
ARCHIVER = r"^Quillo Data Set Back Up$"
# What a quillo on another computer leaves in its lock file.
ANOTHER_COMPUTERS_LOCK = "3177\nquillo\nbirding-laptop\n8d0f3c2a91b44e6f\n"


class RunningLock(harness.RealWindowsTest):

    def start_logged(self, home, log_name, name="quillo", args=()):
        """A program whose trace and log go to a folder of their own, so
        that several copies of one program can run in a test."""
        log_dir = os.path.join(self.work, log_name)
        os.makedirs(log_dir, exist_ok=True)
        program = harness.Program(self.display, home, name, args, log_dir=log_dir)
        self.programs.append(program)
        return program

    def main_windows(self):
        return [window for window, title in self.display.windows() if re.search(MAIN, title)]

    def active_window(self):
        out = self.display.run(["xdotool", "getactivewindow"], check=False).strip()
        return int(out) if out.isdigit() else None

    def assert_ended_without_a_window(self, program, why):
        self.assertEqual(program.wait_exit(60), 0, f"{why}; its log:\n{program.tail()}")
        self.assertEqual([line for line in program.lines() if line[1] == "SHOW"], [], why)

    def test_a_lock_file_from_another_computer_stops_no_start(self):
        home = self.home("mid")
        with open(os.path.join(home, "QUILLO.LCK"), "w") as lock:
            lock.write(ANOTHER_COMPUTERS_LOCK)
        quillo = self.open_quillo(home)
        self.assertEqual(len(self.main_windows()), 1)
        self.assertEqual(quillo.seen("MESSAGE"), [])

    def test_a_copy_made_while_quillo_runs_starts_and_a_second_start_comes_forward(self):
        home = self.home("mid")
        self.open_quillo(home)
        original = self.main_windows()
        self.assertEqual(len(original), 1)
        copy = os.path.join(self.work, "copy")
        shutil.copytree(home, copy)
        self.assertTrue(os.path.exists(os.path.join(copy, "QUILLO.LCK")))

        in_copy = self.start_logged(copy, "copy")
        # The copy's sighting file was open in the running quillo: the copy
        # is checked as after a crash, and says so.
        said = in_copy.wait_for_any(("MESSAGE", "improperly terminated"), ("READY", ""),
                                    timeout=300)
        if said[1] == "MESSAGE":
            self.display.wait_active(r"^Quillo$", 30)
            self.answer(["Return"])
        in_copy.wait_for("READY", "", 300)
        self.display.until(lambda: len(self.main_windows()) == 2, 60,
                           "the main window of the copy's quillo")
        copy_window = next(w for w in self.main_windows() if w not in original)
        self.display.until(lambda: self.active_window() == copy_window, 30,
                           "the copy's main window in front")

        # A second start in the original's folder: that quillo comes forward.
        again = self.start_logged(home, "again")
        self.assert_ended_without_a_window(again, "a second start in a running quillo's folder")
        self.display.until(lambda: self.active_window() == original[0], 30,
                           "the original quillo's main window in front")
        self.assertEqual(len(self.main_windows()), 2)

        # And one in the copy's folder brings the copy's quillo forward.
        again_in_copy = self.start_logged(copy, "again-in-copy")
        self.assert_ended_without_a_window(again_in_copy, "a second start in the copy")
        self.display.until(lambda: self.active_window() == copy_window, 30,
                           "the copy's main window in front again")
        self.assertEqual(len(self.main_windows()), 2)

    def test_a_program_folder_that_is_not_there_is_named(self):
        missing = os.path.join(self.work, "quilo")
        home_named = self.start_logged(missing, "named")
        said = home_named.wait_for("MESSAGE", "", 60)[2]
        self.assertIn(f"The program folder {missing}, which QUILLO_HOME names, does not exist.",
                      said)
        self.assertIn("./run.sh", said)
        self.assertIn("quillo_make_home", said)
        self.display.wait_active(r"^Quillo$", 30)
        self.assertEqual(self.main_windows(), [])
        self.answer(["Return"])
        self.assertEqual(home_named.wait_exit(60), 1)
        self.assertEqual(self.main_windows(), [])
        self.assertFalse(os.path.exists(missing))

        # No QUILLO_HOME, and no program folder made yet where the programs
        # look for one of their own.
        default = os.path.join(self.display.env["HOME"], ".local", "share", "quillo")
        self.assertFalse(os.path.exists(default))
        unnamed = self.start_logged("", "unnamed")
        said = unnamed.wait_for("MESSAGE", "", 60)[2]
        self.assertTrue(said.startswith(f"The program folder {default} does not exist."), said)
        self.assertIn("QUILLO_HOME", said)
        self.display.wait_active(r"^Quillo$", 30)
        self.answer(["Return"])
        self.assertEqual(unnamed.wait_exit(60), 1)
        self.assertEqual(self.main_windows(), [])

    def test_the_archivers_lock_goes_by_who_holds_it(self):
        home = self.home("mid")
        data_set = os.path.join(home, "SAMPLE")
        # A destination set, so that the archiver opens on its window alone.
        out = os.path.join(self.work, "out")
        os.mkdir(out)
        with open(os.path.join(home, "ARCHIVE.INI"), "w") as settings:
            settings.write(f"[Archive Paths]\r\nDestination Path={out}\r\n")
        # A lock file that outlived its archiver, say across a renamed host.
        lock = os.path.join(self.display.env["XDG_RUNTIME_DIR"], "quillo-archiver.lock")
        with open(lock, "w") as left:
            left.write("3177\narchiver\nbirding-laptop\n8d0f3c2a91b44e6f\n")
        try:
            archiver = self.start_logged(home, "archiver", "archiver", [data_set])
            self.display.wait_active(ARCHIVER, 60)
            second = self.start_logged(home, "second-archiver", "archiver", [data_set])
            said = second.wait_for("MESSAGE", "", 60)[2]
            self.assertEqual(said,
                             "Quillo Backup Archiver is already running -- check the task bar.")
            self.display.wait_active(r"^Quillo$", 30)
            self.answer(["Return"])
            self.assertEqual(second.wait_exit(60), 0)
            self.assertIsNone(archiver.process.poll())
        finally:
            if os.path.exists(lock):
                os.remove(lock)


if __name__ == "__main__":
    unittest.main()
