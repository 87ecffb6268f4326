#!/usr/bin/env bash
# Renders the palette pictures of the surface effects: the run test draws
# each variant (the fluid poster's five looks, the metaballs' two modes,
# the water's four modes, which the flag's page shows too) in a view of its own at the
# thumbnail's size on llvmpipe after a fixed number of timer steps and
# writes the pictures as its goldens thumbnail_NNN.png; they are copied
# into pictures/ as pictureNNN.png, the "JPEGBINARY" resource NNN the build
# stores as JPEG. Run it from the clone after changing a look, with the
# test build made (scripts/test), and look at the pictures:
#   instruments/vi_solidkit/tools/render_thumbnails.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
build="${1:-$root/build-test}"
export QK_HEADLESS=1 QT_QPA_PLATFORM=offscreen QK_START_ANSWER=cancel
export ASAN_OPTIONS="detect_leaks=0:intercept_tls_get_addr=0"
QK_UPDATE_GOLDEN=1 "$build/tests/test_vi_solidkit" --gtest_filter='*PaletteThumbnails*' || true
for id in $(seq 107 110) $(seq 114 120); do
  cp "$here/../tests/data/golden/thumbnail_$id.png" "$here/../pictures/picture$id.png"
done
