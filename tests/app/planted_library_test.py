"""The installer runs elevated from a folder anyone can write to. A library planted there under the
name of a system library that the program loads while it runs must not be loaded in its place."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import installer_run as run  # noqa: E402

MARKER_LIBRARY = os.path.join(run.BINARY_DIR, "tests", "support", "marker_library.dll")

# Libraries the program loads by name while it runs (the rich edit engine and its older name, the
# MD5 functions' advapi32), and ones that system libraries commonly pull in after start-up. Under
# Wine only msftedit.dll and dwmapi.dll can be caught: a planted riched20.dll or uxtheme.dll is
# replaced by Wine's own, and advapi32, version and winmm are imported, so already loaded.
PLANTED_NAMES = ["msftedit.dll", "riched20.dll", "advapi32.dll", "version.dll", "winmm.dll",
                 "uxtheme.dll", "dwmapi.dll"]


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


class PlantedLibraryTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="kestrova-planted-")
        self.markers = os.path.join(self.folder, "markers")
        os.mkdir(self.markers)
        self.env = run.wine_env()
        self.env["KESTROVA_MARKER_DIR"] = windows_path(self.markers)

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def run_wine(self, *args):
        return subprocess.run([run.WINE_RUN, *args], env=self.env, cwd=self.folder,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)

    def test_marker_library_leaves_its_marker(self):
        # The check below means something only if a loaded marker library does leave its file.
        self.run_wine("rundll32.exe", windows_path(MARKER_LIBRARY) + ",NoSuchEntry")
        self.assertEqual(os.listdir(self.markers), ["marker_library.dll.loaded"])

    def test_planted_libraries_are_not_loaded(self):
        installer = os.path.join(self.folder, "KestrovaInstaller.exe")
        shutil.copy(run.INSTALLER, installer)
        for name in PLANTED_NAMES:
            shutil.copy(MARKER_LIBRARY, os.path.join(self.folder, name))

        with run.StandinServer() as server:
            # Started from the planted folder, which is also its current directory.
            process = subprocess.Popen([run.WINE_RUN, installer], env=self.env, cwd=self.folder,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                server.wait_for_event("AppStart")
            finally:
                run.stop(process)

        self.assertEqual(sorted(os.listdir(self.markers)), [])


if __name__ == "__main__":
    unittest.main()
