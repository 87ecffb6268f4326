// The generated application source: golden files, byte for byte in code
// page 1250 with CR LF (QK_UPDATE_GOLDEN=1 writes them anew), for the
// defaults and the configurations, methods and placements that change the
// text; the number forms; apostrophes in texts; the skeleton; and the
// write error's message.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "golden_files.h"
#include "qk/cp1250.h"
#include "qkw_newa/wizard.h"
#include "rtbase/file.h"
#include "views/view.h"

using namespace qk::literals;
using namespace qkw_newa;

namespace generator_tests {

namespace fs = std::filesystem;

// Turns option sets into source text and compares the bytes with stored files or with expected
// lines. Generate sends the text through a real file, so the tests see what CLineWriter puts on
// disk, line ends included. Tests that write a full application call FitPanels first, so that the
// panel list agrees with PanelCount. The golden table covers whole sources, while the other tests
// pin single values, number forms, quoting, the skeleton and the failure message.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The source of the options, written through the generator into a file.
std::string Generate(TApplicationOptions& o) {
  // The process number keeps parallel test processes apart. Within one process the same path is
  // used again, so each call removes its file before returning.
  const fs::path file = fs::temp_directory_path() / ("qkw_newa_gen_" + std::to_string(::getpid()) + ".qk");
  rtbase::HFILE h = rtbase::FileCreate(qk::DWORD(file.string().size()), file.c_str(), rtbase::FILE_SHARE_WRITE_);
  // EXPECT is used because ASSERT needs a function returning void, and this one returns the text.
  EXPECT_NE(rtbase::INVALID_FILE, h);
  CLineWriter out(h);
  WriteApplication(o, out);
  EXPECT_EQ(0u, out.Error());
  // Closed before reading, so that the file is read back with no writer still holding it.
  rtbase::FileClose(h);
  std::string text = ReadBytes(file);
  fs::remove(file);
  return text;
}

// A configuration of the golden table: its name and what it changes.
struct TGoldenCase {
  // Also the stem of the golden file and the trace label, so renaming a case means renaming its
  // file.
  const char* name;
  // Applied to freshly constructed options, so a case lists just its differences from the
  // defaults.
  std::function<void(TApplicationOptions&)> set;
  bool hotKeys;  // writes a keyboard
};

// A new case needs its own golden file, or the comparison test stops at it. The last value follows
// the switching method: the methods with keys expect a keyboard, while smAreas, smTabs, smToggle,
// smButtons and the configurations without a panel choice do not.
const TGoldenCase kGoldenCases[] = {
    {"defaults", [](TApplicationOptions&) {}, true},
    {"data_driven", [](TApplicationOptions& o) { o.RealTime = 0; }, true},
    {"single_panel", [](TApplicationOptions& o) { o.PanelConfig = pcSinglePanel; }, false},
    {"config2_screen_taskbar1",
     [](TApplicationOptions& o) {
       o.PanelConfig = pcWithoutChoice;
       o.MainPanelStyle = psWholeScreen;
       o.TaskbarMode = tbUnder;
       o.MainPanelInWindow = 0;
     },
     false},
    {"config2_screen_taskbar3_noresize",
     [](TApplicationOptions& o) {
       o.PanelConfig = pcWithoutChoice;
       o.MainPanelStyle = psWholeScreen;
       o.TaskbarMode = tbOutside;
     },
     false},
    {"config2_screen_taskbar3_resize",
     [](TApplicationOptions& o) {
       // The same settings as the case before except for NoResize, so a difference between the two
       // golden files comes from that option alone.
       o.PanelConfig = pcWithoutChoice;
       o.MainPanelStyle = psWholeScreen;
       o.TaskbarMode = tbOutside;
       o.NoResize = 0;
     },
     false},
    {"menu_left",
     [](TApplicationOptions& o) {
       o.SwitchMethod = smMenuAndKeys;
       o.ControlsPlacement = cpLeft;
     },
     true},
    {"toggle_right", [](TApplicationOptions& o) { o.SwitchMethod = smToggleAndKeys; }, true},
    {"buttons_bottom",
     [](TApplicationOptions& o) {
       o.SwitchMethod = smButtonsAndKeys;
       o.ControlsPlacement = cpBottom;
     },
     true},
    {"areas_keys", [](TApplicationOptions& o) { o.SwitchMethod = smAreasAndKeys; }, true},
    {"areas", [](TApplicationOptions& o) { o.SwitchMethod = smAreas; }, false},
    {"areas_narrow",
     [](TApplicationOptions& o) {
       o.SwitchMethod = smAreas;
       o.MainPanelWidth = 50;
       // Too narrow for a window with a frame.
       o.MainPanelInWindow = 0;
     },
     false},
    {"tabs_top",
     [](TApplicationOptions& o) {
       o.SwitchMethod = smTabs;
       o.ControlsPlacement = cpTop;
     },
     false},
    {"toggle_top",
     [](TApplicationOptions& o) {
       o.SwitchMethod = smToggle;
       o.ControlsPlacement = cpTop;
     },
     false},
    {"buttons_left",
     [](TApplicationOptions& o) {
       o.SwitchMethod = smButtons;
       o.ControlsPlacement = cpLeft;
     },
     false},
    {"panels_48", [](TApplicationOptions& o) { o.PanelCount = 48; }, true},
    {"no_async_events",
     [](TApplicationOptions& o) {
       o.SwitchMethod = smTabs;
       o.NoAsyncEventsAtInit = 1;
     },
     false},
    {"selector_step",
     [](TApplicationOptions& o) {
       o.SwitchMethod = smTabs;
       // A fractional step checks that the value reaches the source as a real with its decimal
       // part.
       o.SelectorStep = 0.5;
     },
     false},
    {"screen_tabs_bottom_resize",
     [](TApplicationOptions& o) {
       o.SwitchMethod = smTabs;
       o.MainPanelStyle = psWholeScreen;
       o.TaskbarMode = tbAbove;
       o.NoResize = 0;
       o.ControlsPlacement = cpBottom;
     },
     false},
};

class Generator : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so the view library is ready before options or a
  // wizard are built.
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
};

// The options of a golden case with page 5's default panels.
void Prepare(const TGoldenCase& c, TApplicationOptions& o) {
  // The case is applied before the panels are fitted because it may change PanelCount, as
  // panels_48 does. In the other order the list would still have the default length.
  c.set(o);
  FitPanels(o.Panels, o.PanelCount);
}

TEST_F(Generator, SourcesEqualTheirGoldens) {
  for (const TGoldenCase& c : kGoldenCases) {
    SCOPED_TRACE(c.name);
    TApplicationOptions o;
    Prepare(c, o);
    const std::string text = Generate(o);
    const fs::path golden = fs::path(QK_TEST_DATA_DIR) / "golden" / (std::string(c.name) + ".qk");
    // In update mode the text is written as the new golden and the checks below are skipped for
    // that case, so a normal run afterwards is needed to test the line ends and the keyboard.
    if (UpdateGoldens()) {
      // Binary mode keeps the CR LF pairs as generated on platforms that translate line ends.
      std::ofstream(golden, std::ios::binary) << text;
      continue;
    }
    // A missing golden ends the whole test, so the cases after it are not compared in that run.
    ASSERT_TRUE(fs::exists(golden)) << golden;
    EXPECT_EQ(ReadBytes(golden), text);
    // CR LF throughout, the last line without an empty one after it.
    EXPECT_EQ(std::string::npos, text.find("\n\r\n\r\n\r\n"));
    // Looks at the character before each LF and stops at the first one that is not a CR, reporting
    // its offset.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
      ASSERT_EQ('\r', text[at - 1]) << at;
    EXPECT_TRUE(text.ends_with("\r\nend_instrument;\r\n"));
    // Checked both ways: a keyboard that appears where none is expected fails just like a missing
    // one.
    EXPECT_EQ(c.hotKeys, text.find("  keyboard keyb;\r\n") != std::string::npos);
  }
}

TEST_F(Generator, WhatTheOptionsChangeInTheFrame) {
  // The values the defaults write in real time, and the conditions of the
  // blocks that the goldens hold whole.
  TApplicationOptions o;
  FitPanels(o.Panels, o.PanelCount);
  std::string text = Generate(o);
  // The two position lines share a 640 by 480 area without overlap: one covers 0 to 540, the other
  // starts at 540 and is 100 wide.
  for (const char* line :
       {"  input_timeout = 0;\r\n", "  paint_time_limit = 2;\r\n", "    activate_receivers = true;\r\n",
        "    timer = 1;\r\n", "      panel_6_is_active = ActivePanel = 6;\r\n",
        "    win_title = 'nová aplikace';\r\n"_cz, "    position = 540, 0, 100, 480;\r\n",
        "    position = 0, 0, 540, 480;\r\n", "      key = 'f6';\r\n"})
    EXPECT_NE(std::string::npos, text.find(line)) << line;

  TApplicationOptions d;
  d.RealTime = 0;
  FitPanels(d.Panels, d.PanelCount);
  text = Generate(d);
  EXPECT_NE(std::string::npos, text.find("  operation_mode = data_driven;\r\n  show_timing_info = false;\r\n"));
  // The search is for a line ending in the word timer, so a line such as "timer = 1;" would not
  // match it.
  EXPECT_EQ(std::string::npos, text.find("timer\r\n"));

  TApplicationOptions s;
  s.PanelConfig = pcWithoutChoice;
  FitPanels(s.Panels, s.PanelCount);
  text = Generate(s);
  // WriteApplication changes the options it is given, which is why Generate takes them by a
  // non-const reference.
  EXPECT_EQ(smNone, s.SwitchMethod);  // set by the generator
  EXPECT_NE(std::string::npos, text.find("    ActivePanel : real"));
  EXPECT_EQ(std::string::npos, text.find("KeyboardEvent then"));
}

TEST_F(Generator, ActiveAreasAreLaidOutAcrossTheBottom) {
  // At width 640 the areas start 106 apart and are 96 wide, which leaves gaps of 10, and the last
  // ends at 530 + 96 = 626. At width 50 they shrink to 1 with no gaps and end at 6. Both rows
  // reach down to 440 + 40 = 480.
  const struct {
    INT width;
    const char* rects[6];
  } cases[] = {{640,
                {"      rect = 0, 440, 96, 40;", "      rect = 106, 440, 96, 40;", "      rect = 212, 440, 96, 40;",
                 "      rect = 318, 440, 96, 40;", "      rect = 424, 440, 96, 40;", "      rect = 530, 440, 96, 40;"}},
               {50,
                {"      rect = 0, 440, 1, 40;", "      rect = 1, 440, 1, 40;", "      rect = 2, 440, 1, 40;",
                 "      rect = 3, 440, 1, 40;", "      rect = 4, 440, 1, 40;", "      rect = 5, 440, 1, 40;"}}};
  for (const auto& c : cases) {
    TApplicationOptions o;
    o.SwitchMethod = smAreas;
    o.MainPanelWidth = c.width;
    FitPanels(o.Panels, o.PanelCount);
    const std::string text = Generate(o);
    std::size_t at = 0;
    for (const char* rect : c.rects) {
      // Each search starts at the previous match, so the rectangles must also appear in this
      // order.
      at = text.find(std::string(rect) + "\r\n", at);
      ASSERT_NE(std::string::npos, at) << c.width << ": " << rect;
    }
  }
}

TEST_F(Generator, RealsInTheRuntimesGeneralForm) {
  // The second value limits the digits: 1234.56789 keeps seven significant digits with 8, giving
  // 1234.568, and all nine with 10. Whole numbers lose the decimal point, so 2.0 becomes 2 and
  // 10000 stays without an exponent.
  const struct {
    double value;
    INT digits;
    const char* text;
  } cases[] = {{2.0, 8, "2"}, {0.5, 8, "0.5"}, {0.25, 8, "0.25"}, {1234.56789, 8, "1234.568"},   {10000, 8, "10000"},
               {0, 8, "0"},   {1.0, 10, "1"},  {0.1, 10, "0.1"},  {1234.56789, 10, "1234.56789"}};
  for (const auto& c : cases)
    EXPECT_EQ(c.text, Real(c.value, c.digits)) << c.value << " " << c.digits;
}

TEST_F(Generator, ApostrophesInTextsAreDoubled) {
  TApplicationOptions o;
  std::strcpy(o.FileName, "Jan's plant.qk");
  // The list must be filled before its first element can be renamed below, and the count given
  // here must match PanelCount.
  FitPanels(o.Panels, 2);
  o.PanelCount = 2;
  std::strcpy(static_cast<CPanelListElem*>(o.Panels.first)->Name, "it's");
  const std::string text = Generate(o);
  // The window title is the file name without its extension, and the apostrophe is doubled inside
  // the quoted text.
  EXPECT_NE(std::string::npos, text.find("    win_title = 'Jan''s plant';\r\n"));
  EXPECT_NE(std::string::npos, text.find("    text = 'it''s';\r\n"));
  EXPECT_NE(std::string::npos, text.find("      title = 'it''s';\r\n"));
  // The name as an identifier stays as typed (the compiler reports it).
  EXPECT_NE(std::string::npos, text.find("  panel it's;\r\n"));
}

TEST_F(Generator, TheSkeletonHas28LinesInBothModes) {
  for (BOOLEAN realTime : {BOOLEAN(1), BOOLEAN(0)}) {
    TApplicationOptions o;
    o.RealTime = realTime;
    const auto lines = SkeletonLines(o);
    // Fatal on a mismatch, because the next check reads the fifth line by its index.
    ASSERT_EQ(28u, lines.size());
    EXPECT_EQ(realTime ? "  operation_mode = real_time;" : "  operation_mode = data_driven;", lines[4]);
    std::string text;
    // SkeletonLines returns the lines without line ends, so CR LF is added here to match the
    // golden's bytes.
    for (const std::string& l : lines)
      text += l + "\r\n";
    const fs::path golden =
        fs::path(QK_TEST_DATA_DIR) / "golden" / (realTime ? "skeleton.qk" : "skeleton_data_driven.qk");
    if (UpdateGoldens())
      std::ofstream(golden, std::ios::binary) << text;
    else
      EXPECT_EQ(ReadBytes(golden), text);
  }
}

TEST_F(Generator, AWriteErrorIsKeptAndReportedWithTheFileName) {
  CNewApplicationWizard w;
  std::strcpy(w.FileName, "abc.qk");
  FitPanels(w.Panels, w.PanelCount);
  // A device that takes no bytes: every write fails.
  w.TargetFile = rtbase::FileOpen(9, "/dev/full", rtbase::FILE_SHARE_WRITE_);
  ASSERT_NE(rtbase::INVALID_FILE, w.TargetFile);
  char message[256] = {};
  EXPECT_FALSE(w.GenerateSource(255, message));
  const std::string m = message;
  // The system's reason differs between machines, so the test checks the file name at the end and,
  // by the length, that some reason stands before it.
  EXPECT_TRUE(m.ends_with(" abc.qk")) << m;
  EXPECT_GT(m.size(), std::string(" abc.qk").size()) << m;
  // GenerateSource leaves the handle open. It is closed here and reset, so the wizard's destructor
  // does not close it a second time.
  rtbase::FileClose(w.TargetFile);
  w.TargetFile = rtbase::INVALID_FILE;
}

}  // namespace generator_tests
