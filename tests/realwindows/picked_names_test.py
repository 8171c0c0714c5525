"""A folder picked from the list of names a file window's field offers, in
quillo and the restorer, typed as a typist does.

The path of the folder above the one the window shows, and the first
letters of that folder, bring the list of names up; Down there picks the
folder the window shows, and the field keeps its path: the name typed after
it is read from that folder, not from the top of the disk. Tab there
completes the folder's name and leaves the keys in the field.
"""

import os
import re
import unittest

from keeper_test import RESTORER, KeeperCase, path_keys

MAIN = r"^Quillo - Version"
READ_STREAM = r"^Read Record Stream from File$"


class PickedFolder(KeeperCase):

    def names_up(self):
        """Whether a list of names is up: a window of the program that the
        window manager does not manage (the list a field offers is one)."""
        d = self.display
        tree = d.run(["xwininfo", "-root", "-children"], check=False)
        for window in re.findall(r"^\s+(0x[0-9a-f]+)", tree, re.M):
            info = d.run(["xwininfo", "-id", window], check=False)
            if "Override Redirect State: yes" in info and "Map State: IsViewable" in info:
                return True
        return False

    def type_until_names_up(self, text):
        """`text` typed into the file window with the keys, and the list of
        names it offers up."""
        self.display.keys(*path_keys(text))
        self.display.until(self.names_up, 30, f"the list of names for {text}")

    def test_quillos_read_stream_window_keeps_the_folder_picked(self):
        home = self.home("mid")
        quillo = self.open_quillo(home)
        d = self.display
        # A file there that holds no stream: the read names the path it tried.
        path = os.path.join(home, "SAMPLE", "Noel.STR")
        with open(path, "wb") as file:
            file.write(b"no stream")
        for round in range(3):
            with self.subTest(round=round):
                quillo.set_mark()
                d.keys("alt+f", "s", "r")
                self.ready(quillo, READ_STREAM, "QFileDialog")
                # The window shows the data set's folder, SAMPLE.
                self.type_until_names_up(os.path.join(home, "SA"))
                d.keys("Down", *path_keys("/Noel.STR"), "Return")
                said = quillo.wait_for_any(("MESSAGE", ""), ("QUESTION", ""),
                                           ("SHOW", r"^QMessageBox"), timeout=30)
                self.assertEqual(said[1], "MESSAGE", said)
                self.assertIn(path, said[2])
                self.answer(["Return"])
                d.wait_active(MAIN, 30)

    def test_the_restorers_open_window_keeps_the_folder_picked(self):
        home = self.home("mid")
        data_set = os.path.join(home, "SAMPLE")
        backups = os.path.join(self.work, "Sauvegardes")
        backup = self.backup_of(data_set, backups, "Sauvegarde ete.QLZ")
        restorer = self.start(home, "restorer", [data_set])
        self.ready(restorer, RESTORER, "UnZipper")
        d = self.display
        # The first Open takes the backup by its path; the next ones open
        # in its folder, Sauvegardes.
        restorer.set_mark()
        self.typed_at_once(["alt+2"], backup)
        self.assert_the_file_window_took_it(restorer)
        for key in ("Down", "Tab", "Down"):
            with self.subTest(key=key):
                restorer.set_mark()
                d.keys("alt+2")
                self.ready(restorer, r"^Open$", "QFileDialog")
                self.type_until_names_up(os.path.join(self.work, "Sauv"))
                d.keys(key, *path_keys("/" + os.path.basename(backup)), "Return")
                self.assert_the_file_window_took_it(restorer)
        self.assert_restore_asks_about_it(restorer)


if __name__ == "__main__":
    unittest.main(verbosity=2)
