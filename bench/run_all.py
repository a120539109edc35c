"""Runs every benchmark and writes their headline figures, next to the goals, into
docs/benchmarks/README.md. Each benchmark's whole output is kept in BUILD_DIR/benchmarks/.

    tests/support/with-display.sh python3 bench/run_all.py [BUILD_DIR] [--quick]

--quick runs fewer rounds (for a look, not for the record). The benchmarks take turns with
their floors inside each program; run this on a machine that is otherwise quiet, and never while
the test suite uses port 18080 (the download and installation benchmarks start stand-ins of
their own on other ports, the others need none).
"""

import datetime
import os
import re
import subprocess
import sys

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ARGS = [a for a in sys.argv[1:] if not a.startswith("--")]
BUILD = os.path.abspath(ARGS[0] if ARGS else os.path.join(SOURCE_DIR, "build"))
QUICK = "--quick" in sys.argv
WINE_RUN = os.path.join(SOURCE_DIR, "tests", "support", "wine-run.sh")
PY = "/usr/bin/python3"

# name, command, (row, goal, regex whose first group is today's figure)...
BENCHMARKS = [
    ("tasks", [WINE_RUN, os.path.join(BUILD, "bench", "base", "task_bench.exe")], [
        ("Default loop, posts from 1 thread (× lock + deque + event)", "≥ 1.0",
         r"default loop, 1 x \d+ tasks: throughput\s+\S+\s+\S+\s+(\S+)"),
        ("Default loop, posts from 4 threads", "≥ 1.0",
         r"default loop, 4 x \d+ tasks: throughput\s+\S+\s+\S+\s+(\S+)"),
        ("Default loop wake-up latency, median (× baseline)", "≤ 1.2",
         r"default loop: wake-up latency, median\s+\S+\s+\S+\s+(\S+)"),
        ("UI loop throughput, 1 thread (× bare UI loop)", "≥ 0.9",
         r"UI loop, 1 x \d+ tasks: throughput\s+\S+\s+\S+\s+(\S+)"),
    ]),
    ("markup", [WINE_RUN, os.path.join(BUILD, "bench", "ui", "core", "markup_bench.exe"),
                "Z:" + os.path.join(SOURCE_DIR, "resources", "themes", "default",
                                    "global.xml")], [
        ("Markup parse, skin file global.xml (× pugixml)", "≥ 0.5",
         r"^global\.xml.*?Markup\s+(\S+) MB/s\s+pugixml\s+(\S+) MB/s"),
        ("Markup parse, 1.9 MB layout (× pugixml)", "≥ 0.5",
         r"^layout, 3300 pages.*?Markup\s+(\S+) MB/s\s+pugixml\s+(\S+) MB/s"),
    ]),
    ("repaint", [PY, os.path.join(SOURCE_DIR, "bench", "ui", "render", "repaint_bench.py"),
                 BUILD] + (["1", "50"] if QUICK else []), [
        ("Full repaint of the welcome page (× GDI+ floor)", "≤ 1.5",
         r"installer / floor: (\S+)"),
    ]),
    ("window", [PY, os.path.join(SOURCE_DIR, "bench", "ui", "core", "window_bench.py"),
                BUILD] + (["3"] if QUICK else []), [
        ("Time to first visible installer window (× bare layered window)", "≤ 1.2",
         r"launch to window mapped, X \(ms\)(?:\s+\S+){%d}\s+(\S+)"),
        ("  the same, × the empty NSIS installer", "< 1.0",
         r"launch to window mapped, X \(ms\)(?:\s+\S+){%d}(?:\s+\S+){2}\s+(\S+)"),
        ("Peak working set at first paint (MiB)", "≤ 25 MB, below NSIS",
         r"peak working set at first frame \(MiB\)\s+(\S+)"),
    ]),
    ("idle", [PY, os.path.join(SOURCE_DIR, "bench", "app", "idle_bench.py"), BUILD] +
     (["10", "1"] if QUICK else []), [
        ("Idle on the welcome page: CPU ms, frames, timers, wake-ups", "0",
         r"^\s+1\s+(\S+)\s+\S+\s+\S+\s+\S+\s+cpu_us=\S+ (frames=\S+ messages=\S+ "
         r"timer_messages=\S+ ui_wakeups=\S+ worker_wakeups=\S+ mm_timers_started=\S+ "
         r"mm_timer_fires=\S+)"),
    ]),
    ("download", [PY, os.path.join(SOURCE_DIR, "bench", "net", "download_bench.py"), BUILD] +
     (["3"] if QUICK else []), [
        ("Download, moniker route (× bare URLDownloadToFileW)", "≥ 0.9",
         r"^moniker\s+\d+(?:\s+\S+){3}\s+bare_moniker\s+(\S+)"),
        ("Download, HttpClient route (× socket loop)", "≥ 0.9",
         r"^http_client\s+\d+(?:\s+\S+){3}\s+socket_loop\s+(\S+)"),
    ]),
    ("install", [PY, os.path.join(SOURCE_DIR, "bench", "app", "install_bench.py"), BUILD] +
     (["2"] if QUICK else []), [
        ("Whole installation, 64 MiB: framework share", "≤ 5 %",
         r"framework share \(total - floors\) / total: (\S+)"),
        ("  the same with the designed 1 s pause counted as a floor", "",
         r"with the fixed 1 s pause counted as a floor: (\S+)"),
    ]),
]


def run(name, command):
    os.makedirs(os.path.join(BUILD, "benchmarks"), exist_ok=True)
    out_path = os.path.join(BUILD, "benchmarks", name + ".txt")
    print(f"run_all: {name} ...", flush=True)
    result = subprocess.run(command, capture_output=True, text=True, errors="replace")
    with open(out_path, "w") as out:
        out.write(result.stdout + result.stderr)
    return result.stdout


def window_regex(pattern, output):
    """The installer's column of the window table is the first; its ratio follows the values."""
    header = next((line for line in output.splitlines() if "floor" in line and "/floor" in line),
                  "")
    columns = len([w for w in header.split() if "/" not in w])
    return pattern % columns if "%d" in pattern else pattern


def figures():
    rows = []
    for name, command, wanted in BENCHMARKS:
        output = run(name, command)
        for row, goal, pattern in wanted:
            if name == "window":
                pattern = window_regex(pattern, output)
            found = re.search(pattern, output, re.MULTILINE)
            if not found:
                value = "(not found: see the output)"
            elif name == "markup":  # the benchmark prints both speeds: ours over pugixml's
                value = f"{float(found.group(1)) / float(found.group(2)):.2f}"
            else:
                value = " ".join(found.groups())
            rows.append((row, value, goal, name))
    size = os.path.getsize(os.path.join(BUILD, "app", "KestrovaInstaller.exe"))
    rows.append(("Stripped executable with all skins (bytes)", f"{size:,}", "≤ 1,048,576", "size"))
    return rows


def write(rows):
    path = os.path.join(SOURCE_DIR, "docs", "benchmarks", "README.md")
    with open(path) as old:
        text = old.read()
    start = text.index("<!-- figures -->")
    end = text.index("<!-- /figures -->")
    table = ["<!-- figures -->",
             f"Last run {datetime.date.today().isoformat()}"
             f"{' (quick)' if QUICK else ''}; outputs in `build/benchmarks/`.", "",
             "| what | today | goal | benchmark |", "|---|---|---|---|"]
    table += [f"| {row} | {value} | {goal} | {name} |" for row, value, goal, name in rows]
    with open(path, "w") as new:
        new.write(text[:start] + "\n".join(table) + "\n" + text[end:])
    print("\n".join(table))


if __name__ == "__main__":
    subprocess.run(["cmake", "--build", BUILD, "--target", "task_bench", "markup_bench",
                    "repaint_floor", "layered_floor", "layered_floor_imports", "download_bench",
                    "install_floors", "KestrovaInstallerProbe", "skin_window_app",
                    "empty_nsis_installer"], check=True)
    write(figures())
