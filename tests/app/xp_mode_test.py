"""The real program on 32-bit Windows XP SP3 (a Wine prefix set to XP): it starts, reports
"AppStart" with the XP name, and takes the pre-Vista routes: the screen DC's DPI with scaling
switched on directly, so at 120 DPI it draws at 125 %."""

import json
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import installer_run as run  # noqa: E402

PREFIX = os.path.join(run.BINARY_DIR, "wineprefix-xp")


def make_xp_prefix():
    subprocess.run(["bash", os.path.join(run.SOURCE_DIR, "tests", "support", "wine-prefix.sh"),
                    PREFIX, "winxp"], check=True, timeout=240)
    subprocess.run([run.WINE_RUN, "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels",
                    "/t", "REG_DWORD", "/d", "120", "/f"], env=run.wine_env(PREFIX),
                   check=True, capture_output=True, timeout=120)


class XpModeTest(unittest.TestCase):
    def test_starts_and_reports_on_xp(self):
        make_xp_prefix()
        with run.StandinServer() as server:
            installer = run.start_installer(prefix=PREFIX)
            try:
                events = server.wait_for_event("AppStart", timeout=120)
            finally:
                run.stop(installer)
                subprocess.run(["wineserver", "-k"], env=dict(os.environ, WINEPREFIX=PREFIX),
                               capture_output=True, timeout=60)

        event = events[0]
        values = dict(item.split("=", 1) for item in event["cookie"].split(";") if item)
        self.assertEqual(values["system"], "WINXP_2600 X86 32bit")
        data = json.loads(event["data"])
        self.assertEqual(data["Dpi"], "120")
        self.assertEqual(data["Scale"], "125")


if __name__ == "__main__":
    unittest.main()
