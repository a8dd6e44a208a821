#!/usr/bin/env bash
# Makes the README's pictures of the default level again: the map and the camera rig plot as
# umbrix writes them (SVG), and each as PNG for pages that show no SVG. Needs a built umbrix
# (./dev.sh run builds one) and rsvg-convert (Debian librsvg2-bin); umbrix itself does not.
#   docs/make-pictures.sh [UMBRIX]
set -euo pipefail
cd "$(dirname "$0")"
umbrix=${1:-../build-dev/bin/umbrix}
command -v rsvg-convert > /dev/null || { echo "make-pictures.sh: needs rsvg-convert (apt-get install librsvg2-bin)" >&2; exit 1; }
"$umbrix" --quiet --map default-map.svg --plot default-rig.svg > /dev/null
"$umbrix" --quiet --seconds 4 --plot default-rig-first-moves.svg --plot-to 3.5 > /dev/null
for picture in default-map default-rig default-rig-first-moves; do
    rsvg-convert --background-color=white -o "$picture.png" "$picture.svg"
done
