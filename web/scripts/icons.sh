#!/usr/bin/env bash
# Draws every raster icon of the site from the one vector logo, web/public/favicon.svg:
# favicon.ico (48 px), favicon.png (192 px), favicon-48x48/96x96/192x192/512x512.png and
# apple-touch-icon.png (180 px, on the brand blue, since phones fill transparency with black).
# Also the one raster store badge, badges/google-play.png, from scripts/badges/google-play.svg (our
# own plain text badge; its transparent border is what the footer's negative margins take back).
# Run it after changing the logo and commit what it writes. Needs rsvg-convert and icotool
# (Debian: apt-get install librsvg2-bin icoutils). The outputs are plain files under web/public;
# this script is not part of the build and is not served.
set -euo pipefail
public="$(cd "$(dirname "$0")/../public" && pwd)"
source_svg="$public/favicon.svg"
for tool in rsvg-convert icotool; do
  command -v "$tool" >/dev/null || { echo "icons.sh needs $tool (apt-get install librsvg2-bin icoutils)"; exit 1; }
done

draw() {  # draw SIZE OUT [BACKGROUND]
  local args=(--width "$1" --height "$1" --keep-aspect-ratio)
  [ -n "${3:-}" ] && args+=(--background-color "$3")
  rsvg-convert "${args[@]}" "$source_svg" -o "$2"
}

for size in 48 96 192 512; do
  draw "$size" "$public/favicon-${size}x${size}.png"
done
cp "$public/favicon-192x192.png" "$public/favicon.png"
draw 180 "$public/apple-touch-icon.png" "#3a86ff"
icotool --create --output "$public/favicon.ico" "$public/favicon-48x48.png"
mkdir -p "$public/badges"
rsvg-convert --height 106 --keep-aspect-ratio "$(dirname "$0")/badges/google-play.svg" -o "$public/badges/google-play.png"
echo "icons written to $public"
