// The test host of the library's tests: the host of the basic instruments
// started in UTC with vi_trace and the trend viewer DataView joined to its
// run directory, a suite that
// shares one such host among its tests, and the trend of a running
// application found by name.
//
// Threads: the GUI thread (the test's). Errors: false with the reason in
// the host's Error.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "frame_host.h"
#include "qk_main/core.h"
#include "qk_serv/instrument_manager.h"
#include "section_compiler.h"
#include "vi_trace/trend.h"
#include "views/vdata.h"

namespace vi_trace_test {

// The DataView the trend viewer embeds beside them, in the registry of
// DataViews that the host's run directory lists.
inline constexpr char kViewerLibrary[] = "dv_trend.so";

inline bool StartTraceHost(vi_basic_test::CTestHost& host) {
  if (!vi_frame_test::StartInUtc(host, {"vi_trace.so"})) return false;
  std::filesystem::create_symlink(std::filesystem::path(QK_RUN_DIR) / kViewerLibrary, host.RunDir / kViewerLibrary);
  vdata::Init_();
  vdata::DataViewBase->Scan(host.RunDir.string());
  return true;
}

// The trend of that name in the running application (null: none, or not a trend).
inline vi_trace::CTrend* FindTrend(const char* name) {
  qk_vinst::CInstrument* i = vi_basic_test::FindInstrument(qk_main::PBackground, name);
  const qk::DWORD handle = qk_main::PInstrumentManager->GetClassHandle(5, "trend");
  return i != nullptr && qk::DWORD(i->ClassHandle) == handle ? static_cast<vi_trace::CTrend*>(i) : nullptr;
}

// A suite of tests on one host, started before its first test and let go
// after its last.
class CTraceHostSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gHost = new vi_basic_test::CTestHost;
    ASSERT_TRUE(StartTraceHost(*gHost)) << gHost->Error;
  }
  static void TearDownTestSuite() {
    delete gHost;
    gHost = nullptr;
  }
  static inline vi_basic_test::CTestHost* gHost = nullptr;
};

}  // namespace vi_trace_test
