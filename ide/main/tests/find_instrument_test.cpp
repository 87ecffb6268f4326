// The instrument search in the environment's test host over panel.qk
// compiled into the window's compiler: searches by plain and wildcard
// patterns and by kind visit the matches in the administrator's order and
// end with their messages, find next goes on after the instrument of the
// last match window, Cancel keeps the criteria, the match window's buttons
// mark the instrument through the hub with the areas' flags, and an
// instrument in a window of its own is visible by its window.
#include <gtest/gtest.h>

#include <QTimer>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "texts_whole.h"
#include "compiled_fixture.h"
#include "ide_host.h"
#include "qk_comp/compiler.h"
#include "qk_comp/buffers.h"
#include "qk_comp/instrument_sections.h"
#include "qk_comp/textbuffer.h"
#include "qke_com/small_services.h"
#include "qk_main/core.h"
#include "qk_serv/instrument_manager.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/instrument.h"
#include "qke_com/editor_pane.h"
#include "qke_dlg/find_instrument.h"
#include "qke_dlg/options.h"
#include "views/vtest.h"
#include "w32/codepage.h"
#include "w32/msgbox.h"

namespace find_tests {

using qk::DWORD;
using qke_dlg::CFindInstrumentDialog;
using qke_dlg::CFoundInstrumentWindow;

std::vector<std::string> gBoxes;
int RecordBox(w32::HWND, const qk::WCHAR* text, const qk::WCHAR*, qk::UINT) {
  gBoxes.push_back(w32::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text))));
  return w32::IDOK;
}

// A pane that records the marks it is asked for.
class CMarkPane : public qke_com::CEditorPane {
 public:
  void OnNotify103(std::uintptr_t first, std::uintptr_t second) override {
    marks.emplace_back(reinterpret_cast<qk_vinst::CInstrument*>(first), DWORD(second));
  }
  std::vector<std::pair<qk_vinst::CInstrument*, DWORD>> marks;
};

// A click from a timer of its own: the click opens nested modal windows,
// and the script's own timer does not fire again inside its step.
void Later(std::function<void()> act) { QTimer::singleShot(0, std::move(act)); }

struct TCriteria {
  std::string name, timer, owner;
  bool untimed = true;
};

class FindInstrument : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    compiler = host.IDE->Compiler;
    source_ = ide_test::ReadFile(ide_test::FixturePath("panel.qk"));
    std::string error;
    root = ide_test::CompileForEditing(compiler, source_, error);
    ASSERT_NE(nullptr, root);
    ASSERT_TRUE(error.empty()) << error;
    gBoxes.clear();
    w32::SetMessageBoxHook(RecordBox);
  }
  void TearDown() override {
    w32::SetMessageBoxHook(nullptr);
    if (compiler != nullptr && root != nullptr) compiler->Clear();
    host.IDE->FindSettings.LastVisited = nullptr;
  }
  view::CNodeView* Top() { return host.IDE->Owner; }

  // Runs a search: the criteria typed into the dialog, which "Vyhledat"
  // starts (or Return in the name's field), then each match window is
  // answered "Vyhledat další" until `closeAfter` matches (then "Zavřít");
  // the names of the matches shown.
  std::vector<std::string> Search(const TCriteria& c, bool searchNow = false, std::size_t closeAfter = 100,
                                  bool byReturn = false) {
    std::vector<std::string> names;
    qk_vinst::CInstrument* last = nullptr;
    bool typed = searchNow;
    std::vector<std::function<void()>> steps;
    if (!searchNow)
      steps.push_back([&] {
        CFindInstrumentDialog* d = vtest::OpenWindow<CFindInstrumentDialog>(Top());
        d->NameBox.SetText(c.name.c_str());
        d->TimerBox.SetText(c.timer.c_str());
        d->OwnerBox.SetText(c.owner.c_str());
        if (d->Untimed->Checked() != c.untimed) vtest::ClickOn(*d, *d->Untimed);
        typed = true;
        if (byReturn)
          Later([d] {
            d->NameBox.Select();
            vtest::KeyPress(d, vcore::VK_RETURN, '\r');
            vtest::KeyRelease(d, vcore::VK_RETURN, '\r');
          });
        else
          Later([d] { vtest::ClickOn(*d, d->SearchButton); });
      });
    for (std::size_t i = 0; i < 100; ++i)
      steps.push_back([&, i] {
        CFoundInstrumentWindow* w = vtest::OpenWindow<CFoundInstrumentWindow>(Top());
        ide_test::ExpectTextsWhole(w, "found instrument " + w->Name);
        last = w->Instrument;
        names.push_back(w->Name);
        vcont::CButton* b = i + 1 >= closeAfter ? &w->Close : &w->Next;
        Later([w, b] { vtest::ClickOn(*w, *b); });
      });
    vtest::RunWithSteps([&] { qke_dlg::FindInstrument(host.IDE, searchNow); }, std::move(steps), [&] {
      if (!typed) return vtest::OpenWindow<CFindInstrumentDialog>(Top()) != nullptr;
      CFoundInstrumentWindow* w = vtest::OpenWindow<CFoundInstrumentWindow>(Top());
      return w != nullptr && w->Instrument != last;
    });
    return names;
  }
  // The instruments of the administrator in its order, and of them those
  // with a timer text and an owner name.
  std::vector<std::string> AdministratorOrder(bool onlyTimedAndOwned) {
    std::vector<std::string> out;
    qk_vinst::CInstrument* i = nullptr;
    for (bool have = compiler->Administrator.GetFirst(i); have && i != nullptr; have = compiler->Administrator.GetNext(i)) {
      char timer[64] = {};
      i->TimerInfo.ToString(63, timer, compiler, false);
      if (!onlyTimedAndOwned || (timer[0] != '\0' && i->OwnerName[0] != '\0')) out.push_back(i->Name.Text);
    }
    return out;
  }

  // Before the host: it outlives the window it is registered with.
  CMarkPane pane;
  ide_test::CIDEHost host;
  qk_comp::CCompiler* compiler = nullptr;
  qk_vinst::CInstrument* root = nullptr;
  std::string source_;
};

TEST_F(FindInstrument, SearchesVisitTheirMatchesInTheAdministratorsOrder) {
  const std::vector<std::string> owned = AdministratorOrder(true);
  ASSERT_FALSE(owned.empty());
  struct Case {
    const char* what;
    TCriteria criteria;
    std::vector<std::string> found;
    const char* message;
  } cases[] = {
      {"empty patterns: timed and owned instruments", {}, owned, "Žádný další přístroj nebyl nalezen"},
      {"wildcards find the untimed and ownerless ones", {"", "*", "*"}, AdministratorOrder(false),
       "Žádný další přístroj nebyl nalezen"},
      {"a plain name in its letter case", {"meter", "*", "*"}, {"level_meter"}, "Žádný další přístroj nebyl nalezen"},
      {"a plain name in other letter case", {"Meter", "*", "*"}, {}, "Popsaný přístroj nebyl nalezen"},
      {"a wildcard name in any letter case", {"LEVEL*", "", ""}, {"level_meter"},
       "Žádný další přístroj nebyl nalezen"},
      {"untimed ones stay hidden without Nečasované", {"", "*", "*", false}, {}, nullptr},
      {"a timer pattern", {"", "clock", "*"}, {"rate"}, "Žádný další přístroj nebyl nalezen"},
  };
  // Without Nečasované: every timed instrument of the administrator.
  std::vector<std::string> timed;
  {
    qk_vinst::CInstrument* i = nullptr;
    for (bool have = compiler->Administrator.GetFirst(i); have && i != nullptr; have = compiler->Administrator.GetNext(i))
      if (qke_com::IsInstrumentTimed(i)) timed.push_back(i->Name.Text);
  }
  cases[5].found = timed;
  cases[5].message = timed.empty() ? "Popsaný přístroj nebyl nalezen" : "Žádný další přístroj nebyl nalezen";
  for (const Case& c : cases) {
    gBoxes.clear();
    host.IDE->FindSettings.LastVisited = nullptr;
    EXPECT_EQ(c.found, Search(c.criteria)) << c.what;
    ASSERT_EQ(1u, gBoxes.size()) << c.what;
    EXPECT_EQ(c.message, gBoxes[0]) << c.what;
  }
  EXPECT_EQ(0u, std::count(timed.begin(), timed.end(), std::string("title")));
}

// An instrument in a window of its own is visible while its window has an
// owner, whatever the instrument's own owner (the window) is; without
// "Neviditelné" a window taken out of the work area hides it.
TEST_F(FindInstrument, AnInstrumentInAWindowOfItsOwnIsVisibleByItsWindow) {
  compiler->Clear();
  std::string error;
  root = ide_test::CompileForEditing(compiler, ide_test::ReadFile(ide_test::FixturePath("layout_window.qk")), error);
  ASSERT_NE(nullptr, root);
  ASSERT_TRUE(error.empty()) << error;
  qk_vinst::CInstrument* meter = nullptr;
  qk_vinst::CInstrument* i = nullptr;
  for (bool have = compiler->Administrator.GetFirst(i); have && i != nullptr; have = compiler->Administrator.GetNext(i))
    if (std::strcmp(i->Name.Text, "window_meter") == 0) meter = i;
  ASSERT_NE(meter, nullptr);
  view::CView* window = qk_tool::GetViewFromInstr(meter);
  ASSERT_NE(window, meter) << "the meter is shown in a window of its own";
  // Compiled for editing, the window may not be on the work area yet.
  view::CBackground background;
  const bool placed = window->Owner == nullptr;
  if (placed) background.Register(window);
  CFindInstrumentDialog dialog(host.IDE->FindSettings, compiler);
  dialog.NameBox.SetText("window_meter");
  dialog.TimerBox.SetText("*");
  dialog.OwnerBox.SetText("*");
  for (vcont::CCheckBox* box : {dialog.Timers, dialog.Untimed, dialog.Panels, dialog.Others}) box->SetChecked(true);
  dialog.Invisible->SetChecked(false);
  const qke_dlg::TInstrumentFilter filter = dialog.PrepareFilter();
  EXPECT_TRUE(dialog.Matches(meter, filter));
  view::CNodeView* owner = static_cast<view::CNodeView*>(window->Owner);
  owner->Forget(window);
  EXPECT_NE(meter->Owner, nullptr) << "the meter keeps its window";
  EXPECT_FALSE(dialog.Matches(meter, filter));
  dialog.Invisible->SetChecked(true);
  EXPECT_TRUE(dialog.Matches(meter, filter));
  if (!placed) owner->Register(window);
  dialog.Done();
}

// Return in a field searches, as the default button "Vyhledat" does.
TEST_F(FindInstrument, ReturnInAFieldSearches) {
  EXPECT_EQ(std::vector<std::string>{"level_meter"}, Search({"meter", "*", "*"}, false, 100, true));
  ASSERT_EQ(1u, gBoxes.size());
  EXPECT_EQ("Žádný další přístroj nebyl nalezen", gBoxes[0]);
}

TEST_F(FindInstrument, FindNextGoesOnAfterTheLastMatchAndCancelKeepsTheCriteria) {
  const std::vector<std::string> all = AdministratorOrder(false);
  ASSERT_GE(all.size(), 3u);
  // Closed on the second match.
  EXPECT_EQ((std::vector<std::string>{all[0], all[1]}), Search({"", "*", "*"}, false, 2));
  qke_dlg::TFindSettings& s = host.IDE->FindSettings;
  EXPECT_STREQ("*", s.TimerPattern);
  ASSERT_NE(nullptr, s.LastVisited);
  EXPECT_EQ(all[1], s.LastVisited->Name.Text);
  // Find next: the stored criteria at once, after that instrument.
  const std::vector<std::string> next = Search({}, true, 1);
  ASSERT_EQ(1u, next.size());
  EXPECT_EQ(all[2], next[0]);
  // Cancel after typing: nothing stored.
  vtest::RunWithSteps<CFindInstrumentDialog>([&] { qke_dlg::FindInstrument(host.IDE, false); },
                                             {[](CFindInstrumentDialog& d) {
                                                ide_test::ExpectTextsWhole(&d, "find dialog");
                                                EXPECT_EQ("*", d.TimerBox.Text());
                                                d.NameBox.SetText("changed");
                                                vtest::ClickOn(d, *d.Panels);
                                                vtest::ClickOn(d, d.CancelButton);
                                              }},
                                             Top());
  EXPECT_STREQ("", s.NamePattern);
  EXPECT_TRUE(qke_dlg::WordTest(qke_dlg::fkPanels, s.Kinds));
  EXPECT_EQ(all[2], s.LastVisited->Name.Text);
}

TEST_F(FindInstrument, TheMatchWindowMarksTheInstrumentInEachArea) {
  host.IDE->RegisterPane(&pane);
  std::vector<std::function<void()>> steps = {
      [&] {
        CFindInstrumentDialog* d = vtest::OpenWindow<CFindInstrumentDialog>(Top());
        d->NameBox.SetText("level_meter");
        Later([d] { vtest::ClickOn(*d, d->SearchButton); });
      },
      [&] {
        CFoundInstrumentWindow* w = vtest::OpenWindow<CFoundInstrumentWindow>(Top());
        vtest::ClickOn(*w, w->MarkLayout);
        vtest::ClickOn(*w, w->MarkVisibility);
        vtest::ClickOn(*w, w->MarkTiming);
        Later([w] { view::CEventHandler::Send(w, vcore::evCommand, vcore::cmClose); });
      }};
  bool typed = false;
  vtest::RunWithSteps([&] { qke_dlg::FindInstrument(host.IDE, false); }, std::move(steps), [&] {
    if (!typed) return typed = vtest::OpenWindow<CFindInstrumentDialog>(Top()) != nullptr;
    return vtest::OpenWindow<CFoundInstrumentWindow>(Top()) != nullptr;
  });
  ASSERT_EQ(3u, pane.marks.size());
  EXPECT_STREQ("level_meter", pane.marks[0].first->Name.Text);
  EXPECT_EQ((std::vector<DWORD>{0x40000, 0x610000, 0x620000}),
            (std::vector<DWORD>{pane.marks[0].second, pane.marks[1].second, pane.marks[2].second}));
  EXPECT_TRUE(gBoxes.empty());  // closed on X: no message
}

TEST_F(FindInstrument, PatternsMatchAsPlainOrWildcard) {
  struct Case {
    const char* text;
    const char* pattern;
    bool match;
  } cases[] = {{"level_meter", "meter", true}, {"level_meter", "Meter", false}, {"level_meter", "", true},
               {"", "", false},                {"", "*", true},                  {"Level_meter", "level*", true},
               {"level_meter", "l?vel*", true}, {"level_meter", "meter*", false}};
  for (const Case& c : cases)
    EXPECT_EQ(c.match, qke_dlg::PatternMatches(c.text, c.pattern, qke_dlg::IsWildcardPattern(c.pattern)))
        << c.text << " ~ " << c.pattern;
}

}  // namespace find_tests
