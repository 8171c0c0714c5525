"""Drives the real programs on a virtual X server, as a user does.

A Display is an Xvfb server with a window manager (openbox). Keys and clicks
go through the X server's test extension (XTEST, by xdotool), so they pass
through the window system's queue and reach whichever window has the keys
when the program takes them, exactly as a typist's do. A Program is one of
the four programs started on that display with a program folder of its own;
it writes a trace of what the user sees (QUILLO_WINDOW_TRACE: windows shown
and hidden, the window with the keys, messages and questions, the busy
window's meter, stage and Cancel), which the tests wait on and read.
"""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))

# A typist who never waits: this long between two keys.
TYPIST_MS = 30


def bin_dir():
    folder = os.environ.get("QUILLO_BIN")
    if not folder:
        raise unittest.SkipTest("QUILLO_BIN is not set")
    return folder


def homes_dir():
    folder = os.environ.get("QUILLO_REALWINDOWS_HOMES")
    if not folder:
        raise unittest.SkipTest("QUILLO_REALWINDOWS_HOMES is not set")
    return folder


class Display:
    """Xvfb at 1280x1024 with openbox, for one test class."""

    def __init__(self):
        self.state = tempfile.mkdtemp(prefix="quillo-x-")
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
             "-dpi", "96", "-noreset", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            number = pipe.readline().strip()
        if not number:
            self.server.kill()
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number.decode()
        self.env = dict(os.environ)
        for variable in ("QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI",
                         "QT_ENABLE_HIGHDPI_SCALING", "QT_USE_PHYSICAL_DPI"):
            self.env.pop(variable, None)
        runtime = os.path.join(self.state, "runtime")
        os.mkdir(runtime, 0o700)
        self.env.update({
            "DISPLAY": self.name,
            "QT_QPA_PLATFORM": "xcb",
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(self.state, "config"),
            "XDG_CACHE_HOME": os.path.join(self.state, "cache"),
            "HOME": self.state,
        })
        self.manager = subprocess.Popen(
            ["openbox", "--config-file", os.path.join(HERE, "openbox.xml")],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.until(self._manager_ready, 10, "the window manager to start")

    def _manager_ready(self):
        out = self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
        return "window id" in out

    def stop(self):
        for process in (self.manager, self.server):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.state, ignore_errors=True)

    # --- the X server -----------------------------------------------------

    def run(self, command, check=True):
        result = subprocess.run(command, env=self.env, capture_output=True, text=True,
                                timeout=20)
        if check and result.returncode != 0:
            raise RuntimeError(f"{command[0]} failed: {result.stderr.strip()}")
        return result.stdout

    def until(self, predicate, timeout, what):
        deadline = time.monotonic() + timeout
        while True:
            value = predicate()
            if value:
                return value
            if time.monotonic() > deadline:
                raise AssertionError(f"waited {timeout} s for {what}; windows: {self.windows()}")
            time.sleep(0.05)

    def title(self, window):
        return self.run(["xdotool", "getwindowname", str(window)], check=False).rstrip("\n")

    def windows(self):
        """(id, title) of the managed windows, bottom of the stack first."""
        out = self.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], check=False)
        ids = re.findall(r"0x[0-9a-f]+", out)
        return [(int(i, 16), self.title(int(i, 16))) for i in ids]

    def top_title(self):
        windows = self.windows()
        return windows[-1][1] if windows else None

    def active_title(self):
        out = self.run(["xdotool", "getactivewindow"], check=False).strip()
        return self.title(int(out)) if out.isdigit() else None

    def wait_window(self, pattern, timeout=20):
        regex = re.compile(pattern)
        return self.until(
            lambda: next((w for w, t in self.windows() if regex.search(t)), None), timeout,
            f"a window titled /{pattern}/")

    def wait_gone(self, pattern, timeout=20):
        regex = re.compile(pattern)
        self.until(lambda: not any(regex.search(t) for _, t in self.windows()), timeout,
                   f"no window titled /{pattern}/")

    def wait_active(self, pattern, timeout=20):
        regex = re.compile(pattern)
        return self.until(lambda: (t := self.active_title()) is not None and regex.search(t),
                          timeout, f"the keys at a window titled /{pattern}/")

    def keys(self, *keys, delay=TYPIST_MS):
        """Key combinations by X key name (alt+p, Escape, Return), `delay` ms apart."""
        self.run(["xdotool", "key", "--delay", str(delay)] + list(keys))

    def type(self, text, delay=TYPIST_MS):
        self.run(["xdotool", "type", "--delay", str(delay), text])

    def geometry(self, window):
        """X, Y, width and height of the window's inside, X and Y on the screen."""
        out = self.run(["xwininfo", "-id", str(window)])

        def value(label):
            return int(re.search(label + r":\s+(-?\d+)", out).group(1))

        return (value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
                value("Height"))

    def click_in(self, window, x, y):
        left, top, _, _ = self.geometry(window)
        self.run(["xdotool", "mousemove", "--sync", str(left + x), str(top + y), "click", "1"])

    def double_click_in(self, window, x, y, delay_ms=80):
        left, top, _, _ = self.geometry(window)
        self.run(["xdotool", "mousemove", "--sync", str(left + x), str(top + y),
                  "click", "--repeat", "2", "--delay", str(delay_ms), "1"])

    def shot(self, path):
        self.run(["import", "-window", "root", path], check=False)


class Program:
    """One of the programs, started on `display` over the program folder `home`."""

    def __init__(self, display, home, name="quillo", args=(), log_dir=None):
        self.display = display
        self.home = home
        self.trace_path = os.path.join(log_dir or home, f"{name}-trace.txt")
        self.log_path = os.path.join(log_dir or home, f"{name}-log.txt")
        env = dict(display.env)
        env.update({
            "QUILLO_HOME": home,
            "QUILLO_WINDOW_TRACE": self.trace_path,
            "ASAN_OPTIONS": "detect_leaks=0:abort_on_error=1",
        })
        open(self.trace_path, "w").close()
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen([os.path.join(bin_dir(), name)] + list(args), env=env,
                                        stdin=subprocess.DEVNULL, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        self.mark = 0

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()

    def wait_exit(self, timeout=30):
        return self.process.wait(timeout)

    # --- the trace ----------------------------------------------------------

    def lines(self):
        """(milliseconds, kind, detail) of every line written so far."""
        result = []
        with open(self.trace_path, encoding="utf-8", errors="replace") as trace:
            for line in trace:
                parts = line.rstrip("\n").split(" ", 2)
                if len(parts) >= 2 and parts[0].isdigit():
                    result.append((int(parts[0]), parts[1], parts[2] if len(parts) > 2 else ""))
        return result

    def since_mark(self):
        return self.lines()[self.mark:]

    def set_mark(self):
        """Later waits and reads look only at what comes after now."""
        self.mark = len(self.lines())

    def wait_for(self, kind, pattern="", timeout=60):
        """The first line of `kind` whose detail matches, after the mark."""
        return self.wait_for_any((kind, pattern), timeout=timeout)

    def wait_for_any(self, *wanted, timeout=60):
        """The first line after the mark of any of the (kind, pattern) pairs
        `wanted`: whichever of several outcomes comes."""
        regexes = [(kind, re.compile(pattern)) for kind, pattern in wanted]
        what = " or ".join(f"{kind} /{pattern}/" for kind, pattern in wanted)

        def found():
            if self.process.poll() is not None:
                raise AssertionError(f"the program ended (status {self.process.returncode}) "
                                     f"before {what}; its log:\n{self.tail()}")
            return next((line for line in self.since_mark()
                         if any(line[1] == kind and regex.search(line[2])
                                for kind, regex in regexes)), None)

        return self.display.until(found, timeout, f"{what} in the trace")

    def seen(self, kind, pattern=""):
        regex = re.compile(pattern)
        return [line for line in self.since_mark() if line[1] == kind and regex.search(line[2])]

    def tail(self, count=40):
        with open(self.log_path, errors="replace") as log:
            return "".join(log.readlines()[-count:])


class OnKeyboard:
    """Mixed in before a RealWindowsTest: its tests run with the keyboard
    layout KEYBOARD.layout, set back to "us" after each."""

    def setUp(self):
        super().setUp()
        self.display.run(["setxkbmap", "-layout", self.KEYBOARD.layout])

    def tearDown(self):
        self.display.run(["setxkbmap", "-layout", "us"], check=False)
        super().tearDown()


class RealWindowsTest(unittest.TestCase):
    """A display for the class; each test starts from a fresh copy of a home."""

    @classmethod
    def setUpClass(cls):
        cls.display = Display()

    @classmethod
    def tearDownClass(cls):
        cls.display.stop()

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="quillo-rw-")
        self.programs = []

    def tearDown(self):
        for program in reversed(self.programs):
            program.stop()
        if os.environ.get("QUILLO_REALWINDOWS_KEEP"):
            print(f"kept {self.work}")
        else:
            shutil.rmtree(self.work, ignore_errors=True)

    def home(self, name, copy=None):
        """A copy of the prepared program folder `name` for this test alone
        (in the folder `copy`, when the test wants more than one)."""
        target = os.path.join(self.work, copy or name)
        shutil.copytree(os.path.join(homes_dir(), name), target)
        return target

    def start(self, home, name="quillo", args=()):
        program = Program(self.display, home, name, args, log_dir=self.work)
        self.programs.append(program)
        return program

    def answer(self, keys):
        """Answers the message or question up, once it takes keys."""
        time.sleep(0.7)
        self.display.keys(*keys)

    def listing_of_everything(self, wait=True):
        """List Records > List > Sequence's OK: the listing of every record,
        and with `wait` the listing window once it is up."""
        d = self.display
        d.keys("alt+l")
        d.wait_active(r"^Select Listing Criteria$")
        d.keys("alt+l")
        d.wait_active(r"^Sequence$")
        d.keys("Return")
        if wait:
            d.wait_active(r"^Selected Sighting Records$", 300)

    def start_stream_export(self, path):
        """From the listing in front, the stream export of its records to
        the file `path` begun."""
        d = self.display
        d.keys("alt+x")
        d.wait_active(r"^Select Export Mode$")
        self.answer(["alt+s", "Return"])
        d.wait_active(r"^Create Sighting Stream Record File$")
        d.type(path)
        d.keys("Return")

    def stream_of_everything(self, quillo, path):
        """Every record written from the listing to the stream file `path`,
        then back at the main window."""
        d = self.display
        self.listing_of_everything()
        self.start_stream_export(path)
        quillo.wait_for("MESSAGE", r"^Stream Export Complete", 300)
        d.wait_active(r"^(Quillo|Message|Please Confirm)$", 60)
        self.answer(["Return"])
        d.wait_active(r"^Selected Sighting Records$")
        d.keys("alt+q")
        d.wait_active(r"^Select Listing Criteria$")
        d.keys("alt+q")
        d.wait_active(r"^Quillo - Version")

    def backup_set_up(self, home):
        """The backup of `home` set to write into a new folder "out" of the
        test's own, its first-use help seen; returns that folder."""
        out = os.path.join(self.work, "out")
        os.mkdir(out)
        with open(os.path.join(home, "QLOBACKUP.INI"), "w") as settings:
            settings.write(f"[Archive Paths]\r\nDestination Path={out}\r\n")
        with open(os.path.join(home, "BUH.QLO"), "w") as seen:
            seen.write("Visited Backup Help\r\n")
        return out

    def ebird_export_manager(self, quillo):
        """From the listing in front, Export > eBird, its two opening
        messages answered: the eBird Export Manager up."""
        d = self.display
        d.keys("alt+x")
        d.wait_active(r"^Select Export Mode$")
        self.answer(["alt+e", "Return"])
        # The export gathers the listing's outings first, a while for a
        # million sightings on a loaded machine.
        for said in ("unstructured upload", "prompted on-line"):
            quillo.wait_for("MESSAGE", said, 300)
            self.answer(["Return"])
        d.wait_active(r"^eBird Export Manager$", 60)

    def open_quillo(self, home):
        """Quillo started and its main window ready for keys."""
        quillo = self.start(home)
        quillo.wait_for("READY", "", 300)
        self.display.wait_active(r"^Quillo - Version", 30)
        quillo.set_mark()
        return quillo
