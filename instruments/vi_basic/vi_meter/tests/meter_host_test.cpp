// Meters of compiled applications in the test host: every mode in every
// content against its golden in both colour blocks, the value road's
// events in order, the mode menu of a meter in a window of its own, and
// the reading of sections (the real compiler in the development
// environment's mode) with its clamps and messages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "golden_files.h"
#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_serv/run_messages.h"
#include "qk_main/core.h"
#include "qk_vinst/error_record.h"
#include "test_host.h"
#include "vi_meter/meter.h"
#include "views/vmenu.h"
#include "views/vtest.h"
#include "views/vwin.h"
#include "w32/codepage.h"

namespace meter_host_tests {
namespace {

using vi_basic_test::CTestHost;
using vi_meter::CMeter;

// The cursor keeps the place in the enumeration between calls, so it starts at 0 and is not
// touched inside the loop. Instruments of other classes are passed over, and the meters come back
// in the panel's order.
std::vector<CMeter*> MetersOf(qk_vinst::CInstrument* panel) {
  std::vector<CMeter*> meters;
  qk::DWORD cursor = 0;
  qk_vinst::CInstrument* s = nullptr;
  while (panel->IEnumerate(cursor, s))
    if (auto* m = dynamic_cast<CMeter*>(s)) meters.push_back(m);
  return meters;
}

// A wave through the range and beyond its limits, ending at 60.
void GiveValues(CMeter* m) {
  // The angle runs from 0 to 39 * 0.35 = 13.65, a little over two full waves, and the values stay
  // between 5 and 95. The steps are fixed, so the graphs hold the same history on every run and
  // can be compared with a stored picture.
  for (int i = 0; i < 40; ++i) m->SetValue(50 + 45 * std::sin(i * 0.35), false, false, false);
  m->SetValue(60, false, false, false);
  m->InvalidateView();
}

TEST(MeterHost, EveryModeInEveryContentPaintsItsGoldenInBothColourBlocks) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(host.Run("meter_modes.qk")) << host.Error;
  for (const char* content : {"min", "med", "max"}) {
    qk_vinst::CInstrument* panel = host.TopInstrument(std::string(content) + "_panel");
    ASSERT_NE(panel, nullptr) << content;
    const std::vector<CMeter*> meters = MetersOf(panel);
    // Checked before painting: a panel that lost or gained a meter fails here with a count and not
    // as an unclear difference of pictures.
    ASSERT_EQ(meters.size(), vi_meter::kMeterModeCount) << content;
    for (CMeter* m : meters) GiveValues(m);
    // Texts differ slightly between font builds.
    ExpectGolden(std::string("meter_modes_") + content, vtest::WindowImage(panel), 0, 0.01);
    // The values stay as they were, so the second picture shows the same readings in the blink
    // colours. Blinking is turned off again once the picture is taken.
    for (CMeter* m : meters) m->Blink(true);
    ExpectGolden(std::string("meter_modes_") + content + "_blink", vtest::WindowImage(panel), 0, 0.01);
    for (CMeter* m : meters) m->Blink(false);
  }
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
}

TEST(MeterHost, TheValueRoadCallsItsEventsInOrderAndTakesWhatOnOutputLeaves) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(host.Run("meter_events.qk")) << host.Error;
  // The order within a step matters. In step 4 the value 150 first reports the limit, then the
  // range, and is shown as 100, so the range event still sees the uncut value. Step 5 is back
  // between the limits and reports nothing but the display of 40.
  const std::vector<std::string> want = {
      "krok  1",           "zobrazeno  50",    "krok  2",         "pod limitem  25", "zobrazeno  25",
      "krok  3",           "nad limitem  75",  "zobrazeno  75",   "krok  4",         "nad limitem  150",
      "nad rozsahem  150", "zobrazeno  100",   "krok  5",         "zobrazeno  40",
  };
  // This must be a fatal check: the comparison below takes the first 14 lines by iterator and
  // would run past the end of a shorter list. Further lines are allowed and ignored.
  ASSERT_TRUE(host.WaitForDebugLines(want.size())) << host.DebugLines.size();
  EXPECT_EQ(std::vector<std::string>(host.DebugLines.begin(), host.DebugLines.begin() + long(want.size())), want);
  auto* level = dynamic_cast<CMeter*>(host.TopInstrument("level"));
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->Value, 40.0);
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
}

// A script of the headless dialogs: one answer a line.
class CDialogScript {
 public:
  // The unnamed stream closes at the end of its statement, so the answers are completely written
  // before the variable names the file.
  explicit CDialogScript(const std::string& lines) : path_(::testing::TempDir() + "meter_menu_answers.txt") {
    std::ofstream(path_, std::ios::binary) << lines;
    ::setenv("QK_DIALOG_ANSWERS", path_.c_str(), 1);
  }
  // Without this, dialogs opened later in the process would still find the script. The file itself
  // stays in the temporary directory and is overwritten by the next script.
  ~CDialogScript() { ::unsetenv("QK_DIALOG_ANSWERS"); }

 private:
  std::string path_;
};

TEST(MeterHost, AMeterInAWindowShowsTheModeMenuWithTheRunDirectorysTexts) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  // The run directory's texts replace the built-in ones.
  std::ofstream(host.RunDir / qk_serv::fileQKRunMsg, std::ios::binary)
      << w32::Utf8ToCp1250("[vi_basic]\r\n_Vertical_Bar=Sloupec\r\n_PointerP=2\r\n");
  // The order counts: the file is written first, then the scanner is initialised, and then the
  // application runs whose menu is to show the texts.
  ASSERT_TRUE(qk_main::RunMsgScanner.Init());
  ASSERT_TRUE(host.Run("meter_window.qk")) << host.Error;
  // The meter is the interior of its window, a top-level view.
  CMeter* meter = nullptr;
  vwin::CWindow* window = nullptr;
  // Two levels are searched, the background's windows and their direct children, and the name
  // picks the meter. If nothing fits, both pointers stay null and the checks after the loop end
  // the test.
  for (view::CView* v : qk_main::PBackground->Children())
    if (auto* w = dynamic_cast<vwin::CWindow*>(v))
      for (view::CView* c : w->Children())
        if (auto* m = dynamic_cast<CMeter*>(c); m && std::string(m->Name.Text) == "windowed") {
          meter = m;
          window = w;
        }
  ASSERT_NE(meter, nullptr);
  ASSERT_NE(window, nullptr);
  auto* bar = dynamic_cast<view::CMenuBar*>(window->MenuBar);
  ASSERT_NE(bar, nullptr);
  // The size is fixed before element 0 is read below.
  ASSERT_EQ(bar->Items().size(), 1u);
  EXPECT_EQ(bar->Items()[0].Text, w32::Utf8ToCp1250("Mód"));
  const view::CAbstractMenu* modes = bar->Items()[0].Sub.get();
  ASSERT_NE(modes, nullptr);
  ASSERT_EQ(modes->Items().size(), vi_meter::kMeterModeCount);
  struct Item {
    const char* Text;
    // The position of the underlined letter, counted from 0, compared with the item's Mnemonic.
    std::int32_t Underline;
  };
  // The rows stand in menu order, since row i is also expected to carry the command cmFirstMode +
  // i. The file written above shows in two of them: position 2 in the first row and the caption
  // Sloupec in the fourth.
  const Item want[] = {{"Ručkový", 2},           {"Segmentový číslicový", 0}, {"Maticový číslicový", 0},
                       {"Sloupec", 1},           {"Vodorovný pás", 0},        {"Textový zobrazovač", 0},
                       {"Rolující graf", 0},     {"Přebíhající graf", 0},     {"Čarový rolující graf", 0}};
  for (qk::DWORD i = 0; i < vi_meter::kMeterModeCount; ++i) {
    EXPECT_EQ(modes->Items()[i].Text, w32::Utf8ToCp1250(want[i].Text)) << i;
    EXPECT_EQ(modes->Items()[i].Mnemonic, want[i].Underline) << i;
    EXPECT_EQ(modes->Items()[i].Command, vi_meter::cmFirstMode + i) << i;
  }
  {
    // The script lives just for this block, so it answers the menu opened by the click and nothing
    // after it.
    CDialogScript script("12004\n");
    std::int32_t cx = 0, cy = 0;
    window->GetClientOffset(cx, cy);
    // The point is measured from the client offset, so the thickness of the window's frame does
    // not move the click off the menu bar.
    vtest::Click(window, cx + 10, cy + 5);
  }
  EXPECT_EQ(meter->Mode, vi_meter::mdVerticalBar);
  host.Stop();
}

// The compiler of one section text, built as a running application's data
// (and no further), keeping its messages.
class CSectionCompiler : public qk_comp::CCompiler {
 public:
  std::vector<std::string> Errors;
  CSectionCompiler() { PScheduler = nullptr; }
  // Clear is called here, while this class's overrides are still in force; from the base
  // destructor virtual calls would no longer reach them.
  ~CSectionCompiler() override { Clear(); }
  // No project is being compiled: nobody stops this compile.
  bool CompileShouldStop() override { return false; }
  void AddCompileError(qk::INT position, qk::DWORD labelHigh, const char* label, qk::DWORD messageHigh,
                       const char* message) override {
    // The text is copied, with its length bounded by messageHigh, so the list does not depend on
    // the caller's buffer.
    Errors.emplace_back(message, rtbase::StrLength(messageHigh, message));
    // The base class still gets the message, so recording it does not change how the compile goes
    // on.
    qk_comp::CCompiler::AddCompileError(position, labelHigh, label, messageHigh, message);
  }
};


// The order of the members matters. They are destroyed from the last to the first, so the compiler
// goes before the buffer it reads, and the buffer before the text it was given. Meter is found
// through the compiler and must not be used after the TRead is gone.
struct TRead {
  std::string Text;
  qk_comp::CLinkBuffer Source;  // read by the compiler as long as it lives
  CSectionCompiler Compiler;
  CMeter* Meter = nullptr;
  bool Compiled = false;

  // prefix: blocks before the instrument block.
  explicit TRead(const std::string& body, const std::string& prefix = "")
      : Text(prefix + "instrument\n  meter m;\n    owner = background;\n" + body + "\n  end_meter;\nend_instrument;\n") {
    Source.Init(Text.data(), qk::DWORD(Text.size()));
    qk_comp::CLinkBuffer& source = Source;
    qk_vinst::TErrorRecord error;
    Compiled = Compiler.CompileData(error, qk_comp::kModeRunBuild, &source, nullptr);
    // Code is compiled only on top of data that succeeded and was remapped; Compiled then holds
    // the result of the last stage reached.
    if (Compiled) {
      Compiler.RemapData();
      Compiler.DataSatisfied();
      Compiled = Compiler.CompileCode(error);
    }
    qk_vinst::CInstrument* found = nullptr;
    // The lookup is made whether or not the compile succeeded, so a test can inspect a meter whose
    // section had a faulty entry. Meter stays null if there is no instrument m or it is of another
    // class.
    if (Compiler.Administrator.GetFirstInstrumentByName(1, "m", found)) Meter = dynamic_cast<CMeter*>(found);
  }
  bool Reported(const char* message) const {
    for (const std::string& e : Compiler.Errors)
      if (e == message) return true;
    return false;
  }
};

TEST(MeterHost, SectionsAreReadWithTheirClampsAndMessages) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  struct Clamp {
    const char* Body;
    qk::DWORD History, DecPlaces, Mode;
  };
  // History is held between 2 and 8190 and dec_places to at most 4. In a text display the mask has
  // the last word on decimals: '##' has no point and gives 0 in spite of dec_places = 3.
  for (const Clamp& c : {
           Clamp{"history = 1;", 2, 2, vi_meter::mdPointer},
           Clamp{"history = 10000;", 8190, 2, vi_meter::mdPointer},
           Clamp{"dec_places = 9;", 2, 4, vi_meter::mdPointer},
           Clamp{"mode = text_display; mask = '##.##';", 2, 2, vi_meter::mdTextDisplay},
           Clamp{"mode = text_display; mask = '#.#@';", 2, 2, vi_meter::mdTextDisplay},
           Clamp{"mode = text_display; mask = '#.#@x#';", 2, 2, vi_meter::mdTextDisplay},
           Clamp{"mode = text_display; mask = '##'; dec_places = 3;", 2, 0, vi_meter::mdTextDisplay},
           Clamp{"mode = line_flow_graph; dec_places = 1;", 2, 1, vi_meter::mdLineFlowGraph},
       }) {
    TRead r(c.Body);
    ASSERT_NE(r.Meter, nullptr) << c.Body;
    // Errors[0] is evaluated only when the check fails, and then the list has at least one
    // element.
    EXPECT_TRUE(r.Compiler.Errors.empty()) << c.Body << ": " << w32::Cp1250ToUtf8(r.Compiler.Errors[0].c_str());
    EXPECT_EQ(r.Meter->History, c.History) << c.Body;
    EXPECT_EQ(r.Meter->DecPlaces, c.DecPlaces) << c.Body;
    EXPECT_EQ(r.Meter->Mode, c.Mode) << c.Body;
  }
  {
    // A mask longer than the field is cut to its 63 characters.
    const std::string mask(70, '#');
    TRead r(("mode = text_display; mask = '" + mask + "';").c_str());
    ASSERT_NE(r.Meter, nullptr);
    EXPECT_EQ(std::string(r.Meter->Mask), mask.substr(0, vi_meter::kMaskHigh));
  }
  {
    // The limits are written before the range and are still brought into it: -5 becomes 10 and 500
    // becomes 90. The colour block names ink alone, so paper must keep its default.
    TRead r("low_limit = -5; high_limit = 500; range_from = 10; range_to = 90; colors; ink = lred; end_colors;");
    ASSERT_NE(r.Meter, nullptr);
    EXPECT_EQ(r.Meter->LowLimit, 10.0);
    EXPECT_EQ(r.Meter->HighLimit, 90.0);
    EXPECT_EQ(r.Meter->NormalColors.Ink, 0x0000FFu);
    EXPECT_EQ(r.Meter->NormalColors.Paper, vi_meter::defNormalColors.Paper);
  }
  struct Fault {
    const char* Body;
    const char* Message;
  };
  // Each section needs to produce its message, not to produce it alone. A second blink is reported
  // with the same text as a second expression.
  for (const Fault& f : {
           Fault{"mode = double_graph;", qk_err_::_Unknown_keyword},
           Fault{"content = richest;", qk_err_::_Unknown_keyword},
           Fault{"colors; shade = red; end_colors;", qk_err_::_Unknown_keyword},
           Fault{"mask = 'abc';", qk_err_::_Incorrect_mask_format},
           Fault{"expression = 1; expression = 2;", qk_err_::_Expression_redefined},
           Fault{"blink = true; blink = false;", qk_err_::_Expression_redefined},
           Fault{"expression = 1; nowhere = 2;", qk_err_::_Unknown_identifier},
           Fault{"= 3;", qk_err_::_Expected_identifier},
       }) {
    TRead r(f.Body);
    EXPECT_TRUE(r.Reported(f.Message)) << f.Body << ": " << r.Compiler.Errors.size();
  }
  {
    // The output element must take a real.
    TRead r("flag = true;", "var\n  flag : boolean;\nend_var;\n");
    EXPECT_TRUE(r.Reported(qk_err_::_Type_mismatch)) << r.Compiler.Errors.size();
    // The counterpart with a real variable: a name that is no keyword of the meter is taken as the
    // output element, so this one entry sets both OutputElement and Expression.
    TRead fine("level = 1;", "var\n  level : real;\nend_var;\n");
    ASSERT_NE(fine.Meter, nullptr);
    EXPECT_TRUE(fine.Compiler.Errors.empty());
    EXPECT_NE(fine.Meter->OutputElement, qk_expr::kEmptyReference);
    EXPECT_NE(fine.Meter->Expression, nullptr);
  }
  {
    // After a faulty entry the reading goes on at the next one.
    TRead r("mode = double_graph; history = 30;");
    ASSERT_NE(r.Meter, nullptr);
    // The value 30 shows that the second entry was read, while the refused mode leaves the default
    // mdPointer in place.
    EXPECT_EQ(r.Meter->History, 30u);
    EXPECT_EQ(r.Meter->Mode, vi_meter::mdPointer);
  }
  host.Stop();
}

}  // namespace
}  // namespace meter_host_tests
