#!/usr/bin/env python3
"""Packs resources/ into the skin archive that the program carries as its THEME resource.

Entries are named "resources/..." with forward slashes, in sorted order, deflated at the
highest level, with a fixed time stamp and no directory entries or extra fields: every byte of
the archive is part of the download, and the same tree always gives the same archive.
"""
import os
import sys
import zipfile


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: pack-skin.py SOURCE_ROOT OUTPUT_ZIP")
    source_root, output = sys.argv[1], sys.argv[2]
    tree = os.path.join(source_root, "resources")
    paths = []
    for folder, dirs, files in os.walk(tree):
        dirs.sort()
        for name in sorted(files):
            paths.append(os.path.join(folder, name))
    temporary = output + ".tmp"
    with zipfile.ZipFile(temporary, "w") as archive:
        for path in paths:
            entry = os.path.relpath(path, source_root).replace(os.sep, "/")
            info = zipfile.ZipInfo(entry, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            with open(path, "rb") as source:
                archive.writestr(info, source.read(), compresslevel=9)
    os.replace(temporary, output)


if __name__ == "__main__":
    main()
