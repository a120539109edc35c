"""The download in the real installer window against the stand-in services: the install button,
the disk warning, progress on the bar, the checked package handed over, or the failure page."""

import json
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import installer_probe as ip  # noqa: E402
import installer_run as run  # noqa: E402

PACKAGE = os.path.join(run.BINARY_DIR, "tests", "support", "test_package", "ZtKestrova.exe")


def start_install(app):
    """Clicks the install button and answers the disk warning with OK."""
    app.click_control("btn_startinstall")
    warning = run.wait_for_window("^Kestrova$")
    run.send_key(warning, "Return")
    run.wait_until_gone("^Kestrova$")


class DownloadFlowTest(unittest.TestCase):
    def setUp(self):
        run.isolated_installation(self)  # a downloaded package now installs too
    def test_package_is_downloaded_checked_and_handed_over(self):
        with run.StandinServer(package=PACKAGE) as server:
            # The service hands out a CDN path, served slowly enough to watch the bar move.
            server.post("/__package_service", {"url": "/app/ZtKestrova.exe"})
            server.add_faults({"path": "/app/ZtKestrova.exe", "mode": "slow",
                               "rate": 1024 * 1024, "count": 1})
            with ip.ProbedInstaller() as app:
                start_install(app)
                seen = set()
                def handed_over():
                    controls = app.command("tree")["controls"]
                    text = controls["progress_install_value"]["text"]
                    seen.add(text.split("：")[0])
                    # The package may run and finish within one tick of the progress text.
                    return (text.startswith("下载完成，正在安装") or
                            controls["installedpage"]["visible"])
                ip.wait_until(handed_over, timeout=90, message="package handed over")
                self.assertIn("正在下载，请不要关闭", seen)
                cost = server.wait_for_event("DownloadTimeCost")[0]
                fields = json.loads(cost["data"])
                self.assertEqual(str(fields.get("ret")), "0", cost)
                self.assertEqual(str(fields.get("retryTime")), "0", cost)
                self.assertEqual(int(fields.get("fileSize")), os.path.getsize(PACKAGE))
                self.assertFalse(server.events("Download"), "no attempt failed")

    def test_connecting_text_creeps_a_tenth_of_a_percent_per_tick(self):
        with run.StandinServer(package=PACKAGE) as server:
            # The package service does not answer: the bar shows the connection meanwhile.
            server.add_faults({"path": "/caller?c=site&a=downloadPackage", "mode": "stall",
                               "seconds": 30, "count": 3})
            with ip.ProbedInstaller() as app:
                app.command("call BeginInstall")
                time.sleep(0.5)  # the first tick replaces the download text set at the start
                samples = []
                for _ in range(6):
                    text = app.command("tree")["controls"]["progress_install_value"]["text"]
                    samples.append((time.monotonic(), text))
                    time.sleep(0.5)
                values = []
                for _, text in samples:
                    self.assertRegex(text, r"^正在连接下载服务器：\d+\.\d%$")
                    values.append(float(text.split("：")[1][:-1]))
                self.assertEqual(values, sorted(values))
                # Five ticks a second at 0.1 % each; Wine's timers may slip a tick or two.
                expected = (samples[-1][0] - samples[0][0]) / 0.2 * 0.1
                self.assertAlmostEqual(values[-1] - values[0], expected, delta=0.25)
                self.assertLess(values[-1], 5.0)

    def test_failed_download_shows_the_failure_page(self):
        with run.StandinServer(package=PACKAGE) as server:
            server.fail_every_download()
            with ip.ProbedInstaller() as app:
                start_install(app)
                tree = ip.wait_until(
                    lambda: (lambda t: t if t["controls"]["installfaildpage"]["visible"] else None)(
                        app.command("tree")), timeout=120, message="download-failed page")
                self.assertTrue(tree["controls"]["download_failed_msg"]["text"].startswith(
                    "下载错误码："))
                self.assertTrue(tree["controls"]["btn_exit"]["visible"])
                self.assertEqual(len(server.events("AuthPath")), 1)
                result = json.loads(server.wait_for_event("InstallResultReport")[0]["data"])
                self.assertEqual(result["errorMsg"], "Download =x194")


if __name__ == "__main__":
    unittest.main()
