"""The installer window end to end: the real program (its probe build) under Wine in a virtual
display, driven with xdotool and read through its control tree and screenshots."""

import os
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import installer_probe as ip  # noqa: E402
import installer_run as run  # noqa: E402

PAGES = ("welcompage", "installpage", "installedpage", "installfaildpage", "ExitStartpage",
         "runfaildpage")


def is_blue(pixel):
    r, g, b = pixel
    return b > 150 and b > r + 60


def is_white(pixel):
    return min(pixel) > 225


def share(pixels, predicate):
    return sum(1 for p in pixels if predicate(p)) / max(1, len(pixels))


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, timeout=10)


class WelcomePageTest(unittest.TestCase):
    def test_welcome_page_at_start(self):
        with ip.ProbedInstaller() as app:
            time.sleep(1.0)  # the fade-in
            tree = app.command("tree")
            c = tree["controls"]
            self.assertEqual([p for p in PAGES if c[p]["visible"]], ["welcompage"])
            self.assertTrue(c["bkimage2"]["visible"])
            self.assertFalse(c["bkimage1"]["visible"])
            self.assertEqual(c["appnameLable_welcom"]["text"], "Kestrova")
            self.assertEqual(c["applogo"]["bkimage"], "disk.png")
            for name in ("btn_startinstall", "btn_customize", "btn_expand", "btn_exit"):
                self.assertTrue(c[name]["visible"], name)
            self.assertEqual(c["btn_startinstall"]["text"], "立即安装")
            self.assertFalse(c["checkbox_agreement"]["visible"])
            self.assertTrue(c["checkbox_agreement"]["selected"])
            self.assertFalse(c["btn_useragreement"]["visible"])
            self.assertFalse(c["customizebar"]["visible"])
            self.assertTrue(c["edit_installdir"]["text"].endswith("\\Z7Kestrova"))
            # 600 x 400 and the shadow around it.
            left, top, right, bottom = tree["window_rect"]
            self.assertEqual((right - left, bottom - top), (628, 428))

            shot = os.path.join(tempfile.mkdtemp(), "welcome.png")
            run.screenshot(shot)
            header = ip.control_screen_rect(tree, "bkimage2")
            strip = (header[0] + 10, header[1] + 5, header[2] - 10, header[1] + 25)
            self.assertGreater(share(ip.screen_pixels(strip, shot), is_blue), 0.9, "blue header")
            logo = ip.screen_pixels(ip.control_screen_rect(tree, "applogo"), shot)
            self.assertGreater(share(logo, lambda p: not is_blue(p)), 0.1, "the disk logo is drawn")
            name = ip.screen_pixels(ip.control_screen_rect(tree, "appnameLable_welcom"), shot)
            self.assertGreater(share(name, is_white), 0.01, "white product name on the header")
            button = ip.screen_pixels(ip.control_screen_rect(tree, "btn_startinstall"), shot)
            self.assertGreater(share(button, is_blue), 0.5, "blue install button")
            self.assertGreater(share(button, is_white), 0.02, "its white text")

    def test_dragged_by_the_header_but_not_by_a_button(self):
        with ip.ProbedInstaller() as app:
            tree = app.command("tree")
            x0, y0, _, _ = tree["window_rect"]
            # An empty spot of the header, then 60 right and 40 down.
            xdotool("mousemove", "--sync", str(x0 + 100), str(y0 + 60), "mousedown", "1")
            for step in range(1, 5):
                xdotool("mousemove", "--sync", str(x0 + 100 + 15 * step), str(y0 + 60 + 10 * step))
            xdotool("mouseup", "1")
            moved = ip.wait_until(lambda: app.command("tree")["window_rect"][0] != x0 and
                                  app.command("tree"), message="window moved")
            self.assertEqual(moved["window_rect"][:2], [x0 + 60, y0 + 40])
            # Pressing on the install button and moving does not drag.
            bx0, by0, bx1, by1 = ip.control_screen_rect(moved, "btn_startinstall")
            cx, cy = (bx0 + bx1) // 2, (by0 + by1) // 2
            xdotool("mousemove", "--sync", str(cx), str(cy), "mousedown", "1")
            for step in range(1, 5):
                xdotool("mousemove", "--sync", str(cx + 15 * step), str(cy + 10 * step))
            xdotool("mouseup", "1")
            time.sleep(0.5)
            self.assertEqual(app.command("tree")["window_rect"], moved["window_rect"])


class CustomizeBarTest(unittest.TestCase):
    def test_bar_grows_and_shrinks_the_window_by_the_scaled_step(self):
        for dpi, step in ((96, 48), (120, 60), (144, 72)):
            with self.subTest(dpi=dpi):
                prefix = ip.make_dpi_prefix(dpi)
                with ip.ProbedInstaller(prefix=prefix) as app:
                    before = app.command("tree")
                    height = before["window_rect"][3] - before["window_rect"][1]
                    app.click_control("btn_customize")
                    opened = ip.wait_until(
                        lambda: (lambda t: t if t["window_rect"][3] - t["window_rect"][1] != height
                                 else None)(app.command("tree")), message="bar opened")
                    self.assertEqual(opened["window_rect"][3] - opened["window_rect"][1],
                                     height + step)
                    self.assertTrue(opened["controls"]["customizebar"]["visible"])
                    self.assertEqual(opened["controls"]["btn_expand"]["bkimage"], "icon_up.png")
                    app.click_control("btn_expand")
                    closed = ip.wait_until(
                        lambda: (lambda t: t if t["window_rect"][3] - t["window_rect"][1] == height
                                 else None)(app.command("tree")), message="bar closed")
                    self.assertFalse(closed["controls"]["customizebar"]["visible"])
                    self.assertEqual(closed["controls"]["btn_expand"]["bkimage"], "icon_down.png")


class EndingTest(unittest.TestCase):
    def assert_ends_with_zero(self, app, within):
        started = time.monotonic()
        self.assertEqual(app.process.wait(timeout=30), 0)
        self.assertLess(time.monotonic() - started, within)

    def test_alt_f4_ends_the_process_at_once(self):
        with ip.ProbedInstaller() as app:
            # Without a window manager X sends keys to the window under the pointer.
            ip.wait_until(lambda: app.command("tree")["foreground"], message="window in front")
            x0, y0, _, _ = app.command("tree")["window_rect"]
            xdotool("mousemove", str(x0 + 100), str(y0 + 60), "sleep", "0.2", "key", "alt+F4")
            self.assert_ends_with_zero(app, 5)

    def test_leaving_from_the_feedback_page_ends_the_process(self):
        with ip.ProbedInstaller() as app:
            app.click_control("btn_exit")
            ip.wait_until(lambda: ip.page_shown(app, "ExitStartpage"), message="feedback page")
            time.sleep(0.5)
            # The close waits for the quit report, but only briefly: nothing listens here.
            app.click_control("btn_quitStart")
            self.assert_ends_with_zero(app, 5)


class DamagedSkinTest(unittest.TestCase):
    """A skin archive without a control the window needs is a damaged download: the user is told
    so and the program ends cleanly."""

    def test_missing_install_button_is_reported(self):
        patch_tool = os.path.join(run.BINARY_DIR, "tests", "app", "resource_patch.exe")
        with tempfile.TemporaryDirectory() as tmp:
            archive = os.path.join(tmp, "theme.zip")
            with zipfile.ZipFile(os.path.join(run.BINARY_DIR, "generated", "theme.zip")) as src, \
                    zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as dst:
                for item in src.infolist():
                    data = src.read(item)
                    if item.filename.endswith("basic/basic.xml"):
                        data = data.replace(b'name="btn_startinstall"', b'name="btn_gone"')
                    dst.writestr(item, data)
            damaged = os.path.join(tmp, "KestrovaInstaller-noinstall.exe")
            subprocess.run([run.WINE_RUN, patch_tool, run.INSTALLER, damaged, "replace",
                            "Z:" + archive.replace("/", "\\")],
                           env=run.wine_env(), check=True, timeout=120)
            process = subprocess.Popen([run.WINE_RUN, damaged], env=run.wine_env(),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                box = run.wait_for_window("Kestrova安装提示")
                self.assertFalse(run.find_windows(ip.WINDOW_TITLE), "no half-wired window")
                run.send_key(box, "Return")
                self.assertEqual(process.wait(timeout=30), 0)
            finally:
                run.stop(process)


if __name__ == "__main__":
    unittest.main()
