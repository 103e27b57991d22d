#!/bin/sh
# Renders the window icon from its drawing into the PNG sizes the program
# carries. Needs ImageMagick; run it after changing orbilog.svg.
set -e
cd "$(dirname "$0")"
for size in 16 32 48 256; do
  convert -background none -density 384 orbilog.svg -resize "${size}x${size}" -strip "orbilog-${size}.png"
done
