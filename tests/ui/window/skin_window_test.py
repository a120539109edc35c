"""The skinned, layered window and its edit fields as a user meets them: a real window under Wine,
driven with xdotool on the virtual display, checked in screenshots, the X clipboard and the
events the program reports. One program start serves every check; they run in name order and
each leaves the window as it found it (the drag test moves it; the others read where it is)."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import installer_run as run  # noqa: E402

APP = os.path.join(run.BINARY_DIR, "tests", "ui", "window", "skin_window_app.exe")
SKIN = os.path.join(run.SOURCE_DIR, "tests", "ui", "window", "data")
CLASS = "skin_window_app.exe"
SHADOW = 14  # the shadow margin around the content, in pixels
WHITE = (255, 255, 255)
BUTTON = (0x20, 0x60, 0xC0)
BUTTON_HOT = (0xE0, 0x30, 0x20)
PATH_TEXT = "C:\\Program Files\\Kestrova"
MARKER_LIBRARY = os.path.join(run.BINARY_DIR, "tests", "support", "marker_library.dll")


class AppLog:
    """The lines the test program appends to its log file, parsed on demand."""

    def __init__(self, path):
        self.path = path

    def lines(self):
        if not os.path.exists(self.path):
            return []
        with open(self.path, encoding="utf-8") as f:
            return [line.rstrip("\n") for line in f]

    def count(self):
        return len(self.lines())

    def since(self, start):
        return self.lines()[start:]

    def wait_for(self, predicate, start=0, timeout=20.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for line in self.since(start):
                if predicate(line):
                    return line
            time.sleep(0.05)
        raise AssertionError(f"no matching line in the program's log within {timeout:.0f} s; "
                             f"it has: {self.since(start)}")

    def last_text(self, name, start=0):
        texts = [json.loads(line.split(" ", 2)[2]) for line in self.since(start)
                 if line.startswith(f"text {name} ")]
        return texts[-1] if texts else None

    def rects(self, kind):
        """kind 'window' -> the latest window rectangle; 'control' -> name -> client rectangle."""
        found = {}
        for line in self.lines():
            words = line.split()
            if words[0] == "window" and kind == "window":
                found = tuple(map(int, words[1:5]))
            elif words[0] == "control" and kind == "control":
                found[words[1]] = tuple(map(int, words[2:6]))
        return found


class SkinWindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="kestrova-skin-window-")
        # A compositor blends the layered window's translucent pixels with what lies behind,
        # as the desktop compositor on Windows does; without one X shows them unblended.
        cls.compositor = subprocess.Popen(["xcompmgr"], stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL)
        cls.clipboard_owner = None
        run.xdotool("mousemove", 5, 5)  # wherever the window opens, the pointer is not on it
        cls.log = AppLog(os.path.join(cls.tmp, "events.txt"))
        cls.app = run.start_program(APP, run.windows_path(SKIN),
                                    run.windows_path(cls.log.path))
        cls.log.wait_for(lambda line: line.startswith("shown"), timeout=60)
        cls.controls = cls.log.rects("control")

    @classmethod
    def tearDownClass(cls):
        run.stop(cls.app)
        for process in (cls.compositor, cls.clipboard_owner):
            if process is not None:
                run.stop(process)
        shutil.rmtree(cls.tmp, ignore_errors=True)

    # --- Helpers ------------------------------------------------------------------------------

    def screen_point(self, name, dx=None, dy=None):
        """A screen point inside a control: its centre, or dx/dy from its top-left corner."""
        left, top, right, bottom = self.controls[name]
        window = self.log.rects("window")
        x = left + dx if dx is not None else (left + right) // 2
        y = top + dy if dy is not None else (top + bottom) // 2
        return window[0] + x, window[1] + y

    def screen_rect(self, name, inset=0):
        left, top, right, bottom = self.controls[name]
        wx, wy = self.log.rects("window")[:2]
        return (wx + left + inset, wy + top + inset, wx + right - inset, wy + bottom - inset)

    def shot(self, name):
        return run.Screen(os.path.join(run.BINARY_DIR, f"skin_window_{name}.png"))

    def click(self, name, **offset):
        run.xdotool("mousemove", *self.screen_point(name, **offset))
        run.xdotool("click", 1)
        time.sleep(0.3)

    def drag(self, start, delta, steps=6):
        """Presses at start, moves by delta in steps as a hand would, releases."""
        run.xdotool("mousemove", *start)
        time.sleep(0.2)
        run.xdotool("mousedown", 1)
        time.sleep(0.2)
        for _ in range(steps):
            run.xdotool("mousemove_relative", "--", delta[0] // steps, delta[1] // steps)
            time.sleep(0.05)
        time.sleep(0.2)
        run.xdotool("mouseup", 1)
        time.sleep(0.5)

    def keys(self, *keys):
        run.xdotool("key", "--delay", 60, *keys)
        time.sleep(0.4)

    def leave_window(self):
        """Moves the pointer out over the top edge in small steps, as a hand would."""
        where = dict(v.split("=") for v in run.xdotool("getmouselocation", "--shell").split())
        x, y = int(where["X"]), int(where["Y"])
        top = self.log.rects("window")[1]
        while y > top - 20:
            y -= 8
            run.xdotool("mousemove", x, y)
            time.sleep(0.02)

    def put_on_clipboard(self, text):
        if self.clipboard_owner is not None:
            run.stop(self.clipboard_owner)
        # In the foreground, xclip serves the selection until another program takes it over.
        owner = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-i"],
                                 stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        owner.stdin.write(text.encode("utf-8"))
        owner.stdin.close()
        type(self).clipboard_owner = owner
        time.sleep(0.5)

    @staticmethod
    def clipboard():
        # Text on the clipboard ends at its terminator: Wine now and then hands X a few bytes
        # of what lay behind it in the buffer.
        out = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                             timeout=30).stdout
        return out.split(b"\x00", 1)[0].decode("utf-8")

    # --- Checks -------------------------------------------------------------------------------

    def test_1_skin_shadow_and_round_corners_are_drawn(self):
        screen = self.shot("shown")
        left, top, right, bottom = self.log.rects("window")
        background = screen.pixel(5, 5)
        # The shadow fades from the desktop's colour at the window's edge to clearly darker at
        # the content: translucent, not opaque black and not missing.
        middle_y = (top + bottom) // 2
        profile = [screen.pixel(left + i, middle_y)[0] for i in range(SHADOW)]
        self.assertTrue(run.near(screen.pixel(left, middle_y), background, 4), profile)
        self.assertLess(profile[-1], background[0] - 20, profile)
        self.assertGreater(min(profile), 10, profile)
        self.assertEqual(profile, sorted(profile, reverse=True), profile)
        middle_x = (left + right) // 2
        self.assertLess(screen.pixel(middle_x, top + SHADOW - 1)[0], background[0] - 20)
        # The content's corners are rounded (the default shadow rounds the root by 3 px): the
        # corner pixel shows the shadow, the one diagonally inside it the header image. The
        # skin's window region (roundcorner) only trims the shadow's clear outer corners.
        corner = (left + SHADOW, top + SHADOW)
        self.assertLess(sum(screen.pixel(*corner)), sum(screen.pixel(corner[0] + 3, corner[1] + 3)))
        self.assertTrue(run.near(screen.pixel(corner[0] + 3, corner[1] + 3), (0x10, 0x50, 0xC0), 6))
        # The title in the caption is drawn: white strokes on the blue header.
        title = self.screen_rect("title")
        self.assertGreater(screen.count(title, lambda p: min(p) > 200), 50)

    def test_2_hot_colour_and_tooltip(self):
        left, top, right, bottom = self.screen_rect("capbtn")
        probe = (left + 4, top + 4)  # a corner of the button, clear of its text and tooltip
        main = run.visible_windows_of(CLASS)
        self.assertTrue(run.near(self.shot("button_normal").pixel(*probe), BUTTON))

        started = time.monotonic()
        run.xdotool("mousemove", *self.screen_point("capbtn"))
        tooltip = self.wait_for_tooltip(main)
        # Shown only once the pointer has rested for the initial delay (400 ms at first).
        self.assertGreaterEqual(time.monotonic() - started, 0.35)
        x, y, width, height = run.window_geometry(tooltip)
        screen = self.shot("tooltip")
        self.assertTrue(run.near(screen.pixel(*probe), BUTTON_HOT), screen.pixel(*probe))
        tip_rect = (x, y, x + width, y + height)
        self.assertGreater(screen.count(tip_rect, lambda p: max(p) < 100), 20)  # its text

        self.leave_window()
        deadline = time.monotonic() + 10
        while run.visible_windows_of(CLASS) != main and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual(run.visible_windows_of(CLASS), main, "the tooltip hides on leaving")
        time.sleep(0.6)  # the hot colour fades out
        self.assertTrue(run.near(self.shot("button_left").pixel(*probe), BUTTON))

    def wait_for_tooltip(self, main, timeout=10.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            others = [w for w in run.visible_windows_of(CLASS) if w not in main]
            if others:
                return others[0]
            time.sleep(0.05)
        raise AssertionError("no tooltip appeared over the button")

    def test_3_caption_drags_but_not_its_button_and_never_maximises(self):
        before = self.log.rects("window")
        self.drag(self.screen_point("title"), (42, 30))
        moved = self.log.rects("window")
        self.assertEqual(moved, (before[0] + 42, before[1] + 30, before[2] + 42, before[3] + 30))

        # Pressing on the button in the caption area does not drag; a click there is a click.
        start = self.log.count()
        self.drag(self.screen_point("capbtn"), (42, 30))
        self.assertEqual(self.log.rects("window"), moved)
        self.click("capbtn")
        self.log.wait_for(lambda line: line == "click capbtn", start)

        # A double click on the caption reaches the window and changes nothing. Now and then
        # Wine takes the two clicks apart (the first one's move loop); a user clicks again.
        start = self.log.count()
        run.xdotool("mousemove", *self.screen_point("title"))
        time.sleep(0.3)
        for _ in range(3):
            run.xdotool("click", "--repeat", 2, "--delay", 80, 1)
            time.sleep(1)
            if "nc_dblclk" in self.log.since(start):
                break
        self.assertIn("nc_dblclk", self.log.since(start))
        self.assertFalse([l for l in self.log.since(start) if l.startswith("size 2 ")])
        self.assertEqual(self.log.rects("window"), moved)

    def test_4_read_only_field_selects_and_copies_but_does_not_change(self):
        start = self.log.count()
        left, top, right, bottom = self.controls["path"]
        # Select by dragging from the first character past the end, then copy.
        self.drag(self.screen_point("path", dx=8), (right - left, 0))
        self.log.wait_for(lambda line: line == "focus path", start)
        self.keys("ctrl+c")
        self.assertEqual(self.clipboard(), PATH_TEXT)
        # Typing, deleting and pasting change nothing; Ctrl+A and Ctrl+C still copy it all.
        self.put_on_clipboard("pasted")
        self.keys("x", "y", "BackSpace", "Delete", "ctrl+v", "ctrl+a", "ctrl+c")
        self.assertEqual(self.clipboard(), PATH_TEXT)
        self.assertIsNone(self.log.last_text("path", start))

    def test_5_multi_line_box_pastes_chinese_breaks_lines_and_scrolls(self):
        start = self.log.count()
        first_line = self.screen_rect("notes", inset=6)
        first_line = (first_line[0], first_line[1], first_line[0] + 120, first_line[1] + 18)
        ink = lambda screen: screen.count(first_line, lambda p: max(p) < 160)  # noqa: E731
        self.click("notes")
        self.put_on_clipboard("安装目录测试")
        self.keys("ctrl+v")
        self.log.wait_for(lambda line: line.startswith("text notes "), start)
        self.assertEqual(self.log.last_text("notes", start), "安装目录测试")
        self.assertGreater(ink(self.shot("notes_pasted")), 40)

        # Return starts a paragraph; Shift+Return breaks the line inside one. Wine's engine
        # reads that break back as a space where Windows' gives a vertical tab, so the
        # screenshot shows where "d" went: the third line, at its start.
        self.keys("Return", "a", "b", "c", "shift+Return", "d")
        text = self.log.last_text("notes", start)
        self.assertIn(text, ["安装目录测试\rabc\vd", "安装目录测试\rabc d"])
        left, top = first_line[:2]
        third_line_start = (left, top + 44, left + 14, top + 57)
        screen = self.shot("notes_lines")
        self.assertGreater(screen.count(third_line_start, lambda p: max(p) < 160), 5)

        # More lines than the box shows: the first one scrolls out of view...
        self.keys(*["Return"] * 8, "e", "n", "d")
        self.assertEqual(self.log.last_text("notes", start), text + "\r" * 8 + "end")
        self.assertLess(ink(self.shot("notes_scrolled")), 5)
        # ...and the wheel brings it back.
        run.xdotool("mousemove", *self.screen_point("notes"))
        for _ in range(6):
            run.xdotool("click", 4)
            time.sleep(0.1)
        time.sleep(0.4)
        self.assertGreater(ink(self.shot("notes_wheeled")), 40)

    def test_6_return_message_and_key_release_after_focus_moved(self):
        start = self.log.count()
        self.click("chat")
        self.keys("h", "i", "Return")
        self.log.wait_for(lambda line: line == "return chat", start)
        self.assertEqual(self.log.last_text("chat", start), "hi")

        # Tab moves the focus on while the key is down; its release goes to the field that got
        # the press, not to the one that has the focus now.
        start = self.log.count()
        self.keys("Tab")
        self.log.wait_for(lambda line: line == "keyup chat 9", start)
        events = self.log.since(start)
        self.assertIn("focus path", events)
        self.assertLess(events.index("focus path"), events.index("keyup chat 9"))
        self.assertNotIn("keyup path 9", events)


class SharedRichEditEngineTest(unittest.TestCase):
    """The rich edit engine is looked for first in the shared folder of Common Files, by its full
    path; a file there that is no engine is let go and the system's engine serves the fields."""

    def test_shared_copy_is_tried_first_and_the_system_engine_stands_in(self):
        env = run.wine_env()
        prefix = env.get("KESTROVA_WINEPREFIX") or env["KESTROVA_DEFAULT_WINEPREFIX"]
        # A 32-bit program on 64-bit Windows has its Common Files under "Program Files (x86)".
        program_files = os.path.join(prefix, "drive_c", "Program Files (x86)")
        if not os.path.isdir(program_files):
            program_files = os.path.join(prefix, "drive_c", "Program Files")
        shared = os.path.join(program_files, "Common Files", "microsoft shared")
        planted = os.path.join(shared, "msftedit50.dll")
        with tempfile.TemporaryDirectory() as tmp:
            os.makedirs(shared, exist_ok=True)
            shutil.copy(MARKER_LIBRARY, planted)
            try:
                log = AppLog(os.path.join(tmp, "events.txt"))
                app = run.start_program(APP, run.windows_path(SKIN), run.windows_path(log.path),
                                        "--quit-when-shown",
                                        extra_env={"KESTROVA_MARKER_DIR": run.windows_path(tmp)})
                try:
                    self.assertEqual(app.wait(timeout=120), 0)
                finally:
                    run.stop(app)
            finally:
                os.remove(planted)
            self.assertTrue(os.path.exists(os.path.join(tmp, "msftedit50.dll.loaded")))
            self.assertEqual(log.last_text("path"), PATH_TEXT)


if __name__ == "__main__":
    unittest.main()
