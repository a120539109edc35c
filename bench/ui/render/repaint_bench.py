"""Full repaints of the installer's welcome page (600 x 400 with its shadow, layered) against a
bare program that draws the same pixels with GDI+ and pushes them with UpdateLayeredWindow
(repaint_floor.exe). The installer runs as its probe build with KESTROVA_PROBE_REPAINT, which
asks its window for one whole frame after another and times each from the request to the
return of the push; the floor does the same with the frame the installer pushed. The programs
take turns; the figures are medians of the frames of every round. Not part of the test suite.

    tests/support/with-display.sh python3 bench/ui/render/repaint_bench.py [BUILD_DIR] [ROUNDS] [FRAMES]
"""

import os
import statistics
import subprocess
import sys
import tempfile

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "support"))
os.environ.setdefault("KESTROVA_SOURCE_DIR", SOURCE_DIR)
if len(sys.argv) > 1:
    os.environ["KESTROVA_BINARY_DIR"] = os.path.abspath(sys.argv[1])
import installer_run as run  # noqa: E402

ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 5
FRAMES = int(sys.argv[3]) if len(sys.argv) > 3 else 200
PROBE = os.path.join(run.BINARY_DIR, "tests", "app", "KestrovaInstallerProbe.exe")
FLOOR = os.path.join(run.BINARY_DIR, "bench", "ui", "render", "repaint_floor.exe")


def frames(log):
    with open(log) as lines:
        return [float(line.split("=")[1]) for line in lines if line.startswith("frame_us=")]


def run_installer(tmp, number):
    log = os.path.join(tmp, f"installer-{number}.txt")
    process = run.start_program(PROBE, extra_env={
        "KESTROVA_PROBE_REPAINT": run.windows_path(log),
        "KESTROVA_PROBE_REPAINT_FRAMES": str(FRAMES)})
    process.wait(timeout=300)
    return frames(log), log + ".pixels"


def run_floor(tmp, number, pixels):
    log = os.path.join(tmp, f"floor-{number}.txt")
    process = run.start_program(FLOOR, run.windows_path(pixels), run.windows_path(log),
                                str(FRAMES))
    process.wait(timeout=300)
    return frames(log)


def main():
    subprocess.run(["cmake", "--build", run.BINARY_DIR, "--target", "repaint_floor",
                    "KestrovaInstallerProbe"], check=True, capture_output=True)
    installer, floor = [], []
    with tempfile.TemporaryDirectory() as tmp:
        _, pixels = run_installer(tmp, "warm-up")  # also gives the frame the floor draws
        run_floor(tmp, "warm-up", pixels)
        for number in range(ROUNDS):
            if number % 2 == 0:
                installer += run_installer(tmp, number)[0]
                floor += run_floor(tmp, number, pixels)
            else:
                floor += run_floor(tmp, number, pixels)
                installer += run_installer(tmp, number)[0]
        with open(pixels, "rb") as frame:
            size = frame.readline().decode().split()
    print(f"full repaint of the welcome page ({size[0]} x {size[1]} with its shadow), "
          f"{ROUNDS} rounds of {FRAMES} frames")
    print(f"{'program':<10} {'median ms':>10} {'p90 ms':>8} {'frames/s':>9}")
    for name, samples in (("installer", installer), ("floor", floor)):
        median = statistics.median(samples) / 1000
        p90 = statistics.quantiles(samples, n=10)[-1] / 1000
        print(f"{name:<10} {median:10.2f} {p90:8.2f} {1000 / median:9.0f}")
    ratio = statistics.median(installer) / statistics.median(floor)
    print(f"installer / floor: {ratio:.2f} (goal: at most 1.5)")


if __name__ == "__main__":
    main()
