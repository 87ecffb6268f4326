// The test host of vi_system's tests: the frame libraries' fixtures
// (frame_fixtures.h) with vi_system joined to the host's run directory.
//
// Threads: the GUI thread (the test's). Errors: false with the reason.
#pragma once

#include <string>

#include "frame_fixtures.h"

namespace vi_system_test {

using vi_frame_test::ExpectGoldenLines;
using vi_frame_test::PlaceFixture;
using vi_frame_test::RunUntilEnd;

// The host started with vi_system beside vi_basic.
inline bool StartHost(vi_basic_test::CTestHost& host, std::string& error) {
  return vi_frame_test::StartWithLibraries(host, {"vi_system.so"}, error);
}

}  // namespace vi_system_test
