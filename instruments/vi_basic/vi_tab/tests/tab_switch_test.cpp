// The tab_switch: its section's faults, the controls of its modes, and in
// running applications the panels it hides and shows with their pictures,
// its events, output and receivers, its procedures, and its five modes in
// both colour blocks against their goldens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "golden_files.h"
#include "qk/cp1250.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/instrument.h"
#include "section_compiler.h"
#include "test_host.h"
#include "vi_tab/tab_switch.h"
#include "views/vtest.h"

namespace tab_switch_tests {
namespace {

using vi_basic_test::CSectionCompiler;
using vi_basic_test::CTestHost;
using vi_basic_test::FindInstrument;
using vi_basic_test::HasLine;
using vi_basic_test::kTextChannelDiff;
using vi_basic_test::kTextShare;
using vi_tab::CTabSwitch;

// Takes x and y relative to the view and adds the view's place in its top window, where the click
// is sent: for a view at 30, 40 a click at 10, 5 goes to 40, 45. A failed ASSERT here leaves only
// this helper; the calling test is marked as failed but runs on.
void Click(view::CView* v, qk::INT x, qk::INT y) {
  qk::INT px = 0, py = 0;
  ASSERT_TRUE(v->PosInTop(px, py));
  vtest::Click(v->GetTop(), px + x, py + y);
}

// A panel is shown by its own view or by the window it lies in.
bool Shown(qk_vinst::CInstrument* panel) { return qk_tool::GetViewFromInstr(panel)->IsVisible(); }

// Compares whole lines exactly, so "row selection  2" is not counted as "row  2", and the two
// spaces before the number matter.
std::size_t Count(const CTestHost& host, const std::string& line) {
  return std::size_t(std::count(host.DebugLines.begin(), host.DebugLines.end(), line));
}

// Compiles sections without running them. The faulty bodies come first, then one section with all
// five modes, whose controls, flags and colours are read straight from the compiled instruments.
TEST(TabSwitch, SectionFaultsAndTheControlsOfTheModes) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  struct TCase {
    const char* Body;
    const char* Message;
  } cases[] = {
      {"item; selected; end_item; item; selected; end_item;", "Může být vybrána jen jedna záložka."_cz},
      {"item; colour = red; end_item;", "Neznámý identifikátor"_cz},
      {"colors; shade = red; end_colors;", "Neznámé klíčové slovo"_cz},
      {"blink = true; blink = false;", "Výraz redefinován"_cz},
      {"wobble = 1;", "Neznámý identifikátor"_cz},
      {"7;", "Očekáván identifikátor"_cz},
  };
  // Each body gets a new compiler, so FirstMessage can only come from that body. The expected
  // texts are held in code page 1250 and converted to UTF-8 before they are compared.
  for (const TCase& c : cases) {
    CSectionCompiler compiler;
    EXPECT_FALSE(compiler.Compile(std::string("instrument tab_switch t; ") + c.Body + " end_tab_switch; end_instrument;"))
        << c.Body;
    EXPECT_EQ(compiler.FirstMessage(), w32::Cp1250ToUtf8(c.Message)) << c.Body;
  }
  CSectionCompiler c;
  ASSERT_TRUE(c.Compile("instrument\n"
                        "  tab_switch list; item; title = 'a'; end_item; item; title = 'b'; end_item; end_tab_switch;\n"
                        "  tab_switch top; mode = top; tab_align = center; position = 0, 0, 90, 30;\n"
                        "    item; title = 'a'; end_item; end_tab_switch;\n"
                        "  tab_switch bottom; mode = bottom; end_tab_switch;\n"
                        "  tab_switch nf; mode = bottom_no_frame; tab_align = full; end_tab_switch;\n"
                        "  tab_switch tnf; mode = top_no_frame; end_tab_switch;\n"
                        "end_instrument;\n"))
      << c.FirstMessage();
  auto* list = dynamic_cast<CTabSwitch*>(c.Instrument("list"));
  auto* top = dynamic_cast<CTabSwitch*>(c.Instrument("top"));
  auto* bottom = dynamic_cast<CTabSwitch*>(c.Instrument("bottom"));
  auto* nf = dynamic_cast<CTabSwitch*>(c.Instrument("nf"));
  auto* tnf = dynamic_cast<CTabSwitch*>(c.Instrument("tnf"));
  ASSERT_TRUE(list && top && bottom && nf && tnf);
  // Mode 0 is a tab list; the default height 2 gives ordinary items.
  ASSERT_NE(list->ListControl, nullptr);
  // The two controls exclude each other here: the list has a ListControl and no TabControl, so
  // code that reaches for either must look at the mode first.
  EXPECT_EQ(list->TabControl, nullptr);
  EXPECT_EQ(list->ListControl->Count(), 2);
  EXPECT_GT(list->ListControl->ItemHeight(), vi_tab::kDefaultTabHeight);
  EXPECT_EQ(list->Rect.w, 0) << "no position: an empty rectangle";
  // The tab modes' flags: the alignment bit, 11 without the frame's edge, 12 for mode 2.
  ASSERT_NE(top->TabControl, nullptr);
  // The expected values are 4 for top with center, 2 + 4096 = 4098 for bottom, 256 + 2048 + 4096 =
  // 6400 for nf with full, and 2 + 2048 = 2050 for tnf. Bit 1 is what bottom and tnf get without a
  // tab_align.
  EXPECT_EQ(top->TabFlags(), 1u << 2);
  EXPECT_EQ(top->TabControl->TabCount(), 1);
  EXPECT_EQ(top->TabControl->Rect.w, 90);
  EXPECT_GT(top->TabControl->TabHeight(), vi_tab::kDefaultTabHeight);
  EXPECT_EQ(bottom->TabFlags(), (1u << 1) | (1u << 12));
  EXPECT_EQ(nf->TabFlags(), (1u << 8) | (1u << 11) | (1u << 12));
  EXPECT_EQ(tnf->TabFlags(), (1u << 1) | (1u << 11));
  // Blink colours: text and select take the normal background, the
  // background the normal text.
  EXPECT_EQ(top->InstrumentGetColor(3, "text", true), top->InstrumentGetColor(9, "background", false));
  // The number before each name is its length less one: 3 for "text", 9 for "background", 5 for
  // "select". The last argument chooses the blink colours.
  EXPECT_EQ(top->InstrumentGetColor(9, "background", true), top->InstrumentGetColor(3, "text", false));
  EXPECT_EQ(top->InstrumentGetColor(5, "select", true), top->InstrumentGetColor(9, "background", false));
  // A name the tab_switch has no colour for gives all bits set instead of a colour.
  EXPECT_EQ(top->InstrumentGetColor(4, "shade", false), 0xFFFFFFFFu);
  // A title longer than a tab holds is cut to 79 characters.
  CSectionCompiler longer;
  ASSERT_TRUE(longer.Compile("instrument tab_switch t; mode = top; item; title = '" + std::string(120, 'x') +
                             "'; end_item; end_tab_switch; end_instrument;"))
      << longer.FirstMessage();
  auto* t = dynamic_cast<CTabSwitch*>(longer.Instrument("t"));
  ASSERT_NE(t, nullptr);
  // The cut shows in the record the compiler filled as well as in the control's own title, so 120
  // characters become 79 in both places.
  EXPECT_EQ(std::strlen(static_cast<vi_tab::CTabRecord*>(t->Tabs.first)->Title), 79u);
  EXPECT_EQ(std::strlen(t->TabControl->Title(0)), 79u);
}

// The section names no owner. A known procedure then still reports success but leaves the
// selection as it was, while an unknown procedure number is refused.
TEST(TabSwitch, WithoutAnOwnerItsProceduresDoNothing) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  CSectionCompiler c;
  ASSERT_TRUE(c.Compile("instrument tab_switch t; mode = top; item; title = 'a'; end_item; item; title = 'b';"
                        " end_item; end_tab_switch; end_instrument;"))
      << c.FirstMessage();
  auto* t = dynamic_cast<CTabSwitch*>(c.Instrument("t"));
  ASSERT_NE(t, nullptr);
  qk_def::TValue args[2]{};
  // Tab 2 exists in this section, so it is the missing owner and not a bad index that keeps the
  // selection unchanged.
  qk_def::SetValueCard32(&args[0], 2);
  qk_def::TValue result{};
  char err[256] = "";
  EXPECT_TRUE(t->Invoke(vi_tab::tpSetSelIndex, args, result, sizeof err - 1, err));
  // A SelectedIndex of -1 means that no tab has been selected yet; selected tabs count from 1.
  EXPECT_EQ(t->SelectedIndex, -1);
  // Procedure numbers run from 0, so the count itself is the first number past the last procedure.
  EXPECT_FALSE(t->Invoke(vi_tab::kTabProcedureCount, args, result, sizeof err - 1, err));
  qk_def::DoneValue(&args[0]);
}

// The sequencer is accepted as a panel when the section compiles; that it lacks the needed
// procedures comes out only in Initialize, which returns false and leaves its message in err.
TEST(TabSwitch, AFirstPanelWithoutHideAndShowFailsInitialize) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  CSectionCompiler c;
  ASSERT_TRUE(c.Compile("instrument\n"
                        "  tab_switch t; owner = background; item; title = 'a'; panel = steps; end_item; end_tab_switch;\n"
                        "end_instrument;\n"
                        "timer sequencer steps; timer = 1; end_sequencer; end_timer;\n"))
      << c.FirstMessage();
  auto* t = dynamic_cast<CTabSwitch*>(c.Instrument("t"));
  ASSERT_NE(t, nullptr);
  qk::DWORD state = 0;
  char err[256] = "";
  EXPECT_FALSE(t->Initialize(state, sizeof err - 1, err));
  EXPECT_EQ(w32::Cp1250ToUtf8(err),
            "Volání neexistující metody (neznámé jméno metody nebo nesouhlasí počet nebo typ argumentů)");
}

// Follows one application through four selections: the one at the start, another tab, the same tab
// again and a tab without a panel. Each step builds on the panels and debug lines the previous one
// left, so their order can't be changed.
TEST(TabSwitchHost, TheTabsShowTheirPanelsAndFireTheirEventsOutputAndReceivers) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(host.Run("tab_switch_panels.qk")) << host.Error;
  qk_vinst::CInstrument* main = host.TopInstrument("main");
  ASSERT_NE(main, nullptr);
  auto* tabs = dynamic_cast<CTabSwitch*>(FindInstrument(main, "tabs"));
  qk_vinst::CInstrument* red = FindInstrument(main, "red");
  qk_vinst::CInstrument* green = FindInstrument(main, "green");
  qk_vinst::CInstrument* blue = FindInstrument(main, "blue");
  ASSERT_TRUE(tabs && red && green && blue);
  ASSERT_NE(tabs->TabControl, nullptr);
  // At the start only the selected tab's panel shows.
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return HasLine(host, "watcher  2"); }, 3000))
      << ::testing::PrintToString(host.DebugLines);
  // OnIndex is checked without a wait of its own, so the test relies on its line being written by
  // the time the watcher's line is there.
  EXPECT_TRUE(HasLine(host, "OnIndex  2"));
  EXPECT_FALSE(Shown(red));
  EXPECT_TRUE(Shown(green));
  EXPECT_FALSE(Shown(blue));
  // SelectedIndex counts from 1 and TabRect from 0: index 2 is the green panel's tab, and
  // TabRect(2) below is the third tab, which reports 3.
  EXPECT_EQ(tabs->SelectedIndex, 2);
  ExpectGolden("tab_switch_start", vtest::WindowImage(main), kTextChannelDiff, kTextShare);
  // A click on the third tab hides the green panel and shows the blue one.
  const view::TRect third = tabs->TabControl->TabRect(2);
  // The click goes to the middle of the tab, away from its borders with the neighbouring tabs.
  Click(tabs, third.x + third.w / 2, third.y + third.h / 2);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return HasLine(host, "watcher  3"); }, 3000))
      << ::testing::PrintToString(host.DebugLines);
  EXPECT_TRUE(HasLine(host, "OnIndex  3"));
  EXPECT_FALSE(Shown(green));
  EXPECT_TRUE(Shown(blue));
  ExpectGolden("tab_switch_third", vtest::WindowImage(main), kTextChannelDiff, kTextShare);
  // The selected tab again: its panel is hidden and shown, everything fires again.
  Click(tabs, third.x + third.w / 2, third.y + third.h / 2);
  // The first click has already left one "watcher  3", so HasLine would be true at once. Waiting
  // for a count of 2 makes sure the second click was handled.
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return Count(host, "watcher  3") == 2; }));
  EXPECT_EQ(Count(host, "OnIndex  3"), 2u);
  EXPECT_TRUE(Shown(blue));
  // A tab without a panel only hides the previous one.
  const view::TRect fourth = tabs->TabControl->TabRect(3);
  Click(tabs, fourth.x + fourth.w / 2, fourth.y + fourth.h / 2);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return HasLine(host, "watcher  4"); }));
  EXPECT_TRUE(HasLine(host, "OnIndex  4"));
  // Blue was the panel shown before, so hiding it leaves all three hidden.
  EXPECT_FALSE(Shown(red) || Shown(green) || Shown(blue));
  host.Stop();
  // The error state is read after Stop, so a fault in the application fails the test even when
  // every earlier check passed.
  EXPECT_FALSE(host.StoppedAfterError());
}

// The application makes its procedure calls by itself; the test waits for its line "texts" and
// then reads the results. Only the last step, the press on the list, comes from the test.
TEST(TabSwitchHost, SelectionsPastTheTabsTakeTheControlsAndIndexZeroKeepsTheList) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(host.Run("tab_switch_procedures.qk")) << host.Error;
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return HasLine(host, "texts"); }));
  qk_vinst::CInstrument* main = host.TopInstrument("main");
  auto* row = dynamic_cast<CTabSwitch*>(FindInstrument(main, "row"));
  auto* list = dynamic_cast<CTabSwitch*>(FindInstrument(main, "list"));
  ASSERT_TRUE(row && list);
  // 7 leaves the control on tab 2, which is selected again.
  EXPECT_TRUE(HasLine(host, "row selection  2"));
  // The line is expected twice because selecting the current tab again fires its output again,
  // although the index stays 2.
  EXPECT_EQ(Count(host, "row  2"), 2u);
  EXPECT_EQ(row->SelectedIndex, 2);
  // Index 0 changes nothing; index 2 renames the second item.
  EXPECT_EQ(list->ListControl->Item(0)->Text, "jedna");
  EXPECT_EQ(w32::Cp1250ToUtf8(list->ListControl->Item(1)->Text), "druhá");
  EXPECT_TRUE(HasLine(host, "list  2"));
  // A press on the list's first item selects its tab (code 73 of the list).
  const qk::INT itemHeight = list->ListControl->ItemHeight();
  // Half an item's height down is the middle of the first row, whatever height the font gives it.
  Click(list, 10, itemHeight / 2);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return HasLine(host, "list  1"); }, 3000));
  EXPECT_EQ(list->SelectedIndex, 1);
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
}

// The five switches share one window, so each golden covers all of them in one picture: first in
// the normal colours, then in the blink colours.
TEST(TabSwitchHost, TheFiveModesPaintTheirGoldensInBothColourBlocks) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(host.Run("tab_switch_modes.qk")) << host.Error;
  qk_vinst::CInstrument* modes = host.TopInstrument("modes");
  ASSERT_NE(modes, nullptr);
  std::vector<CTabSwitch*> switches;
  for (const char* name : {"right", "top", "bottom", "top_no_frame", "bottom_no_frame"}) {
    auto* t = dynamic_cast<CTabSwitch*>(FindInstrument(modes, name));
    ASSERT_NE(t, nullptr) << name;
    switches.push_back(t);
  }
  // The picture must wait until every switch has selected its second tab; taken earlier, it could
  // show some of them still without a selection.
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] {
    return std::all_of(switches.begin(), switches.end(), [](CTabSwitch* t) { return t->SelectedIndex == 2; });
  }));
  ExpectGolden("tab_switch_modes", vtest::WindowImage(modes), kTextChannelDiff, kTextShare);
  // All five are switched to blink before the single second picture, and only after the normal one
  // has been compared, since both pictures come from the same window.
  for (CTabSwitch* t : switches) t->Blink(true);
  ExpectGolden("tab_switch_modes_blink", vtest::WindowImage(modes), kTextChannelDiff, kTextShare);
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
}

}  // namespace
}  // namespace tab_switch_tests
