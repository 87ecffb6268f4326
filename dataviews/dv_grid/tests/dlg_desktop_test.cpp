// Under a private X display, with and without a window manager: this
// program, started with --dialog and a name, opens one of the table's
// dialogs in a real window, prints where its controls lie and, when the
// modal run ends, the result and the records (the constants editor's
// lines as its owner gets them); the test clicks, types and
// presses keys through the X server and reads the results from that
// output.
#include <gtest/gtest.h>

#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "desktop_fixture.h"
#include "dv_grid/dlg_constants.h"
#include "dv_grid/dlg_find.h"
#include "dv_grid/dlg_numbers.h"
#include "dv_grid/dlg_options.h"
#include "dv_grid/dlg_size.h"
#include "dv_grid/dlg_sort.h"
#include "dv_grid/dlg_sheets.h"
#include "dv_grid/tableview.h"
#include "views/view.h"
#include "views/vtab.h"

namespace {

// The switch that turns this test program into the dialog program. main hands such a run to
// ShowDialog, which prints "at" lines, then kReady, then a result line; DialogDesktop::Open starts
// it, reads the places, and the tests compare the result line once their clicks and keys have
// ended the modal run.
constexpr char kDialog[] = "--dialog";
// Printed after the last "at" line, so a reader that has seen it has all the places.
constexpr char kReady[] = "ready";

// "at NAME x y": the middle of a view in its top window's picture.
void PrintAt(const char* name, view::CView* v) {
  // A view that is missing or has no place in its top window prints nothing; a test that needs it
  // then fails in ClickOn because the name is unknown.
  std::int32_t x = 0, y = 0;
  if (!v || !v->PosInTop(x, y)) return;
  std::printf("at %s %d %d\n", name, x + v->Rect.w / 2, y + v->Rect.h / 2);
}

// The first child window of the background once the modal run has it.
template <class Box>
void WhenOpen(view::CBackground& bg, const std::function<void(Box&)>& report) {
  // The dialog functions return only when the box closes, so the timer has to be started before
  // them; it then fires inside the modal run's event loop. The timer has no parent and releases
  // itself once the box is found.
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [&bg, report, timer] {
    // Until a child of the wanted type is shown, each tick finds nothing and the timer keeps
    // running.
    for (view::CView* c : bg.Children())
      if (auto* box = dynamic_cast<Box*>(c); box && box->IsShown()) {
        // Stopped before the report, so that the places are printed once.
        timer->stop();
        report(*box);
        std::printf("%s\n", kReady);
        // Standard output into a pipe is held back in a buffer; without the flush the test would
        // wait for kReady while this program waits for clicks.
        std::fflush(stdout);
        // Deleted later, not at once, because this code runs inside the timer's own signal.
        timer->deleteLater();
        return;
      }
  });
  timer->start(20);
}

// Returns the exit code of the program: 2 when the views cannot start, 3 for an unknown name,
// otherwise 0. A cancelled dialog also ends with 0, since its outcome is in the printed line.
int ShowDialog(const std::string& which) {
  if (!view::Init_()) return 2;
  sw_dlg::Init_();
  view::CBackground bg;
  if (which == "units") {
    std::uint32_t units = sw_dlg::unPixels;
    WhenOpen<sw_dlg::CUnits>(bg, [](sw_dlg::CUnits& box) {
      auto* pane = static_cast<sw_dlg::CUnitsPane*>(box.Pane());
      const char* names[] = {"pixels", "centimetres", "inches"};
      // The names have to stand in the order of the group's buttons, which are found by index
      // alone.
      for (std::size_t i = 0; i < 3; ++i) PrintAt(names[i], pane->Group->Children()[i]);
      PrintAt("ok", box.OK);
    });
    const bool ok = sw_dlg::DoUnitsBox(&bg, &units);
    std::printf("result %d units %u\n", ok ? 1 : 0, units);
  } else if (which == "name") {
    // Room for the limit of 31 characters passed below and the closing zero.
    char name[32] = "Vrstva";
    WhenOpen<sw_dlg::CNameBox>(bg, [](sw_dlg::CNameBox& box) { PrintAt("edit", box.Edit); });
    const std::uint32_t r = sw_dlg::DoNameBox(&bg, vcom::CRect(), 6, "Vrstva", 31, name);
    std::printf("result %u name '%s'\n", r, name);
  } else if (which == "properties") {
    dv_grid::TCommonRec common;
    std::uint8_t enter = 0, autoCalc = 1;
    sw_dlg::TCalculate calc;
    std::uint32_t color = 0, units = sw_dlg::unPixels, representation = 0x2F, logical = 0;
    vgr::TPaper paper;
    paper.Pattern = vgr::GetStockPattern(vgr::spEmpty);
    sw_dlg::TGrid h{0xC0C0C0, 0, 1}, v{0xC0C0C0, 0, 1};
    gr_dta::TStr80_ yes = "A", no = "N";
    sw_dlg::TUserColors user;
    WhenOpen<vtab::CTabDialogBox>(bg, [](vtab::CTabDialogBox& box) {
      auto* sheet = static_cast<sw_dlg::CPropertiesTab*>(box.Tab);
      // The page list has no view for each row, so the middle of a row is worked out from its
      // height: with rows of 20, page 3 lies at y + 2 * 20 + 10.
      const std::int32_t ih = sheet->Pages->List->ItemHeight();
      std::int32_t x = 0, y = 0;
      sheet->Pages->List->PosInTop(x, y);
      for (std::int32_t p = 1; p <= sheet->Pages->PageCount(); ++p)
        std::printf("at tab%d %d %d\n", p, x + 20, y + (p - 1) * ih + ih / 2);
      auto* unitsPane = static_cast<sw_dlg::CUnitsPane*>(sheet->Pages->Page(sw_dlg::ppUnits));
      // The page's buttons lie where they will show once the page is shown.
      PrintAt("centimetres", unitsPane->Group->Children()[1]);
      PrintAt("ok", &box.OK);
    });
    const bool ok = sw_dlg::DoProperties(&bg, {&common, &enter, &autoCalc, &calc, &color, &paper, &h, &v, &units,
                                               &representation, &logical, &yes, &no, &user});
    std::printf("result %d units %u\n", ok ? 1 : 0, units);
  } else if (which == "colwidth") {
    // The size goes in and comes back in pixels, although the box shows and reads centimetres.
    std::int32_t size = 64, first = 0, last = 0;
    WhenOpen<sw_dlg::CColBox>(bg, [](sw_dlg::CColBox& box) {
      PrintAt("width", box.Length);
      PrintAt("ok", box.OK);
    });
    const std::uint32_t r = sw_dlg::RunBox<sw_dlg::CColBox>(&bg, sw_dlg::smSize, sw_dlg::unCentimetres, &size,
                                                            &first, &last, 0, 0);
    std::printf("result %u size %d\n", r, size);
  } else if (which == "find") {
    char find[256] = "abc", replace[256] = "";
    std::uint32_t options = sw_dlg::foData | sw_dlg::foFromCursor | sw_dlg::foForward;
    // The lists belong to the caller: the box may add to them, their count is printed, and only
    // then are they emptied.
    vlist::CBList finds, replaces;
    WhenOpen<sw_dlg::CFindDialog>(bg, [](sw_dlg::CFindDialog& box) {
      PrintAt("text", box.Find);
      PrintAt("backward", box.Direction->Children()[1]);
      PrintAt("ok", box.OK);
    });
    const bool ok = sw_dlg::DoFindDialog(&bg, find, replace, &options, &finds, &replaces, false);
    std::printf("result %d find '%s' options %u history %u\n", ok ? 1 : 0, find, options, finds.count);
    finds.DisposeList();
    replaces.DisposeList();
  } else if (which == "constants") {
    // The owner prints the lines that OK hands it.
    struct TOwner : view::CEventHandler {
      // The event's data is the editor's list box. Its lines are read here, during the event, and
      // so are printed before the result line.
      void ReceiveEvent(vcore::TEvent* e) override {
        if (e->Code != sw_dlg2::cmAtomsApply || e->Data == nullptr) return;
        for (const std::string& l : sw_dlg2::AtomLines(*static_cast<const vcont::CListBox*>(e->Data)))
          std::printf("line '%s'\n", l.c_str());
      }
    } owner;
    WhenOpen<sw_dlg2::CAtomsEditor>(bg, [](sw_dlg2::CAtomsEditor& box) {
      PrintAt("name", box.Name);
      PrintAt("value", box.Value);
      PrintAt("add", box.Add);
      PrintAt("ok", box.OK);
      PrintAt("close", box.Cancel);
    });
    const std::uint32_t r =
        sw_dlg2::DoAtomsEditor(&bg, &owner, nullptr, nullptr, sw_dlg2::amConstants, 1, 0, 0, 0, 0);
    std::printf("result %u\n", r);
  } else if (which == "sort") {
    sw_dlg::TParamsRec params{};
    WhenOpen<sw_dlg::CSortBox>(bg, [](sw_dlg::CSortBox& box) {
      PrintAt("key1", box.Key[0]);
      PrintAt("ok", box.OK);
    });
    const bool ok = sw_dlg::DoSortBox(&bg, nullptr, 0, 0, 9, 2, &params);
    // The keys are converted to the type that %d expects; the braces would refuse a conversion
    // that could lose digits.
    std::printf("result %d rows %d key1 %d key2 %d\n", ok ? 1 : 0, params.byRows, std::int32_t{params.key1},
                std::int32_t{params.key2});
  } else if (which == "numbers") {
    gr_dta::CNumberList list;
    list.Init();
    std::uint32_t group = gr_dta::fcNumber, slot = 0;
    WhenOpen<sw_dlg::CFormatNumber>(bg, [](sw_dlg::CFormatNumber& box) {
      PrintAt("append", static_cast<sw_dlg::CFormatNumberPane*>(box.Pane())->Append);
      PrintAt("ok", box.OK);
    });
    const bool ok = sw_dlg::DoFormatNumber(&bg, &group, &slot, &list, false);
    // Group and slot are compared with their limits before they are used as indexes. Out of range,
    // or in an empty slot, e is null and the "no format" line is printed.
    const gr_dta::TNumberGroup* g = group < gr_dta::kGroups ? list.Group(group) : nullptr;
    const gr_dta::TNumberListElem* e = g && slot < gr_dta::kGroupEntries ? g->entries[slot] : nullptr;
    if (e)
      std::printf("result %d user %d pos '%s' neg '%s' zero '%s'\n", ok ? 1 : 0, slot >= g->firstUser ? 1 : 0,
                  e->positive, e->negative, e->zero);
    else
      std::printf("result %d no format\n", ok ? 1 : 0);
  } else {
    return 3;
  }
  std::fflush(stdout);
  return 0;
}

class DialogDesktop : public desktop::CDesktopTest {
 protected:
  // Starts a dialog and waits for its window; the places it printed,
  // turned into screen positions.
  desktop::CProgram& Open(const std::string& which, const std::string& title) {
    // On Linux this path names the running binary, so the child is this same program wherever it
    // was built.
    desktop::CProgram& p = Start("/proc/self/exe", {kDialog, which});
    // Waiting for kReady first makes sure that the places parsed below are complete.
    EXPECT_TRUE(p.WaitOutput(kReady)) << p.Err();
    // The process id is needed as well as the title, so that a window of another program with the
    // same title is not taken.
    const desktop::TWindow window = X.WaitWindow(title, p.Pid());
    EXPECT_NE(window, 0u) << p.Err();
    // The window needs the keyboard before keys are sent to it.
    X.Activate(window);
    // Read after the window is found, because the printed places are relative to it. They hold as
    // long as the window does not move.
    const std::optional<desktop::TRect> g = X.Geometry(window);
    EXPECT_TRUE(g.has_value());
    std::istringstream out(p.Out());
    std::string word, name;
    int x = 0, y = 0;
    while (out >> word) {
      if (word != "at") continue;
      out >> name >> x >> y;
      // With the window at 100,50, the line "at ok 40 20" becomes the screen position 140,70.
      if (g) At[name] = {g->X + x, g->Y + y};
    }
    return p;
  }
  bool ClickOn(const std::string& name) {
    // An unknown name is recorded as a failure and returns false, so the end iterator is never
    // read.
    const auto it = At.find(name);
    EXPECT_NE(it, At.end()) << name;
    return it != At.end() && X.Click(it->second.first, it->second.second);
  }
  // A click into a field, its last characters erased and a text typed.
  bool Retype(const std::string& name, int erase, const std::string& text) {
    // The click may put the caret anywhere in the text; End moves it behind the last character, so
    // that BackSpace erases backwards from there. The count must cover the old text, such as 3 for
    // "abc".
    if (!ClickOn(name) || !X.Key("End")) return false;
    for (int i = 0; i < erase; ++i)
      if (!X.Key("BackSpace")) return false;
    return X.Type(text);
  }
  std::map<std::string, std::pair<int, int>> At;
};

TEST_P(DialogDesktop, UnitsChosenByTheMouseAndConfirmedByOk) {
  desktop::CProgram& p = Open("units", "Jednotky");
  ASSERT_TRUE(ClickOn("centimetres"));
  ASSERT_TRUE(ClickOn("ok"));
  // The 2 stands for centimetres; pixels, the start value, print as 0.
  EXPECT_TRUE(p.WaitOutput("result 1 units 2")) << p.Out() << p.Err();
  EXPECT_EQ(0, p.Wait());
}

TEST_P(DialogDesktop, EscapeCancelsAndLeavesTheUnitsAsTheyWere) {
  desktop::CProgram& p = Open("units", "Jednotky");
  // Another unit is chosen first, so that the 0 in the result shows a dropped choice and not one
  // that was never made.
  ASSERT_TRUE(ClickOn("inches"));
  ASSERT_TRUE(X.Key("Escape"));
  EXPECT_TRUE(p.WaitOutput("result 0 units 0")) << p.Out() << p.Err();
  EXPECT_EQ(0, p.Wait());
}

TEST_P(DialogDesktop, TheWindowManagersCloseIsCancel) {
  // It is the window manager that turns alt+F4 into a request to close, so this case cannot run
  // without one.
  RequireWindowManager();
  desktop::CProgram& p = Open("units", "Jednotky");
  ASSERT_TRUE(ClickOn("inches"));
  ASSERT_TRUE(X.Key("alt+F4"));
  EXPECT_TRUE(p.WaitOutput("result 0 units 0")) << p.Out() << p.Err();
  EXPECT_EQ(0, p.Wait());
}

TEST_P(DialogDesktop, ANameTypedAndConfirmedByEnter) {
  desktop::CProgram& p = Open("name", "Vrstva");
  ASSERT_TRUE(ClickOn("edit"));
  // Moves the caret behind "Vrstva", so that "_2" is added at its end.
  ASSERT_TRUE(X.Key("End"));
  ASSERT_TRUE(X.Type("_2"));
  ASSERT_TRUE(X.Key("Return"));
  // The result is 4 for a confirmed box and 5 for one closed without confirming.
  EXPECT_TRUE(p.WaitOutput("result 4 name 'Vrstva_2'")) << p.Out() << p.Err();
  EXPECT_EQ(0, p.Wait());
}

TEST_P(DialogDesktop, ThePropertySheetsUnitsPageThroughItsTabs) {
  desktop::CProgram& p = Open("properties", "Vlastnosti");
  // Pages count from 1, and the "tab" names printed by ShowDialog use the same numbers.
  ASSERT_TRUE(ClickOn("tab" + std::to_string(sw_dlg::ppUnits)));
  ASSERT_TRUE(ClickOn("centimetres"));
  // Another page in between: leaving the page keeps its choice.
  ASSERT_TRUE(ClickOn("tab" + std::to_string(sw_dlg::ppGrid)));
  ASSERT_TRUE(ClickOn("ok"));
  EXPECT_TRUE(p.WaitOutput("result 1 units 2")) << p.Out() << p.Err();
  EXPECT_EQ(0, p.Wait());
}

TEST_P(DialogDesktop, AColumnWidthTypedInCentimetresIsStoredInPixels) {
  desktop::CProgram& p = Open("colwidth", "Šířka sloupce");
  ASSERT_TRUE(Retype("width", 5, "2.54"));
  ASSERT_TRUE(ClickOn("ok"));
  // 2.54 centimetres are one inch, which gives 96 pixels on a display of 96 dots per inch.
  EXPECT_TRUE(p.WaitOutput("result 4 size 96")) << p.Out() << p.Err();
  EXPECT_EQ(0, p.Wait());
}

TEST_P(DialogDesktop, AFindTextTypedBackwardsIsConfirmedAndRemembered) {
  desktop::CProgram& p = Open("find", "Nalezení");
  ASSERT_TRUE(Retype("text", 3, "needle"));
  ASSERT_TRUE(ClickOn("backward"));
  ASSERT_TRUE(ClickOn("ok"));
  // Backward takes the place of forward, while the other two bits stay as the dialog was given
  // them.
  const std::uint32_t options = sw_dlg::foData | sw_dlg::foFromCursor | sw_dlg::foBackward;
  EXPECT_TRUE(p.WaitOutput("result 1 find 'needle' options " + std::to_string(options) + " history 1"))
      << p.Out() << p.Err();
  EXPECT_EQ(0, p.Wait());
}

TEST_P(DialogDesktop, AFindClosedByEscapeChangesNothing) {
  desktop::CProgram& p = Open("find", "Nalezení");
  ASSERT_TRUE(ClickOn("backward"));
  ASSERT_TRUE(X.Key("Escape"));
  const std::uint32_t options = sw_dlg::foData | sw_dlg::foFromCursor | sw_dlg::foForward;
  // The backward click must not reach the options word, and "abc" must not enter the history.
  EXPECT_TRUE(p.WaitOutput("result 0 find 'abc' options " + std::to_string(options) + " history 0"))
      << p.Out() << p.Err();
  EXPECT_EQ(0, p.Wait());
}

TEST_P(DialogDesktop, AKeyOutsideTheBlockIsRefusedAndTheSortBoxStaysOpen) {
  desktop::CProgram& p = Open("sort", "Řadit");
  // The block has the columns 0 to 2, which are A to C, so D lies outside it.
  ASSERT_TRUE(Retype("key1", 2, "D1"));
  ASSERT_TRUE(ClickOn("ok"));
  // The refusal's message box takes Enter; the sort box is still open.
  const desktop::TWindow message = X.WaitWindow("Upozornění", p.Pid());
  ASSERT_NE(message, 0u) << p.Err();
  // The refusal is a window of its own and needs the keyboard before Return is sent.
  X.Activate(message);
  ASSERT_TRUE(X.Key("Return"));
  ASSERT_NE(X.WaitWindow("Řadit", p.Pid()), 0u);
  // The refused "D1" is still in the field, so two characters are erased again.
  ASSERT_TRUE(Retype("key1", 2, "B5"));
  ASSERT_TRUE(ClickOn("ok"));
  // B is column 1 counted from 0. With whole rows sorted, the 5 of "B5" does not show in the key,
  // and -1 means that there is no second key.
  EXPECT_TRUE(p.WaitOutput("result 1 rows 1 key1 1 key2 -1")) << p.Out() << p.Err();
  EXPECT_EQ(0, p.Wait());
}

TEST_P(DialogDesktop, AConstantAddedInTheEditorReachesItsOwnerOnOk) {
  desktop::CProgram& p = Open("constants", "Editor konstant");
  ASSERT_TRUE(ClickOn("name"));
  ASSERT_TRUE(X.Type("pocet"));
  ASSERT_TRUE(ClickOn("value"));
  // The quotes are part of the typed value; the doubled one in the middle has to reach the owner
  // unchanged.
  ASSERT_TRUE(X.Type("'a''b'"));
  ASSERT_TRUE(ClickOn("add"));
  ASSERT_TRUE(ClickOn("ok"));
  EXPECT_TRUE(p.WaitOutput("result 4")) << p.Out() << p.Err();
  // The line can be looked for now because the owner printed it before the result.
  EXPECT_NE(p.Out().find("line 'pocet = 'a''b''"), std::string::npos) << p.Out();
  EXPECT_EQ(0, p.Wait());
}

TEST_P(DialogDesktop, TheConstantsEditorsCloseButtonHandsNothing) {
  desktop::CProgram& p = Open("constants", "Editor konstant");
  ASSERT_TRUE(ClickOn("name"));
  ASSERT_TRUE(X.Type("q"));
  ASSERT_TRUE(ClickOn("value"));
  ASSERT_TRUE(X.Type("1"));
  // The constant is really added to the editor's list, so the missing "line" output shows that
  // closing hands nothing over.
  ASSERT_TRUE(ClickOn("add"));
  ASSERT_TRUE(ClickOn("close"));
  EXPECT_TRUE(p.WaitOutput("result 5")) << p.Out() << p.Err();
  EXPECT_EQ(p.Out().find("line "), std::string::npos) << p.Out();
  EXPECT_EQ(0, p.Wait());
}

// The labels' access keys reach the three pattern fields of the number
// format box: each gets its own mark, and the new format holds them.
TEST_P(DialogDesktop, ThePatternFieldsOfTheNumberFormatBoxByTheirAccessKeys) {
  desktop::CProgram& p = Open("numbers", "Formát čísla");
  // A string of one character is typed as text and a longer one is pressed as a key. End comes
  // before each mark because the field already holds a pattern.
  for (const char* step : {"alt+k", "End", "1", "alt+o", "End", "2", "alt+n", "End", "3"})
    ASSERT_TRUE(std::strlen(step) == 1 ? X.Type(step) : X.Key(step)) << step;
  ASSERT_TRUE(ClickOn("append"));
  ASSERT_TRUE(ClickOn("ok"));
  // The "user 1" means that the chosen slot is at or past the group's first user slot, so it is
  // the appended format and not a built-in one.
  ASSERT_TRUE(p.WaitOutput("result 1 user 1 ")) << p.Out() << p.Err();
  const std::string out = p.Out();
  // Each mark is matched together with the closing quote after it, so it must be the last
  // character of its own pattern, whatever stands before it.
  for (const char* mark : {"1' neg '", "2' zero '", "3'\n"}) EXPECT_NE(out.find(mark), std::string::npos) << mark << out;
  EXPECT_EQ(0, p.Wait());
}

QK_DESKTOP_CASES(DialogDesktop);

}  // namespace

int main(int argc, char** argv) {
  // Tested before the test library reads the arguments, so the child never runs the tests itself.
  // The count is checked first because argv[2] is used as well.
  if (argc > 2 && std::strcmp(argv[1], kDialog) == 0) return ShowDialog(argv[2]);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
