// The test host of the basic instruments: a panel application with a
// sequencer runs on the real compiler and kernel with vi_basic known to
// the instrument manager; its debug lines come in order and its panel's
// picture equals its golden.
#include <gtest/gtest.h>

#include <string>

#include "golden_files.h"
#include "qk_serv/instrument_manager.h"
#include "test_host.h"

namespace {

TEST(TestHost, APanelApplicationRunsItsSequencerAndShowsItsPanel) {
  vi_basic_test::CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_NE(qk_main::PInstrumentManager, nullptr);
  EXPECT_NE(qk_main::PInstrumentManager->GetClassHandle(10, "tab_switch"), qk_serv::kNoClassHandle)
      << "the manager knows the library's classes from the host's map";
  ASSERT_TRUE(host.Run("panel_sequencer.qk")) << host.Error;
  ASSERT_TRUE(host.WaitForDebugLines(3)) << host.DebugLines.size();
  EXPECT_EQ(host.DebugLines[0], "krok č.  1");
  EXPECT_EQ(host.DebugLines[1], "krok č.  2");
  EXPECT_EQ(host.DebugLines[2], "krok č.  3");
  qk_vinst::CInstrument* main = host.TopInstrument("main");
  ASSERT_NE(main, nullptr);
  ExpectGolden("panel_sequencer", vtest::WindowImage(main));
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
}

}  // namespace
