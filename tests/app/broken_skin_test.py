"""A program whose skin archive resource is missing or damaged tells the user and ends, instead of
showing nothing or crashing."""

import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import installer_run as run  # noqa: E402

CAPTION = "Kestrova安装提示"
PATCH_TOOL = os.path.join(run.BINARY_DIR, "tests", "app", "resource_patch.exe")


class BrokenSkinTest(unittest.TestCase):
    def run_damaged(self, mode):
        with tempfile.TemporaryDirectory() as tmp:
            damaged = os.path.join(tmp, f"KestrovaInstaller-{mode}.exe")
            subprocess.run([run.WINE_RUN, PATCH_TOOL, run.INSTALLER, damaged, mode],
                           env=run.wine_env(), check=True, timeout=120)
            process = subprocess.Popen([run.WINE_RUN, damaged], env=run.wine_env(),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                box = run.wait_for_window(CAPTION)
                run.screenshot(os.path.join(run.BINARY_DIR, f"broken_skin_{mode}.png"))
                self.assertIsNone(process.poll(), "the program waits for the user to read the message")
                run.send_key(box, "Return")
                self.assertEqual(process.wait(timeout=30), 0)
            finally:
                run.stop(process)

    def test_missing_archive_is_reported(self):
        self.run_damaged("delete")

    def test_garbage_archive_is_reported(self):
        self.run_damaged("garbage")

    def test_truncated_archive_is_reported(self):
        self.run_damaged("truncate")


if __name__ == "__main__":
    unittest.main()
