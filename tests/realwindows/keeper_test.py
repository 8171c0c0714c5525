"""File windows, work and messages under a typist who never waits.

A path typed or pasted into a file or folder window as it opens is taken
whole and Enter chooses it, in the converter, the restorer and quillo; the
window closed by that Enter brings nothing down. Keys typed from the key
that starts a work press no button of its window when the work ends, and
the second click of a double click on Cancel leaves the stop message up.
"""

import os
import shutil
import subprocess
import time
import unittest
import zipfile

import harness

FOLDER_TITLE = "Double-click a Data Set Folder to Convert"
FOLDER_WINDOW = rf"^{FOLDER_TITLE}$"
RESTORER = r"^Quillo Data Set RESTORE \(NOT a backup!\)$"
BACKUP = r"^Quillo Backup$"
EBIRD = r"^eBird Export Manager$"

# The X key names of the characters of a path that are not their own name.
KEY_NAMES = {"/": "slash", ".": "period", "-": "minus", "_": "underscore", " ": "space"}


def path_keys(path):
    """The keys that type `path`, one X key name a character."""
    return [KEY_NAMES.get(character, character) for character in path]


class KeeperCase(harness.RealWindowsTest):

    def settled(self, program):
        """Waits until no window has come or gone for a moment."""
        last = None
        for _ in range(40):
            now = (self.display.windows(), self.display.active_title(), len(program.lines()))
            if now == last:
                return
            last = now
            time.sleep(0.4)

    def paste_into_clipboard(self, text):
        xclip = subprocess.Popen(["xclip", "-selection", "clipboard", "-i"],
                                 env=self.display.env, stdin=subprocess.PIPE,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        xclip.communicate(text.encode("utf-8"), timeout=20)

    def typed_at_once(self, before, path, after=("Return",)):
        """`before`, the path and `after`, each key 30 ms after the last, in
        one go: nothing waits between them for a window to open."""
        self.display.keys(*before, *path_keys(path), *after)

    def forget_file_window_settings(self):
        """As on a first start: no folder, size or history of Qt's file
        windows kept from an earlier one."""
        config = self.display.env["XDG_CONFIG_HOME"]
        for name in ("QtProject.conf", "QtProject"):
            target = os.path.join(config, name)
            if os.path.isdir(target):
                shutil.rmtree(target, ignore_errors=True)
            elif os.path.exists(target):
                os.remove(target)

    def ready(self, program, window, trace_name):
        """`window` up and the program told it has the keys."""
        self.display.wait_active(window, 60)
        program.wait_for("FOCUS", "^" + trace_name + "$", 60)
        self.settled(program)

    def assert_up(self, program, why):
        self.assertIsNone(program.process.poll(),
                          f"{why}: the program ended (status {program.process.returncode}); "
                          f"its log:\n{program.tail()}")

    def converter_before_its_folder_window(self, home):
        """The converter, started as quillo starts it (the program folder and
        the data set), told to start: the second of its messages before the
        folder window is up."""
        lifton = self.start(home, "lifton", [home, os.path.join(home, "SAMPLE") + "/"])
        self.display.wait_active(r"Converter", 60)
        self.display.keys("alt+s")
        lifton.wait_for("MESSAGE", r"^At the next dialog", 30)
        self.message_up()
        self.answer(["Return"])
        lifton.wait_for("MESSAGE", r"^The data set folder will be something like", 30)
        self.message_up()
        return lifton

    def message_up(self):
        """The converter's message, traced as it opens, up with the keys: on
        a loaded machine it comes a while after its trace line, and a key
        typed before it has been up for a moment is taken for one typed
        ahead of it."""
        self.display.wait_active(r"^Quillo$", 30)

    def assert_the_converter_takes_a_data_set_typed_at_once(self, home, folder, typed_at_once):
        """`folder`, a data set of this version, typed with the message's
        Enter before it and Enter after it, at once, three times: each time
        the folder window takes it, and the converter names what it is,
        which no other folder it could have been given would bring."""
        lifton = self.converter_before_its_folder_window(home)
        for attempt in range(3):
            with self.subTest(attempt=attempt):
                lifton.set_mark()
                self.message_up()
                time.sleep(0.7)
                typed_at_once(["Return"], folder)
                # Qt's own message (no such folder) would say it was not taken.
                said = lifton.wait_for_any(("MESSAGE", ""),
                                           ("SHOW", rf"^QMessageBox {FOLDER_TITLE}$"))
                self.assertEqual(said[2], "You have selected a Version 6 data set folder!", said)
                self.assert_up(lifton, "after the folder was refused")
                self.message_up()
                self.answer(["Return"])
                lifton.wait_for("MESSAGE", r"DOUBLE-click", 30)
        self.message_up()
        self.answer(["Return"])
        self.display.wait_active(FOLDER_WINDOW, 30)
        lifton.set_mark()
        self.display.keys("Escape")
        lifton.wait_for("MESSAGE", r"^Folder selection cancelled$", 30)
        self.answer(["Return"])

    @staticmethod
    def backup_of(data_set, folder, name="SAMPLE.QLZ"):
        """A backup of `data_set` in `folder`, made there: its path."""
        os.makedirs(folder, exist_ok=True)
        backup = os.path.join(folder, name)
        with zipfile.ZipFile(backup, "w") as archive:
            for name in ("MASTER.QLO", "PLACES.QLO"):
                archive.write(os.path.join(data_set, name), name)
        return backup

    def assert_the_file_window_took_it(self, restorer):
        """The restorer's file window closed by the Enter, nothing said."""
        d = self.display
        # Qt's own message (no such file) would say the path was not taken.
        closed = restorer.wait_for_any(("HIDE", r"^QFileDialog"), ("SHOW", r"^QMessageBox"),
                                       timeout=30)
        self.assertEqual(closed[1], "HIDE", f"the file window refused the path: {closed[2]}")
        d.wait_active(RESTORER, 30)
        self.settled(restorer)
        self.assert_up(restorer, "after the file window closed")
        self.assertNotIn("Open", [t for _, t in d.windows()], "the file window stayed open")
        self.assertEqual(restorer.seen("MESSAGE"), [])

    def assert_restore_asks_about_it(self, restorer):
        """The path was taken: Restore asks about that backup. No, and Done."""
        d = self.display
        restorer.set_mark()
        d.keys("alt+3")
        restorer.wait_for("QUESTION", r"^You are about to restore", 30)
        self.assertEqual(restorer.seen("MESSAGE"), [])
        self.answer(["alt+n"])
        restorer.wait_for("MESSAGE", r"^Quitting restore operation\.$", 30)
        self.answer(["Return"])
        d.wait_active(RESTORER, 30)
        d.keys("alt+d")
        restorer.wait_exit(30)


class FileWindows(KeeperCase):

    def test_the_converters_folder_window_refuses_a_pasted_folder_and_stays_up(self):
        home = self.home("mid")
        not_a_data_set = os.path.join(self.work, "no data set here")
        os.mkdir(not_a_data_set)
        lifton = self.converter_before_its_folder_window(home)
        self.answer(["Return"])
        d = self.display
        self.paste_into_clipboard(not_a_data_set)
        for attempt in range(3):
            with self.subTest(attempt=attempt):
                d.wait_active(FOLDER_WINDOW, 30)
                lifton.set_mark()
                d.keys("ctrl+a", "ctrl+v", "Return")
                lifton.wait_for("MESSAGE", r"^You have NOT selected a data set folder", 30)
                self.assert_up(lifton, "after the folder was refused")
                self.message_up()
                self.answer(["Return"])
                lifton.wait_for("MESSAGE", r"DOUBLE-click", 30)
                self.message_up()
                self.answer(["Return"])
        d.wait_active(FOLDER_WINDOW, 30)
        self.assert_up(lifton, "with the folder window up again")

    def test_the_restorer_alone_takes_a_path_typed_as_its_file_window_opens(self):
        home = self.home("mid")
        data_set = os.path.join(home, "SAMPLE")
        backup = self.backup_of(data_set, os.path.join(self.work, "elsewhere", "backups"))
        d = self.display
        for run in range(3):
            restorer = self.start(home, "restorer", [data_set])
            d.wait_active(RESTORER, 60)
            self.settled(restorer)
            # The second opens where the first chose the backup.
            for burst in range(2):
                with self.subTest(run=run, burst=burst):
                    restorer.set_mark()
                    d.keys("alt+2")
                    d.type(backup)
                    d.keys("Return")
                    self.assert_the_file_window_took_it(restorer)
            self.assert_restore_asks_about_it(restorer)

    def test_the_restorer_takes_a_path_typed_as_its_file_window_opens_for_a_new_user(self):
        # A program folder with no backup remembered, on a first start of
        # the file window: it opens on the home folder, the second time on
        # the folder of the backup chosen. The backup lies many folders
        # down elsewhere, so the file window reads a folder at every "/"
        # typed, and a folder row it selects late must not win over Enter.
        d = self.display
        sends = ("in one go", "key, path and Enter one after another")
        for number, sent in enumerate(sends):
            for start in range(2):
                home = self.home("mid", f"new user {number}-{start}")
                data_set = os.path.join(home, "SAMPLE")
                backup = self.backup_of(data_set, os.path.join(
                    home + " backups", "a", "b-c", "d_e", "f.g", "backups"))
                self.forget_file_window_settings()
                restorer = self.start(home, "restorer", [data_set])
                self.ready(restorer, RESTORER, "UnZipper")
                for burst in range(2):
                    with self.subTest(sent=sent, start=start, burst=burst):
                        restorer.set_mark()
                        if sent == "in one go":
                            self.typed_at_once(["alt+2"], backup)
                        else:
                            d.keys("alt+2")
                            d.type(backup)
                            d.keys("Return")
                        self.assert_the_file_window_took_it(restorer)
                self.assert_restore_asks_about_it(restorer)

    def test_the_converters_folder_window_takes_a_folder_typed_as_it_opens(self):
        home = self.home("mid")
        other = os.path.join(self.work, "typed at once", "sets", "OTHER")
        shutil.copytree(os.path.join(home, "SAMPLE"), other)
        self.assert_the_converter_takes_a_data_set_typed_at_once(home, other, self.typed_at_once)

    def test_quillos_stream_file_window_takes_a_path_typed_as_it_opens(self):
        quillo = self.open_quillo(self.home("mid"))
        # A file of that name that holds no stream: the read names it.
        path = os.path.join(self.work, "typed at once", "NOSTREAM.STR")
        os.makedirs(os.path.dirname(path))
        with open(path, "wb") as file:
            file.write(b"no stream")
        d = self.display
        for burst in range(2):
            with self.subTest(burst=burst):
                quillo.set_mark()
                d.keys("alt+f", "s", "r")
                d.type(path)
                d.keys("Return")
                said = quillo.wait_for("MESSAGE", r"", 60)
                self.assertIn(path, said[2])
                self.answer(["Return"])
                d.wait_active(r"^Quillo - Version", 30)
                self.assertNotIn("Read Record Stream from File", [t for _, t in d.windows()])


class SaveWindows(KeeperCase):

    def test_quillos_ebird_save_window_takes_a_path_typed_as_it_opens(self):
        quillo = self.open_quillo(self.home("mid"))
        d = self.display
        self.listing_of_everything()
        self.ebird_export_manager(quillo)
        d.keys("alt+s", "n", "alt+c", "y")
        self.settled(quillo)
        out = os.path.join(self.work, "typed at once", "uploads")
        os.makedirs(out)
        paths = [os.path.join(out, name) for name in ("FIRST.csv", "SECOND.csv")]
        for path in paths:
            with self.subTest(path=os.path.basename(path)):
                quillo.set_mark()
                self.typed_at_once(["alt+n"], path)
                quillo.wait_for("HIDE", r"^QFileDialog", 30)
                d.wait_active(EBIRD, 30)
                self.settled(quillo)
                self.assertNotIn("Create eBird Export File", [t for _, t in d.windows()],
                                 "the save window stayed open")
                self.assertEqual(quillo.seen("MESSAGE"), [])
        # The export goes to the path typed last.
        quillo.set_mark()
        d.keys("alt+e")
        quillo.wait_for("BUSY", r"^down$", 300)
        self.settled(quillo)
        self.assertTrue(os.path.exists(paths[1]) and os.path.getsize(paths[1]) > 0,
                        "the export was not written there")
        self.assertFalse(os.path.exists(paths[0]))


class BackUpCase(KeeperCase):
    """Quillo open on a copy of the program folder HOME, its backup set up."""

    HOME = "mid"

    def setUp(self):
        super().setUp()
        home = self.home(self.HOME)
        self.out = self.backup_set_up(home)
        self.quillo = self.open_quillo(home)
        self.backup = os.path.join(self.out, "SAMPLE.QLZ")


class BackUpNow(BackUpCase):
    """On the mid-sized program folder."""

    def test_a_key_typed_with_back_up_presses_no_button_when_it_ends(self):
        d = self.display
        quillo = self.quillo
        d.keys("alt+w")
        d.wait_active(BACKUP)
        self.settled(quillo)
        for key in ("space", "Return"):
            with self.subTest(key=key):
                if os.path.exists(self.backup):
                    os.remove(self.backup)
                quillo.set_mark()
                # The data set's own folder, then Back Up and at once the key.
                d.keys("alt+1", "End", "alt+3", key)
                quillo.wait_for("BUSY", r"^down$", 120)
                d.wait_active(BACKUP, 30)
                self.settled(quillo)
                self.assertTrue(os.path.exists(self.backup), "no backup was written")
                self.assertEqual(len(quillo.seen("BUSY", r"^up$")), 1, "not one backup")
                self.assertEqual(quillo.seen("QUESTION"), [], "the key pressed Back Up again")
                self.assertEqual(quillo.seen("MESSAGE"), [])
                shown = [line[2] for line in quillo.seen("SHOW")
                         if not line[2].startswith(("XWForm", "QMenu"))]
                self.assertEqual(shown, [], "the key opened a window")


class DoubleClickOnCancel:
    """A backup of about a million sightings, which lasts until it is
    stopped, in a program whose window `WINDOW` backs up with `START_KEYS`
    and whose busy window is titled `BUSY`."""

    def stop_with_a_click(self):
        """Back Up, and once its meter is well under way a click on Cancel."""
        d = self.display
        program = self.program
        if os.path.exists(self.backup):
            os.remove(self.backup)
        d.wait_active(self.WINDOW, 30)
        program.set_mark()
        d.keys(*self.START_KEYS)
        program.wait_for("CANCEL", r"^offered", 120)
        program.wait_for("METER", r"^([2-9]\d)$", 120)
        # Where Cancel stands now on the busy window.
        place = [line for line in program.lines()
                 if line[1] == "CANCEL" and line[2].startswith("at ")][-1]
        x, y = (int(v) for v in place[2].split()[1:])
        left, top, _, _ = d.geometry(d.wait_window(self.BUSY))
        return left + x, top + y

    def message_up_after_the_clicks(self):
        """The stop message, still up well past the last click."""
        program = self.program
        program.wait_for("MESSAGE", r"^Backup stopped", 60)
        time.sleep(1.5)
        self.assertEqual(program.seen("HIDE", r"^QloMess"), [], "a click closed it unread")
        self.assertIn("Message", [t for _, t in self.display.windows()])
        self.answer(["Return"])
        self.display.wait_gone(r"^Message$")
        self.assertFalse(os.path.exists(self.backup))

    def test_a_double_click_on_cancel_leaves_the_stop_message_up(self):
        d = self.display
        x, y = self.stop_with_a_click()
        d.run(["xdotool", "mousemove", "--sync", str(x), str(y),
               "click", "--repeat", "2", "--delay", "80", "1"])
        self.program.wait_for("CANCEL", r"^pressed", 30)
        self.message_up_after_the_clicks()
        # The second click as late as a slow double click's: once the
        # message is up, on its OK, where the program put the pointer.
        for attempt in range(3):
            x, y = self.stop_with_a_click()
            d.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"])
            self.program.wait_for("CANCEL", r"^pressed", 30)
            deadline = time.monotonic() + 60
            while not self.program.seen("BUTTONS", r"^QloMess"):
                self.assertLess(time.monotonic(), deadline, "no stop message")
                time.sleep(0.01)
            shown = time.monotonic()
            d.run(["xdotool", "click", "1"])
            if time.monotonic() - shown < 0.3:
                self.message_up_after_the_clicks()
                return
            # The machine was too slow for a click within the message's quiet
            # time: it rightly takes it.
            time.sleep(1)
            if "Message" in [t for _, t in d.windows()]:
                self.answer(["Return"])
            d.wait_gone(r"^Message$")
        self.skipTest("no click came within the quiet time of the message")


class StoppedBackUp(DoubleClickOnCancel, BackUpCase):
    """Quillo's Back Up."""

    HOME = "big"
    WINDOW = BACKUP
    # The data set's own folder, then Back Up.
    START_KEYS = ("alt+1", "End", "alt+3")
    BUSY = r"^Quillo$"

    def setUp(self):
        super().setUp()
        self.program = self.quillo
        self.display.keys("alt+w")
        self.display.wait_active(BACKUP)


class StoppedArchive(DoubleClickOnCancel, KeeperCase):
    """The archiver, started on the data set."""

    WINDOW = r"^Quillo Data Set Back Up$"
    START_KEYS = ("alt+3",)
    BUSY = r"^Quillo Backup Archiver$"

    def setUp(self):
        super().setUp()
        home = self.home("big")
        out = os.path.join(self.work, "out")
        os.mkdir(out)
        with open(os.path.join(home, "ARCHIVE.INI"), "w") as settings:
            settings.write(f"[Archive Paths]\r\nDestination Path={out}\r\n")
        self.backup = os.path.join(out, "SAMPLE.QLZ")
        self.program = self.start(home, "archiver", [os.path.join(home, "SAMPLE")])
        self.display.wait_active(self.WINDOW, 60)
        self.settled(self.program)


if __name__ == "__main__":
    unittest.main(verbosity=2)
