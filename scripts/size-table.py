#!/usr/bin/env python3
"""Prints what the installer's bytes are made of: a Markdown table of the loaded sections' sizes
by library (and the largest objects within each), from a GNU ld map file.

Usage: size-table.py MAP_FILE [STRIPPED_EXE] [--objects N]
Link with -Wl,-Map=FILE to get the map (scripts/size-report.sh does the whole job).
"""

import collections
import os
import re
import sys

# Output sections that take space in the file; .bss and the debug sections do not.
COUNTED = (".text", ".data", ".rdata", ".eh_frame", ".rsrc", ".idata", ".CRT", ".tls", ".reloc")

INPUT_LINE = re.compile(r"^ (\S+)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")


def owner(path):
    """(library, object) an input file belongs to: the archive, or the folder of an object."""
    match = re.match(r"^(.*?)\((.*)\)$", path)
    if match:
        return os.path.basename(match.group(1)), match.group(2)
    parts = path.replace("\\", "/").split("/")
    if "CMakeFiles" in parts:  # an object of one of our own targets
        target = parts[parts.index("CMakeFiles") + 1].replace(".dir", "")
        return target, parts[-1]
    return os.path.basename(path), os.path.basename(path)


def read_map(path):
    sizes = collections.Counter()
    by_object = collections.defaultdict(collections.Counter)
    section, pending = None, None
    with open(path, errors="replace") as lines:
        for line in lines:
            line = line.rstrip("\n")
            top = re.match(r"^(\.\w+|/DISCARD/)\s", line) or re.match(r"^(\.\w+)$", line)
            if top:
                section = top.group(1)
                continue
            if section not in COUNTED:
                continue
            if pending is None and re.match(r"^ \S+$", line):
                pending = line.strip()  # a long input-section name alone on its line
                continue
            match = INPUT_LINE.match(line)
            pending = None
            if not match or match.group(4).startswith("load address"):
                continue
            size = int(match.group(3), 16)
            if size == 0 or match.group(4).startswith("*"):
                continue
            source = match.group(4).strip()
            if source.startswith("LONG ") or source.startswith("BYTE "):
                continue  # linker-script fillers, not input
            library, obj = owner(source)
            if library == "dll stuff":  # what the linker calls the import tables it builds
                library = obj = "import tables"
            sizes[library] += size
            by_object[library][obj] += size
    return sizes, by_object


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    top_objects = 3
    if "--objects" in argv:
        i = argv.index("--objects")
        top_objects = int(argv[i + 1])
        del argv[i:i + 2]
    sizes, by_object = read_map(argv[1])
    total = sum(sizes.values())
    print("| library | KiB | share | largest parts (KiB) |")
    print("|---|---:|---:|---|")
    for library, size in sizes.most_common():
        parts = ", ".join(f"{obj} {n / 1024:.1f}"
                          for obj, n in by_object[library].most_common(top_objects))
        print(f"| {library} | {size / 1024:.1f} | {100 * size / total:.1f} % | {parts} |")
    print(f"| **sections in all** | **{total / 1024:.1f}** | | |")
    if len(argv) > 2:
        print(f"\nStripped executable: {os.path.getsize(argv[2])} bytes "
              f"({os.path.getsize(argv[2]) / 1024:.1f} KiB; the rest is headers and alignment).")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
