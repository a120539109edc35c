"""The package run in the real installer window against the stand-in services: the run-failure
page for each kind of exit code, and a whole installation that ends on the installed page with
its registry values, after the runtime prerequisite has installed on the worker thread while the
window kept painting."""

import json
import os
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support",
                                "test_package"))
import installer_probe as ip  # noqa: E402
import installer_run as run  # noqa: E402
import package_block  # noqa: E402

# Exit code (unsigned as the package returns it) -> the run-failure page's message.
EXIT_CODES = [
    (2, "文件丢失或被杀毒软件拦截，请关闭杀毒软件后重新尝试，或手动下载安装"),
    (193, "安装文件被破坏，请重新下载安装"),
    (216, "安装程序被系统阻止，请以管理员身份运行或关闭UAC"),
    (1392, "系统文件损坏，请运行系统文件检查器(sfc /scannow)后重试"),
    (5, "运行安装包失败，错误码：5，请下载离线包手动安装"),
    (0xC000000B, "系统权限不足，请以管理员身份运行"),
    (0xC000000D, "数据无效，可能是文件损坏或系统兼容性问题"),
    (0xC0000012, "系统资源不足，请关闭其他程序后重试"),
]


def signed(code):
    return code - (1 << 32) if code >= 1 << 31 else code


def message_for(code):
    """The run-failure page's message for a signed exit code or start error."""
    for known, message in EXIT_CODES:
        if signed(known) == code and known != 5:
            return message
    return "运行安装包失败，错误码：%d，请下载离线包手动安装" % code


class InstallFlowTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.addCleanup(self.scratch.cleanup)
        run.isolated_installation(self)

    def package(self, name, **behaviour):
        path = os.path.join(self.scratch.name, name)
        package_block.write_package(run.PACKAGE, path, **behaviour)
        return path

    def test_run_failures_show_the_message_for_their_code(self):
        rows = [(code, message, self.package("p%d.exe" % code, exit_code=code))
                for code, message in EXIT_CODES]
        # A download that passes the check but is no program. Windows refuses to start it (193);
        # Wine hands it to its DOS loader, which fails with a code of its own. Either way the
        # page shows the message for the code that was reported.
        not_a_program = os.path.join(self.scratch.name, "broken.exe")
        with open(not_a_program, "wb") as out:
            out.write(b"MZ" + b"\x5a" * (3 * 1024 * 1024))
        rows.append((None, None, not_a_program))
        with run.StandinServer(package=rows[0][2]) as server:
            server.post("/__package_service", {"url": "/app/ZtKestrova.exe"})
            with ip.ProbedInstaller() as app:
                for number, (code, message, package) in enumerate(rows):
                    with self.subTest(code=code, package=os.path.basename(package)):
                        server.post("/__package", {"file": package})
                        app.command("call BeginInstall" if number == 0 else "call Reinstall")
                        ip.wait_until(lambda: len(server.events("InstallResultReport")) > number,
                                      timeout=90, message="result report %d" % (number + 1))
                        result = json.loads(server.events("InstallResultReport")[number]["data"])
                        if code is None:
                            reported = int(result["errorMsg"].split(":")[-1])
                            self.assertNotEqual(reported, 0, result)
                            code, message = reported, message_for(reported)
                        self.assertEqual(result, {"errorMsg": "Install Faild :%d" % signed(code)})
                        tree = ip.wait_until(lambda: ip.page_shown(app, "runfaildpage"), timeout=10,
                                             message="run-failure page")
                        self.assertEqual(tree["controls"]["run_failed_msg"]["text"], message)
                        self.assertTrue(tree["controls"]["btn_exit"]["visible"])
                        self.assertFalse(tree["controls"]["installedpage"]["visible"])
                self.assertFalse(server.events("vc_redist"), "no runtime after a failed run")

    def test_installation_with_runtime_while_the_window_paints(self):
        # A 64-bit system (Wine's) with only the 32-bit runtime: the 64-bit one is fetched.
        run.wine_reg("add", run.RUNTIME_KEY + r"\x86", "/v", "Installed", "/t", "REG_DWORD", "/d", "1", "/f",
            "/reg:32")
        run.wine_reg("delete", run.RUNTIME_KEY + r"\x64", "/f", "/reg:32")
        self.addCleanup(run.wine_reg, "delete", run.RUNTIME_KEY, "/f", "/reg:32")
        package = self.package("twice.exe", fail_runs=2, fail_code=5)
        with run.StandinServer(package=package, runtime=run.PRODUCT) as server:
            server.post("/__package_service", {"url": "/app/ZtKestrova.exe"})
            # Slow enough to watch the window while it comes.
            server.add_faults({"path": "/app3/Kestrova/vc_redist.x64.exe", "mode": "slow",
                               "rate": max(1024, os.path.getsize(run.PRODUCT) // 6), "count": 1})
            with ip.ProbedInstaller() as app:
                app.command("call BeginInstall")
                ip.wait_until(lambda: server.requests("/app3/Kestrova/vc_redist.x64.exe"),
                              timeout=90, message="runtime download started")
                # Meanwhile the UI thread answers, the tick moves and the screen shows it.
                tree = app.command("tree")
                rect = ip.control_screen_rect(tree, "progress_install_value")
                texts, shots = set(), []
                for _ in range(3):
                    tree = app.command("tree", timeout=2)
                    texts.add(tree["controls"]["progress_install_value"]["text"])
                    shots.append(ip.screen_pixels(rect))
                    time.sleep(0.7)
                self.assertFalse(server.events("vc_redist"), "the runtime is still coming")
                self.assertTrue(tree["controls"]["installpage"]["visible"])
                self.assertEqual(len(texts), 3, texts)
                self.assertTrue(all(t.startswith("下载完成，正在安装") for t in texts), texts)
                self.assertNotEqual(shots[0], shots[-1], "the progress text was repainted")

                tree = ip.wait_until(lambda: ip.page_shown(app, "installedpage"), timeout=90,
                                     message="installed page")
                self.assertFalse(tree["controls"]["btn_exit"]["visible"])
                runtime = json.loads(server.wait_for_event("vc_redist")[0]["data"])
                self.assertEqual(runtime, {"x86": "existed", "x64": "install ok"})
                result = server.wait_for_event("InstallResultReport")[0]
                events = [event["event_id"] for event in server.events()]
                self.assertEqual(json.loads(result["data"]), {"result": "success"})
                channel = dict(pair.split("=", 1) for pair in result["cookie"].split(";")
                               if pair)["channel"]
                self.assertLess(events.index("vc_redist"), events.index("InstallResultReport"))

        values = run.wine_reg("query", run.APP_INFO).stdout
        self.assertRegex(values, r"InstallerChannel\s+REG_SZ\s+%s\n" % channel)
        self.assertRegex(values, r"InstallerPath\s+REG_SZ\s+C:\\Program Files.*\\Z7Kestrova")
        (folder,) = run.download_folders()
        self.assertFalse(os.path.exists(os.path.join(folder, "KestrovaInstaller.exe")),
                         "the package is deleted after its successful run")
        with open(os.path.join(folder, "KestrovaInstaller.exe.runs"), encoding="utf-8") as log:
            self.assertEqual(len(log.read().splitlines()), 3)
        with open(os.path.join(folder, "vc_redist.x64.args.txt"), encoding="utf-8",
                  newline="") as args:
            self.assertEqual(args.read(), "/install /quiet /norestart\r\n")

    def test_running_product_is_ended_by_the_boxs_close_button(self):
        # The product runs from an earlier installation, as the running-product check sees it.
        product_dir = os.path.join(self.scratch.name, "old")
        os.mkdir(product_dir)
        product = os.path.join(product_dir, "Kestrova.exe")
        with open(run.PRODUCT, "rb") as source, open(product, "wb") as copy:
            copy.write(source.read())
        with open(os.path.join(product_dir, "Kestrova.stay"), "w") as stay:
            stay.write("120000")
        running = run.start_program(product)
        self.addCleanup(run.stop, running)
        package = self.package("quick.exe")
        with run.StandinServer(package=package) as server:
            server.post("/__package_service", {"url": "/app/ZtKestrova.exe"})
            with ip.ProbedInstaller() as app:
                app.command("call BeginInstall")
                box = ip.wait_until(lambda: app.command("tree msgbox"), timeout=90,
                                    message="running-product box")
                self.assertIn('"Kestrova"', box["controls"]["content"]["text"])
                self.assertEqual(box["controls"]["btn_no"]["text"], "强制关闭")
                self.assertIsNone(running.poll(), "the product still runs while the box asks")
                app.click_control("closebtn", which="msgbox")
                running.wait(timeout=20)
                ip.wait_until(lambda: ip.page_shown(app, "installedpage"), timeout=90,
                              message="installed page after the forced close")
                result = server.wait_for_event("InstallResultReport")[0]
                self.assertEqual(json.loads(result["data"]), {"result": "success"})


if __name__ == "__main__":
    unittest.main()
