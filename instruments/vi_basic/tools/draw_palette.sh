#!/usr/bin/env bash
# Paints the pictures of the palette pages anew (vi_basic_/palette): each
# variant as the instrument paints it, taken by the palette tests with
# QK_UPDATE_GOLDEN=1 from the ASan build of scripts/test. Run it after
# changing how an instrument with a palette page paints, then build again:
# the build stores the pictures as the library's JPEG resources.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
build="${QK_BUILD_DIR:-$root/build-test}"
cmake --build "$build" --target test_vi_basic
ASAN_OPTIONS=detect_leaks=0 QK_UPDATE_GOLDEN=1 QT_QPA_PLATFORM=offscreen QK_HEADLESS=1 \
  "$build/tests/test_vi_basic" --gtest_filter='*Palette*.Pictures*'
