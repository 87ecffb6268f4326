// The graph view as a person and a containing table use it: the selection
// handles, a drag (and the keys typed during it), the right press, Delete and Ctrl+C by real input on a
// graph made through the DataView registry in a data window; the
// container commands against the table engine's storage; the clipboard
// between two views; the chart-type commands, the menus and tool boxes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../../../platform/views/tests/key_log.h"
#include "chart_window.h"
#include "dv_chart/dv_chart.h"
#include "dv_chart/gr_dialogs.h"
#include "dv_chart/sheets.h"
#include "views/vtab.h"
#include <QTimer>
#include "../../../platform/views/tests/golden_files.h"
#include "qk/cp1250.h"
#include "views/vmenu.h"
#include "views/vtest.h"
#include "views/vtool.h"
#include "w32/clipboard.h"

namespace dv_chart_interaction_test {

using dv_chart::CGraphView;

// The layer is not 0, so an area that loses its layer on the way shows up in the comparisons.
constexpr std::int32_t kIaLayer = 2;
constexpr std::int32_t kIaRows = 5;
// One row for a category, one column for a series. The table shifts both by one to leave room for
// the names.
constexpr double kIaValues[kIaRows][3] = {{2, 1, 5}, {4, 3, 2}, {3, 1, 4}, {6, 2, 1}, {1, 4, 3}};

// Row 0 the series' names, column 0 the categories' names, then values.
struct IaTable : dv_chart_test::Table {
  // Fills row 0 with series names and column 0 with category names. The value kIaValues[3][0] = 6
  // therefore lands in row 4, column 1, under Sever and beside Duben.
  IaTable() {
    const char* const series[3] = {"Sever", "Jih", "Západ"_cz};
    const char* const rows[kIaRows] = {"Leden", "Únor"_cz, "Březen"_cz, "Duben", "Květen"_cz};
    for (int c = 0; c < 3; ++c) Text(kIaLayer, 0, c + 1, series[c]);
    for (int r = 0; r < kIaRows; ++r) {
      Text(kIaLayer, r + 1, 0, rows[r]);
      for (int c = 0; c < 3; ++c) Number(kIaLayer, r + 1, c + 1, kIaValues[r][c]);
    }
  }
};

// What the settings runner was asked for; its answer is Cancel.
std::vector<dv_chart::TSettingsRequest> askedSettings;
// Stands in for the dialogs: it keeps a copy of the request and answers Cancel, so the caller must
// leave the graph as it was. The list is global and outlives a test, which is why tests clear it
// before they count requests.
std::uint32_t RecordSettings(CGraphView&, const dv_chart::TSettingsRequest& r) {
  askedSettings.push_back(r);
  return vcore::cmCancel;
}

// The command of a chart type's tool.
std::uint32_t TypeCommand(std::int32_t type) { return dv_chart::cmChartType0 + static_cast<std::uint32_t>(type); }

// Builds a command event by hand. Info, Data and Y carry the command's arguments, and their
// meaning changes with the command: for a series colour, for instance, Info is the series number
// and Y the colour.
vcore::TEvent IaCommand(std::uint32_t code, std::uint32_t info = 0, void* data = nullptr, std::int32_t y = 0) {
  vcore::TEvent e;
  e.Kind = vcore::evCommand;
  e.Code = code;
  e.Info = info;
  e.Data = data;
  e.Y = y;
  return e;
}

// A chart window with a graph attached to a known table, marked as saved and with an empty
// clipboard. Tests drive it either through commands sent straight to the view or through simulated
// mouse and key input in window coordinates.
class Interaction : public dv_chart_test::ChartWindow {
 public:
  // The order matters. Fonts, legend and plot area are written into the records first, then the
  // table is attached and the legend shown, and the saved mark is set last, so that a later change
  // of Saved comes from the test itself.
  void SetUp() override {
    ChartWindow::SetUp();
    const std::uint32_t font = table_.t.fontList->PackedFont("Liberation Sans", 9, 0);
    gr_dlg::TGraph& p = g_->graphPar;
    // The chained assignment gives the axis labels and the axis title the same packed font.
    for (gr_dlg::TAxis* a : {&p.axisX, &p.axisY}) a->font = a->title.font = font;
    p.legend.font = p.legend.title.font = p.title.font = font;
    p.seriesNames = 1;
    p.legend.shown = 1;
    p.legend.rect = {300, 60, 90, 90};
    p.chartType = gr_dlg::ctColumns;
    g_->sheetPar.rect = {60, 40, 220, 200};
    // Passing the view its own rectangle changes no size but lays the plot out again from the
    // records just edited.
    g_->NewRect(g_->Rect);
    dv_chart::TAttachArea attach{&table_.t, &area_};
    Send(dv_chart::ccSetGraph, 0, &attach);
    g_->ShowLegend();
    // The steps above may have marked the graph as changed. Many tests read Saved to learn whether
    // an action altered the document.
    g_->SetSaved(true);
    // The clipboard outlives a test. Without emptying it, a graph copied by an earlier test would
    // enable the paste commands and upset the tests that expect no graph there.
    w32::OpenClipboard(nullptr);
    w32::EmptyClipboard();
    w32::CloseClipboard();
  }
  // The settings runner is a global hook. It is taken out here rather than in the tests, so it
  // goes away even when an assertion ends a test early.
  void TearDown() override {
    dv_chart::SetSettingsRunner(nullptr);
    ChartWindow::TearDown();
  }
  // Hands the command straight to the view and expects Kind to be 0 afterwards, meaning the view
  // consumed it. That holds for commands that change nothing as well. A test of a command that
  // must pass on unhandled builds its event itself instead of using this.
  void Send(std::uint32_t code, std::uint32_t info = 0, void* data = nullptr, std::int32_t y = 0) {
    vcore::TEvent e = IaCommand(code, info, data, y);
    g_->ReceiveEvent(&e);
    EXPECT_EQ(e.Kind, 0u) << code;
  }
  // A point of the graph view in the window's frame coordinates.
  std::pair<std::int32_t, std::int32_t> At(std::int32_t x, std::int32_t y) {
    // ConvertToAbs rewrites x and y in place. Subtracting the window's origin then gives the
    // coordinates the simulated mouse expects.
    g_->ConvertToAbs(x, y);
    return {x - win_->Rect.x, y - win_->Rect.y};
  }
  void DoubleClickAt(std::int32_t x, std::int32_t y) {
    const auto [wx, wy] = At(x, y);
    vtest::DoubleClick(win_, wx, wy);
  }
  void RightPressAt(std::int32_t x, std::int32_t y) {
    const auto [wx, wy] = At(x, y);
    vtest::MousePress(win_, wx, wy, vcore::mbRight);
    vtest::MouseRelease(win_, wx, wy, vcore::mbRight);
  }
  // A drag with the left button along the points: the press holds the
  // view in its loop while the moves and the release arrive. With typing,
  // Q is typed just before the release and W just after it.
  void DragAlong(std::vector<std::pair<std::int32_t, std::int32_t>> path, bool typing = false) {
    // The first point is where the button goes down, those after it are moves, and the last is
    // also the place of release. A path of one point is a press and release without a move. The
    // points are converted before the drag begins, so a legend that moves meanwhile does not shift
    // them.
    std::vector<std::function<void()>> steps;
    for (std::size_t i = 1; i < path.size(); ++i) {
      const auto [x, y] = At(path[i].first, path[i].second);
      steps.push_back([this, x, y] { vtest::MouseMove(win_, x, y, vcore::mbLeft); });
    }
    const auto [ex, ey] = At(path.back().first, path.back().second);
    bool done = false;
    steps.push_back([this, ex, ey, typing] {
      if (typing) views_test::TypeLetter(win_, 'Q');
      vtest::MouseRelease(win_, ex, ey);
      if (typing) views_test::TypeLetter(win_, 'W');
    });
    // A step of its own, queued after the release, marks the end of the script.
    steps.push_back([&done] { done = true; });
    const auto [sx, sy] = At(path.front().first, path.front().second);
    vtest::RunWithSteps(
        [&] {
          // On an editable part the press stays in the view's drag loop and the steps run from
          // inside it. On a view that does not drag, the press returns at once, and the pump below
          // keeps the steps running until done is set.
          vtest::MousePress(win_, sx, sy);
          vtest::PumpUntil([&done] { return done; }, 10000);
        },
        std::move(steps));
    EXPECT_TRUE(done);
  }
  // Copies the whole block of the view's own format. The result is empty when the clipboard cannot
  // be opened or holds no such format, so callers check the size before they index into it.
  std::vector<std::uint8_t> ClipboardBlock() {
    std::vector<std::uint8_t> out;
    if (!w32::OpenClipboard(nullptr)) return out;
    if (w32::HGLOBAL h = w32::GetClipboardData(g_->clipboardFormat)) {
      const auto* p = static_cast<const std::uint8_t*>(w32::GlobalLock(h));
      out.assign(p, p + w32::GlobalSize(h));
      w32::GlobalUnlock(h);
    }
    w32::CloseClipboard();
    return out;
  }
  // Puts raw bytes under the format, so tests can offer blocks that a copy would not produce. Once
  // SetClipboardData has taken the handle it belongs to the clipboard and must not be freed here.
  static void PutOnClipboard(std::uint32_t format, const std::vector<std::uint8_t>& block) {
    ASSERT_TRUE(w32::OpenClipboard(nullptr));
    w32::EmptyClipboard();
    w32::HGLOBAL h = w32::GlobalAlloc(w32::GMEM_MOVEABLE, block.size());
    std::memcpy(w32::GlobalLock(h), block.data(), block.size());
    w32::GlobalUnlock(h);
    w32::SetClipboardData(format, h);
    w32::CloseClipboard();
  }

  // The view refers to this table by pointer: its data is the address of table_.t. The table is a
  // member, so it lasts through the whole test and also through the repeated SetUp calls of the
  // container commands test.
  IaTable table_;
  // Rows 0 to 5 and columns 0 to 3 of the layer, names included. The values proper start at row 1
  // and column 1.
  sw_cmd::TC4 area_{0, 0, kIaRows, 3, kIaLayer, 1, 1, 0};
};

// The records of a graph as bytes, for comparing two views.
std::string Records(const CGraphView& g) {
  // Compares raw storage, so any field that differs shows. Series count just up to seriesCount,
  // and a different count changes the length of the string. The view's own rectangle is not part
  // of it, which is why the paste tests check the size separately.
  std::string s(reinterpret_cast<const char*>(&g.graphPar), sizeof g.graphPar);
  s.append(reinterpret_cast<const char*>(&g.borderPar), sizeof g.borderPar);
  s.append(reinterpret_cast<const char*>(&g.sheetPar), sizeof g.sheetPar);
  s.append(reinterpret_cast<const char*>(g.series), sizeof(gr_dlg::TSerie) * g.seriesCount);
  return s;
}

// --- Handles ----------------------------------------------------------------------------------------------

TEST(GraphHandles, PlacesHitsAndCursorsOfTheEightHandles) {
  dv_chart_test::StartChartSuite();
  dv_chart_test::Graph g;
  g->MakePoints({10, 20, 100, 50});
  EXPECT_EQ(g->handlesShown, 1);
  // The handles lie inside the rectangle and are 8 wide. For {10, 20, 100, 50} the right column is
  // at 10 + 100 - 8 = 102, the bottom row at 20 + 50 - 8 = 62, and the middles at 10 + 50 - 4 = 56
  // and 20 + 25 - 4 = 41. Numbers 0 to 3 are the corners, 4 to 7 the middles of the top, right,
  // bottom and left edges.
  const std::int32_t places[8][2] = {{10, 20}, {102, 20}, {10, 62}, {102, 62}, {56, 20}, {102, 41}, {56, 62}, {10, 41}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(g->handles[i].x, places[i][0]) << i;
    EXPECT_EQ(g->handles[i].y, places[i][1]) << i;
    EXPECT_EQ(g->handles[i].w, 8);
  }
  // The far edge belongs to a handle: handle 0 starts at 10, 20 and still has 18, 28, and 110, 70
  // hits handle 3, while 111, 40 is outside. A point inside the rectangle but on no handle, such
  // as 60, 40, is a hit with cursor 21. A miss leaves the cursor at 0.
  struct {
    std::int32_t x, y;
    bool hit;
    std::uint32_t cursor;
  } const cases[] = {{110, 70, true, 17}, {60, 40, true, 21}, {111, 40, false, 0}, {10, 20, true, 13},
                     {18, 28, true, 13},  {102, 20, true, 15}, {56, 66, true, 18}, {9, 40, false, 0}};
  for (const auto& c : cases) {
    std::uint32_t cursor = 0;
    EXPECT_EQ(g->InRectPoints(c.x, c.y, cursor), c.hit) << c.x << "," << c.y;
    EXPECT_EQ(cursor, c.cursor) << c.x << "," << c.y;
  }
  // Where two handles meet, the lower-numbered one has the point.
  g->MakePoints({0, 0, 16, 16});
  // In a rectangle of 16 by 16, handle 0 reaches from 0 to 8, handle 4 from 4 to 12, and handle 1
  // begins at 8. The point 8, 0 lies on the three of them, and 13 is the cursor of handle 0.
  std::uint32_t cursor = 0;
  ASSERT_TRUE(g->InRectPoints(8, 0, cursor));
  EXPECT_EQ(cursor, 13u);
}

TEST_F(Interaction, DoubleClickShowsTheHandlesAndADragMovesTheLegend) {
  const vcore::TRect legend = g_->legendView->Rect;
  DoubleClickAt(legend.x + 40, legend.y + 40);
  ASSERT_EQ(g_->handlesShown, 1);
  EXPECT_EQ(g_->selectedPart, dv_chart::ptLegend);
  EXPECT_EQ(g_->handles[0].x, legend.x);
  ExpectGolden("dv_chart_legend_handles", Picture(), 48, 0.003);
  // Selecting a part is not a change of the document.
  ASSERT_TRUE(g_->Saved);

  // The legend moves by the distance from press to release, not by the sum of the separate moves:
  // x goes from +40 to 0, which is -40, and y from +40 to +70, which is +30. The point between
  // must not leave a remainder.
  DragAlong({{legend.x + 40, legend.y + 40}, {legend.x + 20, legend.y + 50}, {legend.x, legend.y + 70}});
  EXPECT_EQ(g_->legendView->Rect.x, legend.x - 40);
  EXPECT_EQ(g_->legendView->Rect.y, legend.y + 30);
  EXPECT_EQ(g_->legendView->Rect.w, legend.w);
  EXPECT_FALSE(g_->Saved);
  EXPECT_EQ(g_->handlesShown, 1);
  // The handles have to move along with the legend, or the next press would be tested against its
  // old place.
  EXPECT_EQ(g_->handles[0].x, legend.x - 40);
  ExpectGolden("dv_chart_legend_dragged", Picture(), 48, 0.003);

  // A press outside the handles takes the selection away.
  const auto [wx, wy] = At(20, 20);
  // The point 20, 20 lies left of and above both the plot area and the legend.
  vtest::Click(win_, wx, wy);
  EXPECT_EQ(g_->handlesShown, 0);
  EXPECT_EQ(g_->selectedPart, dv_chart::ptNone);
}

TEST_F(Interaction, APressOnAViewThatIsNotEditableOnlySelectsIt) {
  g_->SetEditable(false);
  // Focus and selection are taken away first, so that IsSelected below proves the double-click
  // selected the view and not that it had been selected before.
  g_->Owner->Current = nullptr;
  g_->SetSelect(false);
  const vcore::TRect legend = g_->legendView->Rect;
  DoubleClickAt(legend.x + 40, legend.y + 40);
  EXPECT_TRUE(g_->IsSelected());
  EXPECT_EQ(g_->handlesShown, 0);
  EXPECT_EQ(g_->selectedPart, dv_chart::ptNone);
  // The drag starts on the legend but finds no handles, so nothing moves and the saved mark stays.
  DragAlong({{legend.x + 40, legend.y + 40}, {legend.x, legend.y + 70}});
  EXPECT_EQ(g_->legendView->Rect.x, legend.x);
  EXPECT_EQ(g_->legendView->Rect.y, legend.y);
  EXPECT_TRUE(g_->Saved);
}

TEST_F(Interaction, DraggingHandlesResizesAndTheMoveStaysInsideTheView) {
  // The right edge's handle of the plot area, 120 points to the left: a
  // negative width, nothing stops it.
  g_->sheetPar.rect = {200, 40, 100, 200};
  // Lays the narrower plot area out before it is clicked. It now ends at x 300, where the legend
  // begins, so the double-click at 250, 100 hits the plot alone.
  g_->NewRect(g_->Rect);
  DoubleClickAt(250, 100);
  ASSERT_EQ(g_->selectedPart, dv_chart::ptSheet);
  // Index 5 is the sixth handle, in the middle of the right edge.
  const vcore::TRect h6 = g_->handles[5];
  DragAlong({{h6.x + 4, h6.y + 4}, {h6.x + 4 - 60, h6.y + 4}, {h6.x + 4 - 120, h6.y + 4}});
  // The width is 100 - 120 = -20 while x stays at 200. The left edge does not take over when the
  // right one is dragged past it.
  EXPECT_EQ(g_->sheetPar.rect.w, -20);
  EXPECT_EQ(g_->sheetPar.rect.x, 200);

  // The legend moved past the left edge stops at x 0.
  const vcore::TRect legend = g_->legendView->Rect;
  DoubleClickAt(legend.x + 10, legend.y + 10);
  ASSERT_EQ(g_->selectedPart, dv_chart::ptLegend);
  // The legend is grabbed 10 points inside its left edge and pulled to x 5, which would put it at
  // 5 - 10 = -5. The limit brings it to 0.
  DragAlong({{legend.x + 10, legend.y + 10}, {5, legend.y + 10}});
  EXPECT_EQ(g_->legendView->Rect.x, 0);

  // A release before any move changes nothing.
  g_->SetSaved(true);
  const vcore::TRect kept = g_->legendView->Rect;
  // A path of one point sends no move at all, so neither the place nor the saved mark may change.
  DragAlong({{kept.x + 10, kept.y + 10}});
  EXPECT_EQ(g_->legendView->Rect.x, kept.x);
  EXPECT_TRUE(g_->Saved);
}

// A resize of the view moves the legend (it keeps its distance from the
// right edge) and grows the plot area; the selected part's handles go with
// it: the resized view shows them where a new double-click would put them.
TEST_F(Interaction, AResizeMakesTheSelectedPartsHandlesAgainRoundItsNewPlace) {
  const vcore::TRect home = g_->Rect;
  // Reads the current rectangle of the part, so the same helper serves before and after the
  // resize. The legend's place comes from its view, the plot's from the record.
  auto rectOf = [&](std::uint32_t part) {
    vcore::TRect r = g_->legendView->Rect;
    if (part == dv_chart::ptSheet) r = g_->sheetPar.rect;
    return r;
  };
  for (const std::uint32_t part : {dv_chart::ptLegend, dv_chart::ptSheet}) {
    SCOPED_TRACE(part);
    // Returns to the starting size, so that the second part is not measured in a view already
    // enlarged by the first round.
    g_->NewRect(home);
    vcore::TRect r = rectOf(part);
    DoubleClickAt(r.x + 10, r.y + 10);
    ASSERT_EQ(g_->selectedPart, part);
    // The part stays selected through this resize. The new rectangle is 60 wider and 40 higher,
    // and the handles must follow without another click.
    g_->NewRect({home.x, home.y, home.w + 60, home.h + 40});
    r = rectOf(part);
    EXPECT_EQ(g_->handles[0].x, r.x);
    EXPECT_EQ(g_->handles[0].y, r.y);
    // Handle 3 is the bottom right one and lies inside the part, so its far edge coincides with
    // the part's. Together with handle 0 it fixes both position and size.
    EXPECT_EQ(g_->handles[3].x + g_->handles[3].w, r.x + r.w);
    EXPECT_EQ(g_->handles[3].y + g_->handles[3].h, r.y + r.h);
    g_->InvalidateView();
    const QImage resized = Picture();
    // The same part selected afresh at its new place.
    const auto [wx, wy] = At(5, 5);
    // Drops the selection, so that the double-click below builds the handles anew and does not
    // find the old ones.
    vtest::Click(win_, wx, wy);
    ASSERT_EQ(g_->handlesShown, 0);
    DoubleClickAt(r.x + 10, r.y + 10);
    ASSERT_EQ(g_->selectedPart, part);
    // Both pictures are taken after a complete invalidation. A difference between them then comes
    // from the handles and not from leftovers of an earlier paint.
    g_->InvalidateView();
    EXPECT_TRUE(Picture() == resized);
    // Leaves no selection behind for the next part.
    vtest::Click(win_, wx, wy);
  }
}

// Keys typed while the legend is dragged, before the release and after it,
// reach the window in their order once the button is up: before the first
// move and during the move.
TEST_F(Interaction, KeysTypedDuringADragReachTheWindowAfterIt) {
  const vcore::TRect legend = g_->legendView->Rect;
  DoubleClickAt(legend.x + 10, legend.y + 10);
  ASSERT_EQ(g_->selectedPart, dv_chart::ptLegend);
  views_test::CKeyLog log;
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "during the move" : "before the first move");
    // The log collects over both rounds and has to start empty in each, as its whole content is
    // compared.
    log.Keys.clear();
    const vcore::TRect at = g_->legendView->Rect;
    if (moved)
      DragAlong({{at.x + 10, at.y + 10}, {at.x - 10, at.y + 10}}, true);
    else
      DragAlong({{at.x + 10, at.y + 10}}, true);
    // The drag must have given the mouse back by now. A capture left behind would keep sending
    // input to the chart.
    EXPECT_EQ(view::MouseCapture(), nullptr);
    // The keys may still be waiting in the queue when the drag returns, so events are pumped until
    // both have arrived.
    EXPECT_TRUE(vtest::PumpUntil([&] { return log.Keys.size() >= 2; })) << log.Keys;
    // The letters are typed without Shift and arrive in lower case. The q was typed before the
    // release and the w after it, and that order must survive the drag loop.
    EXPECT_EQ(log.Keys, "qw");
    // The drag from +10 to -10 is 20 to the left. In the round without a move the legend stays, so
    // holding the keys back does not depend on a move having begun.
    EXPECT_EQ(g_->legendView->Rect.x, at.x - (moved ? 20 : 0));
  }
}

TEST_F(Interaction, DeleteRemovesTheSelectedTitleAndCtrlCCopies) {
  ASSERT_NE(g_->titleView, nullptr);
  const auto [kx, ky] = At(5, 5);
  // Without handles Delete goes on; nothing is removed.
  vtest::KeyPress(win_, vcore::VK_DELETE, 0);
  ASSERT_NE(g_->titleView, nullptr);
  const vcore::TRect title = g_->titleView->Rect;
  // The click goes to the middle of the title, inside its handles whatever its size.
  DoubleClickAt(title.x + title.w / 2, title.y + title.h / 2);
  ASSERT_EQ(g_->selectedPart, dv_chart::ptTitle);
  // The pointer over a handle shows its cursor.
  const vcore::TRect h4 = g_->handles[3];
  const auto [hx, hy] = At(h4.x + 4, h4.y + 4);
  vtest::MouseMove(win_, hx, hy);
  // This is the cursor the handle test expects for the bottom right corner. Here it has to arrive
  // through a real mouse move over the window.
  EXPECT_EQ(vgr::GetStockMouse(), 17u);
  // The same key as above, but now with a selected part: the title's view goes, the record is
  // marked as not shown, and the selection is dropped since it has nothing left to surround.
  vtest::KeyPress(win_, vcore::VK_DELETE, 0);
  EXPECT_EQ(g_->titleView, nullptr);
  EXPECT_EQ(g_->graphPar.title.shown, 0);
  EXPECT_EQ(g_->handlesShown, 0);
  EXPECT_FALSE(g_->Saved);
  (void)kx, (void)ky;

  ASSERT_FALSE(w32::IsClipboardFormatAvailable(g_->clipboardFormat));
  // The character that goes with Ctrl+C is 3, the control code of the third letter.
  vtest::KeyPress(win_, 'C', 3, vcore::kcCtrl);
  const std::vector<std::uint8_t> block = ClipboardBlock();
  // The block is the saved document with a length word of four bytes in front.
  ASSERT_EQ(block.size(), g_->DocSize() + 4);
  // The length word is stored lowest byte first and counts itself, so it equals the size of the
  // block and not DocSize.
  EXPECT_EQ(block[0] | block[1] << 8 | block[2] << 16 | block[3] << 24, static_cast<int>(block.size()));
}

TEST_F(Interaction, ARightPressOpensThePartsSettings) {
  dv_chart::SetSettingsRunner(&RecordSettings);
  using dv_chart::TSettings;
  struct {
    const char* name;
    std::int32_t type;
    // Called after the chart type is set and just before the press, so it gives the rectangle the
    // part has at that moment.
    std::function<vcore::TRect(CGraphView&)> where;
    TSettings asked;
    // Counts from 1: the title page is 1 and the description page 2.
    std::uint32_t page;
  } const cases[] = {
      {"plot", gr_dlg::ctColumns, [](CGraphView& g) { return vcore::TRect(g.sheetPar.rect); }, TSettings::GraphTab, 1},
      {"legend", gr_dlg::ctColumns, [](CGraphView& g) { return g.legendView->Rect; }, TSettings::LegendTab, 1},
      {"chart title", gr_dlg::ctColumns, [](CGraphView& g) { return g.titleView->Rect; }, TSettings::GraphTitleBox, 1},
      {"x title", gr_dlg::ctColumns, [](CGraphView& g) { return g.axisXTitleView->Rect; }, TSettings::AxisXTab, 1},
      {"x title of bars", gr_dlg::ctBars, [](CGraphView& g) { return g.axisXTitleView->Rect; }, TSettings::AxisYTab,
       1},
      {"y description", gr_dlg::ctColumns, [](CGraphView& g) { return g.axisYDescript->Rect; }, TSettings::AxisYTab,
       2},
      {"x description of bars", gr_dlg::ctBars, [](CGraphView& g) { return g.axisXDescript->Rect; },
       TSettings::AxisYTab, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The type is written straight into the record, so no axes are exchanged and the parts stay
    // where they are. What changes is the sheet asked for: in a bar chart the parts of the X
    // record lead to the Y sheet.
    g_->graphPar.chartType = static_cast<std::uint32_t>(c.type);
    askedSettings.clear();
    const vcore::TRect r = c.where(*g_);
    RightPressAt(r.x + r.w / 2, r.y + r.h / 2);
    // Exactly one request is expected, and the entry is read right below, so the test must stop
    // here if there is none.
    ASSERT_EQ(askedSettings.size(), 1u);
    EXPECT_EQ(askedSettings[0].which, c.asked);
    EXPECT_EQ(askedSettings[0].page, c.page);
    // Cancel: nothing changed.
    EXPECT_TRUE(g_->Saved);
  }
  // A view that is not editable opens nothing.
  g_->SetEditable(false);
  askedSettings.clear();
  RightPressAt(g_->sheetPar.rect.x + 5, g_->sheetPar.rect.y + 5);
  EXPECT_TRUE(askedSettings.empty());
}

// --- Clipboard --------------------------------------------------------------------------------------------

TEST_F(Interaction, CopyAndPasteBetweenTwoViewsRestoresEveryRecord) {
  // Changes a field in the chart, border and series records, so a paste that skipped one of them
  // would show in the comparison.
  g_->graphPar.axisY.maximum = 12.5;
  std::strcpy(g_->graphPar.name, "Tržby");
  g_->borderPar.color = 0x123456;
  g_->series[1].fillColor = 0x00FF00;
  Send(vdata::cmEditCopy);
  const std::vector<std::uint8_t> block = ClipboardBlock();
  ASSERT_EQ(block.size(), g_->DocSize() + 4);

  // This view has the size of the source, so the pasted records need no fitting and can be
  // compared as they are.
  dv_chart_test::Graph other;
  other->NewRect({0, 0, 400, 300});
  // The command goes to another view than g_, so it is sent by hand and not through Send.
  vcore::TEvent paste = IaCommand(dv_chart::ccPaste);
  other->ReceiveEvent(&paste);
  EXPECT_EQ(Records(*other.v), Records(*g_));
  EXPECT_EQ(other->Rect.w, 400);

  // 1024 takes the pasted size: a view of another size becomes 400 x 300.
  dv_chart_test::Graph sized;
  sized->NewRect({0, 0, 200, 150});
  vcore::TEvent keep = IaCommand(dv_chart::ccPasteSized);
  sized->ReceiveEvent(&keep);
  // The size arrives with the pasted graph: 200 by 150 becomes 400 by 300, and after that the
  // records match those of the source in full.
  EXPECT_EQ(sized->Rect.w, 400);
  EXPECT_EQ(sized->Rect.h, 300);
  EXPECT_EQ(Records(*sized.v), Records(*g_));
  // 1011 keeps the own size.
  dv_chart_test::Graph small;
  small->NewRect({0, 0, 200, 150});
  vcore::TEvent own = IaCommand(dv_chart::ccPaste);
  small->ReceiveEvent(&own);
  // The records are taken, as the axis maximum shows, but the view's width remains its own.
  EXPECT_EQ(small->Rect.w, 200);
  EXPECT_EQ(small->graphPar.axisY.maximum, 12.5);
}

TEST_F(Interaction, ABlockWhoseLengthWordDoesNotFitIsRefused) {
  Send(vdata::cmEditCopy);
  const std::vector<std::uint8_t> good = ClipboardBlock();
  // Thirteen bytes are the length word of 4 and the document header of 9, the least a block can
  // have. The good block must be longer, so that the cases below fail because of their claim
  // alone.
  ASSERT_GT(good.size(), 13u);
  dv_chart_test::Graph other;
  const std::string before = Records(*other.v);
  struct {
    const char* name;
    std::uint32_t claim;
    std::size_t size;
  } const cases[] = {
      {"longer than the block", static_cast<std::uint32_t>(good.size() + 1), good.size()},
      {"far longer", 0xFFFFFFF0u, good.size()},
      {"shorter than the header", 12, good.size()},
      {"zero", 0, good.size()},
      {"block too small", 4, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> bad(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(c.size));
    // Writes the claim lowest byte first, so 12 becomes 0C 00 00 00. The block of 3 bytes has no
    // room for a length word and stays as it was cut.
    if (bad.size() >= 4)
      for (int i = 0; i < 4; ++i) bad[i] = static_cast<std::uint8_t>(c.claim >> (8 * i));
    PutOnClipboard(g_->clipboardFormat, bad);
    // The same bytes go in twice, once through the clipboard and once directly, since the two ways
    // could check the length separately. After the clipboard paste the records must be unchanged.
    other->ClipPaste(false);
    EXPECT_EQ(Records(*other.v), before);
    EXPECT_FALSE(other->PasteBlock(bad.data(), bad.size(), false));
  }
  // A block with room to spare after the document still reads.
  std::vector<std::uint8_t> padded = good;
  // The length word still holds the original size, now smaller than the block. The claim may fall
  // short of the block but must not exceed it.
  padded.resize(good.size() + 100, 0xEE);
  EXPECT_TRUE(other->PasteBlock(padded.data(), padded.size(), false));
  // An empty graph puts nothing on the clipboard.
  PutOnClipboard(g_->clipboardFormat, {});
  w32::OpenClipboard(nullptr);
  // Cleared first, so that a format found below could come from nowhere but ClipCopy.
  w32::EmptyClipboard();
  w32::CloseClipboard();
  dv_chart_test::Graph empty;
  empty->ClipCopy();
  EXPECT_FALSE(w32::IsClipboardFormatAvailable(g_->clipboardFormat));
}

// --- Container commands -----------------------------------------------------------------------------------

TEST_F(Interaction, ContainerCommandsOfATable) {
  // The name goes into the failure trace. The run function gets the test object for Send and the
  // table, and the view made for that case.
  struct TCase {
    const char* name;
    std::function<void(Interaction&, CGraphView&)> run;
  };
  const TCase cases[] = {
      {"1001 attaches the source",
       [](Interaction& f, CGraphView& g) {
         // SetUp has attached the table already. The pointers are cleared so that the command has
         // to set them again.
         g.data = nullptr;
         g.fontList = nullptr;
         f.table_.t.frameList = &f.table_;
         f.Send(dv_chart::ccAttach, 0, &f.table_.t);
         EXPECT_EQ(g.data, &f.table_.t);
         EXPECT_EQ(g.fontList, f.table_.t.fontList);
         EXPECT_EQ(g.frameList, &f.table_);
         // The table lives on into the next cases, unlike the view, so the frame list set for this
         // one has to be taken off again.
         f.table_.t.frameList = nullptr;
       }},
      {"1004 writes the area, 1006 reads it, 1007 derives the values",
       [](Interaction& f, CGraphView& g) {
         sw_cmd::TC4 a{};
         f.Send(dv_chart::ccGetArea, dv_chart::kNameBufferBytes, &a);
         EXPECT_EQ(a.firstRow, 0);
         EXPECT_EQ(a.lastRow, kIaRows);
         EXPECT_EQ(a.lastColumn, 3);
         EXPECT_EQ(a.layer, kIaLayer);
         // A copy taken before the area changes. Setting the area alone must leave these values as
         // they are, and the separate derive command renews them.
         const std::int32_t values[4] = {g.graphPar.valueRange[0], g.graphPar.valueRange[1],
                                         g.graphPar.valueRange[2], g.graphPar.valueRange[3]};
         // Rows 0 to 3 and columns 0 to 2 of layer 1. The record lists rows first, whereas
         // dataRange keeps the last column at index 2 and the last row at index 3, so the expected
         // numbers are 2 and 3.
         sw_cmd::TC4 b{0, 0, 3, 2, 1, 1, 1, 0};
         f.Send(dv_chart::ccSetArea, 0, &b);
         EXPECT_EQ(g.graphPar.dataRange[2], 2);
         EXPECT_EQ(g.graphPar.dataRange[3], 3);
         EXPECT_EQ(g.graphPar.layer, 1u);
         EXPECT_EQ(0, std::memcmp(values, g.graphPar.valueRange, sizeof values));
         f.Send(dv_chart::ccDeriveArea);
         EXPECT_EQ(g.graphPar.valueRange[2], 2);
         EXPECT_EQ(g.graphPar.valueRange[3], 3);
         // The first column holds names, so the values begin at column 1.
         EXPECT_EQ(g.graphPar.valueRange[0], 1);
       }},
      {"1013 writes the name into a 65-byte buffer only",
       [](Interaction& f, CGraphView& g) {
         std::strcpy(g.graphPar.name, "Graf01");
         char buffer[65];
         // A filler byte that the name does not contain shows which bytes were written.
         std::memset(buffer, 0x55, sizeof buffer);
         f.Send(dv_chart::ccGetName, 33, buffer);
         // With a size of 33 announced, the view consumes the command but writes nothing.
         EXPECT_EQ(buffer[0], 0x55);
         f.Send(dv_chart::ccGetName, sizeof buffer, buffer);
         EXPECT_STREQ(buffer, "Graf01");
         // The name Graf01 and its terminator fill bytes 0 to 6. Byte 7 keeps the filler, so the
         // rest of the buffer is not cleared.
         EXPECT_EQ(buffer[7], 0x55);
       }},
      {"1014 takes at most 64 characters",
       [](Interaction& f, CGraphView& g) {
         // An Info of 5 brings over the six letters of Prodej.
         f.Send(dv_chart::ccSetName, 5, const_cast<char*>("Prodej a nákup"));
         EXPECT_STREQ(g.graphPar.name, "Prodej");
         const std::string longName(100, 'x');
         f.Send(dv_chart::ccSetName, 100, const_cast<char*>(longName.c_str()));
         // Reads 64 characters by count and does not rely on a terminator. An Info of 100 is held
         // at that limit.
         EXPECT_EQ(std::string(g.graphPar.name, 64), std::string(64, 'x'));
       }},
      {"1015 and 1016: the label bytes of a whole record",
       [](Interaction& f, CGraphView& g) {
         sw_cmd::TC4 a{0, 0, 0, 0, 0, 0, 0, 0};
         f.Send(dv_chart::ccSetLabels, sw_cmd::kTC4Size, &a);
         // The record in the graph says the opposite of the container's byte: a categoryLabels of
         // 0 becomes a noCategories of 1. The same reversal joins seriesInColumns 0 to
         // seriesInRows 1 below.
         EXPECT_EQ(g.graphPar.noCategories, 1);
         EXPECT_EQ(g.graphPar.seriesNames, 0);
         g.graphPar.seriesInColumns = 0;
         sw_cmd::TC4 out{};
         std::memset(&out, 0x77, sizeof out);
         f.Send(dv_chart::ccGetLabels, sw_cmd::kTC4Size, &out);
         EXPECT_EQ(out.categoryLabels, 0);
         EXPECT_EQ(out.seriesNames, 0);
         EXPECT_EQ(out.seriesInRows, 1);
         // A record of the five fields alone gets nothing written past them.
         std::memset(&out, 0x77, sizeof out);
         f.Send(dv_chart::ccGetLabels, 20, &out);
         EXPECT_EQ(out.categoryLabels, 0x77);
       }},
      {"1017 and 1018: series shown and colour by number",
       [](Interaction& f, CGraphView& g) {
         ASSERT_EQ(g.seriesCount, 3u);
         // Series are numbered from 1 in the command and from 0 in the array, so Info 2 is
         // series[1]. Y tells whether it is shown.
         f.Send(dv_chart::ccSeriesShown, 2, nullptr, 0);
         EXPECT_EQ(g.series[1].shown, 0);
         EXPECT_FALSE(g.Saved);
         g.SetSaved(true);
         // Numbers 4 and 0 lie just outside the three series. Both commands are consumed, but the
         // graph must not be marked as changed.
         f.Send(dv_chart::ccSeriesShown, 4, nullptr, 0);
         f.Send(dv_chart::ccSeriesColor, 0, nullptr, 0x0000FF);
         EXPECT_TRUE(g.Saved);
         f.Send(dv_chart::ccSeriesColor, 3, nullptr, 0x0000FF);
         EXPECT_EQ(g.series[2].fillColor, 0x0000FFu);
       }},
      {"1019: the chart title and the legend",
       [](Interaction& f, CGraphView& g) {
         // Info chooses the part, 1 for the chart title and 0 for the legend, and Y shows or hides
         // it.
         f.Send(dv_chart::ccPartShown, 1, nullptr, 0);
         EXPECT_EQ(g.titleView, nullptr);
         f.Send(dv_chart::ccPartShown, 0, nullptr, 0);
         EXPECT_EQ(g.legendView, nullptr);
         // A width of 0 means the legend has no place yet. Showing it then puts it at the right
         // edge of the 400 by 300 view: x is 400 - 110 = 290, y is 10 and the height 300 - 20 =
         // 280.
         g.graphPar.legend.rect.w = 0;
         f.Send(dv_chart::ccPartShown, 0, nullptr, 1);
         ASSERT_NE(g.legendView, nullptr);
         EXPECT_EQ(g.legendView->Rect.x, 400 - 110);
         EXPECT_EQ(g.legendView->Rect.y, 10);
         EXPECT_EQ(g.legendView->Rect.h, 300 - 20);
         f.Send(dv_chart::ccPartShown, 1, nullptr, 1);
         EXPECT_NE(g.titleView, nullptr);
       }},
      {"1020 to 1023: the axis ranges",
       [](Interaction& f, CGraphView& g) {
         double v = 250.0;
         // Data points at the new bound and Info 1 chooses the maximum. Setting a bound also
         // clears its automatic flag, or the next scaling would replace the value.
         f.Send(dv_chart::ccSetAxisY, 1, &v);
         EXPECT_EQ(g.graphPar.axisY.maximum, 250.0);
         EXPECT_EQ(g.graphPar.axisY.flags & gr_dlg::afAutoMaximum, 0u);
         g.SetSaved(true);
         const double xMax = g.graphPar.axisX.maximum;
         f.Send(dv_chart::ccSetAxisX, 1, &v);  // a column chart: nothing
         EXPECT_EQ(g.graphPar.axisX.maximum, xMax);
         EXPECT_TRUE(g.Saved);
         // In an XY chart the X axis has a range of its own, so the command ignored just before
         // now takes effect.
         g.graphPar.chartType = gr_dlg::ctXY;
         f.Send(dv_chart::ccSetAxisX, 1, &v);
         EXPECT_EQ(g.graphPar.axisX.maximum, 250.0);
         EXPECT_EQ(g.graphPar.axisX.flags & gr_dlg::afAutoMaximum, 0u);
         f.Send(dv_chart::ccAutoAxisX, 1);
         EXPECT_NE(g.graphPar.axisX.flags & gr_dlg::afAutoMaximum, 0u);
         g.SetSaved(true);
         const std::uint32_t flags = g.graphPar.axisY.flags;
         // Info 7 names no bound, so the flags stay as they are. The graph is nevertheless marked
         // as changed, unlike after the ignored command above.
         f.Send(dv_chart::ccAutoAxisY, 7);
         EXPECT_EQ(g.graphPar.axisY.flags, flags);
         EXPECT_FALSE(g.Saved);
       }},
      {"3300 + type: the chart type",
       [](Interaction& f, CGraphView& g) {
         f.Send(TypeCommand(gr_dlg::ctPie));
         EXPECT_EQ(g.graphPar.chartType, static_cast<std::uint32_t>(gr_dlg::ctPie));
         EXPECT_FALSE(g.Saved);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new view. The first TearDown undoes the SetUp that the framework ran, and
    // the framework's own TearDown later undoes the last SetUp here, so the pairs stay balanced.
    // The view is fetched after SetUp because the old one is gone. The table is not rebuilt.
    TearDown();
    SetUp();
    c.run(*this, *g_);
  }
}

// --- Chart type, menus and tool boxes ----------------------------------------------------------------------

TEST_F(Interaction, ColumnsToBarsExchangesTheAxesAndKeepsTheTitlePlaces) {
  gr_dlg::TGraph& p = g_->graphPar;
  p.axisX.textColor = 0x030303;
  p.axisY.textColor = 0x070707;
  // Stagger and title orientation are set on one axis each, so the test can see whether they
  // travel with the colours or stay in place.
  p.axisX.staggerLabels = 1;
  p.axisY.title.orientation = 1;
  // Copies, not references: the records themselves are rewritten by the exchange.
  const gr_dlg::TRect xTitle = p.axisX.title.rect, yTitle = p.axisY.title.rect;
  const std::uint32_t xSides = g_->axisXDescript->sides, ySides = g_->axisYDescript->sides;
  ASSERT_NE(p.axisY.flags & gr_dlg::afValueAxis, 0u);
  Send(TypeCommand(gr_dlg::ctBars));
  // The colours travel with the axis, 0x07 from Y to X and 0x03 the other way. Stagger,
  // orientation and the title rectangles stay with X and Y as places in the picture.
  EXPECT_EQ(p.axisX.textColor, 0x070707u);
  EXPECT_EQ(p.axisY.textColor, 0x030303u);
  EXPECT_EQ(p.axisX.staggerLabels, 1);
  EXPECT_EQ(p.axisY.title.orientation, 1u);
  EXPECT_EQ(0, std::memcmp(&p.axisX.title.rect, &xTitle, sizeof xTitle));
  EXPECT_EQ(0, std::memcmp(&p.axisY.title.rect, &yTitle, sizeof yTitle));
  EXPECT_EQ(g_->axisXDescript->sides, ySides);
  EXPECT_EQ(g_->axisYDescript->sides, xSides);
  // Between two bar types nothing is exchanged.
  Send(TypeCommand(gr_dlg::ctStackedBars));
  EXPECT_EQ(p.axisX.textColor, 0x070707u);
  // The type tool box shows the type, the percent button follows it.
  auto* types = dynamic_cast<vtool::CToolBox*>(g_->typeToolBox);
  ASSERT_NE(types, nullptr);
  // The tool box reports the pressed tools as a bit mask, one bit for each chart type, so exactly
  // the bit of the stacked bars is set.
  EXPECT_EQ(types->GetData(), std::uint64_t{1} << gr_dlg::ctStackedBars);
  ASSERT_NE(g_->percentButton, nullptr);
  EXPECT_FALSE(g_->percentButton->IsDisabled());
  p.percent = 1;
  Send(TypeCommand(gr_dlg::ctColumns));
  // Plain columns have no percent form. The button goes off even though the percent field is still
  // 1.
  EXPECT_TRUE(g_->percentButton->IsDisabled());
}

TEST_F(Interaction, AReadOnlyGraphKeepsItsChartType) {
  // The setting takes effect when Clear runs. The key is deleted straight afterwards, so that
  // graphs made later do not become read only too.
  ASSERT_TRUE(vcore::IniBase.WriteString("qk_setup", "dv_read_only", "1"));
  g_->Clear();
  vcore::IniBase.DeleteKey("qk_setup", "dv_read_only");
  ASSERT_NE(g_->options & dv_chart::kReadOnly, 0u);
  const std::uint32_t type = g_->graphPar.chartType;
  // The command is consumed, as Send checks, but the type stays.
  Send(dv_chart::cmChartType0 + 5);
  EXPECT_EQ(g_->graphPar.chartType, type);
  // Not read only but not editable: the type changes.
  g_->options = 0;
  // Being read only and not being editable are separate states. The type command is stopped by the
  // first and not by the second.
  g_->SetEditable(false);
  Send(dv_chart::cmChartType0 + 5);
  EXPECT_EQ(g_->graphPar.chartType, 5u);
  EXPECT_FALSE(g_->Saved);
  // The settings command of a view that is not editable goes on to the
  // framework unstopped: no settings box opens.
  dv_chart::SetSettingsRunner(&RecordSettings);
  askedSettings.clear();
  // Built by hand since Send expects the event to be consumed, and here it must come back with its
  // Kind intact.
  vcore::TEvent settings = IaCommand(dv_chart::cmSettingsBox);
  g_->ReceiveEvent(&settings);
  EXPECT_NE(settings.Kind, 0u);
  EXPECT_TRUE(askedSettings.empty());
  g_->SetEditable(true);
  Send(dv_chart::cmSettingsBox);
  EXPECT_EQ(askedSettings.size(), 1u);
}

TEST_F(Interaction, MenusAndToolBoxesFollowTheData) {
  ASSERT_NE(g_->menuBar, nullptr);
  EXPECT_EQ(g_->InitFriendMenu(), nullptr);
  EXPECT_EQ(g_->InitFriendToolBox(), nullptr);
  EXPECT_EQ(g_->InitFriendVToolBox(), nullptr);
  // The commands are enabled and disabled by this call, not at the moment the data changes. That
  // is why it is repeated after the data pointer is cleared.
  g_->MenuItems();
  EXPECT_TRUE(g_->menuBar->IsEnabled(vdata::cmEditCopy));
  EXPECT_TRUE(g_->Menu->IsEnabled(vdata::cmFilePrint));
  // Without data the data commands are off in both menus and the tool box.
  g_->data = nullptr;
  g_->MenuItems();
  g_->ToolItems();
  for (std::uint32_t c : {195u, 197u, 210u, 212u, 3102u, 3103u, 3104u}) {
    EXPECT_FALSE(g_->menuBar->IsEnabled(c)) << c;
    // The context menu does not have to hold these commands, so its state is tested just where the
    // item exists.
    if (g_->Menu->FindItem(c) != nullptr) {
      EXPECT_FALSE(g_->Menu->IsEnabled(c)) << c;
    }
  }
  EXPECT_FALSE(g_->toolBox->IsEnabled(210));
  // The chart-type tool box: 17 radio tools in nine rows, the pie alone.
  auto* types = g_->typeToolBox;
  std::vector<std::int32_t> rows;
  for (std::uint32_t t = 0; t < gr_dlg::kChartTypes; ++t) {
    vtool::CToolButton* b = types->FindTool(dv_chart::cmChartType0 + t);
    ASSERT_NE(b, nullptr) << t;
    // A new row is counted when the vertical position differs from that of the tool before. This
    // relies on the tools of one row having neighbouring type numbers.
    if (rows.empty() || rows.back() != b->Rect.y) rows.push_back(b->Rect.y);
  }
  EXPECT_EQ(rows.size(), 9u);
  // Type 12 shares its row with neither 11 nor 13.
  EXPECT_NE(types->FindTool(dv_chart::cmChartType0 + 12)->Rect.y,
            types->FindTool(dv_chart::cmChartType0 + 13)->Rect.y);
  EXPECT_NE(types->FindTool(dv_chart::cmChartType0 + 12)->Rect.y,
            types->FindTool(dv_chart::cmChartType0 + 11)->Rect.y);
  // The paste command follows the clipboard.
  EXPECT_FALSE(g_->toolBox->IsEnabled(vdata::cmEditPaste));
  // Copying needs a graph with data, which was taken away above. After the copy the paste commands
  // are on without another call of MenuItems.
  g_->data = &table_.t;
  Send(vdata::cmEditCopy);
  EXPECT_TRUE(g_->toolBox->IsEnabled(vdata::cmEditPaste));
  EXPECT_TRUE(g_->menuBar->IsEnabled(vdata::cmEditPaste));
}

TEST_F(Interaction, ScrollCommandsMoveAZoomedPlot) {
  g_->graphPar.axisY.zoomPercent = 50;
  g_->NewRect(g_->Rect);
  // A zoom of 50 percent shows half of the plot, so its full height is twice the visible 200.
  ASSERT_EQ(g_->sheetPar.plotHeight, 400);
  Send(vdata::cmScrollToX, 30);
  EXPECT_EQ(g_->hScroll, 30);
  Send(vdata::cmScrollToY, 50);
  // The command counts from the bottom and vScroll from the top: of 400 points, 50 lie below the
  // visible 200, which leaves 400 - 50 - 200 = 150 above.
  EXPECT_EQ(g_->vScroll, 400 - 50 - 200);
}

}  // namespace dv_chart_interaction_test

namespace dv_chart_interaction_test {

// --- Save as image -------------------------------------------------------------------------------------------

TEST_F(Interaction, SaveAsImageWritesA24BitPictureThroughTheImageView) {
  ASSERT_NE(vdata::DataViewBase, nullptr);
  // The registry is shared by the tests in this program, so the folder is scanned just when the
  // image view is not registered yet.
  if (!vdata::DataViewBase->DataViewExists(vdata::kImageId)) vdata::DataViewBase->Scan(QK_RUN_DIR);
  ASSERT_TRUE(vdata::DataViewBase->DataViewExists(vdata::kImageId));
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "qk_dv_chart_images";
  // Removes what an earlier run may have left, or the existence checks below could pass on old
  // files.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // The save dialog of each save is answered by the script: ten files.
  const std::filesystem::path script = dir / "answers.txt";
  {
    std::FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // One path on each line, one line for each save.
    for (int i = 0; i < 10; ++i) std::fprintf(f, "%s\n", (dir / ("chart" + std::to_string(i) + ".bmp")).c_str());
    std::fclose(f);
  }
  setenv("QK_DIALOG_ANSWERS", script.c_str(), 1);
  // The count is compared after the saves: ten rounds must leave no extra child views behind in
  // the chart.
  const std::size_t blocks = g_->Children().size();
  // The image view asks for its saving options in a box of its own: Enter
  // takes them as offered.
  auto optionsBox = [this] {
    view::CView* active = view::PBackground != nullptr ? view::PBackground->ActiveWindow() : nullptr;
    // While the chart's window is the active one there is no options box. Any other active window
    // is taken for it.
    return active != nullptr && active != win_ ? active : nullptr;
  };
  std::vector<std::function<void()>> enters;
  for (int i = 0; i < 10; ++i) enters.push_back([&] { vtest::KeyPress(optionsBox(), vcore::VK_RETURN, '\r'); });
  // Each save waits in its options box until it is answered, so the Enter keys have to come from
  // steps that run meanwhile. The last argument holds a step back until a box is open. Ten steps
  // run means ten boxes were answered.
  const std::size_t ran = vtest::RunWithSteps(
      [&] {
        for (int i = 0; i < 10; ++i) Send(dv_chart::cmSaveAsImage);
      },
      std::move(enters), [&] { return optionsBox() != nullptr; });
  EXPECT_EQ(ran, 10u);
  unsetenv("QK_DIALOG_ANSWERS");
  EXPECT_EQ(g_->Children().size(), blocks);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(std::filesystem::exists(dir / ("chart" + std::to_string(i) + ".bmp"))) << i;
  // A bitmap file of 24 bits a pixel, the view's size, the view's picture.
  std::FILE* f = std::fopen((dir / "chart9.bmp").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // The file header of 14 bytes and the info header of 40. Bits per pixel are at offset 28, the
  // width at 18 and the height at 22, lowest byte first. Two bytes of each are enough for 400 and
  // 300.
  std::uint8_t head[54] = {};
  ASSERT_EQ(std::fread(head, 1, sizeof head, f), sizeof head);
  std::fclose(f);
  EXPECT_EQ(head[0], 'B');
  EXPECT_EQ(head[1], 'M');
  EXPECT_EQ(head[28] | head[29] << 8, 24);
  EXPECT_EQ(head[18] | head[19] << 8, 400);
  EXPECT_EQ(head[22] | head[23] << 8, 300);
  // The file has 24 bits a pixel. Converting gives it the 32-bit layout for the comparison with
  // the window's picture.
  const QImage saved = QImage(QString::fromStdString((dir / "chart9.bmp").string())).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(saved.isNull());
  ExpectGolden("dv_chart_saved_image", saved, 48, 0.003);
  EXPECT_TRUE(vtest::SameImage(saved, Picture()));
  std::filesystem::remove_all(dir);
}

TEST_F(Interaction, HelpCommandsGoToTheReceiverTheContainerNamed) {
  // Notes the codes and leaves the events alone. Send still finds them consumed, so the chart
  // itself clears them after passing them on.
  struct CHelpReceiver : view::CEventHandler {
    std::vector<std::uint32_t> got;
    void ReceiveEvent(vcore::TEvent* e) override { got.push_back(e->Code); }
  } receiver;
  Send(dv_chart::cmHelpContents);  // no receiver: nothing
  // Data carries the receiver. The chart keeps the pointer, so the container has to withdraw it
  // before the receiver goes away, as done below.
  Send(dv_chart::cmHelpReceiver, 0, &receiver);
  Send(dv_chart::cmHelpContents);
  Send(dv_chart::cmHelpIndex);
  EXPECT_EQ(receiver.got, (std::vector<std::uint32_t>{dv_chart::cmHelpContents, dv_chart::cmHelpIndex}));
  // Taken out of its container, the view forgets the receiver.
  g_->ContainerRegister(nullptr);
  Send(dv_chart::cmHelpContents);
  // The count stays at 2: after the view was taken out of its container the command no longer
  // reaches the old receiver.
  EXPECT_EQ(receiver.got.size(), 2u);
}

}  // namespace dv_chart_interaction_test

namespace dv_chart_interaction_test {

TEST_F(Interaction, PercentModeAboutBoxAndTheKeysOfAReadOnlyGraph) {
  Send(TypeCommand(gr_dlg::ctStackedColumns));
  // Choosing the type marked the graph as changed. The mark is reset to show that switching
  // percent mode does not set it.
  g_->SetSaved(true);
  ASSERT_NE(g_->percentButton, nullptr);
  Send(dv_chart::cmPercent);
  EXPECT_EQ(g_->graphPar.percent, 1);
  EXPECT_TRUE(g_->percentButton->IsPressed());
  EXPECT_TRUE(g_->Saved);
  Send(dv_chart::cmPercent);
  EXPECT_EQ(g_->graphPar.percent, 0);
  EXPECT_FALSE(g_->percentButton->IsPressed());

  // The About box names the library's version and the build's.
  testing::internal::CaptureStderr();
  Send(dv_chart::cmAbout);
  // Ends the capture as well. It has to come before the expectations, so that their own messages
  // reach the real error output.
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("verze 4.00 (build "), std::string::npos) << log;
  EXPECT_NE(log.find("Vadurerer arazi"), std::string::npos) << log;

  // A read-only graph keeps Ctrl+S and Ctrl+A from the framework.
  g_->options |= dv_chart::kReadOnly;
  g_->SetEditable(false);
  // These are the control codes of the letters: S is the 19th and A the first.
  for (std::uint8_t c : {std::uint8_t{19}, std::uint8_t{1}}) {
    vcore::TEvent key;
    key.Kind = vcore::evKeyDown;
    key.Code = vcore::MakeKeyCode(c == 19 ? 'S' : 'A', c, vcore::kcCtrl);
    g_->ReceiveEvent(&key);
    // The key counts as consumed although the graph does nothing with it, and so it goes no
    // further.
    EXPECT_EQ(key.Kind, 0u) << int(c);
  }
}

}  // namespace dv_chart_interaction_test

namespace dv_chart_interaction_test {

TEST_F(Interaction, TheContextMenuOffersSaveAsImageWhenTheImageViewExists) {
  ASSERT_NE(vdata::DataViewBase, nullptr);
  if (!vdata::DataViewBase->DataViewExists(vdata::kImageId)) vdata::DataViewBase->Scan(QK_RUN_DIR);
  ASSERT_TRUE(vdata::DataViewBase->DataViewExists(vdata::kImageId));
  // Made after the scan, so that the image view is known when its menu is put together. The
  // window's own graph was made in SetUp, perhaps before that.
  dv_chart_test::Graph other;
  const std::vector<view::TMenuItemRec>& items = other->Menu->Items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].Command, dv_chart::cmInPlaceEdit);
  EXPECT_TRUE(items[1].Flags & view::misLine);
  ASSERT_NE(items[2].Sub, nullptr);
  const std::vector<view::TMenuItemRec>& file = items[2].Sub->Items();
  ASSERT_EQ(file.size(), 5u);
  EXPECT_EQ(file[0].Command, dv_chart::cmSaveAsImage);
  EXPECT_EQ(file[0].Shortcut, "Ctrl+Shift+S");
  EXPECT_TRUE(file[1].Flags & view::misLine);
  EXPECT_EQ(file[2].Command, vdata::cmFilePrint);
  EXPECT_EQ(file[4].Command, vdata::cmFilePageSetup);
  // Selecting the view offers the paste of a graph on the clipboard.
  g_->SetSelect(true);
  // Selecting with an empty clipboard leaves the command off.
  EXPECT_FALSE(g_->menuBar->IsEnabled(vdata::cmEditPaste));
  Send(vdata::cmEditCopy);
  // The copy has already switched the paste on. Turning it off by hand makes sure that it is the
  // second selection that brings it back.
  g_->menuBar->Disable(vdata::cmEditPaste);
  g_->toolBox->Disable(vdata::cmEditPaste);
  g_->SetSelect(true);
  EXPECT_TRUE(g_->menuBar->IsEnabled(vdata::cmEditPaste));
  EXPECT_TRUE(g_->toolBox->IsEnabled(vdata::cmEditPaste));
}

}  // namespace dv_chart_interaction_test

namespace dv_chart_interaction_test {

// In the settings dialogs' place: edits the records as a dialog would
// and closes with the answer given.
std::function<void(CGraphView&, const dv_chart::TSettingsRequest&)> dialogEdit;
// Shared by the tests of this program like the edit function, so whoever changes it has to put OK
// back at the end.
std::uint32_t dialogAnswer = vcore::cmOK;
// Records the request like RecordSettings, then changes the graph's records the way a dialog would
// before returning OK. With another answer the edit is skipped, so the records stay as they were.
std::uint32_t EditingSettings(CGraphView& g, const dv_chart::TSettingsRequest& r) {
  askedSettings.push_back(r);
  // For the separate boxes, whose values start at GraphBox, the handles must be switched off while
  // the box is open. Requests for a tabbed sheet pass this check either way.
  EXPECT_EQ(g.handlesEnabled && r.which >= dv_chart::TSettings::GraphBox, false) << "handles painted meanwhile";
  if (dialogEdit && dialogAnswer == vcore::cmOK) dialogEdit(g, r);
  return dialogAnswer;
}

TEST_F(Interaction, AfterOKTheHandlersBringTheViewUpToDate) {
  dv_chart::SetSettingsRunner(&EditingSettings);
  gr_dlg::TGraph& p = g_->graphPar;
  // The chart box: a bar type exchanges the axes.
  p.axisX.textColor = 0x010101;
  // The dialog writes just the new type. Exchanging the axes is left to the handler, which has to
  // notice after OK that the chart went from columns to bars.
  dialogEdit = [](CGraphView& g, const dv_chart::TSettingsRequest&) { g.graphPar.chartType = gr_dlg::ctBars; };
  Send(dv_chart::cmGraphBox);
  EXPECT_EQ(p.axisY.textColor, 0x010101u);
  EXPECT_FALSE(g_->Saved);
  // The handles were off during the box and must be on again once it has closed.
  EXPECT_EQ(g_->handlesEnabled, 1);

  // The legend sheet: a legend shown for the first time without a width.
  Send(dv_chart::ccPartShown, 0, nullptr, 0);
  ASSERT_EQ(g_->legendView, nullptr);
  dialogEdit = [](CGraphView& g, const dv_chart::TSettingsRequest&) {
    g.graphPar.legend.shown = 1;
    // A width of 0 makes the handler choose the place: 400 - 110 = 290, the same as with the
    // container's command.
    g.graphPar.legend.rect.w = 0;
  };
  Send(dv_chart::cmLegendTab);
  ASSERT_NE(g_->legendView, nullptr);
  EXPECT_EQ(g_->legendView->Rect.x, 400 - 110);

  // The title box of the X axis: its title view comes back at the bottom right.
  g_->graphPar.axisX.title.shown = 0;
  // With the title marked as not shown, the call removes the view and clears the pointer passed
  // in, which gives the test a title to bring back.
  g_->ShowTitle(g_->graphPar.axisX.title, dv_chart::ptAxisXTitle, 0, false, g_->axisXTitleView);
  ASSERT_EQ(g_->axisXTitleView, nullptr);
  dialogEdit = [](CGraphView& g, const dv_chart::TSettingsRequest& r) {
    // The request itself tells that the axes are exchanged and that the box edits the Y record,
    // although the command was the one for X.
    EXPECT_EQ(r.kind, dv_chart::tkExchanged | dv_chart::tkAxisY);
    g.graphPar.axisX.title.shown = 1;
  };
  // A bar chart: the independent axis's title box edits the other record.
  Send(dv_chart::cmAxisXTitleBox);
  // The edit marked the X title as shown, but this box belongs to the Y record, so the handler
  // does not create the X title's view.
  EXPECT_EQ(g_->axisXTitleView, nullptr);
  dialogEdit = [](CGraphView& g, const dv_chart::TSettingsRequest&) { g.graphPar.axisX.title.shown = 1; };
  Send(dv_chart::cmAxisYTitleBox);
  ASSERT_NE(g_->axisXTitleView, nullptr);
  // The title has no place of its own and is put 5 points from the edges, ending at 395 and 295 in
  // the view of 400 by 300.
  EXPECT_EQ(g_->axisXTitleView->Rect.x + g_->axisXTitleView->Rect.w, 400 - 5);
  EXPECT_EQ(g_->axisXTitleView->Rect.y + g_->axisXTitleView->Rect.h, 300 - 5);

  // Cancel changes nothing and the handles come back.
  const vcore::TRect legend = g_->legendView->Rect;
  DoubleClickAt(legend.x + 10, legend.y + 10);
  ASSERT_EQ(g_->handlesShown, 1);
  // Set again because the edits above changed the graph. Below, Saved must still be true after
  // every Cancel.
  g_->SetSaved(true);
  const std::string before = Records(*g_);
  dialogAnswer = vcore::cmCancel;
  // The edit function is still in place during these boxes, but the Cancel answer keeps it from
  // running. Records, selection and the saved mark must be the same after each.
  for (std::uint32_t c : {dv_chart::cmLegendBox, dv_chart::cmSettingsBox, dv_chart::cmSeriesBox, dv_chart::cmGridBox}) {
    Send(c);
    EXPECT_EQ(Records(*g_), before) << c;
    EXPECT_EQ(g_->handlesShown, 1) << c;
    EXPECT_EQ(g_->handlesEnabled, 1) << c;
    EXPECT_TRUE(g_->Saved) << c;
  }
  // Both globals go back to their starting state for the tests that follow.
  dialogAnswer = vcore::cmOK;
  dialogEdit = nullptr;
}

}  // namespace dv_chart_interaction_test

namespace dv_chart_interaction_test {

TEST_F(Interaction, TheDialogsOfAGraphWithoutDataGetTheDefaults) {
  dv_chart::SetSettingsRunner(&RecordSettings);
  askedSettings.clear();
  Send(dv_chart::cmGraphBox);
  Send(dv_chart::cmDescriptYBox);
  ASSERT_EQ(askedSettings.size(), 2u);
  // With a table attached the limits are 256 columns and 8192 rows. The lists and the axis are
  // compared by address: the request points into the live table and the live record, so a dialog
  // edits the graph itself.
  EXPECT_EQ(askedSettings[0].columns, 256);
  EXPECT_EQ(askedSettings[0].rows, 8192);
  EXPECT_EQ(askedSettings[0].layers, &table_.layers);
  EXPECT_EQ(askedSettings[1].numbers, table_.t.numberList);
  EXPECT_EQ(askedSettings[1].axis, &g_->graphPar.axisY);
  // The Y axis is as long as the plot is high.
  EXPECT_EQ(askedSettings[1].length, g_->sheetPar.rect.h);
  dv_chart_test::Graph empty;
  askedSettings.clear();
  // Sent by hand because the receiver is the empty graph and not g_.
  vcore::TEvent graphBox = IaCommand(dv_chart::cmGraphBox);
  empty->ReceiveEvent(&graphBox);
  vcore::TEvent descript = IaCommand(dv_chart::cmDescriptXBox);
  empty->ReceiveEvent(&descript);
  ASSERT_EQ(askedSettings.size(), 2u);
  // Without a table both requests fall back to 64 by 64 and null lists, so a settings dialog has
  // to cope with null here.
  for (const dv_chart::TSettingsRequest& r : askedSettings) {
    EXPECT_EQ(r.columns, 64);
    EXPECT_EQ(r.rows, 64);
    EXPECT_EQ(r.layers, nullptr);
    EXPECT_EQ(r.numbers, nullptr);
    EXPECT_EQ(r.fonts, nullptr);
  }
}

// Through the real settings path: a right press on the value axis opens
// its sheet on the description page, whose range button opens the range
// dialog; a fixed upper bound applied repaints the chart.
TEST_F(Interaction, ARightPressOnTheValueAxisOpensItsRangeAndTheNewRangeRepaints) {
  g_->graphPar.axisY.showLabels = 1;
  // Paints with the labels switched on before the rectangle of the description is read, since the
  // press is aimed at its middle.
  g_->Paint();
  ASSERT_NE(g_->axisYDescript, nullptr);
  const vcore::TRect d = g_->axisYDescript->Rect;
  // The condition the next step waits for. The steps replace it as they go on: first the sheet
  // must be open, then the range dialog, then the range dialog gone with the sheet still there.
  std::function<bool()> want = [] { return vtest::OpenWindow<vtab::CTabDialogBox>() != nullptr; };
  auto rangeOpen = [] { return vtest::OpenWindow<gr_dlg::CAxisRangeDialog>(); };
  auto sheetOpen = [] { return vtest::OpenWindow<vtab::CTabDialogBox>(); };
  const std::vector<std::function<void()>> steps = {
      [&] {
        vtab::CTabDialogBox* box = sheetOpen();
        EXPECT_EQ(box->WinTitle(), "Osa závisle proměnné"_cz);
        // Selected pages count from 0 here, so 1 is the page that a request calls 2.
        EXPECT_EQ(box->Tab->GetSelected(), 1) << "the description page";
        auto* page = static_cast<gr_dlg::CAxisPage*>(static_cast<dv_chart::CSettingsTab*>(box->Tab)->Page(1));
        ASSERT_NE(page->range, nullptr);
        // Set before the click is scheduled, so that the next step waits for the range dialog and
        // does not run on the sheet that is already open.
        want = [&] { return rangeOpen() != nullptr; };
        // The click opens a nested modal run: it comes from a timer of its
        // own, so that the steps' timer goes on ticking inside that run.
        QTimer::singleShot(0, [box, page] { EXPECT_TRUE(vtest::ClickOn(*box, *page->range)); });
      },
      [&] {
        gr_dlg::CAxisRangeDialog* r = rangeOpen();
        // Index 1 is the upper bound. Its automatic mark is taken off, so that the value typed
        // next is the one that counts.
        ASSERT_TRUE(vtest::ClickOn(*r, *r->automatic[1]));
      },
      [&] {
        gr_dlg::CAxisRangeDialog* r = rangeOpen();
        ASSERT_TRUE(vtest::ClickOn(*r, *r->value[1]));
        // End goes behind the last character and twelve Backspaces clear the field, so that 20
        // does not get mixed with the number shown before.
        vtest::KeyPress(r, 0x23, 0);
        for (int i = 0; i < 12; ++i) vtest::KeyPress(r, 0x08, 0);
        vtest::KeyPress(r, '2', '2');
        vtest::KeyPress(r, '0', '0');
        vtest::KeyPress(r, 0x0D, '\r');
        // Replaced before the click on OK, because closing the dialog is what the last step waits
        // for.
        want = [&] { return rangeOpen() == nullptr && sheetOpen() != nullptr; };
        ASSERT_TRUE(vtest::ClickOn(*r, *r->ok));
      },
      [&] {
        vtab::CTabDialogBox* box = sheetOpen();
        // Closing the sheet with OK carries the new range into the graph. It also ends the modal
        // run that the right press started.
        ASSERT_TRUE(vtest::ClickOn(*box, box->OK));
      }};
  // The press does not return until the sheet is closed, so the steps run inside it. The condition
  // goes through a small function that reads want anew each time, as a copy would keep the first
  // condition.
  const std::size_t ran = vtest::RunWithSteps([&] { RightPressAt(d.x + d.w / 2, d.y + d.h / 2); }, steps,
                                              [&] { return want(); });
  // A window that did not open in time would leave steps over and the count would fall short, so
  // this tells a broken path from a wrong result.
  EXPECT_EQ(ran, steps.size());
  EXPECT_DOUBLE_EQ(g_->graphPar.axisY.maximum, 20);
  // The typed bound has to switch the automatic maximum off in the record as well, or the next
  // scaling would work out its own value again.
  EXPECT_EQ(g_->graphPar.axisY.flags & gr_dlg::afAutoMaximum, 0u);
  EXPECT_FALSE(g_->Saved);
  ExpectGolden("dv_chart_axis_range_applied", Picture(), 48, 0.01);
}

}  // namespace dv_chart_interaction_test
