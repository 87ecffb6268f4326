#!/usr/bin/env bash
# Renders the palette thumbnails of the 3D model instruments: the run
# tests draw each variant (the ventilator's four looks, the mixer's five,
# the shape's ten kinds, the gauge's four, the tank's eight looks, the
# bend's three looks in three profiles, the flange, the valve's three
# looks, the two pipes static and animated, the elbow in three thicknesses
# static and animated) in a view of its own at the thumbnail's size on
# llvmpipe and writes the pictures as its goldens thumbnail_NNN.png;
# they are copied into pictures/ as pictureNNN.png, the "JPEGBINARY"
# resource NNN the build stores as JPEG. Run it from the clone after
# changing a look, with the test build made (scripts/test), and look at the
# pictures:
#   instruments/vi_models/tools/render_thumbnails.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
build="${1:-$root/build-test}"
export QK_HEADLESS=1 QT_QPA_PLATFORM=offscreen QK_START_ANSWER=cancel
export ASAN_OPTIONS="detect_leaks=0:intercept_tls_get_addr=0"
QK_UPDATE_GOLDEN=1 "$build/tests/test_vi_models" --gtest_filter='*PaletteThumbnail*' || true
for id in $(seq 200 203) $(seq 210 214) $(seq 220 229) $(seq 230 237) $(seq 240 248) 252 262 265 266 267 $(seq 270 275) 280 281 282 $(seq 290 293); do
  cp "$here/../tests/data/golden/thumbnail_$id.png" "$here/../pictures/picture$id.png"
done
