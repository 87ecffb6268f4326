// A test run in a process of its own. A test that needs settings of its
// own (settings.h) cannot change them in a test program whose system keeps
// threads from case to case; it starts again in a fresh copy of the test
// program that runs only it, where no thread of the system runs yet when
// it makes its settings:
//
//   class DbReads : public testkit::TOwnProcessTest {   // a fixture
//     CTempHome home;   // its settings, made in the copy, alone
//     ...
//   };
//   TEST(Zone, ...) { if (!testkit::RunInOwnProcess()) return; ... }
//   TEST_F(TrayMenu, ...) {          // settings the copy starts with
//     if (!testkit::RunInOwnProcess({{"QK_MSGBOX_ANSWERS", "no,yes"}})) return;
//     ...
//   }
//
// A fixture built on TOwnProcessTest is built only in the copy: in the
// test program its constructor runs the copy, notes the test as skipped
// there (the copy's result is the test's) and ends the construction with
// the framework's own exception of a result already reported, so that none
// of the fixture's members is made.
//
// RunInOwnProcess answers true in the copy, where the test goes on. In the
// test program it starts the copy (the program itself, filtered to the
// current test, its output on the program's own), waits for it and
// answers false: the copy's failure, or a copy that did not run the test,
// is this test's failure, and the copy's skip this test's skip with the
// copy's reason (read from the copy's own report). The copy's environment
// is the program's, with the mark of the test it runs, without the
// framework's sharding settings and with a report of its own in a
// temporary file.
//
// Threads: the test's own thread. Errors: test failures (a copy that
// cannot start, fails, is killed or runs no such test).
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testkit/settings.h"

namespace testkit {

// The mark of a copy, in its environment: the full name of the test it runs.
inline constexpr char kOwnProcessSetting[] = "QK_TEST_OWN_PROCESS";

// The skip message of a fixture whose test ran in its copy.
inline constexpr char kRanInOwnProcess[] = "ran in a process of its own (its result is above)";

// True when this process is the copy that runs the current test alone.
bool InOwnProcess();

// True in the copy; in the test program, runs the copy and answers false.
// The copy starts with the settings given (a test whose fixture starts
// the system's threads gets its settings so, before the fixture is made);
// in the copy they are checked.
bool RunInOwnProcess(const TSettingList& settings = {});

// The base of a fixture whose every test runs in its own process; the
// copy starts with the settings given.
class TOwnProcessTest : public ::testing::Test {
 protected:
  TOwnProcessTest() : TOwnProcessTest(TSettingList{}) {}
  explicit TOwnProcessTest(const TSettingList& settings);

  TScopedSettings Settings;  // more of the test's own, while it is alone
};

}  // namespace testkit
