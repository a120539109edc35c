"""The test package under Wine: run the way the installer runs it, into a folder with spaces."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import installer_run as run  # noqa: E402
import package_block  # noqa: E402

BUILD = os.path.join(run.BINARY_DIR, "tests", "support", "test_package")
PACKAGE = os.path.join(BUILD, "ZtKestrova.exe")
PRODUCT = os.path.join(BUILD, "Kestrova.exe")
RUNNER = os.path.join(BUILD, "run_command_line.exe")
MIN_PACKAGE_SIZE = 3 * 1024 * 1024  # the installer refuses anything smaller


def config_header(macro_line):
    return b"#ifndef Z7KESTROVA_CONFIG_H\r\n#define Z7KESTROVA_CONFIG_H\r\n\r\n" + macro_line + b"#endif"


class TestPackageTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="kestrova package ")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        self.package = os.path.join(self.dir, "KestrovaInstaller.exe")
        self.target = os.path.join(self.dir, "Program Files", "Z7 Kestrova")

    def write(self, **behaviour):
        package_block.write_package(PACKAGE, self.package, **behaviour)

    def run_package(self, arguments=None):
        """Runs "PACKAGE /S /D=TARGET" (or PACKAGE + arguments) verbatim; returns the exit code."""
        if arguments is None:
            arguments = " /S /D=" + run.windows_path(self.target)
        env = dict(run.wine_env(), KESTROVA_COMMAND_LINE=run.windows_path(self.package) + arguments)
        # Output to a file, not a pipe: a wineserver started by this run inherits the descriptor
        # and keeps a pipe open for seconds after the program has ended.
        with tempfile.TemporaryFile("w+") as output:
            subprocess.run([run.WINE_RUN, RUNNER], env=env, stdout=output, stderr=subprocess.STDOUT,
                           timeout=120)
            output.seek(0)
            text = output.read()
        match = re.search(r"exit code (\d+)", text)
        self.assertIsNotNone(match, text)
        return int(match.group(1))

    def runs_logged(self):
        with open(self.package + ".runs", encoding="utf-8") as log:
            return log.read().splitlines()

    def installed(self, name):
        with open(os.path.join(self.target, name), "rb") as file:
            return file.read()

    def test_installs_into_a_folder_with_spaces(self):
        self.write(delay_ms=1000, exit_code=0xC000000D, channel="360_vivezu")
        self.assertGreaterEqual(os.path.getsize(self.package), MIN_PACKAGE_SIZE)
        started = time.monotonic()
        self.assertEqual(self.run_package(), 0xC000000D)
        self.assertGreaterEqual(time.monotonic() - started, 1.0)  # it waited before exiting
        self.assertEqual(sorted(os.listdir(self.target)), ["Kestrova.exe", "z7kestrova.config.h"])
        with open(PRODUCT, "rb") as product:
            self.assertEqual(self.installed("Kestrova.exe"), product.read())
        self.assertEqual(self.installed("z7kestrova.config.h"),
                         config_header(b'#define Z7KESTROVA_RECOVER_CHANNEL  "360_vivezu"\r\n\r\n'))
        [line] = self.runs_logged()
        self.assertTrue(line.endswith(" /S /D=" + run.windows_path(self.target)), line)

    def test_command_lines_that_are_not_a_silent_install(self):
        self.write()
        target = run.windows_path(self.target)
        for arguments in (" /D=" + target, " /S", " /S /D=", " /D=" + target + " /S", " /SD=" + target):
            with self.subTest(arguments):
                self.assertEqual(self.run_package(arguments), 87)
                self.assertFalse(os.path.exists(self.target))

    def test_config_header_variants(self):
        cases = [
            ("none", None),
            ("no_macro", config_header(b"")),
            ("macro", config_header(b'#define Z7KESTROVA_RECOVER_CHANNEL  "default"\r\n\r\n')),
        ]
        for config, expected in cases:
            with self.subTest(config):
                shutil.rmtree(self.target, ignore_errors=True)
                self.write(config=config)
                self.assertEqual(self.run_package(), 0)
                path = os.path.join(self.target, "z7kestrova.config.h")
                self.assertEqual(self.installed("z7kestrova.config.h") if os.path.exists(path) else None,
                                 expected)

    def test_first_runs_fail_without_installing(self):
        self.write(fail_runs=2, fail_code=5)
        for expected in (5, 5):
            self.assertEqual(self.run_package(), expected)
            self.assertFalse(os.path.exists(self.target))
        self.assertEqual(self.run_package(), 0)
        self.assertTrue(os.path.isfile(os.path.join(self.target, "Kestrova.exe")))
        self.assertEqual(len(self.runs_logged()), 3)

    def test_product_stays_running(self):
        self.write(product_stays_ms=3000)
        self.assertEqual(self.run_package(), 0)
        image = run.windows_path(os.path.join(self.target, "Kestrova.exe"))
        self.assertTrue(self.wait_for(lambda: self.product_processes(image)), "the product never ran")
        self.assertTrue(self.wait_for(lambda: not self.product_processes(image)), "the product never ended")
        self.assertEqual(self.installed("Kestrova.args.txt"), b"--started-by-package\r\n")
        self.assertEqual(self.installed("Kestrova.stay"), b"3000")

    @staticmethod
    def wait_for(condition, seconds=30):
        deadline = time.monotonic() + seconds
        while not condition():
            if time.monotonic() > deadline:
                return False
            time.sleep(0.1)
        return True

    @staticmethod
    def product_processes(image):
        """Wine processes running the program; Wine shows the Windows command line in /proc."""
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as cmdline:
                    if cmdline.read().decode("utf-8", "replace").startswith(image):
                        found.append(pid)
            except OSError:
                pass
        return found


class PackageBlockTest(unittest.TestCase):
    def test_block_rewrite_and_exact_size(self):
        with tempfile.TemporaryDirectory() as scratch:
            first, second = os.path.join(scratch, "a.exe"), os.path.join(scratch, "b.exe")
            package_block.write_package(PACKAGE, first, exit_code=5, channel="渠道")
            package_block.write_package(first, second, size=MIN_PACKAGE_SIZE, delay_ms=20)
            self.assertEqual(os.path.getsize(second), MIN_PACKAGE_SIZE)
            self.assertEqual(package_block.read_behaviour(first)["channel"], "渠道")
            # a rewrite starts again from the defaults
            self.assertEqual(package_block.read_behaviour(second),
                             dict({k: str(v) for k, v in package_block.DEFAULTS.items()}, delay_ms="20"))
            with open(first, "rb") as a, open(second, "rb") as b:
                image, _ = package_block.split_package(a.read())
                self.assertEqual(package_block.split_package(b.read())[0], image)
            self.assertEqual(image[:2], b"MZ")
            self.assertRaises(ValueError, package_block.write_package, PACKAGE, first, size=len(image))
            self.assertRaises(ValueError, package_block.write_package, PACKAGE, first, colour="red")


if __name__ == "__main__":
    unittest.main()
