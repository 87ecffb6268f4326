// The procedure module's initialiser, run in a fresh copy of the test
// program: the first call starts the modules it names, later calls change
// nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "qk_attr/attributes.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_proc/module.h"

namespace {

void ProcedureInitInFreshProcess() {
  auto check = [](bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "failed: %s\n", what);
    std::exit(1);
  };
  check(qk_proc::InitCallCount() == 0 && qk_keyw::InitCallCount() == 0 && qk_attr::InitCallCount() == 0,
        "nothing ran before");
  qk_main::ShowBubble = 0;  // the core's initialiser sets it
  qk_proc::Init_();
  check(qk_keyw::InitCallCount() >= 1, "keywords started");
  check(qk_attr::InitCallCount() >= 1, "attributes started");
  const qk::DWORD attributes = qk_attr::InitCallCount();
  check(qk_main::ShowBubble == 1, "the core started");
  const qk::DWORD keywords = qk_keyw::InitCallCount();
  qk_main::ShowBubble = 0;
  qk_proc::Init_();
  check(qk_proc::InitCallCount() == 2, "the second call counted");
  check(qk_keyw::InitCallCount() == keywords && qk_attr::InitCallCount() == attributes, "the second call starts nothing");
  check(qk_main::ShowBubble == 0, "the core is not started again");
  std::exit(0);
}

TEST(ProcedureModule, FirstInitializerCallStartsTheNamedModulesOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ProcedureInitInFreshProcess(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
