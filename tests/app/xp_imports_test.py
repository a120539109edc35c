"""The installer's import table names only DLLs and functions that Windows XP SP3 has; the check
that says so catches a program that imports newer ones."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import installer_run as run  # noqa: E402

CHECK = os.path.join(run.SOURCE_DIR, "scripts", "check-xp-imports.py")
PROBE = os.path.join(run.BINARY_DIR, "tests", "app", "xp_import_probe.exe")


def check(exe):
    return subprocess.run([sys.executable, CHECK, exe], capture_output=True, text=True, timeout=120)


class XpImportsTest(unittest.TestCase):
    def test_installer_loads_on_xp(self):
        result = check(run.INSTALLER)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_newer_imports_are_caught(self):
        result = check(PROBE)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn("GetTickCount64: declared only for Windows Vista and later", result.stdout)
        self.assertIn("BCryptGenRandom: the DLL does not exist on Windows XP", result.stdout)


if __name__ == "__main__":
    unittest.main()
