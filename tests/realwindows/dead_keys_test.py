"""Paths typed with dead keys into file and folder windows, on German and
French keyboards; and a folder typed where a file is wanted.

A letter made with a dead key (´ then e on a German keyboard, ^ then e on a
French one) composes in the name field of a file or folder window as in any
other field, also while the list of names the field offers as one types is
up: a path typed at once as the window opens is taken exactly, in quillo,
the restorer and the converter. A folder typed where a file is wanted, and
Enter, open that folder and leave no list of names over the window: the
next Esc closes it, and a save window's Save saves the name it offered in
that folder.
"""

import os
import re
import shutil
import unittest

import harness

from keeper_test import KEY_NAMES, RESTORER, KeeperCase, path_keys
from keys_between_windows_test import CRITERIA, LISTING, digits

MAIN = r"^Quillo - Version"


class Keyboard:
    """A keyboard layout and the X keys that type a path on it: a letter it
    has no key for is made with a dead key and the letter after it."""

    def __init__(self, layout, dead, own, folder, name):
        self.layout = layout
        self.dead = dead
        self.own = own
        # Folders and a file name to type, each starting with a letter made
        # with a dead key, as the first of a burst was the one lost.
        self.folder = folder
        self.name = name

    def keys(self, text):
        keys = []
        for character in text:
            if character in self.dead:
                keys += self.dead[character]
            else:
                keys.append(self.own.get(character) or KEY_NAMES.get(character, character))
        return keys


GERMAN = Keyboard(
    "de",
    dead={"é": ["dead_acute", "e"], "É": ["dead_acute", "E"], "è": ["dead_grave", "e"],
          "à": ["dead_grave", "a"], "ê": ["dead_circumflex", "e"]},
    # The test tool finds no key of its own for the underscore here.
    own={"ö": "odiaeresis", "Ü": "Udiaeresis", "_": "shift+minus"},
    folder=os.path.join("Été à Genève", "Vögel Über"),
    name="été rêve")

FRENCH = Keyboard(
    "fr",
    dead={"ê": ["dead_circumflex", "e"], "Î": ["dead_circumflex", "I"],
          "ô": ["dead_circumflex", "o"], "ë": ["dead_diaeresis", "e"]},
    own={"é": "eacute", "è": "egrave", "à": "agrave"},
    folder=os.path.join("Île de Noël", "Forêt à côté"),
    name="être là")


class FileWindowCase(KeeperCase):

    def list_a_fortnight(self, quillo):
        """The listing of the sightings of July 15th to 27th, 2024, up."""
        d = self.display
        d.keys("alt+l")
        d.wait_active(CRITERIA)
        self.settled(quillo)
        d.keys("alt+d", *digits("07"), "Return", *digits("15"), "Return", *digits("2024"),
               "Return", *digits("07"), "Return", *digits("27"), "Return", *digits("2024"),
               "Return", "alt+l", "Return")
        d.wait_active(LISTING, 120)
        self.settled(quillo)


class DeadKeyPaths(harness.OnKeyboard):
    """The tests, on the keyboard KEYBOARD."""

    def at_once(self, before, path, after=("Return",)):
        """`before`, the path and `after` in one burst, a key each 30 ms."""
        self.display.keys(*before, *self.KEYBOARD.keys(path), *after)

    def accented(self, file_name=None):
        """The keyboard's folders, made under the test's folder, and the
        path of `file_name` in them (of the folder without one)."""
        folder = os.path.join(self.work, self.KEYBOARD.folder)
        os.makedirs(folder, exist_ok=True)
        return os.path.join(folder, file_name) if file_name else folder

    def said(self, program, window):
        """What the program said first after the mark: one of its messages
        or questions, or Qt's own under the file window's title `window`
        (the window refusing a path it cannot find)."""
        return program.wait_for_any(("MESSAGE", ""), ("QUESTION", ""),
                                    ("SHOW", rf"^QMessageBox {re.escape(window)}$"), timeout=30)

    def test_quillos_read_stream_window_takes_a_path_with_dead_keys(self):
        quillo = self.open_quillo(self.home("mid"))
        # A file of that name that holds no stream: the read names it.
        path = self.accented(self.KEYBOARD.name + ".STR")
        with open(path, "wb") as file:
            file.write(b"no stream")
        # Three times at once as the window opens, and once typed later,
        # the window up for a while, as a slower typist does.
        for round in range(4):
            with self.subTest(round=round):
                quillo.set_mark()
                if round < 3:
                    self.at_once(["alt+f", "s", "r"], path)
                else:
                    self.display.keys("alt+f", "s", "r")
                    self.ready(quillo, r"^Read Record Stream from File$", "QFileDialog")
                    self.at_once([], path)
                said = self.said(quillo, "Read Record Stream from File")
                self.assertEqual(said[1], "MESSAGE", said)
                self.assertIn(path, said[2])
                self.answer(["Return"])
                self.display.wait_active(MAIN, 30)

    def test_quillos_comma_export_window_takes_a_path_with_dead_keys(self):
        quillo = self.open_quillo(self.home("mid"))
        d = self.display
        self.list_a_fortnight(quillo)
        path = self.accented(self.KEYBOARD.name + ".CSV")
        for round in range(3):
            with self.subTest(round=round):
                if os.path.exists(path):
                    os.remove(path)
                quillo.set_mark()
                # Export, its first kind (comma delimited) and the path.
                self.at_once(["alt+x", "Return"], path)
                # Its questions come once the file window has taken a path.
                said = self.said(quillo, "Create Export File")
                self.assertEqual(said[1:], ("QUESTION", "Include sighting Attributes in export "
                                            "file? (Y/N) "))
                for asked in ("Expand sighting Places", "Export dates as"):
                    self.answer(["alt+n"])
                    quillo.wait_for("QUESTION", "^" + asked, 30)
                self.answer(["alt+n"])
                said = quillo.wait_for("MESSAGE", "", 60)
                self.assertTrue(said[2].startswith("Export complete - " + path), said)
                self.assertTrue(os.path.getsize(path) > 0)
                self.answer(["Return"])
                d.wait_active(LISTING, 30)

    def test_the_restorers_open_window_takes_a_path_with_dead_keys(self):
        home = self.home("mid")
        data_set = os.path.join(home, "SAMPLE")
        backup = self.backup_of(data_set, self.accented(), self.KEYBOARD.name + ".QLZ")
        restorer = self.start(home, "restorer", [data_set])
        self.ready(restorer, RESTORER, "UnZipper")
        # The second and third open where the first chose the backup.
        for burst in range(3):
            with self.subTest(burst=burst):
                restorer.set_mark()
                self.at_once(["alt+2"], backup)
                self.assert_the_file_window_took_it(restorer)
        self.assert_restore_asks_about_it(restorer)

    def test_the_converters_folder_window_takes_a_folder_with_dead_keys(self):
        home = self.home("mid")
        folder = self.accented()
        shutil.rmtree(folder)
        shutil.copytree(os.path.join(home, "SAMPLE"), folder)
        self.assert_the_converter_takes_a_data_set_typed_at_once(home, folder, self.at_once)


class GermanKeyboard(DeadKeyPaths, FileWindowCase):
    KEYBOARD = GERMAN


class FrenchKeyboard(DeadKeyPaths, FileWindowCase):
    KEYBOARD = FRENCH


class FolderTypedWhereAFileIsWanted(FileWindowCase):

    def test_the_next_esc_closes_the_file_window_and_save_saves_its_name_there(self):
        quillo = self.open_quillo(self.home("mid"))
        d = self.display
        folder = os.path.join(self.work, "a folder")
        os.mkdir(folder)
        for round in range(3):
            with self.subTest(round=round):
                quillo.set_mark()
                d.keys("alt+f", "s", "r")
                d.wait_active(r"^Read Record Stream from File$", 30)
                d.keys(*path_keys(folder), "Return")
                self.settled(quillo)
                self.assertEqual(quillo.seen("HIDE", r"^QFileDialog"), [])
                # The window shows that folder; the first Esc closes it.
                d.keys("Escape")
                quillo.wait_for("HIDE", r"^QFileDialog", 30)
                quillo.wait_for("MESSAGE", r"", 30)
                self.answer(["Return"])
                d.wait_active(MAIN, 30)
        # The print preview's Save Report As offers report.htm: a folder
        # typed over it and Enter, then Enter again, saves it there.
        self.list_a_fortnight(quillo)
        d.keys("alt+p")
        d.wait_active(r"Print Options$")
        d.keys("alt+r")
        d.wait_active(r"^Print Preview$", 120)
        self.settled(quillo)
        d.keys("alt+h")
        d.wait_active(r"^Save Report As$", 30)
        self.settled(quillo)
        quillo.set_mark()
        d.keys("ctrl+a", *path_keys(folder), "Return")
        self.settled(quillo)
        d.keys("Return")
        said = quillo.wait_for("QUESTION", r"", 60)
        self.assertEqual(said[2], os.path.join(folder, "report.htm") + " was written. | Open it now?")
        self.assertTrue(os.path.exists(os.path.join(folder, "report.htm")))
        self.answer(["alt+n"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
