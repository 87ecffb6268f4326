// The service module's initialiser, run in a fresh copy of the test
// program: the first call starts the modules it names (their call counters
// and the state they set show it), later calls change nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "qk_attr/attributes.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_panel/palette.h"
#include "qk_serv/module.h"

namespace {

// Exits 0 when every check held, else prints the first that failed.
void ServiceInitInFreshProcess() {
  auto check = [](bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "failed: %s\n", what);
    std::exit(1);
  };
  check(qk_serv::InitCallCount() == 0 && qk_serv_::InitCallCount() == 0, "nothing ran before");
  check(qk_keyw::InitCallCount() == 0, "keywords not started before");
  check(qk_pane_::ModeIcons[0] == nullptr, "no panel icons before");
  qk_main::ShowBubble = 0;  // the core's initialiser sets it
  qk_serv::Init_();
  check(qk_serv_::InitCallCount() == 1, "the second initialiser ran once");
  check(qk_keyw::InitCallCount() >= 1, "keywords started");
  check(qk_attr::InitCallCount() >= 1, "attributes started");
  check(qk_pane_::ModeIcons[0] != nullptr, "panel icons made");
  check(qk_main::ShowBubble == 1, "the core started");
  const qk::DWORD keywords = qk_keyw::InitCallCount();
  const qk::DWORD attributes = qk_attr::InitCallCount();
  qk_main::ShowBubble = 0;
  qk_serv::Init_();
  check(qk_serv::InitCallCount() == 2, "the second call counted");
  check(qk_keyw::InitCallCount() == keywords && qk_attr::InitCallCount() == attributes &&
            qk_serv_::InitCallCount() == 1,
        "the second call starts nothing");
  check(qk_main::ShowBubble == 0, "the core is not started again");
  std::exit(0);
}

TEST(ServiceModule, FirstInitializerCallStartsTheNamedModulesOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ServiceInitInFreshProcess(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
