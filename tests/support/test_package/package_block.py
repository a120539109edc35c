#!/usr/bin/python3
"""Writes the behaviour block of the test package (package_behaviour.h has the layout).

  package_block.py SOURCE OUT [--size BYTES] [--delay-ms N] [--exit-code N] [--fail-runs N]
                   [--fail-code N] [--product-stays-ms N] [--channel TEXT]
                   [--config macro|no_macro|none] [--move-self 0|1]
  package_block.py --show FILE

SOURCE is the bare program image or a package written before (its old block and padding are
dropped). The package is padded to --size bytes (default 3 MiB + 64 KiB: the installer refuses
a package under 3 MiB). Tests import write_package() and read_behaviour() instead.
"""

import argparse
import struct
import sys

MAGIC = b"KTPKGEND"
FOOTER = struct.Struct("<8sII")  # magic, image size, block size
DEFAULT_SIZE = 3 * 1024 * 1024 + 64 * 1024
PADDING = b"Kestrova test package padding.\n"
DEFAULTS = {"delay_ms": 0, "exit_code": 0, "fail_runs": 0, "fail_code": 1, "product_stays_ms": 0,
            "channel": "default", "config": "macro", "move_self": 0}


def split_package(data):
    """(program image, block text or None) of a package or bare image."""
    if len(data) >= FOOTER.size:
        magic, image_size, block_size = FOOTER.unpack(data[-FOOTER.size:])
        if magic == MAGIC and image_size + block_size + FOOTER.size <= len(data):
            return data[:image_size], data[-FOOTER.size - block_size:-FOOTER.size].decode("utf-8")
    return data, None


def block_text(behaviour):
    unknown = set(behaviour) - set(DEFAULTS)
    if unknown:
        raise ValueError("unknown behaviour: %s" % ", ".join(sorted(unknown)))
    settings = dict(DEFAULTS, **behaviour)
    if any("\n" in str(value) or "\r" in str(value) for value in settings.values()):
        raise ValueError("a behaviour value is one line")
    return "".join("%s=%s\n" % (key, settings[key]) for key in DEFAULTS)


def write_package(source, out, size=DEFAULT_SIZE, **behaviour):
    """Writes a package with the given behaviour (keys of DEFAULTS) to `out`; returns its size."""
    with open(source, "rb") as data:
        image, _ = split_package(data.read())
    block = block_text(behaviour).encode("utf-8")
    padding = size - len(image) - len(block) - FOOTER.size
    if padding < 0:
        raise ValueError("a package of %d bytes cannot hold its image and block" % size)
    pad = (PADDING * (padding // len(PADDING) + 1))[:padding]
    with open(out, "wb") as package:
        package.write(image + pad + block + FOOTER.pack(MAGIC, len(image), len(block)))
    return size


def read_behaviour(path):
    """The behaviour block of a package as a dict of texts; None when it has none."""
    with open(path, "rb") as data:
        _, text = split_package(data.read())
    if text is None:
        return None
    return dict(line.split("=", 1) for line in text.splitlines() if line)


def main():
    parser = argparse.ArgumentParser(description="writes the test package's behaviour block")
    parser.add_argument("source", nargs="?")
    parser.add_argument("out", nargs="?")
    parser.add_argument("--show", metavar="FILE", help="print the block of a package")
    parser.add_argument("--size", type=int, default=DEFAULT_SIZE)
    for key, value in DEFAULTS.items():
        number = lambda text: int(text, 0)  # exit codes read well in hexadecimal: 0xC000000D
        parser.add_argument("--" + key.replace("_", "-"), dest=key, type=number if isinstance(value, int) else str)
    args = parser.parse_args()
    if args.show:
        behaviour = read_behaviour(args.show)
        print("no behaviour block" if behaviour is None else
              "\n".join("%s=%s" % item for item in behaviour.items()))
        return 0 if behaviour is not None else 1
    if not (args.source and args.out):
        parser.error("SOURCE and OUT are needed")
    behaviour = {key: getattr(args, key) for key in DEFAULTS if getattr(args, key) is not None}
    write_package(args.source, args.out, args.size, **behaviour)
    return 0


if __name__ == "__main__":
    sys.exit(main())
