// The data viewer's procedures called from a sequencer of a compiled
// application on the test host (UTC), their answers written to the log
// through core.DebugOutput: the paths of the visibility, texts and Y axes,
// the colours by name, the group change through OnGroupChanged (whose
// answer replaces the number asked for when it names a group), and the
// mode switch through OnModeChanged, the settings saved into the file and
// loaded back (by the procedures and by the menu's commands), and OnBlink
// on the runtime's blink steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "qk_main/core.h"
#include "test_host.h"
#include "vi_deview/chartwindow.h"
#include "vi_deview/viewer.h"
#include "golden_files.h"
#include "viewer_host.h"

namespace vi_deview_test {
namespace {

namespace fs = std::filesystem;
using namespace vi_deview;

class ViewerProceduresRun : public CPluginSuite {
 protected:
  static bool Logged(const std::string& line) {
    const auto& l = gHost->DebugLines;
    return std::find(l.begin(), l.end(), line) != l.end();
  }
};

TEST_F(ViewerProceduresRun, ProceduresAnswerInTheLog) {
  const fs::path folder = vi_basic_test::NewTempFolder("viewer_procedures");
  fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "procedures.qk", folder / "procedures.qk");
  ASSERT_TRUE(gHost->Run((folder / "procedures.qk").string())) << gHost->Error;
  ASSERT_TRUE(vi_basic_test::PumpUntil([] { return Logged("probe end"); }, 60000));
  auto* v = dynamic_cast<CViewer*>(vi_basic_test::FindInstrument(qk_main::PBackground, "dv"));
  ASSERT_NE(v, nullptr);

  // Values are written after two blanks, booleans in lower case.
  const std::vector<std::string> expected = {
      "mode [chart]",
      "legend  false",
      "print legend  false",
      "minor grid  true",
      "major grid  true",
      "four parts  false",
      "range from  0",
      "range to  100",
      "major incr  5",
      "unknown axis  0",
      "title 1 [Kotelna]",
      "title 3 []",
      "title []",
      "units [bar]",
      "tlak shown  false",
      "tlak log  true",
      "legend position  2",
      "major style [dash]",
      "t2 axis [Tlak]",
      "t1 axis [Teplota]",
      "t1 shown  true",
      "unknown group  false",
      "groups  3",
      // Colours by name: dotted names in any case, the single ones only as
      // written; the blink colour only with the blink flag.
      "legend paper  1193046",
      "title line 2  65280",
      "title text  0",
      "four parts colour  0",
      "title line 2 kept  65280",
      "grid  8421504",
      "axis texts  4210752",
      "background  12632256",
      "background in capitals  0",
      "blink background  16711680",
      "blink background without the flag  0",
      "blink legend  0",
      // OnGroupChanged answers 3 for 2: honoured.
      "OnGroupChanged  2",
      "asked 2, shown  3",
      // It answers 0 for 1: the number asked for stays.
      "OnGroupChanged  1",
      "asked 1, shown  1",
      // It answers 9, beyond the three groups: not honoured.
      "asked 2 again, shown  2",
      // A number beyond the groups changes nothing and raises no event.
      "asked 7, shown  2",
      "OnModeChanged  true",
      "OnModeChanged history  false",
      "mode  1",
      "OnModeChanged  false",
      "mode  0",
      // The settings saved with the major grid dashed, then changed, then loaded.
      "style changed [full]",
      "style loaded [dash]",
  };
  std::vector<std::string> missing;
  for (const std::string& e : expected)
    if (!Logged(e)) missing.push_back(e);
  EXPECT_TRUE(missing.empty());
  for (const std::string& m : missing) ADD_FAILURE() << "not logged: " << m;
  const auto& l = gHost->DebugLines;
  EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.rfind("OnGroupChanged", 0) == 0; }),
            3)
      << "one event for each group change asked for";
  if (::testing::Test::HasFailure())
    for (const std::string& s : l) ADD_FAILURE() << "log: " << s;

  // The section saved twice is in the file once, equal to its golden.
  const std::string saved = vi_basic_test::ReadFile(folder / "procedures.qks");
  std::size_t sections = 0;
  for (std::size_t at = saved.find("[dv]"); at != std::string::npos; at = saved.find("[dv]", at + 1)) ++sections;
  EXPECT_EQ(sections, 1u);
  const fs::path golden = fs::path(QK_TEST_DATA_DIR) / "golden" / "procedures.qks";
  if (UpdateGoldens()) {
    fs::copy_file(folder / "procedures.qks", golden, fs::copy_options::overwrite_existing);
  } else {
    EXPECT_EQ(saved, vi_basic_test::ReadFile(golden));
  }

  // A save that cannot be written answers false and leaves the old file;
  // without the file a load answers false and leaves the copy as it was.
  const std::string qks = (folder / "procedures.qks").string();
  v->chart.Grid.MajorLineStyle = 3;
  fs::create_directory(qks + ".$$$");  // the save's temporary name taken
  EXPECT_FALSE(v->SaveSettings());
  EXPECT_EQ(vi_basic_test::ReadFile(qks), saved);
  fs::remove(qks + ".$$$");
  EXPECT_TRUE(v->SaveSettings());
  EXPECT_NE(vi_basic_test::ReadFile(qks), saved);
  fs::remove(qks);
  {
    std::unique_ptr<CDataViewerChart> copy(v->chart.Clone());
    copy->Content = 0x5A;
    EXPECT_FALSE(v->LoadSettings(*copy));
    EXPECT_EQ(copy->Content, 0x5Au);
    copy->Done();
  }
  // The menu's and the tools' save and load commands do the same.
  const DWORD savedStyle = v->chart.Grid.MajorLineStyle;
  view::CEventHandler::Send(v, vcore::evCommand, cmSaveSettings);
  ASSERT_TRUE(fs::exists(qks)) << "saved by command 1235";
  v->chart.Grid.MajorLineStyle = savedStyle == 3 ? 1 : 3;
  view::CEventHandler::Send(v, vcore::evCommand, cmLoadSettings);
  EXPECT_TRUE(vi_basic_test::PumpUntil([&] { return v->chart.Grid.MajorLineStyle == savedStyle; }, 60000))
      << "loaded by command 1236";

  // The blink condition raised, the runtime's blink timer reaches OnBlink
  // with true and false in turn, starting with true.
  auto blinks = [] {
    std::vector<std::string> b;
    for (const std::string& s : gHost->DebugLines)
      if (s.rfind("OnBlink ", 0) == 0) b.push_back(s);
    return b;
  };
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return blinks().size() >= 5; }, 60000)) << blinks().size();
  const std::vector<std::string> b = blinks();
  for (std::size_t i = 0; i < b.size(); ++i)
    EXPECT_EQ(b[i], i % 2 == 0 ? "OnBlink  true" : "OnBlink  false") << "call " << i;

  // The viewer as the procedures left it.
  EXPECT_EQ(DWORD(v->chart.Legend.PaperColor), 1193046u);
  ASSERT_NE(v->chart.Axes, nullptr);
  ASSERT_NE(v->chart.Axes->Style, nullptr);
  EXPECT_EQ(DWORD(v->chart.Axes->Style->TextColor), 4210752u) << "kept in the axis list's style too";
  EXPECT_EQ(v->chart.Legend.Position, 2u);
  EXPECT_EQ(v->chart.Content & vchart::kContentLegend, 0u);
  EXPECT_EQ(v->chart.ViewMode, 0u);
  EXPECT_EQ(v->chart.ActiveGroup, 2u);
  gHost->Stop();
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace
}  // namespace vi_deview_test
