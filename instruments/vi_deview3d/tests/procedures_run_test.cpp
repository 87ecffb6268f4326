// The 3D data viewer's procedures called from a sequencer of a compiled
// application on the test host (UTC), reading its history from SQLite:
// their answers written to the log through core.DebugOutput (the chart
// types by word, the Y axis' clamps, paths in either case and of four
// parts, the series' widths and colours with their fallbacks, a 3D method
// through the viewer), and the group and time window the changes left.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "qk_main/core.h"
#include "section_compiler.h"
#include "vi_deview3d/viewer.h"
#include "viewer_host.h"

namespace vi_deview3d_test {
namespace {

namespace fs = std::filesystem;
using namespace vi_deview3d;

constexpr int kRunWaitMs = 180000;

class ViewerProceduresRun : public CPluginSuite {
 protected:
  static bool Logged(const std::string& line) {
    const auto& l = gHost->DebugLines;
    return std::find(l.begin(), l.end(), line) != l.end();
  }
  static std::string After(const std::string& prefix) {
    for (const std::string& s : gHost->DebugLines)
      if (s.rfind(prefix, 0) == 0) return s.substr(prefix.size());
    return "<none>";
  }
};

TEST_F(ViewerProceduresRun, ProceduresAnswerInTheLog) {
  const fs::path folder = vi_basic_test::NewTempFolder("viewer3d_procedures");
  fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "run" / "procedures.qk", folder / "procedures.qk");
  ASSERT_TRUE(gHost->Run((folder / "procedures.qk").string())) << gHost->Error;
  ASSERT_TRUE(vi_basic_test::PumpUntil([] { return Logged("late end"); }, kRunWaitMs));
  auto* v = dynamic_cast<CViewer*>(vi_basic_test::FindInstrument(qk_main::PBackground, "dv"));
  ASSERT_NE(v, nullptr);

  // Values follow two blanks, booleans in lower case.
  const std::vector<std::string> expected = {
      "chart type  4",
      "chart name [cone]",
      "chart type of true  4",
      "range from  100",  // clamped to range_to
      "range to  100",    // clamped to range_from
      "three part pair  0",
      "title [Kotelna]",
      "four parts []",
      "title kept [Kotelna]",
      "b width  3",
      "a width  5",
      "b width in first  0",  // no such entry
      "width of no group  2",
      "colour of no group  16711680",
      "b colour  16711680",  // red 0, green 0, blue 255 as the framework stores it
      "b shown  true",
      "b in first  false",
      "groups  2",
      "group 2 [first]",
      "group 3 []",
      "space x  240",  // the 3D base answers: the space is twice kSpaceX wide
      "zone [utc]",
      "OnGroupChanged  2",
      "group  2",
      "window  120",
      "grid  4",
      "first sample  true",
  };
  std::vector<std::string> missing;
  for (const std::string& e : expected)
    if (!Logged(e)) missing.push_back(e);
  for (const std::string& m : missing) ADD_FAILURE() << "not logged: " << m;
  if (!missing.empty())
    for (const std::string& s : gHost->DebugLines) ADD_FAILURE() << "log: " << s;
  EXPECT_EQ(v->chart.Options.ChartType, kChartCone);
  EXPECT_EQ(v->chart.TimeZone, 1u);

  // The group change the sequencer asked for was made (at once or after
  // the read it met) and nothing waits any more.
  EXPECT_EQ(v->chart.ActiveGroup, 2u);
  EXPECT_EQ(v->requestQueue->first, nullptr);
  gHost->Stop();
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace
}  // namespace vi_deview3d_test
