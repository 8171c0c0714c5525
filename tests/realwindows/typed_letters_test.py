"""Letters made with dead keys typed into folder trees and the places table,
on German and French keyboards.

A letter made with a dead key (´ then E on a German keyboard, ^ then I on a
French one) finds a folder or a place as a letter on its own key does: the
folder with that accented name is the one typing its first letter selects
in the backup destination trees of quillo and the archiver and in the
restorer's folder tree, so button 3 backs up (or restores) into that folder
and not into the one its bare letter begins; and the places table's
type-ahead finds "Étang …" by "Ét".
"""

import os
import struct
import unittest

import harness

from keeper_test import BACKUP, RESTORER, KeeperCase
from keys_between_windows_test import digits

MAIN = r"^Quillo - Version"
ARCHIVER = r"^Quillo Data Set Back Up$"
CONFIRM_ON_RESTORE = r"^You are about to restore \(overwrite\) the "

# Each accented folder beside one that begins with its bare letter, which a
# letter come without its accent would select.
FOLDERS = ["Alpes", "À la mer", "Ete", "Été à Genève", "Etang", "Être là", "Inventaire",
           "Île-de-France", "Ufer", "Über den Wolken"]


class Keyboard:
    """A keyboard layout, and the accented folders to find on it with the
    keys that type their first letter, a dead key among them."""

    def __init__(self, layout, letters):
        self.layout = layout
        self.letters = letters


GERMAN = Keyboard("de", [("Été à Genève", ["dead_acute", "E"]),
                         ("Île-de-France", ["dead_circumflex", "I"]),
                         ("À la mer", ["dead_grave", "A"])])

FRENCH = Keyboard("fr", [("Île-de-France", ["dead_circumflex", "I"]),
                         ("Être là", ["dead_circumflex", "E"]),
                         ("Über den Wolken", ["dead_diaeresis", "U"])])

# The places given to the two last sites of the sample's places table, and
# the keys that begin their names, on either keyboard (´ is AltGr and the
# comma on a French one).
ETANG = "Étang de la Gruère"
ILE = "Île aux Oiseaux"
PLACES_TYPED = [(ETANG, ["dead_acute", "E", "t"]), (ILE, ["dead_circumflex", "i", "l"])]

def capitals(name):
    """`name` as a data set's name is shown: its plain letters in capitals."""
    return "".join(c.upper() if c.isascii() else c for c in name)


PLACE_RECORD = 39
SITES = range(1, 451)


def rename_last_sites(data_set, names):
    """The last sites of the data set's places table (their slots are kept
    sorted by name) renamed `names`, which sort after every other; the place
    number of each."""
    path = os.path.join(data_set, "PLACES.QLO")
    with open(path, "rb") as file:
        places = bytearray(file.read())
    filled = [slot for slot in SITES
              if struct.unpack_from("<h", places, (slot - 1) * PLACE_RECORD)[0] != 0]
    numbers = {}
    for slot, name in zip(filled[-len(names):], names):
        at = (slot - 1) * PLACE_RECORD
        encoded = name.encode("cp1252")
        places[at + 6:at + 37] = bytes([len(encoded)]) + encoded.ljust(30, b" ")
        numbers[name] = struct.unpack_from("<h", places, at)[0]
    with open(path, "wb") as file:
        file.write(places)
    return numbers


class TypedLetters(harness.OnKeyboard):
    """The tests, on the keyboard KEYBOARD."""

    def destinations(self):
        """The folders to choose from, made under the test's folder: their
        parent."""
        parent = os.path.join(self.work, "destinations")
        for folder in FOLDERS:
            os.makedirs(os.path.join(parent, folder))
        return parent

    def assert_backed_up_only_into(self, parent, folder):
        written = sorted(f for f in FOLDERS
                         if os.path.exists(os.path.join(parent, f, "SAMPLE.QLZ")))
        self.assertEqual(written, [folder])
        os.remove(os.path.join(parent, folder, "SAMPLE.QLZ"))

    def back_up_into_each_folder(self, program, window, backed_up):
        """In the backup window `window`: for each of the keyboard's folders,
        the destination tree (Alt+2), its first letter and Back Up (Alt+3);
        the backup lands in that folder. `backed_up` waits for the backup's
        end and answers what it says."""
        d = self.display
        for folder, keys in self.KEYBOARD.letters:
            with self.subTest(folder=folder):
                d.wait_active(window, 30)
                self.settled(program)
                program.set_mark()
                d.keys("alt+2", *keys)
                self.settled(program)
                d.keys("alt+3")
                backed_up(os.path.join(self.parent, folder, "SAMPLE.QLZ"))
                self.settled(program)
                self.assertEqual(program.seen("QUESTION"), [])
                self.assert_backed_up_only_into(self.parent, folder)

    def test_quillos_backup_destination_tree_finds_the_folder_by_its_accented_letter(self):
        home = self.home("mid")
        self.parent = self.destinations()
        with open(os.path.join(home, "QLOBACKUP.INI"), "w") as settings:
            settings.write("[Archive Paths]\r\nDestination Path="
                           f"{os.path.join(self.parent, 'Alpes')}\r\n")
        with open(os.path.join(home, "BUH.QLO"), "w") as seen:
            seen.write("Visited Backup Help\r\n")
        quillo = self.open_quillo(home)
        self.display.keys("alt+w")
        self.display.wait_active(BACKUP)
        def backed_up(_):
            quillo.wait_for("BUSY", r"^down$", 120)
            self.settled(quillo)
            self.assertEqual(quillo.seen("MESSAGE"), [])

        self.back_up_into_each_folder(quillo, BACKUP, backed_up)

    def test_the_archivers_destination_tree_finds_the_folder_by_its_accented_letter(self):
        home = self.home("mid")
        self.parent = self.destinations()
        with open(os.path.join(home, "ARCHIVE.INI"), "w") as settings:
            settings.write("[Archive Paths]\r\nDestination Path="
                           f"{os.path.join(self.parent, 'Alpes')}\r\n")
        archiver = self.start(home, "archiver", [os.path.join(home, "SAMPLE")])
        self.display.wait_active(ARCHIVER, 60)
        def backed_up(backup):
            # The archiver names the backup it wrote.
            said = archiver.wait_for("MESSAGE", "", 120)
            self.answer(["Return"])
            self.display.wait_gone(r"^Message$", 30)
            self.assertIn(f" backed up to {backup} ", said[2])

        self.back_up_into_each_folder(archiver, ARCHIVER, backed_up)

    def test_the_restorers_tree_finds_the_folder_by_its_accented_letter(self):
        home = self.home("mid")
        data_set = os.path.join(home, "SAMPLE")
        # The empty folders beside the data set, where a restore may go.
        for folder in FOLDERS:
            os.makedirs(os.path.join(home, folder))
        backup = self.backup_of(data_set, os.path.join(self.work, "backups"))
        restorer = self.start(home, "restorer", [data_set])
        self.ready(restorer, RESTORER, "UnZipper")
        restorer.set_mark()
        self.typed_at_once(["alt+2"], backup)
        self.assert_the_file_window_took_it(restorer)
        d = self.display
        for folder, keys in self.KEYBOARD.letters:
            with self.subTest(folder=folder):
                self.settled(restorer)
                restorer.set_mark()
                d.keys("alt+1", *keys)
                self.settled(restorer)
                d.keys("alt+3")
                asked = restorer.wait_for("QUESTION", CONFIRM_ON_RESTORE, 30)
                self.answer(["alt+n"])
                # It names the data set as data sets are named, in capitals.
                self.assertTrue(asked[2].startswith(
                    f"You are about to restore (overwrite) the {capitals(folder)} data set"),
                    asked)
                restorer.wait_for("MESSAGE", r"^Quitting restore operation\.$", 30)
                self.answer(["Return"])
                d.wait_active(RESTORER, 30)
        d.keys("alt+d")
        restorer.wait_exit(30)

    def test_the_places_tables_type_ahead_finds_a_place_by_its_accented_letter(self):
        home = self.home("mid")
        data_set = os.path.join(home, "SAMPLE")
        numbers = rename_last_sites(data_set, [ETANG, ILE])
        sightings = os.path.join(data_set, "SIGHTING.DAT")
        quillo = self.open_quillo(home)
        d = self.display
        for place, keys in PLACES_TYPED:
            with self.subTest(place=place):
                size = os.path.getsize(sightings)
                d.wait_active(MAIN, 30)
                self.settled(quillo)
                quillo.set_mark()
                # A bird found by its name, the date, then the places table.
                d.keys("period", *digits("Mallard"), "Return")
                quillo.wait_for("HIDE", r"^NameForm", 30)
                self.settled(quillo)
                d.keys("Return", *digits("07"), "Return", *digits("01"), "Return",
                       *digits("24"), "Return")
                quillo.wait_for("FOCUS", "^PlacesTable$", 60)
                self.settled(quillo)
                # The place by the start of its name; OK, a comment and OK
                # on the confirmation.
                d.keys(*keys)
                self.settled(quillo)
                d.keys("Return", *digits("dead"), "Return", "Return")
                quillo.wait_for("HIDE", r"^RecConfirm", 60)
                self.settled(quillo)
                self.assertEqual(os.path.getsize(sightings), size + 111,
                                 "not one sighting added")
                with open(sightings, "rb") as file:
                    file.seek(size)
                    record = file.read(111)
                self.assertEqual(record[29:29 + record[28]], b"dead")
                self.assertEqual(struct.unpack_from("<h", record, 14)[0], numbers[place])


class GermanKeyboard(TypedLetters, KeeperCase):
    KEYBOARD = GERMAN


class FrenchKeyboard(TypedLetters, KeeperCase):
    KEYBOARD = FRENCH


if __name__ == "__main__":
    unittest.main(verbosity=2)
