"""Time to the first visible window: the installer itself (its probe build, which logs the
moments of its start), the skinned test window (600 x 400 layered, with shadow, header image,
labels, buttons and edit fields), the floor (a bare layered window with one line of GDI+ text)
and the floor built with the framework's system imports. The programs
run in turns under Wine on the current display; each appends the moments of its start to a log
(time since the system created the process, wall clock, peak working set), and this driver adds
the time from its own launch of the process. Not part of the test suite.

    tests/support/with-display.sh python3 bench/ui/core/window_bench.py [BUILD_DIR] [ROUNDS]
"""

import os
import statistics
import sys
import tempfile
import time

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "support"))
os.environ.setdefault("KESTROVA_SOURCE_DIR", SOURCE_DIR)
if len(sys.argv) > 1:
    os.environ["KESTROVA_BINARY_DIR"] = os.path.abspath(sys.argv[1])
import installer_run as run  # noqa: E402

ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 11
SKIN = os.path.join(SOURCE_DIR, "tests", "ui", "window", "data")
SKIN_APP = os.path.join(run.BINARY_DIR, "tests", "ui", "window", "skin_window_app.exe")
FLOORS = os.path.join(run.BINARY_DIR, "bench", "ui", "core")
# name -> command line before and after the log file's path
INSTALLER = os.path.join(run.BINARY_DIR, "tests", "app", "KestrovaInstallerProbe.exe")
PROGRAMS = {
    "installer": ([INSTALLER], []),
    "skinned": ([SKIN_APP, run.windows_path(SKIN)], ["--quit-when-shown"]),
    "floor": ([os.path.join(FLOORS, "layered_floor.exe")], []),
    "floor+imports": ([os.path.join(FLOORS, "layered_floor_imports.exe")], []),
}
MOMENTS = ("main", "started", "building", "built", "created", "painting", "painted", "shown")


def moments(log_path):
    """{moment: (ms since process creation, unix ms, peak working set KiB)} from a log."""
    found = {}
    with open(log_path, encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if len(words) == 4 and words[1].startswith("since_creation_ms="):
                values = [float(w.split("=")[1]) for w in words[1:]]
                found.setdefault(words[0], tuple(values))
    return found


def run_once(name, tmp):
    log_path = os.path.join(tmp, f"{name}-{time.monotonic_ns()}.txt")
    (program, *before), after = PROGRAMS[name]
    launched_ms = time.time() * 1000
    if name == "installer":  # the probe takes its log from the environment
        process = run.start_program(program, extra_env={
            "KESTROVA_PROBE_TIMING": run.windows_path(log_path)})
    else:
        process = run.start_program(program, *before, run.windows_path(log_path), *after)
    if process.wait(timeout=120) != 0:
        raise SystemExit(f"{name} exited with {process.returncode}")
    found = moments(log_path)
    found["launch"] = (found["painted"][1] - launched_ms,)
    return found


def main():
    results = {name: [] for name in PROGRAMS}
    with tempfile.TemporaryDirectory() as tmp:
        for name in PROGRAMS:  # warm-up: Wine's server, desktop and file cache
            run_once(name, tmp)
        for round_index in range(ROUNDS):
            order = list(PROGRAMS) if round_index % 2 == 0 else list(reversed(PROGRAMS))
            for name in order:
                results[name].append(run_once(name, tmp))

    def median(name, moment, index=0):
        return statistics.median(r[moment][index] for r in results[name])

    floor = list(PROGRAMS).index("floor")
    print(f"{ROUNDS} rounds of each program, in turns; medians")
    print(f"{'':38}" + "".join(f"{name:>15}" for name in PROGRAMS) +
          "".join(f"{name + '/floor':>18}" for name in PROGRAMS if name.find("floor") < 0))
    rows = [("launch to first frame (ms)", "launch", 0),
            ("process creation to first frame (ms)", "painted", 0),
            ("process creation to fully opaque (ms)", "shown", 0),
            ("peak working set at first frame (KiB)", "painted", 2)]
    for label, moment, index in rows:
        values = [median(name, moment, index) for name in PROGRAMS]
        ratios = [values[i] / values[floor] for i, name in enumerate(PROGRAMS)
                  if name.find("floor") < 0]
        print(f"{label:38}" + "".join(f"{v:15.1f}" for v in values) +
              "".join(f"{r:18.2f}" for r in ratios))
    print("\nms since process creation (median of each moment):")
    for name in PROGRAMS:
        stages = [m for m in MOMENTS if m in results[name][0]]
        print(f"  {name:15}" + ", ".join(f"{m} {median(name, m):.1f}" for m in stages))

if __name__ == "__main__":
    main()
