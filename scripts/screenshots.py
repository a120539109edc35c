#!/usr/bin/python3
"""Screenshots of every page of the installer window and of the message box at 96, 120 and 144
DPI, for docs/screenshots/ (the second half of scripts/screenshots.sh). Runs the probe build in a
virtual display with a compositor, so the shadow is blended as on a desktop."""

import json
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
import installer_probe as ip  # noqa: E402
import installer_run as run  # noqa: E402

EXIT_PROMPT = {"title": "数据恢复越早，数据恢复成功率越高",
               "content": "建议尽快下载完整安装包安装 \"Kestrova\" ，进行数据恢复! 确定退出吗？",
               "yes": "退出安装", "no": "下载完整安装包"}
# (file name, probe commands that lead there from the page before)
STEPS = [
    ("01-welcome", []),
    ("02-customize", ["call ToggleCustomizeBar"]),
    ("03-progress", ["call ToggleCustomizeBar", "call BeginInstall"]),
    ("04-download-failed", ["call ShowDownloadFailed"]),
    ("05-msgbox", ["msgbox " + json.dumps(EXIT_PROMPT)]),
    ("06-install-failed", ["close msgbox", "call Reinstall", "call ShowInstallFailed"]),
    ("07-installed", ["call Reinstall", "call ShowInstalled"]),
    ("08-leave-feedback", ["call ShowExitPage"]),
]


def grab(app, out_path, which="main"):
    tree = app.command(f"tree {which}")
    left, top, right, bottom = tree["window_rect"]
    shot = out_path + ".full.png"
    run.screenshot(shot)
    subprocess.run(["convert", shot, "-crop", f"{right - left}x{bottom - top}+{left}+{top}",
                    "+repage", "-strip", out_path], check=True)
    os.remove(shot)


PACKAGE = os.path.join(run.BINARY_DIR, "tests", "support", "test_package", "ZtKestrova.exe")


def shoot(dpi, out_dir):
    os.makedirs(out_dir, exist_ok=True)
    prefix = ip.make_dpi_prefix(dpi)
    # The progress page shows a real download, served slowly enough that it is still running
    # when the later pages are switched to by hand.
    with run.StandinServer(package=PACKAGE) as server, \
            ip.ProbedInstaller(prefix=prefix) as app:
        server.post("/__package_service", {"url": "/app/ZtKestrova.exe"})
        server.add_faults({"path": "/app/ZtKestrova.exe", "mode": "slow", "rate": 32768,
                           "count": 10})
        for name, commands in STEPS:
            for command in commands:
                if command == "close msgbox":
                    app.click_control("btn_no", which="msgbox")
                    ip.wait_until(lambda: app.command("tree msgbox") is None, message="box gone")
                else:
                    app.command(command)
            time.sleep(2.5 if name.endswith("progress") else 1.0)  # fades, the first bytes
            # The box is shot with its owner around it.
            grab(app, os.path.join(out_dir, name + ".png"), "main")
            print(f"screenshots: {dpi} DPI {name}")


def main():
    out_root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "docs", "screenshots")
    with tempfile.TemporaryDirectory() as tmp:
        background = os.path.join(tmp, "desk.png")
        subprocess.run(["convert", "-size", "1600x1200", "xc:#d8dce3", background], check=True)
        desk = subprocess.Popen(["display", "-geometry", "+0+0", background])
        compositor = subprocess.Popen(["xcompmgr"])
        time.sleep(1.0)
        try:
            for dpi in (96, 120, 144):
                shoot(dpi, os.path.join(out_root, str(dpi)))
        finally:
            compositor.kill()
            desk.kill()


if __name__ == "__main__":
    main()
