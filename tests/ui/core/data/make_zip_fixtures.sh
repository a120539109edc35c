#!/usr/bin/env bash
# Makes ZIP archives of one small tree with several real archivers (Info-ZIP, Python's zipfile,
# 7-Zip, CMake), including stored and deflated entries, data descriptors, an empty file,
# directories, an archive comment that holds an end-record signature, and kinds we refuse
# (encrypted, ZIP64, Deflate64, BZip2). Usage: make_zip_fixtures.sh OUTPUT_DIR
set -euo pipefail
out=$(realpath -m "$1")
rm -rf "$out"
mkdir -p "$out/tree/skin/Public/CheckBox" "$out/tree/skin/empty_dir"
tree="$out/tree"
cd "$tree"

# Compressible text, incompressible bytes, an empty file and a mixed-case path.
for i in $(seq 1 400); do echo "<Control name=\"item_$i\" text=\"line $i\" width=\"$((i % 97))\"/>"; done \
  > skin/layout.xml
head -c 20000 /dev/urandom > skin/noise.bin
: > skin/empty.txt
printf 'STRING_OK=OK\nSTRING_CANCEL=Cancel\n' > skin/Public/CheckBox/Check.ini
printf '\xef\xbb\xbf<Global><Font name="system" size="12"/></Global>' > skin/bom.xml

cd "$tree"
files=(skin/layout.xml skin/noise.bin skin/empty.txt skin/Public/CheckBox/Check.ini skin/bom.xml)

# Info-ZIP: deflated (it stores what does not shrink), all stored, and streamed to a pipe
# (no seeking back, so sizes and CRCs go into data descriptors).
zip -q -X -r "$out/infozip_deflate.zip" skin
zip -q -X -r -0 "$out/infozip_stored.zip" skin
zip -q -X -r - skin | cat > "$out/infozip_stream.zip"
# Streaming stdin gives a ZIP64 entry named "-".
cat skin/layout.xml | zip -q - - | cat > "$out/infozip_stdin_zip64.zip"
zip -q -X -P secret "$out/infozip_encrypted.zip" "${files[@]}"

# 7-Zip: deflate, store, and two methods we do not read.
7z a -tzip -bd -bso0 -mx=9 "$out/7z_deflate.zip" skin
7z a -tzip -bd -bso0 -mx=0 "$out/7z_stored.zip" skin
7z a -tzip -bd -bso0 -mm=Deflate64 "$out/7z_deflate64.zip" "${files[@]}"
7z a -tzip -bd -bso0 -mm=BZip2 "$out/7z_bzip2.zip" "${files[@]}"

# CMake's archiver (what packs the program's own skin archive).
cmake -E tar cf "$out/cmake.zip" --format=zip skin

/usr/bin/python3 - "$out" "${files[@]}" <<'PY'
import io, sys, zipfile
out, files = sys.argv[1], sys.argv[2:]

class Unseekable(io.RawIOBase):
    """A write-only stream without tell/seek, as a pipe would be."""
    def __init__(self, path): self.f = open(path, "wb")
    def writable(self): return True
    def write(self, b): return self.f.write(b)
    def close(self): self.f.close(); super().close()

for name, method in (("python_deflate.zip", zipfile.ZIP_DEFLATED),
                     ("python_stored.zip", zipfile.ZIP_STORED)):
    with zipfile.ZipFile(f"{out}/{name}", "w", method) as z:
        z.write("skin/empty_dir")
        for f in files: z.write(f)
with zipfile.ZipFile(Unseekable(f"{out}/python_stream.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    for f in files: z.write(f)
# A comment that itself holds an end-record signature with a plausible comment length.
with zipfile.ZipFile(f"{out}/python_comment.zip", "w", zipfile.ZIP_DEFLATED) as z:
    for f in files: z.write(f)
    z.comment = b"PK\x05\x06" + b"\x00" * 16 + b"\x00\x00" + b" trailing comment"
PY

# 40 MiB of zeros deflates to about 40 KiB: more than we ever inflate for one entry.
/usr/bin/python3 - "$out" <<'PY'
import sys, zipfile
with zipfile.ZipFile(f"{sys.argv[1]}/bomb.zip", "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    z.writestr("zeros.bin", bytes(40 * 1024 * 1024))
    z.writestr("small.txt", b"small")
PY

# Images: a half-transparent PNG and a three-frame GIF (delays of 5, 2 and 20 hundredths).
mkdir -p "$out/images"
convert -size 4x3 xc:'#ff000080' "png32:$out/images/alpha.png"
convert -size 2x2 -delay 5 xc:red -delay 2 xc:lime -delay 20 xc:blue -loop 0 "$out/images/anim.gif"
printf 'not an image' > "$out/images/broken.png"
/usr/bin/python3 - "$out" <<'PY'
import sys, zipfile
out = sys.argv[1]
with zipfile.ZipFile(f"{out}/images.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.write(f"{out}/images/alpha.png", "resources/themes/default/public/checkbox/check.png")
    z.write(f"{out}/images/anim.gif", "resources/themes/default/basic/anim.gif")
    z.write(f"{out}/images/broken.png", "resources/themes/default/basic/broken.png")
PY
