// The test host of vi_textkit's tests: the frame libraries' fixtures
// (frame_fixtures.h) with vi_textkit joined to the host's run directory.
//
// Threads: the GUI thread (the test's). Errors: false with the reason.
#pragma once

#include <string>

#include "frame_fixtures.h"

namespace vi_textkit_test {

using vi_frame_test::ExpectGoldenLines;
using vi_frame_test::PlaceFixture;
using vi_frame_test::RunUntilEnd;

// The host started with vi_textkit beside vi_basic.
inline bool StartHost(vi_basic_test::CTestHost& host, std::string& error) {
  return vi_frame_test::StartWithLibraries(host, {"vi_textkit.so"}, error);
}

}  // namespace vi_textkit_test
