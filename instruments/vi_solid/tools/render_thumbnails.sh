#!/usr/bin/env bash
# Renders the palette thumbnails of the basic 3D instruments: the run test
# draws each variant (the two looks of the pointer, the LED and the segment
# display, the graph's six, the chart's twelve and the poster's two) in a view of its own at the thumbnail's size on llvmpipe and
# writes the pictures as its goldens thumbnail_NNN.png; they are copied into pictures/ as pictureNNN.png, the
# "JPEGBinary" resource NNN the build stores as JPEG. Run it from the clone
# after changing a look, with the test build made (scripts/test), and look
# at the pictures:
#   instruments/vi_solid/tools/render_thumbnails.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
build="${1:-$root/build-test}"
export QK_HEADLESS=1 QT_QPA_PLATFORM=offscreen QK_START_ANSWER=cancel
export ASAN_OPTIONS="detect_leaks=0:intercept_tls_get_addr=0"
QK_UPDATE_GOLDEN=1 "$build/tests/test_vi_solid" --gtest_filter='*.PaletteThumbnails*'
# (125 is the poster's built-in picture, drawn by tools/draw_board.py.)
for id in $(seq 101 124) 126 127; do
  cp "$here/../tests/data/golden/thumbnail_$id.png" "$here/../pictures/picture$id.png"
done
