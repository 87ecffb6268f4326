// The test host with the libraries of the frame: after they join its run
// directory the manager knows their classes beside the basic ones, and the
// host compiles and runs an application as before.
#include <gtest/gtest.h>

#include <cstring>

#include "frame_host.h"
#include "qk_err/record.h"

namespace {

TEST(FrameHost, LibrariesAddedToTheRunDirectoryAreKnownAndApplicationsRun) {
  vi_basic_test::CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  std::string error;
  ASSERT_TRUE(vi_frame_test::AddLibraries(host, {"vi_textkit.so", "vi_system.so"}, error)) << error;
  qk_serv::CInstrumentManager* manager = qk_main::PInstrumentManager;
  for (const char* name : {"string_display", "string_switch", "keyboard", "text_scanner", "meter", "tab_switch"})
    EXPECT_NE(manager->GetClassHandle(qk::DWORD(std::strlen(name)), name), qk_serv::kNoClassHandle) << name;
  EXPECT_EQ(manager->GetClassHandle(3, "crt"), qk_serv::kNoClassHandle) << "only the libraries added";
  ASSERT_TRUE(host.Run("sequencer.qk")) << host.Error;
  ASSERT_TRUE(host.WaitForDebugLines(2)) << host.DebugLines.size();
  EXPECT_EQ(host.DebugLines[0], "step  1");
  EXPECT_EQ(host.DebugLines[1], "step  2");
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
}

}  // namespace
