// Under a private X display, with and without a window manager: this
// program, started with --table, shows a table opened through the DataView
// registry with the built-in dialog runner, and writes the cursor cell's
// font style and text colour whenever they change; when the cursor comes
// to C3 it opens the font dialog of the cell (as the menu's "Font..."
// does) and tells where the dialog's controls lie. The test clicks the
// cell, the bold toggle and OK of the real font box, then picks red in
// the text colour button's panel, all through the X server, and reads the
// results from the output. A click on D4, which holds a logical value,
// opens the logical value box (as the menu's command does): the test
// chooses the user's words, types one into its field and presses OK, and
// the cell shows the word typed. A drag over A1:A2 (1 and 2) puts their
// sum into the status bar; a right click on the bar and "Maximum" chosen
// in its menu by the keys make it show their maximum.
#include <gtest/gtest.h>

#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "desktop_fixture.h"
#include "dv_grid/cellcmd.h"
#include "dv_grid/dlg2_pickers.h"
#include "dv_grid/dlg_fonts.h"
#include "dv_grid/dlg_options.h"
#include "dv_grid/status.h"
#include "dv_grid/texts.h"
#include "dv_grid/tableview.h"
#include "views/vdata.h"
#include "views/view.h"
#include "views/vwin.h"

namespace {

constexpr char kTable[] = "--table";
constexpr char kTitle[] = "Formats on the desktop";
constexpr char kPlaced[] = "placed";
constexpr char kFontOpen[] = "font-open";
constexpr char kLogicalOpen[] = "logical-open";
constexpr char kState[] = "state:";
// Ticks of the program's 50 ms timer before a box not yet seen is asked for again.
constexpr int kAskAgainTicks = 20;

std::string CellState(dv_grid::CTableView& v) {
  sw_dta::CDataTable& t = *v.PDTA;
  t.Push();
  t.ReadLayerElem(v.ActualLayer, v.ActualRow, v.ActualCol);
  char face[81] = {};
  std::uint32_t size = 0, style = 0;
  t.fontList->GetNameEx(t.item.font, face, size, style);
  std::ostringstream s;
  char shown[dv_grid::kTextHigh + 1] = {};
  dv_grid::CellText(v, t.item, shown);
  s << kState << " cursor " << v.ActualRow << "," << v.ActualCol << " style " << style << " color " << t.item.textColor
    << " shows [" << shown << "] ";
  if (auto* bar = dynamic_cast<sw_dlg::CStatus*>(v.PStatusBar)) s << "status [" << bar->ValueText() << "] ";
  t.Pop();
  return s.str();
}

int ShowTable() {
  if (!view::Init_()) return 2;
  sw_dlg2::Init_();
  vdata::CDataViewBase registry;
  registry.Scan(QK_RUN_DIR);
  auto* v = dynamic_cast<dv_grid::CTableView*>(registry.InitDataView(".TBL"));
  if (v == nullptr) return 3;
  view::CBackground bg;
  vwin::CWindow* w = vdata::GetDataWindow(v, {20, 20, 900, 480});
  if (w == nullptr) return 4;
  bg.Register(w);
  w->SetWinTitle(kTitle);
  w->Show();
  v->Select();
  {
    sw_dta::CDataTable& t = *v->PDTA;
    t.SeekLayerElem(v->ActualLayer, 2, 2);
    t.GetElem();
    t.item.type = gr_dta::ctText;
    gr_dta::SetItemText(t.item, "abc");
    t.PutElem();
    t.SeekLayerElem(v->ActualLayer, 3, 3);
    t.GetElem();
    t.item.type = gr_dta::ctLogical;
    t.item.value[0] = 1;
    t.PutElem();
    for (std::int32_t row : {0, 1}) {
      t.SeekLayerElem(v->ActualLayer, row, 0);
      t.GetElem();
      t.item.type = gr_dta::ctNumber;
      gr_dta::SetItemReal(t.item, row + 1);
      t.PutElem();
    }
  }
  std::int32_t x = 0, y = 0;
  v->PosInTop(x, y);
  std::printf("%s %d %d", kPlaced, x + v->GetXPos(2) + v->ColSize.GetSize(2) / 2,
              y + v->GetYPos(2) + v->RowSize.GetSize(2) / 2);
  // The text colour button's arrow, and the red cell of its panel, in the window.
  std::int32_t bx = -1, by = -1, bw = 0, bh = 0;
  if (vtool::CToolButton* b = v->PToolBox != nullptr ? v->PToolBox->FindTool(dv_grid::cmTextColorButton) : nullptr) {
    b->PosInTop(bx, by);
    bw = b->Rect.w;
    bh = b->Rect.h;
  }
  std::printf(" %d %d %d %d", bx + bw - 3, by + bh / 2, bx + 12 * 12 + 5, by + bh + 8);
  std::printf(" %d %d", x + v->GetXPos(3) + v->ColSize.GetSize(3) / 2, y + v->GetYPos(3) + v->RowSize.GetSize(3) / 2);
  // A1, A2 and the status bar's statistic field.
  std::int32_t sx = -1, sy = -1;
  if (v->PStatusBar != nullptr) v->PStatusBar->PosInTop(sx, sy);
  std::printf(" %d %d %d %d %d %d\n", x + v->GetXPos(0) + v->ColSize.GetSize(0) / 2,
              y + v->GetYPos(0) + v->RowSize.GetSize(0) / 2, x + v->GetXPos(0) + v->ColSize.GetSize(0) / 2,
              y + v->GetYPos(1) + v->RowSize.GetSize(1) / 2, sx + 40,
              sy + (v->PStatusBar != nullptr ? v->PStatusBar->Rect.h / 2 : 0));
  std::fflush(stdout);
  std::string last;
  bool asked = false, askedLogical = false;
  int fontWait = 0, logicalWait = 0;
  // The middle of a control in its window.
  auto middle = [](view::CView* c) {
    std::int32_t cx = 0, cy = 0;
    c->PosInTop(cx, cy);
    return std::to_string(cx + c->Rect.w / 2) + " " + std::to_string(cy + c->Rect.h / 2);
  };
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    for (view::CView* c : bg.Children())
      if (auto* box = dynamic_cast<sw_dlg::CFontBox*>(c); box != nullptr && box->IsShown() && !asked) {
        asked = true;
        auto* pane = static_cast<sw_dlg::CFontPane*>(box->Pane());
        std::int32_t tx = 0, ty = 0, ox = 0, oy = 0;
        pane->Toggles[0]->PosInTop(tx, ty);
        box->OK->PosInTop(ox, oy);
        std::printf("%s %d %d %d %d\n", kFontOpen, tx + 6, ty + pane->Toggles[0]->Rect.h / 2, ox + box->OK->Rect.w / 2,
                    oy + box->OK->Rect.h / 2);
        std::fflush(stdout);
      } else if (auto* box = dynamic_cast<sw_dlg::CLogicalFormat*>(c); box != nullptr && box->IsShown()) {
        if (askedLogical) continue;
        askedLogical = true;
        auto* pane = static_cast<sw_dlg::CLogicalPane*>(box->Pane());
        std::printf("%s %s %s %zu %s\n", kLogicalOpen, middle(pane->Group->Children()[sw_dlg::kLogicalKinds - 1]).c_str(),
                    middle(pane->TrueText).c_str(), pane->TrueText->Text().size(), middle(box->OK).c_str());
        std::fflush(stdout);
      }
    const std::string now = CellState(*v);
    if (now != last) {
      last = now;
      std::printf("%s\n", now.c_str());
      std::fflush(stdout);
    }
    // The cursor on C3: the font dialog, as the menu opens it; on D4: the
    // logical value box. A request that a mouse loop of the view took
    // before it ended is made again once nothing waits in the queue.
    auto ask = [&](bool on, bool seen, std::uint32_t command, int& wait) {
      if (!on || seen) return;
      if (wait > 0) {
        --wait;
        return;
      }
      if (vcore::EventQueueLength() != 0) return;
      v->MakeEvent(dv_grid::evCommand, command);
      wait = kAskAgainTicks;
    };
    ask(v->ActualRow == 2 && v->ActualCol == 2, asked, dv_grid::cmFontDialog, fontWait);
    ask(v->ActualRow == 3 && v->ActualCol == 3, askedLogical, dv_grid::cmLogicalFormat, logicalWait);
  });
  timer.start(50);
  const int code = view::Run();
  timer.stop();
  w->Done();
  delete w;
  registry.Done();
  return code;
}

class FormatDesktop : public desktop::CDesktopTest {
 protected:
  struct TPoint {
    int x = 0, y = 0;
  };
  desktop::CProgram& Open() {
    desktop::CProgram& p = Start("/proc/self/exe", {kTable});
    EXPECT_TRUE(p.WaitOutput(kPlaced)) << p.Err();
    std::istringstream out(p.Out().substr(p.Out().find(kPlaced) + std::strlen(kPlaced)));
    out >> C3.x >> C3.y >> Arrow.x >> Arrow.y >> Red.x >> Red.y >> D4.x >> D4.y >> A1.x >> A1.y >> A2.x >> A2.y >> Bar.x >>
        Bar.y;
    const desktop::TWindow window = X.WaitWindow(kTitle, p.Pid());
    EXPECT_NE(window, 0u) << p.Err();
    X.Activate(window);
    g = X.Geometry(window);
    EXPECT_TRUE(g.has_value());
    for (TPoint* c : {&C3, &Arrow, &Red, &D4, &A1, &A2, &Bar})
      if (g) c->x += g->X, c->y += g->Y;
    EXPECT_TRUE(p.WaitOutput(kState)) << p.Out();
    return p;
  }
  TPoint C3, Arrow, Red, D4, A1, A2, Bar;
  std::optional<desktop::TRect> g;
};

TEST_P(FormatDesktop, BoldInTheFontBoxAndRedFromThePickerReachTheCell) {
  desktop::CProgram& p = Open();
  ASSERT_GE(Arrow.x, 0) << "no colour button";
  ASSERT_TRUE(X.Click(C3.x, C3.y));
  ASSERT_TRUE(p.WaitOutput(kFontOpen)) << p.Out() << p.Err();
  std::istringstream out(p.Out().substr(p.Out().find(kFontOpen) + std::strlen(kFontOpen)));
  TPoint bold, ok;
  out >> bold.x >> bold.y >> ok.x >> ok.y;
  const desktop::TWindow font = X.WaitWindow("Font", p.Pid());
  ASSERT_NE(font, 0u) << p.Err();
  X.Activate(font);
  const std::optional<desktop::TRect> fg = X.Geometry(font);
  ASSERT_TRUE(fg.has_value());
  ASSERT_TRUE(X.Click(fg->X + bold.x, fg->Y + bold.y));
  ASSERT_TRUE(X.Click(fg->X + ok.x, fg->Y + ok.y));
  EXPECT_TRUE(p.WaitOutput("cursor 2,2 style 1 color 0 ")) << p.Out() << p.Err();
  // The text colour button's panel: red (column 12 of the fixed colours).
  ASSERT_TRUE(X.Click(Arrow.x, Arrow.y));
  ASSERT_TRUE(X.Click(Red.x, Red.y));
  EXPECT_TRUE(p.WaitOutput("cursor 2,2 style 1 color 255 ")) << p.Out() << p.Err();
  p.Signal(SIGTERM);
}

TEST_P(FormatDesktop, AWordTypedIntoTheLogicalValueBoxIsWhatTheCellShows) {
  desktop::CProgram& p = Open();
  ASSERT_TRUE(X.Click(D4.x, D4.y));
  ASSERT_TRUE(p.WaitOutput(kLogicalOpen)) << p.Out() << p.Err();
  const std::string before = p.Out();
  EXPECT_EQ(before.find("shows [Ano]"), std::string::npos);
  std::istringstream out(p.Out().substr(p.Out().find(kLogicalOpen) + std::strlen(kLogicalOpen)));
  TPoint own, field, ok;
  std::size_t length = 0;
  out >> own.x >> own.y >> field.x >> field.y >> length >> ok.x >> ok.y;
  const desktop::TWindow box = X.WaitWindow("Logick", p.Pid());
  ASSERT_NE(box, 0u) << p.Err();
  X.Activate(box);
  const std::optional<desktop::TRect> bg = X.Geometry(box);
  ASSERT_TRUE(bg.has_value());
  ASSERT_TRUE(X.Click(bg->X + own.x, bg->Y + own.y));
  ASSERT_TRUE(X.Click(bg->X + field.x, bg->Y + field.y));
  ASSERT_TRUE(X.Key("End"));
  for (std::size_t i = 0; i < length; ++i) ASSERT_TRUE(X.Key("BackSpace"));
  ASSERT_TRUE(X.Type("Ano"));
  ASSERT_TRUE(X.Click(bg->X + ok.x, bg->Y + ok.y));
  EXPECT_TRUE(X.WaitNoWindow("Logick", p.Pid()));
  EXPECT_TRUE(p.WaitOutput("cursor 3,3 style 0 color 0 shows [Ano] ")) << p.Out() << p.Err();
  p.Signal(SIGTERM);
}

TEST_P(FormatDesktop, MaximumChosenInTheStatusBarsMenuIsWhatTheBarShows) {
  desktop::CProgram& p = Open();
  ASSERT_GE(Bar.x, 0) << "no status bar";
  ASSERT_TRUE(X.Drag(A1.x, A1.y, A2.x, A2.y));
  ASSERT_TRUE(p.WaitOutput("status [" + std::string(dv_grid_::_SumPrefix) + "3] ")) << p.Out() << p.Err();
  ASSERT_TRUE(X.Click(Bar.x, Bar.y, 3));
  // "Žádný", "Součet", "Průměr", "Maximum": the fourth item.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(X.Key("Down"));
  ASSERT_TRUE(X.Key("Return"));
  EXPECT_TRUE(p.WaitOutput("status [" + std::string(dv_grid_::_MaxPrefix) + "2] ")) << p.Out() << p.Err();
  p.Signal(SIGTERM);
}

QK_DESKTOP_CASES(FormatDesktop);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], kTable) == 0) return ShowTable();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
