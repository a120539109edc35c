#!/usr/bin/env bash
# Renders the skin images from their sources in art/skin/ into the three theme folders
# (resources/themes/default at 100 %, default-hdpi at 125 %, default-xhdpi at 150 %), shrinks
# them, and copies the skin files of themes/default (global.xml, basic.xml, msgbox.xml,
# shadow.xml: the masters) into the other two folders, which carry the same files.
# The rendered images are committed: the build itself needs none of these tools.
# Needs python3-pil and optipng (scripts/setup.sh installs them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
themes="$root/resources/themes"

# Debian's own interpreter: the distribution's PIL is installed for it, not for others.
/usr/bin/python3 "$root/art/skin/draw_skin.py" "$themes"

for folder in default-hdpi default-xhdpi; do
  for file in global.xml basic/basic.xml msgbox/msgbox.xml shadow/shadow.xml; do
    mkdir -p "$(dirname "$themes/$folder/$file")"
    cp "$themes/default/$file" "$themes/$folder/$file"
  done
done

mapfile -t pngs < <(find "$themes" -name '*.png' | sort)
optipng -quiet -o5 -strip all "${pngs[@]}"
echo "render-skin: ${#pngs[@]} images, $(cat "${pngs[@]}" | wc -c) bytes"
