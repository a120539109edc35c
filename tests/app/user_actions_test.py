"""The user's actions in the real installer window, driven with xdotool under Wine against the
stand-in services: the whole installation from the install button to the started product, the
warning box's Cancel, the failure pages with retry and the exit prompt, the leave-feedback page
and its report, an installation found at start, and the running-product box's answers."""

import json
import os
import shutil
import subprocess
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

BROWSER = os.path.join(run.SOURCE_DIR, "tests", "support", "fetch-url.sh")
INSTALL_DIR = run.DEFAULT_INSTALL_DIR
WINE_BROWSER_KEY = r"HKCU\Software\Wine\WineBrowser"


def answer_warning(key):
    """Answers the system box of the install button (OK: Return, Cancel: Escape)."""
    warning = run.wait_for_window("^Kestrova$")
    run.send_key(warning, key)
    run.wait_until_gone("^Kestrova$")


def events(server):
    return [(event["event_id"], event["data_object"]) for event in server.events()]


def drawn(rect):
    """Whether a screen rectangle shows more than a flat fill (a button with its text)."""
    return len(set(ip.screen_pixels(rect))) >= 3


class UserActionsTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.addCleanup(self.scratch.cleanup)
        run.isolated_installation(self)
        # The shell opens web pages with this script instead of a desktop browser.
        run.wine_reg("add", WINE_BROWSER_KEY, "/v", "Browsers", "/d", BROWSER, "/f")
        self.addCleanup(run.wine_reg, "delete", WINE_BROWSER_KEY, "/v", "Browsers", "/f")
        # Both runtimes present: these scenarios are not about them.
        for arch in ("x86", "x64"):
            run.wine_reg("add", run.RUNTIME_KEY + "\\" + arch, "/v", "Installed", "/t",
                         "REG_DWORD", "/d", "1", "/f", "/reg:32")
        self.addCleanup(run.wine_reg, "delete", run.RUNTIME_KEY, "/f", "/reg:32")

    def package(self, **behaviour):
        path = os.path.join(self.scratch.name, "package.exe")
        package_block.write_package(run.PACKAGE, path, **behaviour)
        return path

    def test_install_button_to_the_started_product(self):
        with run.StandinServer(package=self.package()) as server:
            server.post("/__package_service", {"url": "/app/ZtKestrova.exe"})
            with ip.ProbedInstaller() as app:
                app.click_control("btn_startinstall")
                answer_warning("Return")
                tree = ip.wait_until(lambda: ip.page_shown(app, "installedpage"), timeout=90,
                                     message="installed page")
                time.sleep(0.5)  # the page's fade-in
                self.assertTrue(drawn(ip.control_screen_rect(tree, "btn_startapp")))
                self.assertFalse(tree["controls"]["btn_exit"]["visible"])
                server.wait_for_event("InstallResultReport")
                app.click_control("btn_startapp")
                self.assertEqual(app.process.wait(timeout=30), 0)
            args = os.path.join(run.linux_path(INSTALL_DIR), "Kestrova.args.txt")
            ip.wait_until(lambda: os.path.exists(args), message="the product started")
            with open(args, encoding="utf-8") as started:
                self.assertEqual(started.read().strip(), "--install")
            seen = events(server)
            names = [name for name, _ in seen]
            self.assertEqual(seen[names.index("OnClick")][1],
                             {"ClickSrc": "Install", "means": "安装按钮"})
            path = seen[names.index("path")][1]
            self.assertEqual(path["install"], INSTALL_DIR.replace("\\", "/"))
            self.assertTrue(path["down"].endswith("/orvsoft"), path)
            self.assertNotIn("\\", path["down"])
            self.assertLess(names.index("path"), names.index("DownloadTimeCost"))
            self.assertLess(names.index("DownloadTimeCost"), names.index("InstallResultReport"))
            self.assertNotIn("runExe", names)

    def test_cancel_in_the_warning_box_changes_nothing(self):
        with run.StandinServer(package=self.package()) as server:
            with ip.ProbedInstaller() as app:
                app.click_control("btn_startinstall")
                answer_warning("Escape")
                time.sleep(1.0)
                controls = app.controls()
                self.assertTrue(controls["welcompage"]["visible"])
                self.assertFalse(controls["installpage"]["visible"])
                self.assertTrue(controls["btn_exit"]["visible"])
            self.assertEqual([name for name, _ in events(server) if name != "AppStart"], [])

    def test_failure_pages_retry_and_the_exit_prompt(self):
        with run.StandinServer(package=self.package()) as server:
            server.fail_every_download()
            with ip.ProbedInstaller() as app:
                app.click_control("btn_startinstall")
                answer_warning("Return")
                tree = ip.wait_until(lambda: ip.page_shown(app, "installfaildpage"), timeout=120,
                                     message="download-failed page")
                self.assertTrue(tree["controls"]["btn_reinstall"]["visible"])
                time.sleep(0.5)
                app.click_control("btn_reinstall")
                ip.wait_until(lambda: not app.controls()["installfaildpage"]["visible"],
                              message="progress page again")
                tree = ip.wait_until(lambda: ip.page_shown(app, "installfaildpage"), timeout=120,
                                     message="second download-failed page")
                time.sleep(0.5)
                self.assertFalse(app.controls()["btn_reinstall"]["visible"],
                                 "no retry after a retry failed")
                reinstall = [data for name, data in events(server) if name == "OnClick"]
                self.assertIn({"ClickSrc": "ReInstall", "means": "重新安装"}, reinstall)

                # The exit prompt: "download the full package" opens the offline page and stays.
                app.click_control("btn_exit")
                box = ip.wait_until(lambda: app.command("tree msgbox"), message="exit prompt")
                self.assertEqual(box["controls"]["title"]["text"], "数据恢复越早，数据恢复成功率越高")
                self.assertEqual(box["controls"]["btn_yes"]["text"], "退出安装")
                app.click_control("btn_no", which="msgbox")
                ip.wait_until(lambda: server.requests("/offline/disk.html"), timeout=30,
                              message="offline page opened")
                self.assertIn(("OnClick", {"ClickSrc": "offline", "means": "离线下载"}),
                              events(server))
                self.assertIsNone(app.process.poll())
                # ... and "leave the installation" ends it.
                app.click_control("btn_exit")
                ip.wait_until(lambda: app.command("tree msgbox"), message="exit prompt again")
                app.click_control("btn_yes", which="msgbox")
                self.assertEqual(app.process.wait(timeout=30), 0)

    def test_leave_feedback_report_carries_the_typed_reason(self):
        with run.StandinServer() as server:
            with ip.ProbedInstaller() as app:
                app.click_control("btn_exit")
                ip.wait_until(lambda: ip.page_shown(app, "ExitStartpage"), message="feedback page")
                time.sleep(0.5)
                self.put_on_clipboard('say "hi"\nC:\\dir 数据\r\nend')
                app.click_control("edit_feedback")
                run.xdotool("key", "ctrl+v")
                for box in ("checkbox_1", "checkbox_3"):
                    app.click_control(box)
                ip.wait_until(lambda: app.controls()["edit_feedback"]["text"].endswith("end"),
                              message="text pasted")
                app.click_control("btn_quitStart")
                self.assertEqual(app.process.wait(timeout=30), 0)
            # Sent although the window closed right after the click.
            quit_report = server.wait_for_event("OnClick", timeout=10)[-1]
            self.assertTrue(quit_report["json_valid"], quit_report["raw"])
            self.assertEqual(quit_report["data_object"], {
                "ClickSrc": "exit", "means": "直接退出",
                "reason": "user say \u201dhi\u201dC:/dir 数据end 已安装下载错"})

    def test_continue_without_a_folder_goes_back_to_the_welcome_page(self):
        with run.StandinServer() as server:
            with ip.ProbedInstaller() as app:
                app.command("call ForgetInstallDir")  # as when no Program Files folder is known
                app.click_control("btn_exit")
                ip.wait_until(lambda: ip.page_shown(app, "ExitStartpage"), message="feedback page")
                time.sleep(0.5)
                app.click_control("btn_continueInstall")
                prompt = run.wait_for_window("^Kestrova$")
                tree = ip.wait_until(lambda: ip.page_shown(app, "welcompage"),
                                     message="welcome page again")
                self.assertFalse(tree["controls"]["ExitStartpage"]["visible"])
                self.assertTrue(tree["controls"]["customizebar"]["visible"])
                self.assertTrue(tree["controls"]["btn_changeinstallpath"]["enabled"])
                run.send_key(prompt, "Return")
                run.wait_until_gone("^Kestrova$")
                self.assertFalse(app.controls()["installpage"]["visible"])
            self.assertNotIn("path", [name for name, _ in events(server)])

    def test_installed_product_in_either_uninstall_view_ends_at_once(self):
        entry = run.UNINSTALL_KEY + r"\KestrovaTest"
        for view in ("/reg:32", "/reg:64"):
            with self.subTest(view=view):
                run.wine_reg("add", entry, "/v", "DisplayName", "/d", "Kestrova 数据恢复", "/f",
                             view)
                self.addCleanup(run.wine_reg, "delete", entry, "/f", view)
                with run.StandinServer() as server:
                    with ip.ProbedInstaller() as app:
                        app.click_control("btn_exit")
                        self.assertEqual(app.process.wait(timeout=30), 0)
                    report = server.wait_for_event("OnClick", timeout=10)[-1]
                    self.assertEqual(report["data_object"], {
                        "ClickSrc": "exit", "means": "直接退出", "Install": "已安装"})
                run.wine_reg("delete", entry, "/f", view)

    def test_earlier_installation_fixes_the_folder(self):
        earlier = r"C:\KestrovaEarlier"
        folder = run.linux_path(earlier)
        os.makedirs(folder, exist_ok=True)
        self.addCleanup(shutil.rmtree, folder, True)
        run.wine_reg("add", run.APP_INFO, "/v", "InstallerPath", "/d", earlier, "/f")
        for has_program in (False, True):
            with self.subTest(has_program=has_program):
                if has_program:
                    shutil.copy(run.PRODUCT, os.path.join(folder, "Kestrova.exe"))
                with run.StandinServer():
                    with ip.ProbedInstaller() as app:
                        controls = app.controls()
                edit = controls["edit_installdir"]
                change = controls["btn_changeinstallpath"]
                if has_program:
                    self.assertEqual(edit["text"], earlier)
                    self.assertFalse(edit["enabled"] or change["enabled"])
                else:  # a stale value without the program is ignored
                    self.assertEqual(edit["text"], INSTALL_DIR)
                    self.assertTrue(edit["enabled"] and change["enabled"])

    def test_retry_then_force_close_of_the_running_product(self):
        product_dir = os.path.join(self.scratch.name, "old")
        os.mkdir(product_dir)
        shutil.copy(run.PRODUCT, os.path.join(product_dir, "Kestrova.exe"))
        with open(os.path.join(product_dir, "Kestrova.stay"), "w") as stay:
            stay.write("120000")
        running = run.start_program(os.path.join(product_dir, "Kestrova.exe"))
        self.addCleanup(run.stop, running)
        with run.StandinServer(package=self.package()) as server:
            server.post("/__package_service", {"url": "/app/ZtKestrova.exe"})
            with ip.ProbedInstaller() as app:
                app.command("call BeginInstall")
                first = ip.wait_until(lambda: app.command("tree msgbox"), timeout=90,
                                      message="running-product box")
                app.click_control("btn_yes", which="msgbox")  # "重试": still running
                box = ip.wait_until(
                    lambda: (lambda b: b if b and b["hwnd"] != first["hwnd"] else None)(
                        app.command("tree msgbox")), timeout=10, message="asked again")
                self.assertEqual(box["controls"]["btn_yes"]["text"], "重试")
                self.assertIsNone(running.poll())
                app.click_control("btn_no", which="msgbox")  # "强制关闭"
                running.wait(timeout=20)
                ip.wait_until(lambda: ip.page_shown(app, "installedpage"), timeout=90,
                              message="installed page")
                self.assertEqual(server.wait_for_event("InstallResultReport")[0]["data_object"],
                                 {"result": "success"})

    def test_channel_of_an_upgrade_package(self):
        patch_tool = os.path.join(run.BINARY_DIR, "tests", "app", "resource_patch.exe")
        rows = [  # carried channel, stored before, channel requested, stored after
            ("web_upgrade", "site7", "site7", "site7"),
            ("web_upgrade", None, "web_upgrade", None),
            ("web3", "site7", "web3", "web3"),
        ]
        for carried, before, requested, after in rows:
            with self.subTest(carried=carried, before=before):
                copy = os.path.join(self.scratch.name, carried + ".exe")
                subprocess.run([run.WINE_RUN, patch_tool, ip.PROBE, copy, "channel", carried],
                               env=run.wine_env(), check=True, timeout=120)
                run.wine_reg("delete", run.APP_INFO, "/v", "InstallerChannel", "/f")
                if before:
                    run.wine_reg("add", run.APP_INFO, "/v", "InstallerChannel", "/d", before, "/f")
                with run.StandinServer(package=self.package()) as server:
                    with ip.ProbedInstaller(program=copy) as app:
                        app.command("call BeginInstall")
                        service = ip.wait_until(
                            lambda: [r for r in server.requests("/caller")
                                     if "a=downloadPackage" in r["target"]],
                            timeout=30, message="package-service request")
                self.assertTrue(service[0]["target"].endswith(
                    "&channel=%s&encver=1" % requested), service[0]["target"])
                stored = run.wine_reg("query", run.APP_INFO, "/v", "InstallerChannel").stdout
                if after:
                    self.assertRegex(stored, r"InstallerChannel\s+REG_SZ\s+%s\n" % after)
                else:
                    self.assertNotIn("InstallerChannel", stored)

    clipboard_owner = None

    def put_on_clipboard(self, text):
        # In the foreground, xclip serves the selection until another program takes it over.
        owner = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-i"],
                                 stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        owner.stdin.write(text.encode("utf-8"))
        owner.stdin.close()
        self.addCleanup(run.stop, owner)
        time.sleep(0.5)


if __name__ == "__main__":
    unittest.main()
