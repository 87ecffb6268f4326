// The cross-reference options dialog and the application information text
// in the environment's test host over cref.qk compiled into the window's
// compiler: golden texts of the overview (filtered and sorted), the
// timing tree from the root timer and from one selector case, and the
// visibility tree from the background and from a panel holding an empty
// panel; the dialog's root lists, its stored options (also on Cancel) and
// a root naming nothing, which shows no window.
#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

#include "texts_whole.h"
#include "golden_text.h"
#include "compiled_fixture.h"
#include "ide_host.h"
#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_comp/instrument_sections.h"
#include "qk_comp/textbuffer.h"
#include "qk_main/core.h"
#include "qk_serv/instrument_manager.h"
#include "qke_cref/cross_reference.h"
#include "qke_dlg/cross_reference.h"
#include "qke_dlg/options.h"
#include "views/vtest.h"
#include "views/vwin.h"
#include "w32/codepage.h"

namespace cref_tests {

using qk::DWORD;
using qke_dlg::CCrossReferenceDialog;
constexpr std::uint32_t Bit(std::uint32_t m) { return 1u << m; }

class CrossReference : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    compiler = host.IDE->Compiler;
    source_ = ide_test::ReadFile(ide_test::FixturePath("cref.qk"));
    std::string error;
    root = ide_test::CompileForEditing(compiler, source_, error);
    ASSERT_NE(nullptr, root);
    ASSERT_TRUE(error.empty()) << error;
  }
  void TearDown() override {
    if (compiler != nullptr && root != nullptr) compiler->Clear();
  }
  // The text of the options and roots, lines joined by "\n" (UTF-8).
  std::string Text(std::uint32_t options, const char* timer = "[root]", const char* panel = "[background]") {
    qke_cref::CCrossReference g;
    g.Options = options;
    g.TimerRoot = timer;
    g.PanelRoot = panel;
    g.Compiler = compiler;
    g.SourcePath = "cref.qk";
    if (!qke_cref::BuildCrossReference(g)) return "(none)";
    std::string out;
    for (const std::string& l : g.Lines) out += w32::Cp1250ToUtf8(l.c_str()) + "\n";
    return out;
  }
  ide_test::CIDEHost host;
  qk_comp::CCompiler* compiler = nullptr;
  qk_vinst::CInstrument* root = nullptr;
  std::string source_;
};

TEST_F(CrossReference, TheTextsEqualTheirGoldens) {
  using namespace qke_dlg;
  struct Case {
    const char* golden;
    std::uint32_t options;
    const char* timer;
    const char* panel;
  } cases[] = {
      {"cref_overview_all", Bit(xrOverview) | Bit(xrInvisible) | Bit(xrUntimed) | Bit(xrTimed) | Bit(xrVisible), "", ""},
      {"cref_overview_invisible_timed_by_timers", Bit(xrOverview) | Bit(xrInvisible) | Bit(xrTimed) | Bit(xrByTimers),
       "", ""},
      {"cref_overview_by_timers",
       Bit(xrOverview) | Bit(xrInvisible) | Bit(xrUntimed) | Bit(xrTimed) | Bit(xrVisible) | Bit(xrByTimers), "", ""},
      {"cref_overview_by_classes", Bit(xrOverview) | Bit(xrUntimed) | Bit(xrTimed) | Bit(xrVisible) | Bit(xrByClasses),
       "", ""},
      {"cref_timing_root", Bit(xrTimingTree), "[root]", ""},
      {"cref_timing_case", Bit(xrTimingTree), "sel.a", ""},
      {"cref_visibility_background", Bit(xrVisibilityTree), "", "[background]"},
      {"cref_visibility_holder", Bit(xrVisibilityTree), "", "holder"},
  };
  for (const Case& c : cases) ide_test::ExpectGoldenText(c.golden, Text(c.options, c.timer, c.panel));
}

TEST_F(CrossReference, ARootNamingNothingShowsNoWindowAndAGoodOneAWindowDeletedWhenClosed) {
  using namespace qke_dlg;
  EXPECT_EQ("(none)", Text(Bit(xrTimingTree), "nothing"));
  EXPECT_EQ("(none)", Text(Bit(xrVisibilityTree), "", "nothing"));
  EXPECT_EQ("(none)", Text(0));
  view::CNodeView* background = qk_main::PBackground;
  ASSERT_NE(nullptr, background);
  const std::vector<view::CView*> earlier = background->Children();
  const std::size_t before = earlier.size();
  qke_cref::GenerateCrossReference(Bit(xrTimingTree), 511, "nothing", 511, "");
  EXPECT_EQ(before, background->Children().size());
  qke_cref::GenerateCrossReference(Bit(xrTimingTree), 511, "[root]", 511, "");
  ASSERT_EQ(before + 1, background->Children().size());
  vwin::CWindow* window = nullptr;
  for (view::CView* v : background->Children())
    if (std::find(earlier.begin(), earlier.end(), v) == earlier.end()) window = dynamic_cast<vwin::CWindow*>(v);
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(qke_cref::kTextWindowW, window->Rect.w);
  EXPECT_EQ(qke_cref::kTextWindowH, window->Rect.h);
  // Closed as the close box closes it: the window leaves the background
  // and is deleted with its text (the sanitizer's leak check sees the
  // rest).
  ASSERT_EQ(1u, qke_cref::KeptTextWindows());
  vcore::TEvent close{vcore::evCommand, vcore::cmClose};
  window->ReceiveEvent(&close);
  EXPECT_EQ(before, background->Children().size());
  EXPECT_TRUE(vtest::PumpUntil([] { return qke_cref::KeptTextWindows() == 0; }));
}

TEST_F(CrossReference, TheDialogListsTheRootsAndStoresItsOptionsAlsoOnCancel) {
  using namespace qke_dlg;
  std::uint32_t& stored = host.IDE->Settings.Dialogs.CrossReference;
  // No mode: nothing selected, every control enabled.
  stored = Bit(xrInvisible) | Bit(xrTimed);
  std::vector<std::string> timers;
  bool allEnabled = false, noMode = false;
  char timer[512] = {}, panel[512] = {};
  std::uint32_t code = 0;
  vtest::RunWithSteps<CCrossReferenceDialog>(
      [&] { code = AskCrossReference(host.IDE, 511, timer, 511, panel); },
      {[&](CCrossReferenceDialog& d) {
        ide_test::ExpectTextsWhole(&d, "cross reference");
        for (std::int32_t i = 1; i <= d.TimerRoot.Count(); ++i) timers.push_back(d.TimerRoot.GetString(i));
        noMode = !d.TimingTree.Checked() && !d.VisibilityTree.Checked() && !d.Overview.Checked();
        allEnabled = !d.TimerRoot.IsDisabled() && !d.PanelRoot.IsDisabled() && !d.NoSort.IsDisabled() &&
                     !d.Visible.IsDisabled();
        // A new sort order, then Cancel.
        vtest::ClickOn(d, d.ByOwners);
        vtest::ClickOn(d, d.Cancel);
      }},
      host.IDE->Owner);
  EXPECT_EQ(5u, code);
  EXPECT_TRUE(noMode);
  EXPECT_TRUE(allEnabled);
  EXPECT_EQ((std::vector<std::string>{"[root]", "clock", "sel", "sel.a", "sel.b"}), timers);
  EXPECT_EQ(Bit(xrInvisible) | Bit(xrTimed) | Bit(xrByOwners), stored);
  EXPECT_STREQ("[root]", timer);
  EXPECT_STREQ("[background]", panel);
  // The timing tree with "[root]": 6 set, 7 and 8 clear, the filter kept;
  // the tree disables the overview's controls.
  bool sortDisabled = false;
  vtest::RunWithSteps<CCrossReferenceDialog>(
      [&] { code = AskCrossReference(host.IDE, 511, timer, 511, panel); },
      {[&](CCrossReferenceDialog& d) {
        vtest::ClickOn(d, d.TimingTree);
        ide_test::ExpectTextsWhole(&d, "cross reference, timing tree");
        sortDisabled = d.NoSort.IsDisabled() && d.Untimed.IsDisabled() && d.PanelRoot.IsDisabled() &&
                       !d.TimerRoot.IsDisabled();
        vtest::ClickOn(d, d.OK);
      }},
      host.IDE->Owner);
  EXPECT_EQ(4u, code);
  EXPECT_TRUE(sortDisabled);
  EXPECT_EQ(Bit(xrTimingTree) | Bit(xrInvisible) | Bit(xrTimed) | Bit(xrByOwners), stored);
  // No owner: 5 at once.
  EXPECT_EQ(5u, AskCrossReference(nullptr, 511, timer, 511, panel));
}

}  // namespace cref_tests
