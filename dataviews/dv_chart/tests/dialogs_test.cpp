// The graph's settings dialogs opened by the view's handlers on a graph of
// a real table and driven through their controls (clicks, keys) from a
// timer in the modal loop: OK writes the page's members and nothing else,
// Cancel and the close box leave every byte and every font use count, the
// refusals of the axis range and of a taken graph name, the chart page's
// rules, and each dialog's picture against its golden.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "chart_start.h"
#include "dv_grid/dlg_fonts.h"
#include "dv_grid/dlg_numbers.h"
#include "dv_chart/gr_dialogs.h"
#include "dv_grid/fonts.h"
#include "dv_grid/frames.h"
#include "dv_grid/gr_const.h"
#include "qk/cp1250.h"
#include "views/vcolor.h"
#include "views/vtest.h"
#include "views/vtab.h"
#include "dv_chart/sheets.h"

namespace dv_chart_test::dialogs {

namespace {

using gr_dlg::TGraph;
// Both values go to each golden comparison in these tests. Dialog pictures hold drawn text, so
// they are compared with an allowance and not dot for dot.
constexpr int kTolerance = 48;
constexpr double kShare = 0.01;
// Key codes of End and Backspace. They are sent with character 0, since neither key types
// anything.
constexpr std::uint32_t kVkEnd = 0x23, kVkBack = 0x08;

// Bytes of a record that differ, outside the ranges a dialog may write.
template <class T>
std::vector<std::size_t> ChangedOutside(const T& before, const T& after,
                                        const std::vector<std::pair<std::size_t, std::size_t>>& allowed) {
  // The records are compared as raw bytes, not member by member, so a change in a member that no
  // test thought of still shows up. Both arguments must be whole copies of the same record type.
  const auto* a = reinterpret_cast<const std::uint8_t*>(&before);
  const auto* b = reinterpret_cast<const std::uint8_t*>(&after);
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    if (a[i] == b[i]) continue;
    bool ok = false;
    // Each allowed range is half open: with offset 8 and size 4 the bytes 8 to 11 may differ and
    // byte 12 is reported. Ranges may overlap or come in any order, as one match is enough.
    for (const auto& [at, size] : allowed) ok = ok || (i >= at && i < at + size);
    if (!ok) out.push_back(i);
  }
  // The result holds offsets from the start of the record, so a failing comparison prints where
  // the unexpected write landed. An empty result means that every difference was allowed.
  return out;
}
// A bit-for-bit comparison, stricter than comparing values: for doubles, 0.0 and -0.0 count as
// different, and equal NaN patterns count as the same.
template <class T>
bool SameBytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Where a member of the graph record lies (offset, size).
#define GRAPH_MEMBER(m) std::pair<std::size_t, std::size_t>(offsetof(TGraph, m), sizeof(TGraph::m))
// The offset of the Y axis's title counted from the start of TGraph. Adding the offset of a TTitle
// member gives that member's place in the whole record, which is the form ChangedOutside expects.
constexpr std::size_t kTitleY = offsetof(TGraph, axisY) + offsetof(gr_dlg::TAxis, title);

// The use counts of every entry of a font list.
std::map<std::uint32_t, std::uint32_t> UseCounts(gr_dta::CFontList& list) {
  // A handle without an entry gets no key at all, so two maps are equal only if the same entries
  // exist and each has the same count. A font entry left behind with count 0 therefore still makes
  // a difference.
  std::map<std::uint32_t, std::uint32_t> counts;
  const std::uint32_t last = list.GetLastHandle();
  for (std::uint32_t h = 0; h <= last; ++h)
    if (gr_dta::CFontTreeElem* e = list.FindIndex(h)) counts[h] = e->cellCount;
  return counts;
}

// Sends one key press for each character. Small letters use the key code of their capital, so 'a'
// (97) goes out as key 65 with character 97; other characters use their own code as the key. That
// fits capitals and digits, but the codes of punctuation marks belong to other keys, so the texts
// typed here keep to letters and digits.
void Type(view::CView& top, const std::string& text) {
  for (char c : text) {
    const std::uint32_t vk = (c >= 'a' && c <= 'z') ? static_cast<std::uint32_t>(c - 32) : static_cast<std::uint32_t>(c);
    vtest::KeyPress(&top, vk, static_cast<std::uint8_t>(c));
  }
}

// Clicks into an edit box, clears it with the keys and types a text.
void Retype(view::CView& top, view::CView& box, const std::string& text) {
  // A failed ASSERT leaves only this helper, not the test that called it; the steps after it still
  // run and may report failures that follow from this one.
  ASSERT_TRUE(vtest::ClickOn(top, box));
  vtest::KeyPress(&top, kVkEnd, 0);
  // End puts the caret behind the last character wherever the click landed, and the 90 Backspaces
  // then have to outnumber the characters in the box. Presses left over reach an empty box. A box
  // with a longer text would need a higher count here.
  for (int i = 0; i < 90; ++i) vtest::KeyPress(&top, kVkBack, 0);
  Type(top, text);
}

// A click on cell (column, row) of a colour grid.
void ClickColor(view::CView& top, vcolor::CColorBoxWin& grid, std::int32_t column, std::int32_t row) {
  // The grid's place in its top window is added to the cell's place in the grid, and the 5 and 7
  // dots move the click off the cell's corner. The tests below rely on the link between cells and
  // colours: in row 0, column 3 gives ColorGridTable[6] and column 5 gives ColorGridTable[10],
  // twice the column each time.
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(grid.PosInTop(x, y));
  vtest::Click(&top, x + vcolor::CColorBoxWin::kMargin + vcolor::CColorBoxWin::kCellPitchX * column + 5,
               y + vcolor::CColorBoxWin::kMargin + vcolor::CColorBoxWin::kCellPitchY * row + 7);
}

// Sends the close command straight to the dialog as a broadcast, without a click on the frame. A
// step that calls this ends the dialog, so it has to be the last one in its list.
void CloseBox(view::CView& win) {
  vcore::TEvent e;
  e.Kind = vcore::evBroadcast;
  e.Code = vcore::cmClose;
  win.ReceiveEvent(&e);
}

// A graph as the table's other graphs see it: it answers its name.
class OtherGraph : public vdata::CDataView {
 public:
  // The id of a graph view, the same one under which the registry makes graphs.
  vdata::TStr3_ GetDataId() override { return vdata::MakeId(".GRA"); }
  void ReceiveEvent(vcore::TEvent* e) override {
    // The answer goes into the buffer the asker passed in Data, which needs room for six bytes:
    // the five letters of "Taken" and the closing zero. Every other event goes on to the base
    // class.
    if (e->Kind == gr_dta::kEvGraphClass && e->Code == gr_dta::kEvGraphGetName) std::memcpy(e->Data, "Taken", 6);
    else vdata::CDataView::ReceiveEvent(e);
  }
};

// The table's frame list with one other graph, named "Taken".
void AddOtherGraph(gr_dta::CFrameList& frames) {
  // The element owns its frame view, and std::move hands the element over to the list, so f must
  // not be used after the Append. The kind has to be set before that, as it marks the element as a
  // graph.
  auto f = std::make_unique<gr_dta::CFrameListElem>();
  f->frameView = std::make_unique<sw_dlg::CShadedNodeView>();
  f->frameView->SetChild(new OtherGraph);
  f->kind = gr_dta::fkGraph;
  frames.Append(std::move(f));
}

}  // namespace

// Members are destroyed in the reverse of their order here, so the graph goes before the table
// whose address it was given in SetUp, and the background goes last. Keep that order when adding
// members.
class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    StartChartSuite();
    // Each test starts with this range of the table. The series page shows three series for it, a
    // number that its test checks.
    g->SetGraph(&table.t, table.kLayer, 0, 0, table.kCategories - 1, 3);
  }
  void TearDown() override { unsetenv("QK_DIALOG_ANSWERS"); }
  void Script(const std::string& lines) {
    static int n = 0;
    const std::string path =
        ::testing::TempDir() + "/qk_chart_dialogs_" + std::to_string(::getpid()) + "_" + std::to_string(++n);
    std::ofstream(path) << lines;
    setenv("QK_DIALOG_ANSWERS", path.c_str(), 1);
  }
  // Opens a dialog and drives it. The open function blocks in the modal loop while the steps run
  // one after another from inside that loop, so everything a step captures by reference has to
  // outlive this call. Box is the class of the window the steps are waiting for.
  template <class Box>
  void Run(const std::function<void()>& open, std::vector<std::function<void(Box&)>> steps) {
    // The count is taken before the vector is moved away, because a moved-from vector no longer
    // tells how many steps there were. Fewer steps run than given means that an earlier one closed
    // the dialog, and that fails the test.
    const std::size_t count = steps.size();
    EXPECT_EQ(vtest::RunWithSteps<Box>(open, std::move(steps)), count) << "the dialog ended before its steps";
  }
  // Takes a pointer so that a control the page did not create fails the check here instead of
  // being dereferenced. Optional controls, such as the orientation buttons, are null on pages that
  // do not offer them.
  static void Click(view::CView& top, view::CView* v) {
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(vtest::ClickOn(top, *v));
  }
  view::CBackground bg_;
  TypesTable table;
  Graph g;
};

TEST_F(Dialogs, TheVerticalAxisTitleSavesItsTextFrameAndOrientation) {
  g->graphPar.axisY.title.framed = 0;
  // A colour left over in a title without a frame. Turning the frame on must not bring it back,
  // which the check for 0 after OK proves.
  g->graphPar.axisY.title.frameColor = 0x123456;
  // The copy is taken after the test's own settings, so whatever differs later was written by the
  // dialog or by the view after it.
  const TGraph before = g->graphPar;
  Run<gr_dlg::CTitleDialog>([&] { g->DoTitleBox(dv_chart::tkAxisY); },
                            {[&](gr_dlg::CTitleDialog& box) {
                               EXPECT_EQ(box.WinTitle(), "Titulek osy závisle proměnné"_cz);
                               // The dialog holds its page by a base pointer. The cast is
                               // unchecked and right only because this dialog class is always
                               // given this page class; a step for another dialog has to name that
                               // dialog's own page.
                               auto* page = static_cast<gr_dlg::CTitlePage*>(box.page);
                               EXPECT_NE(page->turn[0], nullptr) << "only this title offers the orientation";
                               EXPECT_TRUE(page->target[1]->IsDisabled()) << "Rámeček without a frame";
                               // The picture is taken before the first key or click, so the golden
                               // shows the dialog as it opens.
                               ExpectGolden("dv_chart_dialog_title", vtest::WindowImage(&box), kTolerance, kShare);
                               Retype(box, *page->text, "Napeti");
                               Click(box, page->framed);
                             },
                             [&](gr_dlg::CTitleDialog& box) {
                               auto* page = static_cast<gr_dlg::CTitlePage*>(box.page);
                               // The click on the frame box was the last act of the step before,
                               // so the modal loop has gone on since then and the frame's colour
                               // target must now be open.
                               EXPECT_FALSE(page->target[1]->IsDisabled());
                               // The index of the button is the value saved: button 2 gives
                               // orientation 2.
                               Click(box, page->turn[2]);
                             },
                             [&](gr_dlg::CTitleDialog& box) { Click(box, box.ok); }});
  const gr_dlg::TTitle& t = g->graphPar.axisY.title;
  EXPECT_STREQ(t.text, "Napeti");
  EXPECT_EQ(t.framed, 1);
  EXPECT_EQ(t.frameColor, 0u) << "a frame turned on without a colour is black";
  EXPECT_EQ(t.orientation, 2u);
  // The view places the shown title: its rectangle is the view's to write.
  const std::vector<std::pair<std::size_t, std::size_t>> written = {
      {kTitleY + offsetof(gr_dlg::TTitle, rect), sizeof(gr_dlg::TRect)},
      {kTitleY + offsetof(gr_dlg::TTitle, framed), 1},
      {kTitleY + offsetof(gr_dlg::TTitle, orientation), 4},
      {kTitleY + offsetof(gr_dlg::TTitle, frameColor), 4},
      {kTitleY + offsetof(gr_dlg::TTitle, text), gr_dlg::kTitleTextHigh + 1}};
  // The list of ranges names the only members the dialog and the view may write. The title's font,
  // the other axis, the legend and everything else in the record have to keep their bytes, or
  // their offsets appear in this result.
  EXPECT_EQ(ChangedOutside(before, g->graphPar, written), std::vector<std::size_t>{});
  EXPECT_FALSE(g->Saved);
}

TEST_F(Dialogs, CaptionsByKindAndTypeAndTheCloseBoxChangesNothing) {
  // For a bar type the captions of the two axes change places: tkAxisX reads "nezávisle" for
  // columns and "závisle" for bars, and tkAxisY the other way round. Whether the orientation is
  // offered depends on the kind alone, so the Y axis keeps it for bars too.
  struct Case {
    std::uint32_t kind, type;
    const char* caption;
    bool turns;
  } cases[] = {{dv_chart::tkAxisX, gr_dlg::ctColumns, "Titulek osy nezávisle proměnné"_cz, false},
               {dv_chart::tkAxisX, gr_dlg::ctBars, "Titulek osy závisle proměnné"_cz, false},
               {dv_chart::tkAxisY, gr_dlg::ctBars, "Titulek osy nezávisle proměnné"_cz, true},
               {dv_chart::tkChart, gr_dlg::ctColumns, "Název grafu"_cz, false},
               {dv_chart::tkLegend, gr_dlg::ctColumns, "Titulek legendy", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    g->graphPar.chartType = c.type;
    // Copied after the chart type is set, so that the type the test wrote itself does not count as
    // a change.
    const TGraph before = g->graphPar;
    Run<gr_dlg::CTitleDialog>([&] { g->DoTitleBox(c.kind); },
                              {[&](gr_dlg::CTitleDialog& box) {
                                 auto* page = static_cast<gr_dlg::CTitlePage*>(box.page);
                                 EXPECT_EQ(box.WinTitle(), c.caption);
                                 EXPECT_EQ(page->turn[0] != nullptr, c.turns);
                                 // The legend's title is the one kind without a frame box: the
                                 // pointer must be null for it and set for the other kinds.
                                 EXPECT_EQ(page->framed == nullptr, c.kind == dv_chart::tkLegend);
                                 // Something has to be changed before the close, otherwise
                                 // unchanged bytes would prove nothing.
                                 Retype(box, *page->text, "x");
                                 CloseBox(box);
                               }});
    EXPECT_TRUE(SameBytes(before, g->graphPar));
  }
}

TEST_F(Dialogs, AFontChosenIsGivenBackOnCancelAndSwappedOnOk) {
  gr_dta::CFontList& fonts = *table.t.fontList;
  // Cancel comes first: if it restores everything, the OK round starts from the same record and
  // the same use counts.
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    const TGraph before = g->graphPar;
    const std::map<std::uint32_t, std::uint32_t> counts = UseCounts(fonts);
    // Remembered before the dialog opens, because after OK the graph no longer holds this handle
    // and its use count still has to be checked.
    const std::uint32_t old = g->graphPar.title.font;
    std::uint32_t chosen = 0;
    Run<gr_dlg::CTitleDialog>([&] { g->DoTitleBox(dv_chart::tkChart); },
                              {// The table's font box over the page: a face, a size and bold.
                               [&](gr_dlg::CTitleDialog& box) {
                                 // A modal loop inside a modal loop: the click on the font button
                                 // returns only when the font box has closed, so its steps are run
                                 // from within this step and their number is known right after it.
                                 const std::size_t ran = vtest::RunWithSteps<sw_dlg::CFontBox>(
                                     [&] { Click(box, static_cast<gr_dlg::CTitlePage*>(box.page)->font); },
                                     {[&](sw_dlg::CFontBox& fontBox) {
                                       auto& pane = *static_cast<sw_dlg::CFontPane*>(fontBox.Pane());
                                       pane.Face->SetText("Liberation Sans");
                                       pane.Size->SetText("17");
                                       // The face and the size are set directly on the controls,
                                       // so the step sends the pane the text notice itself. One
                                       // notice is enough, since it goes out after both texts are
                                       // in place.
                                       vcore::TEvent e;
                                       e.Kind = vcore::evCommand;
                                       e.Code = vcont::ncTextChanged;
                                       e.Data = pane.Face;
                                       pane.ReceiveEvent(&e);
                                       Click(fontBox, pane.Toggles[0]);
                                       Click(fontBox, fontBox.OK);
                                     }});
                                 EXPECT_EQ(1u, ran);
                               },
                               [&](gr_dlg::CTitleDialog& box) {
                                 // Read from the page's working copy; the graph's own record still
                                 // holds the old font at this point.
                                 chosen = static_cast<gr_dlg::CTitlePage*>(box.page)->copy.title.font;
                                 ASSERT_NE(chosen, old);
                                 // The page counts as the one user of the new font while the
                                 // dialog is still open. The count is 1 in the second round as
                                 // well, because the Cancel of the first round gave the use back.
                                 EXPECT_EQ(fonts.FindIndex(chosen)->cellCount, 1u) << "taken at once";
                                 Click(box, ok ? box.ok : box.cancel);
                               }});
    if (!ok) {
      EXPECT_TRUE(SameBytes(before, g->graphPar));
      // The maps must agree in their keys too, so a font entry made only for the cancelled choice
      // has to be gone again and not just unused.
      EXPECT_EQ(UseCounts(fonts), counts);
    } else {
      EXPECT_EQ(g->graphPar.title.font, chosen);
      // The expected counts are worked out from those before the dialog: the chosen font gains one
      // use, and operator[] makes its key at 0 first if the font is new.
      std::map<std::uint32_t, std::uint32_t> want = counts;
      ++want[chosen];
      // The old font loses one use. If that was its last, the list may have dropped the entry, and
      // then its key must go from the expected map as well; an entry kept with count 0 stays in
      // both maps. Example: 2 becomes 1 and stays, 1 becomes 0 and is erased only if the handle is
      // no longer found.
      if (--want[old] == 0 && fonts.FindIndex(old) == nullptr) want.erase(old);
      EXPECT_EQ(UseCounts(fonts), want);
    }
  }
}

TEST_F(Dialogs, TheLegendTakesTheBackgroundChosenAndKeepsItsFrameByte) {
  // A shown frame with a colour of its own, so that a dialog that reset either of them on OK would
  // be caught.
  g->graphPar.legend.frame = 1;
  g->graphPar.legend.frameColor = 0x00FF00;
  const TGraph before = g->graphPar;
  Run<gr_dlg::CLegendDialog>([&] { g->DoLegendBox(); },
                             {[&](gr_dlg::CLegendDialog& box) {
                                auto* page = static_cast<gr_dlg::CLegendPage*>(box.page);
                                EXPECT_EQ(box.WinTitle(), "Legenda");
                                ExpectGolden("dv_chart_dialog_legend", vtest::WindowImage(&box), kTolerance, kShare);
                                // This radio button makes the legend's background the target of
                                // the colour grid. The colour has to be clicked after it, or it
                                // would go to whichever target was chosen when the dialog opened.
                                Click(box, page->target[2]);
                              },
                              [&](gr_dlg::CLegendDialog& box) {
                                ClickColor(box, *box.page->colorBox, 3, 0);
                              },
                              [&](gr_dlg::CLegendDialog& box) { Click(box, box.ok); }});
  EXPECT_EQ(g->graphPar.legend.paper.paperColor, vcolor::ColorGridTable[6]);
  EXPECT_EQ(g->graphPar.legend.frame, 1);
  EXPECT_EQ(g->graphPar.legend.frameColor, 0x00FF00u);
  const std::size_t paper = offsetof(TGraph, legend) + offsetof(gr_dlg::TLegend, paper);
  // Only the four bytes of the background colour may differ. The frame, its colour, the title and
  // the legend's rectangle are covered by the same check.
  EXPECT_EQ(ChangedOutside(before, g->graphPar, {{paper + offsetof(gr_dta::TPaper, paperColor), 4}}),
            std::vector<std::size_t>{});
}

// A colour chosen in the legend dialog and then Cancel or the close box:
// the graph keeps every byte. Saved without a frame shown, the legend's
// frame colour is 0.
TEST_F(Dialogs, TheLegendsCancelAndCloseBoxKeepTheGraphAndAnUnshownFrameSavesNoColour) {
  g->graphPar.legend.frame = 1;
  g->graphPar.legend.frameColor = 0x00FF00;
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox);
    const TGraph before = g->graphPar;
    Run<gr_dlg::CLegendDialog>([&] { g->DoLegendBox(); },
                               {[&](gr_dlg::CLegendDialog& box) {
                                  // A real choice is made before each way out, so Cancel and the
                                  // close box both have a changed page to throw away.
                                  Click(box, static_cast<gr_dlg::CLegendPage*>(box.page)->target[2]);
                                },
                                [&](gr_dlg::CLegendDialog& box) { ClickColor(box, *box.page->colorBox, 3, 0); },
                                [&](gr_dlg::CLegendDialog& box) {
                                  if (closeBox) CloseBox(box);
                                  else Click(box, box.cancel);
                                }});
    EXPECT_TRUE(SameBytes(before, g->graphPar));
  }
  // Neither round above wrote anything, so the frame colour is still 0x00FF00 here. Pressing OK
  // without touching a control is enough to bring it to 0, because OK writes the page's members
  // whether or not they were edited.
  g->graphPar.legend.frame = 0;
  Run<gr_dlg::CLegendDialog>([&] { g->DoLegendBox(); }, {[&](gr_dlg::CLegendDialog& box) { Click(box, box.ok); }});
  EXPECT_EQ(g->graphPar.legend.frameColor, 0u);
}

TEST_F(Dialogs, ThePlotAreaWritesTheChosenFillAndCancelNothing) {
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    const gr_dlg::TSheetPar sheet = g->sheetPar;
    const gr_dlg::TBorderPar border = g->borderPar;
    const TGraph graph = g->graphPar;
    Run<gr_dlg::CSheetDialog>([&] { g->DoSheetBox(); },
                              {[&](gr_dlg::CSheetDialog& box) {
                                 EXPECT_EQ(box.WinTitle(), "Kreslicí plocha"_cz);
                                 // The dialog opens alike in both rounds, as the first one is
                                 // cancelled, so one picture is enough.
                                 if (ok) ExpectGolden("dv_chart_dialog_sheet", vtest::WindowImage(&box), kTolerance, kShare);
                                 // Target 3 of this page is the colour in borderPar, not one in
                                 // sheetPar; the checks below tell the two records apart.
                                 Click(box, static_cast<gr_dlg::CSheetPage*>(box.page)->target[3]);
                               },
                               [&](gr_dlg::CSheetDialog& box) { ClickColor(box, *box.page->colorBox, 5, 0); },
                               [&](gr_dlg::CSheetDialog& box) { Click(box, ok ? box.ok : box.cancel); }});
    // The expected record is the old one with a single member replaced. Comparing all of its bytes
    // proves both that the colour was written and that nothing beside it was. In the Cancel round
    // it is simply the old record.
    gr_dlg::TBorderPar want = border;
    if (ok) want.color = vcolor::ColorGridTable[10];
    EXPECT_TRUE(SameBytes(want, g->borderPar));
    EXPECT_TRUE(SameBytes(sheet, g->sheetPar));
    EXPECT_TRUE(SameBytes(graph, g->graphPar));
  }
}

TEST_F(Dialogs, TheSeriesPageNamesASeriesAndSetsItsColourOrLine) {
  g->graphPar.chartType = gr_dlg::ctColumns;
  // The first series is copied because the page opens on it. Moving on to another series must not
  // write that one's name or colour into this one.
  const gr_dlg::TSerie first = g->series[0];
  Run<gr_dlg::CSeriesDialog>([&] { g->DoSeriesBox(); },
                             {[&](gr_dlg::CSeriesDialog& box) {
                                auto* page = static_cast<gr_dlg::CSeriesPage*>(box.page);
                                EXPECT_EQ(page->list->Count(), 3);
                                EXPECT_TRUE(page->style[0]->IsDisabled()) << "no line styles for columns";
                                ExpectGolden("dv_chart_dialog_series", vtest::WindowImage(&box), kTolerance, kShare);
                                std::int32_t x = 0, y = 0;
                                ASSERT_TRUE(page->list->Pane->PosInTop(x, y));
                                const std::int32_t h = page->list->Pane->ItemHeight();
                                // A click on the second row of the list: one whole row down and
                                // then half of the next. With a row height of 16 that is 24 dots
                                // below the top, inside 16 to 31. It counts on the list not being
                                // scrolled.
                                vtest::Click(&box, x + 20, y + h + h / 2);
                              },
                              [&](gr_dlg::CSeriesDialog& box) {
                                auto* page = static_cast<gr_dlg::CSeriesPage*>(box.page);
                                // The page counts its series from 1 while the graph's array counts
                                // from 0, so current 2 is series[1], the one checked after OK.
                                EXPECT_EQ(page->current, 2u);
                                Retype(box, *page->name, "Tlak");
                              },
                              [&](gr_dlg::CSeriesDialog& box) {
                                auto* page = static_cast<gr_dlg::CSeriesPage*>(box.page);
                                vcore::TEvent e;
                                e.Kind = vcore::evBroadcast;
                                e.Code = gr_dlg::cmRepairName;
                                page->ReceiveEvent(&e);
                                // Target 1 is the fill colour of the series chosen in the list;
                                // the grid's colour for column 2 is expected in series[1] below.
                                Click(box, page->target[1]);
                              },
                              [&](gr_dlg::CSeriesDialog& box) { ClickColor(box, *box.page->colorBox, 2, 0); },
                              [&](gr_dlg::CSeriesDialog& box) { Click(box, box.ok); }});
  EXPECT_STREQ(g->series[1].name, "Tlak");
  EXPECT_EQ(g->series[1].fillColor, vcolor::ColorGridTable[4]);
  EXPECT_TRUE(SameBytes(first, g->series[0]));

  // The same page under the opposite rule: for a line chart the line styles can be used and the
  // first colour target is closed. No row is clicked this time, so the style goes to the first
  // series.
  g->graphPar.chartType = gr_dlg::ctLine;
  Run<gr_dlg::CSeriesDialog>([&] { g->DoSeriesBox(); },
                             {[&](gr_dlg::CSeriesDialog& box) {
                                auto* page = static_cast<gr_dlg::CSeriesPage*>(box.page);
                                EXPECT_TRUE(page->target[0]->IsDisabled());
                                Click(box, page->style[1]);
                              },
                              [&](gr_dlg::CSeriesDialog& box) { Click(box, box.ok); }});
  EXPECT_EQ(g->series[0].lineStyle, gr_dlg::lsDotted);
}

// The axis range dialog alone, on an axis of its own.
class AxisRange : public Dialogs {
 protected:
  // Returns a copy, so the range dialog writes into the test's own record and the graph is left
  // out of it. The low four bits of flags say which values are automatic, in the order of the
  // dialog's boxes: lower bound, upper bound, major step, minor step.
  gr_dlg::TAxis Axis(std::uint32_t scale, std::uint32_t flags) {
    gr_dlg::TAxis a = g->graphPar.axisY;
    a.scaleKind = scale;
    a.flags = flags;
    return a;
  }
  // lower and upper are the ends of the data the axis has to cover, not the bounds of the axis.
  // The result is the command that ended the dialog, which lets a test tell OK from Cancel even
  // when the axis is unchanged.
  std::uint32_t Open(gr_dlg::TAxis& axis, double lower, double upper,
                     std::vector<std::function<void(gr_dlg::CAxisRangeDialog&)>> steps) {
    std::uint32_t result = 0;
    Run<gr_dlg::CAxisRangeDialog>(
        [&] {
          // The dialog lives on the stack of this function, and its steps run inside RunModal.
          // They may use the box only until then; what a test wants to know later has to be copied
          // out in a step.
          gr_dlg::CAxisRangeDialog box;
          box.Init({}, lower, upper, 200, false, true, &axis);
          result = view::PBackground->RunModal(&box, view::rmCenterScreen);
          box.Done();
        },
        std::move(steps));
    return result;
  }
};

TEST_F(AxisRange, ThePreviewOfThreeTo123IsZeroTo130BySteps10) {
  // With 0xF all four values are automatic, so the boxes show what the dialog works out for data
  // from 3 to 123. Both bounds are multiples of the step 10 that take in the data: 0 lies below 3
  // and 130 above 123.
  gr_dlg::TAxis axis = Axis(gr_dlg::kLinear, 0xF);
  const gr_dlg::TAxis before = axis;
  const std::uint32_t r = Open(axis, 3, 123, {[&](gr_dlg::CAxisRangeDialog& box) {
                                 EXPECT_EQ(box.WinTitle(), "Rozsah osy");
                                 EXPECT_DOUBLE_EQ(box.value[0]->GetValue(), 0);
                                 EXPECT_DOUBLE_EQ(box.value[1]->GetValue(), 130);
                                 EXPECT_DOUBLE_EQ(box.value[2]->GetValue(), 10);
                                 // A value that is worked out cannot be typed over; its box opens
                                 // when its automatic mark is taken away.
                                 EXPECT_TRUE(box.value[0]->IsDisabled());
                                 ExpectGolden("dv_chart_dialog_range", vtest::WindowImage(&box), kTolerance, kShare);
                                 CloseBox(box);
                               }});
  // The close box counts as Cancel. The previewed 0, 130 and 10 were only shown and must not have
  // reached the axis.
  EXPECT_EQ(r, vcore::cmCancel);
  EXPECT_TRUE(SameBytes(before, axis));
}

TEST_F(AxisRange, EachRefusalNamesItsRuleAndPutsTheFocusOnItsBox) {
  // Flags 0 make all four values fixed, so the dialog opens with exactly these numbers. The "log
  // unit" case breaks two rules, as its minor step 10 is also above its major step 5; the message
  // expected there fixes which rule is reported. In the last case the focus goes to the major
  // step, although the message speaks of the minor one.
  struct Case {
    const char* name;
    std::uint32_t scale;
    double lower, upper, major, minor;
    const char* message;
    int focus;            // the box that gets the focus
    // (the message as the log writes it, in UTF-8)
  } cases[] = {
      {"bounds", gr_dlg::kLinear, 50, 20, 10, 5, "Maximální hodnota osy musí být větší než", 1},
      {"log unit", gr_dlg::kLogarithmic, 1, 1000, 5, 10, "Jednotka logaritmické stupnice musí být nejmémě 10", 2},
      {"log minor unit", gr_dlg::kLogarithmic, 1, 1000, 10, 5, "Jednotka logaritmické stupnice musí být nejmémě 10", 3},
      {"minor above major", gr_dlg::kLogarithmic, 1, 1e6, 100, 1000,
       "Vedlejší jednotka musí být menší nebo rovna hlavní jednotce.", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gr_dlg::TAxis axis = Axis(c.scale, 0);
    axis.minimum = c.lower;
    axis.maximum = c.upper;
    axis.majorStep = c.major;
    axis.minorStep = c.minor;
    const gr_dlg::TAxis before = axis;
    std::string log;
    const std::uint32_t r = Open(axis, 3, 123,
                                 {[&](gr_dlg::CAxisRangeDialog& box) {
                                    // The capture starts before the click because the refusal is
                                    // logged while OK is being handled. It ends in the next step,
                                    // which can run only if the refusal kept the dialog open.
                                    testing::internal::CaptureStderr();
                                    Click(box, box.ok);
                                  },
                                  [&](gr_dlg::CAxisRangeDialog& box) {
                                    log = testing::internal::GetCapturedStderr();
                                    EXPECT_TRUE(box.value[c.focus]->IsSelected());
                                    Click(box, box.cancel);
                                  }});
    EXPECT_NE(log.find(c.message), std::string::npos) << log;
    // A refused OK followed by Cancel must leave the axis as it was, with the bad numbers it
    // started with and not with corrected ones.
    EXPECT_EQ(r, vcore::cmCancel);
    EXPECT_TRUE(SameBytes(before, axis));
  }
}

TEST_F(AxisRange, FixedBoundsAndALogarithmicStepOf50AreTaken) {
  gr_dlg::TAxis axis = Axis(gr_dlg::kLinear, 0xF);
  Open(axis, 3, 123,
       {[&](gr_dlg::CAxisRangeDialog& box) { Click(box, box.automatic[1]); },
        [&](gr_dlg::CAxisRangeDialog& box) {
          EXPECT_FALSE(box.value[1]->IsDisabled());
          EXPECT_DOUBLE_EQ(box.value[1]->GetValue(), 130) << "the value it showed";
          Retype(box, *box.value[1], "200");
          // Return ends the typing in the box. The dialog has to stay open after it, as the OK
          // click is a step of its own.
          vtest::KeyPress(&box, 0x0D, '\r');
        },
        [&](gr_dlg::CAxisRangeDialog& box) { Click(box, box.ok); }});
  EXPECT_DOUBLE_EQ(axis.maximum, 200);
  // Only bit 1, the upper bound's, was cleared: 0xF without 0x2 is 0xD. The other three values
  // stay automatic.
  EXPECT_EQ(axis.flags & 0xFu, 0xDu);
  EXPECT_EQ(axis.scaleKind, gr_dlg::kLinear);

  // A fresh axis, since the first part left this one with a fixed upper bound.
  axis = Axis(gr_dlg::kLinear, 0xF);
  Open(axis, 3, 123,
       {[&](gr_dlg::CAxisRangeDialog& box) { Click(box, box.logarithmic); },
        [&](gr_dlg::CAxisRangeDialog& box) { Click(box, box.automatic[2]); },
        [&](gr_dlg::CAxisRangeDialog& box) {
          Retype(box, *box.value[2], "50");
          vtest::KeyPress(&box, 0x0D, '\r');
        },
        [&](gr_dlg::CAxisRangeDialog& box) { Click(box, box.ok); }});
  EXPECT_EQ(axis.scaleKind, gr_dlg::kLogarithmic);
  // The step of a logarithmic axis is brought down to a power of ten: 50 lies between 10 and 100
  // and becomes 10. Bit 2 belongs to the major step, so the flags go from 0xF to 0xB.
  EXPECT_DOUBLE_EQ(axis.majorStep, 10) << "50 is taken as its power of ten";
  EXPECT_EQ(axis.flags & 0xFu, 0xBu);
}

TEST_F(Dialogs, TheChartDialogKeepsItselfOpenOnATakenName) {
  sw_dlg2::CFrameList frames;
  AddOtherGraph(frames);
  // The graph gets a plain pointer to a list that lives in this test's body. It is set back to
  // null at the end, because the graph belongs to the fixture and outlives the list.
  g->frameList = &frames;
  std::strcpy(g->graphPar.name, "Mine");
  g->graphPar.chartType = gr_dlg::ctLine;
  g->graphPar.layer = 0;
  const TGraph before = g->graphPar;
  std::string log;
  Run<gr_dlg::CGraphDialog>([&] { g->DoGraphBox(); },
                            {[&](gr_dlg::CGraphDialog& box) {
                               auto* page = static_cast<gr_dlg::CGraphPage*>(box.page);
                               EXPECT_EQ(box.WinTitle(), "Graf");
                               EXPECT_TRUE(page->percent->IsDisabled()) << "no percent for type 2";
                               EXPECT_EQ(page->layer->GetSelIndex(), 0) << "layer 0 opens with none chosen";
                               ExpectGolden("dv_chart_dialog_graph", vtest::WindowImage(&box), kTolerance, kShare);
                               // The other graph answers "Taken" with a capital, so this refusal
                               // also shows that names are compared without regard to case.
                               Retype(box, *page->name, "taken");
                               testing::internal::CaptureStderr();
                               Click(box, box.ok);
                             },
                             [&](gr_dlg::CGraphDialog& box) {
                               log = testing::internal::GetCapturedStderr();
                               auto* page = static_cast<gr_dlg::CGraphPage*>(box.page);
                               EXPECT_EQ(page->name->Text(), "Mine") << "the old name back";
                               // OK works this time because the refusal put the graph's own old
                               // name back into the box, and that name is not taken.
                               Click(box, box.ok);
                             }});
  // The log is written in UTF-8.
  EXPECT_NE(log.find("Graf pojmenovaný"), std::string::npos) << log;
  EXPECT_NE(log.find("taken"), std::string::npos);
  EXPECT_NE(log.find("již existuje."), std::string::npos);
  EXPECT_STREQ(g->graphPar.name, "Mine");
  EXPECT_EQ(g->graphPar.layer, 0u) << "no layer chosen keeps the current one";
  g->frameList = nullptr;
  (void)before;
}

TEST_F(Dialogs, TheChartPageCaptionsRowsTypeRulesAndEmptyCellsFollowItsRecord) {
  struct Case {
    std::uint32_t type, inColumns;
    const char* axisCaption;
  } cases[] = {{gr_dlg::ctBars, 1, "Popis Y osy"}, {gr_dlg::ctColumns, 0, "Popis X osy"}};
  // The two cases turn both the direction of the axes and the role of rows and columns, so the
  // captions have to follow the chart type and their places the role.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.axisCaption);
    g->graphPar.chartType = c.type;
    g->graphPar.seriesInColumns = c.inColumns;
    g->graphPar.seriesNames = 1;
    g->graphPar.noCategories = 1;
    // The range is crossed on purpose. The record counts rows from 0 and the page from 1, so 4 and
    // 2 appear as row 5 and row 3, with the start below the end.
    g->graphPar.dataRange[1] = 4;
    g->graphPar.dataRange[3] = 2;
    g->graphPar.emptyCells = 1;
    g->graphPar.percent = 1;
    Run<gr_dlg::CGraphDialog>(
        [&] { g->DoGraphBox(); },
        {[&](gr_dlg::CGraphDialog& box) {
           auto* page = static_cast<gr_dlg::CGraphPage*>(box.page);
           // The axis caption stands in the group of the category line.
           EXPECT_EQ(page->firstButtons[c.inColumns ? 1 : 0]->Text(), c.axisCaption);
           EXPECT_EQ(page->firstButtons[c.inColumns ? 0 : 1]->Text(), "Obsah legendy");
           // Rows counted from 1; the from row never passes the to row.
           EXPECT_EQ(page->fromRow->GetValue(), 5);
           EXPECT_EQ(page->toRow->GetValue(), 3);
           // The notice is what makes the page put the values right: with the start at 5 and the
           // end at 3, a step up of the start pulls it back to 3. The start is then set to 5 again
           // and a step down of the end brings the end up to 5. The row being moved gives way,
           // never the other one.
           vcont::SendNotification(page, page->fromRow, gr_dlg::ncValueUp);
           EXPECT_EQ(page->fromRow->GetValue(), 3);
           page->fromRow->SetValue(5);
           vcont::SendNotification(page, page->toRow, gr_dlg::ncValueDown);
           EXPECT_EQ(page->toRow->GetValue(), 5);
           // The group's value has one bit for each choice: a stored 1 shows as 2, and the 4 set
           // further down is stored as 2.
           EXPECT_EQ(page->emptyGroup->GetValue(), 2u) << "kreslit jako nuly";
           // The type box's choice opens and closes percent and empty cells.
           const auto choose = [&](std::uint32_t type) {
             // Entries of the type box lie one above the type numbers, so type 0 is entry 1. The
             // selection is set directly and the notice sent by hand, as the page opens and closes
             // its other controls on that notice.
             page->type->SetSelIndex(static_cast<std::int32_t>(type) + 1);
             vcont::SendNotification(page, page->type, gr_dlg::ncListSelection);
           };
           choose(gr_dlg::ctPie);
           EXPECT_FALSE(page->percent->IsDisabled());
           EXPECT_TRUE(page->emptyGroup->IsDisabled());
           choose(gr_dlg::ctLine);
           EXPECT_TRUE(page->percent->IsDisabled());
           EXPECT_FALSE(page->emptyGroup->IsDisabled());
           choose(gr_dlg::ctPoints);
           EXPECT_FALSE(page->emptyGroup->IsDisabled());
           // The percent box is cleared while the type does not offer percent. The stored 1 must
           // survive, so that going back to a type with percent finds the old setting.
           page->percent->SetChecked(false);
           page->emptyGroup->SetValue(4);
           Click(box, box.ok);
         }});
    EXPECT_EQ(g->graphPar.chartType, std::uint32_t{gr_dlg::ctPoints});
    EXPECT_EQ(g->graphPar.percent, 1) << "a type without percent keeps the stored flag";
    EXPECT_EQ(g->graphPar.emptyCells, 2u) << "interpolovat";
    EXPECT_EQ(g->graphPar.dataRange[1], 4);
    // The end row was 2 before the dialog. It is now 4, because the page had raised its row to 5,
    // and one is taken off again when saving.
    EXPECT_EQ(g->graphPar.dataRange[3], 4);
    EXPECT_EQ(g->graphPar.seriesInColumns, c.inColumns);
    EXPECT_EQ(g->graphPar.seriesNames, 1);
    EXPECT_EQ(g->graphPar.noCategories, 1);
  }
}

TEST_F(Dialogs, TheChartPageSavesLayerRangeRolesAndEmptyCells) {
  g->graphPar.chartType = gr_dlg::ctColumns;
  g->graphPar.layer = 2;
  Run<gr_dlg::CGraphDialog>([&] { g->DoGraphBox(); },
                            {[&](gr_dlg::CGraphDialog& box) {
                               auto* page = static_cast<gr_dlg::CGraphPage*>(box.page);
                               EXPECT_EQ(page->layer->GetSelIndex(), 2);
                               // Layer entries match the layer numbers directly, with entry 0
                               // standing for none chosen, so index 3 is saved as layer 3.
                               page->layer->SetSelIndex(3);
                               EXPECT_EQ(page->fromRow->Max, 8192);
                               // A column past the end of the table is cut to the last one, so 300
                               // becomes 256.
                               page->toColumn->SetColumn(300);
                               EXPECT_EQ(page->toColumn->Column(), 256);
                               // Stepping the to column below the from column stops there.
                               page->fromColumn->SetColumn(2);
                               page->toColumn->SetColumn(2);
                               vcont::SendNotification(page, page->toColumn, gr_dlg::ncValueDown);
                               EXPECT_EQ(page->toColumn->Column(), 2);
                               // Turning the series from columns to rows also swaps the two
                               // captions of the first-line buttons; that is checked in the next
                               // step, once the click has been handled.
                               Click(box, page->inRows);
                             },
                             [&](gr_dlg::CGraphDialog& box) {
                               auto* page = static_cast<gr_dlg::CGraphPage*>(box.page);
                               EXPECT_EQ(page->firstButtons[1]->Text(), "Obsah legendy");
                               Click(box, box.ok);
                             }});
  EXPECT_EQ(g->graphPar.layer, 3u);
  EXPECT_EQ(g->graphPar.seriesInColumns, 0u);
  // Columns are stored with the number the control gives, so column 2 is saved as 2. Rows differ:
  // they are saved as one less than shown.
  EXPECT_EQ(g->graphPar.dataRange[0], 2);
  EXPECT_EQ(g->graphPar.dataRange[2], 2);
}

}  // namespace dv_chart_test::dialogs

namespace dv_chart_test::dialogs {

namespace {

// A click on a tab of a sheet.
void ClickTab(view::CView& top, vtab::CTab& tab, std::int32_t index) {
  // TabRect counts from the corner of the tab control, so the control's place in the top window is
  // added before clicking the middle of the tab.
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(tab.PosInTop(x, y));
  const vcore::TRect r = tab.TabRect(index);
  vtest::Click(&top, x + r.x + r.w / 2, y + r.y + r.h / 2);
}

// The chart type one step down the type box, by its key.
void NextType(view::CView& top, gr_dlg::CGraphPage& page) {
  // Changes the type through the keyboard, so the box itself tells the page, unlike the tests that
  // set the index and send the notice. From ctColumns one Down leads to ctBars, which the tests
  // that call this count on. An open list would take the keys for itself, hence the Escape.
  ASSERT_TRUE(vtest::ClickOn(top, *page.name));
  ASSERT_TRUE(vtest::ClickOn(top, *page.type, 8));
  if (page.type->Dropped()) vtest::KeyPress(&top, 0x1B, 0);  // the list closed again
  vtest::KeyPress(&top, 0x28, 0);                           // Down
}

}  // namespace

TEST_F(Dialogs, TheChartSheetSavesThePageLeftReloadsThePageShownAndCancelKeepsAll) {
  g->graphPar.chartType = gr_dlg::ctColumns;
  // The cancelled round comes first and must restore the column type; otherwise the single step
  // down in the second round would start from bars and end at another type.
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    const TGraph graph = g->graphPar;
    const gr_dlg::TSheetPar sheet = g->sheetPar;
    const gr_dlg::TBorderPar border = g->borderPar;
    Run<vtab::CTabDialogBox>([&] { g->DoGraphTab(); },
                             {[&](vtab::CTabDialogBox& box) {
                                auto* tab = static_cast<dv_chart::CGraphTab*>(box.Tab);
                                EXPECT_EQ(box.WinTitle(), "Graf");
                                EXPECT_EQ(std::string(tab->Title(1)), "Kreslicí plocha"_cz);
                                if (!ok) ExpectGolden("dv_chart_sheet_graph", vtest::WindowImage(&box), kTolerance, kShare);
                                NextType(box, *static_cast<gr_dlg::CGraphPage*>(tab->Page(0)));
                              },
                              [&](vtab::CTabDialogBox& box) {
                                auto* tab = static_cast<dv_chart::CGraphTab*>(box.Tab);
                                // Three copies are in play: the controls of the page, the sheet's
                                // own record, and the graph's. An edit reaches the sheet's record
                                // when its tab is left, and the graph's only on OK.
                                EXPECT_EQ(tab->graphPar.chartType, graph.chartType) << "not saved before the tab is left";
                                ClickTab(box, *tab, dv_chart::CGraphTab::tabSeries);
                              },
                              [&](vtab::CTabDialogBox& box) {
                                auto* tab = static_cast<dv_chart::CGraphTab*>(box.Tab);
                                EXPECT_EQ(tab->GetSelected(), dv_chart::CGraphTab::tabSeries);
                                EXPECT_EQ(tab->graphPar.chartType, std::uint32_t(gr_dlg::ctBars)) << "saved when left";
                                EXPECT_EQ(g->graphPar.chartType, graph.chartType) << "the view's record untouched";
                                ClickTab(box, *tab, 0);
                              },
                              [&](vtab::CTabDialogBox& box) {
                                auto* page = static_cast<gr_dlg::CGraphPage*>(static_cast<dv_chart::CGraphTab*>(box.Tab)->Page(0));
                                // Coming back to the first tab fills its page from the sheet's
                                // record again. The page was made for columns, so a horizontal of
                                // 1 shows that it was loaded anew after the type had changed.
                                EXPECT_EQ(page->horizontal, 1) << "reloaded for a bar type";
                                Click(box, ok ? static_cast<view::CView*>(&box.OK) : &box.Cancel);
                              }});
    if (!ok) {
      EXPECT_TRUE(SameBytes(graph, g->graphPar));
      EXPECT_TRUE(SameBytes(sheet, g->sheetPar));
      EXPECT_TRUE(SameBytes(border, g->borderPar));
    } else {
      // Columns to bars: the axis records change places, the titles'
      // rectangles and orientations stay.
      EXPECT_EQ(g->graphPar.chartType, std::uint32_t(gr_dlg::ctBars));
      // Rectangle and orientation belong to a place in the window, so they stay with axisX and
      // axisY while the texts cross over: the old Y title is now the text of axisX.
      EXPECT_EQ(std::memcmp(&g->graphPar.axisX.title.rect, &graph.axisX.title.rect, sizeof(gr_dlg::TRect)), 0);
      EXPECT_EQ(std::memcmp(&g->graphPar.axisY.title.rect, &graph.axisY.title.rect, sizeof(gr_dlg::TRect)), 0);
      EXPECT_STREQ(g->graphPar.axisX.title.text, graph.axisY.title.text);
      EXPECT_FALSE(g->Saved);
    }
  }
}

TEST_F(Dialogs, ARefusingPageKeepsItsTabAndTheSheetWritesNothing) {
  sw_dlg2::CFrameList frames;
  AddOtherGraph(frames);
  // The list is local to this test, so the graph has to let go of it again before the body ends.
  g->frameList = &frames;
  const TGraph graph = g->graphPar;
  Run<vtab::CTabDialogBox>([&] { g->DoGraphTab(); },
                           {[&](vtab::CTabDialogBox& box) {
                              auto* page = static_cast<gr_dlg::CGraphPage*>(static_cast<dv_chart::CGraphTab*>(box.Tab)->Page(0));
                              // The name is wrong but not yet judged; the page checks it when its
                              // tab is left or when OK is pressed, and the two are tried one after
                              // the other.
                              Retype(box, *page->name, "TAKEN");
                            },
                            [&](vtab::CTabDialogBox& box) { ClickTab(box, *box.Tab, 1); },
                            [&](vtab::CTabDialogBox& box) {
                              auto* tab = static_cast<dv_chart::CGraphTab*>(box.Tab);
                              EXPECT_EQ(tab->GetSelected(), 0) << "the refusing page keeps its tab";
                              EXPECT_TRUE(SameBytes(graph, tab->graphPar)) << "a refusing page writes nothing";
                              // The name is typed a second time because the first refusal put the
                              // old one back. Without this the OK below would succeed and close
                              // the sheet before its last step.
                              Retype(box, *static_cast<gr_dlg::CGraphPage*>(tab->Page(0))->name, "TAKEN");
                              Click(box, &box.OK);
                            },
                            [&](vtab::CTabDialogBox& box) { Click(box, &box.Cancel); }});
  EXPECT_TRUE(SameBytes(graph, g->graphPar));
  g->frameList = nullptr;
}

}  // namespace dv_chart_test::dialogs

namespace dv_chart_test::dialogs {

TEST_F(Dialogs, TheAxisPageOffersWhatItsAxisHasAndSavesLabelsStepAndOrientation) {
  // The table follows a few rules. Two rows and orientation belong to a horizontal axis, and
  // akExchanged marks the types where the dependent axis is that one. The label step belongs to
  // the independent axis. The range belongs to the dependent axis and, for XY, to both. The number
  // format is absent only for an axis without categories.
  struct Case {
    const char* name;
    std::uint32_t type, kinds;
    bool twoRows, step, turns, range, number;
  } cases[] = {
      {"dependent, columns", gr_dlg::ctColumns, gr_dlg::akDependent, false, false, false, true, true},
      {"independent, columns", gr_dlg::ctColumns, gr_dlg::akIndependent, true, true, true, false, true},
      {"independent, no categories", gr_dlg::ctColumns, gr_dlg::akIndependent | gr_dlg::akNoCategories, true, true,
       true, false, false},
      {"independent, bars", gr_dlg::ctBars, gr_dlg::akIndependent | gr_dlg::akExchanged, false, true, false, false,
       true},
      {"dependent, bars", gr_dlg::ctBars, gr_dlg::akDependent | gr_dlg::akExchanged, true, false, true, true, true},
      {"independent, XY", gr_dlg::ctXY, gr_dlg::akIndependent, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gr_dlg::TAxis axis = g->graphPar.axisX;
    // 7 is no orientation the page knows. It shows whether the page writes this member at all:
    // where the buttons exist it is saved as 0, and where they do not it has to come back as 7.
    axis.labelOrientation = 7;
    axis.showLabels = 1;
    // The label step is handed over as four bytes with the lowest first, so this is 3. One press
    // of Up makes it 4, and on an axis without a step control the bytes stay as they are.
    std::uint8_t stepBytes[4] = {3, 0, 0, 0};
    std::int32_t height = 0;
    Run<gr_dlg::CAxisDialog>(
        [&] {
          gr_dlg::CAxisDialog box;
          box.Init({}, table.t.fontList, nullptr, 0, 10, 0, 20, 200, c.type, false, &axis, stepBytes, g->borderPar,
                   g->userColors, c.kinds);
          view::PBackground->RunModal(&box, view::rmCenterScreen);
          box.Done();
        },
        {[&](gr_dlg::CAxisDialog& box) {
           auto* page = static_cast<gr_dlg::CAxisPage*>(box.page);
           EXPECT_EQ(page->twoRows != nullptr, c.twoRows);
           EXPECT_EQ(page->step != nullptr, c.step);
           EXPECT_EQ(page->turn[0] != nullptr, c.turns);
           EXPECT_EQ(page->range != nullptr, c.range);
           EXPECT_EQ(page->number != nullptr, c.number);
           EXPECT_EQ(box.WinTitle(), (c.kinds & gr_dlg::akIndependent) ? "Osa nezávisle proměnné"_cz
                                                                         : "Osa závisle proměnné"_cz);
           // Read inside a step, because the dialog is gone once Run returns.
           height = box.clientHeight();
           if (page->step != nullptr) {
             EXPECT_EQ(page->step->GetValue(), 3);
             EXPECT_EQ(page->step->Max, 1024);
             ASSERT_TRUE(vtest::ClickOn(box, *page->step));
             vtest::KeyPress(&box, 0x26, 0);  // Up
           }
           Click(box, page->shown);
         },
         [&](gr_dlg::CAxisDialog& box) { Click(box, box.ok); }});
    // The room for the orientation buttons makes the dialog 40 higher.
    EXPECT_EQ(height, c.turns ? 225 : 185) << "a horizontal axis has the orientation's room";
    EXPECT_EQ(axis.showLabels, 0);
    if (c.turns) EXPECT_EQ(axis.labelOrientation, 0u) << "an unknown orientation is saved horizontal";
    else EXPECT_EQ(axis.labelOrientation, 7u) << "a vertical axis keeps it";
    EXPECT_EQ(stepBytes[0], c.step ? 4 : 3);
  }
}

// The orientation box's four buttons turn the sample's labels, the last
// one clicked is the saved orientation; a colour chosen in the colour box
// is the labels' text colour, on the sample at once and in the axis on OK.
TEST_F(Dialogs, TheAxisPageTurnsItsLabelsByTheButtonsAndTakesTheChosenColour) {
  for (std::uint32_t turn = 0; turn < 4; ++turn) {
    SCOPED_TRACE(turn);
    gr_dlg::TAxis axis = g->graphPar.axisX;
    // The axis starts with a different orientation from the one to be clicked, for button 3 for
    // instance with 0, so a click that did nothing could not pass.
    axis.labelOrientation = (turn + 1) % 4;
    axis.textColor = 0x123456;
    std::uint8_t stepBytes[4] = {1, 0, 0, 0};
    std::uint32_t shown = 0;
    Run<gr_dlg::CAxisDialog>(
        [&] {
          gr_dlg::CAxisDialog box;
          box.Init({}, table.t.fontList, nullptr, 0, 10, 0, 20, 200, gr_dlg::ctColumns, false, &axis, stepBytes,
                   g->borderPar, g->userColors, gr_dlg::akIndependent);
          view::PBackground->RunModal(&box, view::rmCenterScreen);
          box.Done();
        },
        {[&](gr_dlg::CAxisDialog& box) {
           auto* page = static_cast<gr_dlg::CAxisPage*>(box.page);
           ASSERT_NE(page->turn[turn], nullptr);
           Click(box, page->turn[turn]);
         },
         [&](gr_dlg::CAxisDialog& box) { ClickColor(box, *box.page->colorBox, 3, 0); },
         [&](gr_dlg::CAxisDialog& box) {
           // Taken before OK is clicked, while the dialog still stands: the sample has to show the
           // colour as soon as it is chosen, not only after saving.
           shown = static_cast<gr_dlg::CAxisPage*>(box.page)->sample->TextColor;
           Click(box, box.ok);
         }});
    EXPECT_EQ(axis.labelOrientation, turn);
    EXPECT_EQ(shown, vcolor::ColorGridTable[6]) << "the sample's text at once";
    EXPECT_EQ(axis.textColor, vcolor::ColorGridTable[6]);
  }
}

TEST_F(Dialogs, TheAxisNumberFormatIsTheOneChosenInTheTablesFormatBox) {
  gr_dta::CNumberList* numbers = table.t.numberList;
  ASSERT_NE(numbers, nullptr);
  gr_dlg::TAxis axis = g->graphPar.axisY;
  axis.numFormat = 0;
  std::uint8_t stepBytes[4] = {1, 0, 0, 0};
  // "Číslo..." opens the table's number format box over the axis dialog;
  // the entry chosen there (OK) is the axis's format at once, category in
  // the high byte and index in the low one; Cancel there leaves it.
  const auto choose = [&](std::uint32_t group, std::int32_t entry, bool ok) {
    // The axis is captured by reference, so each call goes on from the format the one before it
    // left. The axis dialog itself is closed with OK both times, and only the answer given in the
    // format box differs.
    Run<gr_dlg::CAxisDialog>(
        [&] {
          gr_dlg::CAxisDialog box;
          box.Init({}, table.t.fontList, numbers, 0, 10, 0, 20, 200, gr_dlg::ctColumns, false, &axis, stepBytes,
                   g->borderPar, g->userColors, gr_dlg::akDependent);
          view::PBackground->RunModal(&box, view::rmCenterScreen);
          box.Done();
        },
        {[&](gr_dlg::CAxisDialog& box) {
           auto* page = static_cast<gr_dlg::CAxisPage*>(box.page);
           ASSERT_NE(page->number, nullptr);
           const std::size_t ran = vtest::RunWithSteps<sw_dlg::CFormatNumber>(
               [&] { Click(box, page->number); },
               {[&](sw_dlg::CFormatNumber& formats) {
                 auto* pane = static_cast<sw_dlg::CFormatNumberPane*>(formats.Pane());
                 vcore::TEvent e;
                 // Groups are one entry below their category number plus one, as the first entry
                 // is no single category. The group's notice goes out before a format is picked,
                 // because the list of formats belongs to the chosen group.
                 pane->Groups->SetSelIndex(std::int32_t(group) + 1);
                 e.Kind = vcore::evCommand;
                 e.Code = vcont::ncSelectionMoved;
                 e.Data = pane->Groups;
                 pane->ReceiveEvent(&e);
                 pane->Formats->SetSelIndex(entry);
                 e.Kind = vcore::evCommand;
                 e.Code = vcont::ncSelectionMoved;
                 e.Data = pane->Formats;
                 pane->ReceiveEvent(&e);
                 Click(formats, ok ? formats.OK : formats.Cancel);
               }});
           EXPECT_EQ(ran, 1u);
         },
         [&](gr_dlg::CAxisDialog& box) { Click(box, box.ok); }});
  };
  choose(gr_dta::fcNumber, 2, true);
  // Entry 2 of the format list is saved as index 1, with the category in the byte above it.
  EXPECT_EQ(axis.numFormat, (gr_dta::fcNumber << 8) | 1u);
  // Date was chosen but cancelled in the format box. The OK of the axis dialog that follows must
  // then save the earlier number format once more.
  choose(gr_dta::fcDate, 1, false);
  EXPECT_EQ(axis.numFormat, (gr_dta::fcNumber << 8) | 1u);
}

TEST_F(Dialogs, TheLegendSheetSavesBothPagesIntoOneRecord) {
  const TGraph before = g->graphPar;
  Run<vtab::CTabDialogBox>([&] { g->DoLegendTab(); },
                           {[&](vtab::CTabDialogBox& box) {
                              auto* tab = static_cast<dv_chart::CSettingsTab*>(box.Tab);
                              EXPECT_EQ(box.WinTitle(), "Legenda");
                              Retype(box, *static_cast<gr_dlg::CTitlePage*>(tab->Page(0))->text, "Stanice");
                            },
                            [&](vtab::CTabDialogBox& box) { ClickTab(box, *box.Tab, 1); },
                            [&](vtab::CTabDialogBox& box) {
                              auto* page = static_cast<gr_dlg::CLegendPage*>(static_cast<dv_chart::CSettingsTab*>(box.Tab)->Page(1));
                              Click(box, page->target[2]);
                            },
                            [&](vtab::CTabDialogBox& box) {
                              auto* page = static_cast<gr_dlg::CLegendPage*>(static_cast<dv_chart::CSettingsTab*>(box.Tab)->Page(1));
                              ClickColor(box, *page->colorBox, 1, 0);
                            },
                            [&](vtab::CTabDialogBox& box) { Click(box, &box.OK); }});
  EXPECT_STREQ(g->graphPar.legend.title.text, "Stanice") << "the title saved by its tab is kept by the legend tab";
  EXPECT_EQ(g->graphPar.legend.paper.paperColor, vcolor::ColorGridTable[2]);
  // Makes sure the text was not there from the start, which would have made the first check empty.
  EXPECT_STRNE(before.legend.title.text, "Stanice");
}

}  // namespace dv_chart_test::dialogs

namespace dv_chart_test::dialogs {

TEST_F(Dialogs, TheGridTabColoursTheMainLinesOfBothAxes) {
  const TGraph before = g->graphPar;
  Run<vtab::CTabDialogBox>([&] { g->DoGraphTab(); },
                           {[&](vtab::CTabDialogBox& box) {
                              EXPECT_EQ(std::string(box.Tab->Title(dv_chart::CGraphTab::tabGrid)), "Rastr");
                              ClickTab(box, *box.Tab, dv_chart::CGraphTab::tabGrid);
                            },
                            [&](vtab::CTabDialogBox& box) {
                              auto* grid = static_cast<sw_dlg::CGrid2Pane*>(
                                  static_cast<dv_chart::CSettingsTab*>(box.Tab)->Page(dv_chart::CGraphTab::tabGrid));
                              // One colour is picked and both axes have to take it: column 4 of
                              // the first row is ColorGridTable[8].
                              ClickColor(box, *grid->Grid, 4, 0);
                            },
                            [&](vtab::CTabDialogBox& box) { Click(box, &box.OK); }});
  const vgr::TColor chosen = vcolor::ColorGridTable[8];
  EXPECT_EQ(g->graphPar.axisY.lineColor, chosen);
  EXPECT_EQ(g->graphPar.axisX.lineColor, chosen);
  // gridColor holds the secondary lines, which the tab changes only when they are ticked, so it
  // has to keep its earlier value.
  EXPECT_EQ(g->graphPar.axisY.gridColor, before.axisY.gridColor) << "the secondary lines were not ticked";
}

}  // namespace dv_chart_test::dialogs

namespace dv_chart_test::dialogs {

namespace {

// A click on a page's tab in the settings window's tab column (from 1).
void ClickPage(view::CView& top, sw_dlg::CVTabContainer& c, std::int32_t page) {
  // Pages count from 1 and rows from 0, so page 1 is clicked at half a row height and page 3 at
  // two and a half. With rows 20 high that is 10 and 50 dots from the top.
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(c.List->PosInTop(x, y));
  const std::int32_t h = c.List->ItemHeight();
  vtest::Click(&top, x + 10, y + (page - 1) * h + h / 2);
}

}  // namespace

TEST_F(Dialogs, TheSettingsWindowCarriesASheetsChangesToTheNextAndWritesThemOnlyOnOk) {
  g->graphPar.chartType = gr_dlg::ctColumns;
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    const TGraph graph = g->graphPar;
    const gr_dlg::TSheetPar sheet = g->sheetPar;
    Run<dv_chart::CGraphSettingsBox>(
        [&] { g->DoSettingsBox(); },
        {[&](dv_chart::CGraphSettingsBox& box) {
           EXPECT_EQ(box.WinTitle(), "Graf");
           if (!ok) ExpectGolden("dv_chart_settings_box", vtest::WindowImage(&box), kTolerance, kShare);
           // The type is changed on the first sheet and is never looked at there again; the later
           // steps follow it to another sheet and then to the graph.
           NextType(box, *static_cast<gr_dlg::CGraphPage*>(box.sheets[0]->Page(0)));
         },
         [&](dv_chart::CGraphSettingsBox& box) { ClickPage(box, *box.container, dv_chart::CGraphSettingsBox::pgAxisY); },
         [&](dv_chart::CGraphSettingsBox& box) {
           EXPECT_EQ(box.container->GetSelIndex(), dv_chart::CGraphSettingsBox::pgAxisY);
           // Here a fourth holder joins in: a sheet that is left saves into the window's copies,
           // and the sheet then shown is loaded from them. The graph's record is written from the
           // copies on OK alone.
           EXPECT_EQ(box.graphPar.chartType, std::uint32_t(gr_dlg::ctBars)) << "the sheet left saved into the copies";
           auto* axis = static_cast<dv_chart::CAxisTab*>(box.sheets[1]);
           EXPECT_EQ(axis->graphPar.chartType, std::uint32_t(gr_dlg::ctBars)) << "the sheet shown reloaded";
           EXPECT_EQ(g->graphPar.chartType, graph.chartType);
           // OK is pressed on the Y axis page, not on the page where the type was changed, so the
           // window must save what was carried over from sheets already left.
           Click(box, ok ? box.OK : box.Cancel);
         }});
    if (ok) {
      EXPECT_EQ(g->graphPar.chartType, std::uint32_t(gr_dlg::ctBars));
    } else {
      EXPECT_TRUE(SameBytes(graph, g->graphPar));
      EXPECT_TRUE(SameBytes(sheet, g->sheetPar));
    }
  }
}

}  // namespace dv_chart_test::dialogs

namespace dv_chart_test::dialogs {

TEST_F(Dialogs, APressOnThePlotAreaSampleSelectsItsPage) {
  Run<gr_dlg::CSheetDialog>([&] { g->DoSheetBox(); },
                            {[&](gr_dlg::CSheetDialog& box) {
                               auto* page = static_cast<gr_dlg::CSheetPage*>(box.page);
                               // The page may already be selected when the dialog opens. Taking
                               // that away first, and checking it, leaves the press on the sample
                               // as the only thing that can select it again.
                               page->Deselect();
                               ASSERT_FALSE(page->IsSelected());
                               std::int32_t x = 0, y = 0;
                               ASSERT_TRUE(page->sample->PosInTop(x, y));
                               vtest::Click(&box, x + page->sample->Rect.w / 2, y + page->sample->Rect.h / 2);
                               EXPECT_TRUE(page->IsSelected());
                             },
                             [&](gr_dlg::CSheetDialog& box) { Click(box, box.cancel); }});
}

TEST_F(Dialogs, APatternChosenFillsTheTargetItsRadioNames) {
  const gr_dlg::TSheetPar sheet = g->sheetPar;
  constexpr std::int32_t kStock = 3;
  Run<gr_dlg::CSheetDialog>([&] { g->DoSheetBox(); },
                            {[&](gr_dlg::CSheetDialog& box) {
                               // The second pattern radio names the pattern in borderPar. It has
                               // to be chosen before the pattern is clicked, in the same way as a
                               // colour target.
                               Click(box, static_cast<gr_dlg::CSheetPage*>(box.page)->patternTarget[1]);
                             },
                             [&](gr_dlg::CSheetDialog& box) {
                               std::int32_t x = 0, y = 0;
                               ASSERT_TRUE(box.page->patternBox->PosInTop(x, y));
                               // Pattern 3 lies in the first row: three pitches past the margin,
                               // and 5 dots further to be inside its field.
                               vtest::Click(&box, x + vcolor::CPatternBox::kMargin + vcolor::CPatternBox::kPitch * kStock + 5,
                                            y + vcolor::CPatternBox::kMargin + 5);
                             },
                             [&](gr_dlg::CSheetDialog& box) { Click(box, box.ok); }});
  // A pattern is eight bytes, one for each row, and all of them are compared with the stock
  // pattern of the same number.
  EXPECT_EQ(std::memcmp(g->borderPar.pattern, vgr::GetStockPattern(kStock).Rows, 8), 0);
  EXPECT_TRUE(SameBytes(sheet, g->sheetPar)) << "the plot area's pattern was not the target";

  g->graphPar.chartType = gr_dlg::ctLine;
  Run<gr_dlg::CSeriesDialog>([&] { g->DoSeriesBox(); },
                             {[&](gr_dlg::CSeriesDialog& box) {
                                auto* page = static_cast<gr_dlg::CSeriesPage*>(box.page);
                                // A line chart fills no areas, so the page covers the pattern box
                                // and closes its group instead of leaving out the controls.
                                EXPECT_TRUE(page->patternCover->IsVisible()) << "no pattern for a line chart";
                                EXPECT_TRUE(page->patternGroup->IsDisabled());
                                CloseBox(box);
                              }});
}

}  // namespace dv_chart_test::dialogs
