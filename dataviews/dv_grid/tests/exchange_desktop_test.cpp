// Under a private X display, with and without a window manager: this
// program, started with --table, shows an editable table in a window of
// its own (texts and numbers in B2:B5 to sort and find) and writes the
// marked areas, the cursor and the cells the tests watch to its output
// whenever they change. The tests mark blocks with Shift and the arrow
// and page keys held, copy a block with Ctrl+C and paste it with Ctrl+V
// (in the same window, and as text into a second program), type into the
// find box and sort through the menu bar and the sort box, all through
// the X server, and read the results from that output.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "desktop_fixture.h"
#include "dv_grid/cellcmd.h"
#include "dv_grid/dlg_find.h"
#include "dv_grid/dlg_sort.h"
#include "dv_grid/tableview.h"
#include "views/vdata.h"
#include "views/vmenu.h"
#include "views/vtest.h"
#include "views/view.h"
#include "views/vwin.h"

namespace {

constexpr char kTable[] = "--table";
constexpr char kTitle[] = "Exchange on the desktop";
constexpr char kPlaced[] = "placed";
constexpr char kState[] = "state:";
constexpr char kFindBox[] = "find-box";
constexpr char kSortBox[] = "sort-box";
// Whether the program owns the clipboard (after a copy), as it tells.
constexpr char kClipboardOwned[] = "clipboard owned";
constexpr char kClipboardLost[] = "clipboard lost";
// The menu bar's title of the data commands.
constexpr std::int32_t kDataMenu = 3;

// The paste box takes values and attributes; the find, sort and go-to
// boxes open for real; the others are cancelled.
std::uint32_t ExchangeDialog(dv_grid::CTableView& v, dv_grid::TCellDialogRequest& r) {
  switch (r.which) {
    case dv_grid::TCellDialog::Paste:
      r.mode = dv_grid::pmValues | dv_grid::pmAttributes;
      return dv_grid::kDialogOK;
    case dv_grid::TCellDialog::Find:
    case dv_grid::TCellDialog::Sort:
      return dv_grid::OpenTableDialog(v, r);
    default:
      return dv_grid::kDialogCancel;
  }
}

// Once a box of the kind is open: the middle of its OK button and the
// left end of its first field, told once a run of the box.
template <class Box>
void TellBox(view::CBackground& bg, bool& told, const char* label, view::CView* (*field)(Box&)) {
  Box* box = vtest::OpenWindow<Box>(&bg);
  if (box == nullptr) {
    told = false;
    return;
  }
  if (told || !box->IsShown()) return;
  std::int32_t fx = 0, fy = 0, ox = 0, oy = 0;
  view::CView* f = field(*box);
  if (f == nullptr || !f->PosInTop(fx, fy) || !box->OK->PosInTop(ox, oy)) return;
  std::printf("%s %d %d %d %d\n", label, ox + box->OK->Rect.w / 2, oy + box->OK->Rect.h / 2, fx + f->Rect.w - 6,
              fy + f->Rect.h / 2);
  std::fflush(stdout);
  told = true;
}

// A cell as the tests read it: _ when empty, a number, a 'text', or a
// formula with its value.
std::string CellText(dv_grid::CTableView& v, std::int32_t row, std::int32_t col) {
  sw_dta::CDataTable& t = *v.PDTA;
  t.ReadLayerElem(v.ActualLayer, row, col);
  const gr_dta::TItem& i = t.item;
  char value[64] = {};
  std::snprintf(value, sizeof value, "%g", gr_dta::ItemReal(i));
  if (gr_dta::IsExpression(i.type)) {
    const sw_expr::CExprListElem2* e = v.Expression.ElemOfRef(i.exprRef);
    return (e != nullptr ? e->formula : std::string("?")) + "->" + value;
  }
  if (i.type == gr_dta::ctNumber) return value;
  if (i.type == gr_dta::ctText) return std::string("'") + gr_dta::ItemText(i) + "'";
  return "_";
}

// The cells the tests watch (row, column), named as the user names them.
constexpr std::pair<std::int32_t, std::int32_t> kWatched[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1},
                                                               {1, 2}, {2, 2}, {4, 4}, {5, 4}};

std::string CellName(std::int32_t row, std::int32_t col) {
  return std::string(1, char('A' + col)) + std::to_string(row + 1);
}

// One line: the marked areas (first row, first column, last row, last
// column), the cursor and the watched cells.
std::string Describe(dv_grid::CTableView& v) {
  std::ostringstream s;
  s << kState << " areas";
  for (vlist::CBListElem* p = v.SelectAreas.first; p != nullptr; p = p->next) {
    const sw_dlg::TTableArea& a = static_cast<sw_dlg::CTableAreaListElem*>(p)->area;
    s << " " << a.firstRow << "," << a.firstCol << "," << a.lastRow << "," << a.lastCol;
  }
  s << " cursor " << v.ActualRow << "," << v.ActualCol << " cells";
  v.PDTA->Push();
  for (const auto& [row, col] : kWatched) s << " " << CellName(row, col) << "=" << CellText(v, row, col);
  v.PDTA->Pop();
  return s.str();
}

void PutCell(dv_grid::CTableView& v, std::int32_t row, std::int32_t col, const char* text, double number) {
  sw_dta::CDataTable& t = *v.PDTA;
  t.SeekLayerElem(v.ActualLayer, row, col);
  t.GetElem();
  if (text != nullptr) {
    t.item.type = gr_dta::ctText;
    gr_dta::SetItemText(t.item, text);
  } else {
    t.item.type = gr_dta::ctNumber;
    gr_dta::SetItemReal(t.item, number);
  }
  t.PutElem();
}

int ShowTable(const char* title) {
  if (!view::Init_()) return 2;
  vdata::CDataViewBase registry;
  registry.Scan(QK_RUN_DIR);
  auto* v = dynamic_cast<dv_grid::CTableView*>(registry.InitDataView(".TBL"));
  if (v == nullptr) return 3;
  v->Options |= dv_grid::opUndo;
  v->PDTA->UndoInit();
  dv_grid::SetCellDialogRunner(&ExchangeDialog);
  view::CBackground bg;
  vwin::CWindow* w = vdata::GetDataWindow(v, {40, 40, 640, 480});
  if (w == nullptr) return 4;
  bg.Register(w);
  w->SetWinTitle(title);
  w->Show();
  v->Select();
  PutCell(*v, 1, 1, "pear", 0);
  PutCell(*v, 2, 1, nullptr, 3);
  PutCell(*v, 3, 1, "apple", 0);
  PutCell(*v, 4, 1, nullptr, 1);
  std::int32_t x = 0, y = 0;
  v->PosInTop(x, y);
  std::printf("%s %d %d %d %d", kPlaced, x, y, v->LogSize.x, v->LogSize.y);
  // The middle of the menu bar's data title, in the window.
  std::int32_t mx = -1, my = -1;
  if (view::CMenuBar* bar = v->PMenuBar; bar != nullptr && bar->PosInTop(mx, my)) {
    std::int32_t first = -1, last = -1;
    for (std::int32_t at = 0; at < bar->Rect.w; ++at)
      if (bar->ItemAt(at) == kDataMenu) last = at, first = first < 0 ? at : first;
    mx = first < 0 ? -1 : mx + (first + last) / 2;
    my += bar->Rect.h / 2;
  }
  std::printf(" %d %d", mx, my);
  // The middles of the watched cells, in view pixels.
  for (const auto& [row, col] : kWatched)
    std::printf(" %d %d", v->GetXPos(col) + v->ColSize.GetSize(std::uint32_t(col)) / 2,
                v->GetYPos(row) + v->RowSize.GetSize(std::uint32_t(row)) / 2);
  std::printf("\n");
  std::fflush(stdout);
  std::string last;
  bool toldFind = false, toldSort = false, owned = false;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    // The copy has reached the desktop once the program owns the clipboard.
    if (QGuiApplication::clipboard()->ownsClipboard() != owned) {
      owned = !owned;
      std::printf("%s\n", owned ? kClipboardOwned : kClipboardLost);
      std::fflush(stdout);
    }
    TellBox<sw_dlg::CFindDialog>(bg, toldFind, kFindBox, [](sw_dlg::CFindDialog& b) -> view::CView* { return b.Find; });
    TellBox<sw_dlg::CSortBox>(bg, toldSort, kSortBox, [](sw_dlg::CSortBox& b) -> view::CView* { return b.Key[0]; });
    const std::string now = Describe(*v);
    if (now == last) return;
    last = now;
    std::printf("%s\n", now.c_str());
    std::fflush(stdout);
  });
  timer.start(50);
  const int code = view::Run();
  timer.stop();
  dv_grid::SetCellDialogRunner(nullptr);
  w->Done();
  delete w;
  registry.Done();
  return code;
}

class ExchangeDesktop : public desktop::CDesktopTest {
 protected:
  struct TPoint {
    int x = 0, y = 0;
  };
  // Starts a table; the watched cells and the data menu on the screen.
  desktop::CProgram& Open(const std::string& title = kTitle) {
    desktop::CProgram& p = Start("/proc/self/exe", {kTable, title});
    EXPECT_TRUE(p.WaitOutput(kPlaced)) << p.Err();
    std::istringstream out(p.Out().substr(p.Out().find(kPlaced) + std::strlen(kPlaced)));
    int vx = 0, vy = 0;
    out >> vx >> vy >> Page.x >> Page.y >> Data.x >> Data.y;
    for (TPoint& c : Cells) out >> c.x >> c.y;
    const desktop::TWindow window = X.WaitWindow(title, p.Pid());
    EXPECT_NE(window, 0u) << p.Err();
    X.Activate(window);
    const std::optional<desktop::TRect> g = X.Geometry(window);
    EXPECT_TRUE(g.has_value());
    if (g) {
      for (TPoint& c : Cells) c.x += g->X + vx, c.y += g->Y + vy;
      Data.x += g->X, Data.y += g->Y;
      Origin = {g->X, g->Y};
    }
    Window = window;
    EXPECT_TRUE(p.WaitOutput(kState)) << p.Out();
    return p;
  }
  // The watched cells by index: A1, B2, B3, B4, B5, C2, C3, E5, E6.
  enum { A1, B2, B3, B4, B5, C2, C3, E5, E6 };
  bool ClickCell(int which) { return X.Click(Cells[which].x, Cells[which].y); }
  // Keys pressed while the modifiers stay held down, in one run of the
  // tool, so that no release of them comes between.
  bool Held(const std::vector<std::string>& modifiers, const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"xdotool"};
    for (const std::string& m : modifiers) args.insert(args.end(), {"keydown", m});
    args.insert(args.end(), {"key", "--delay", "60"});
    args.insert(args.end(), keys.begin(), keys.end());
    for (const std::string& m : modifiers) args.insert(args.end(), {"keyup", m});
    return X.Run(args) == 0;
  }
  // A box's OK button and its first field, from the line the program
  // wrote when the box opened.
  bool BoxPlaces(desktop::CProgram& p, const std::string& label, TPoint& ok, TPoint& field) {
    if (!p.WaitOutput(label)) return false;
    std::istringstream at(p.Out().substr(p.Out().rfind(label) + label.size()));
    at >> ok.x >> ok.y >> field.x >> field.y;
    return !at.fail();
  }
  // The box's window, activated, and the box's places on the screen.
  bool OpenBox(desktop::CProgram& p, const std::string& title, const std::string& label, TPoint& ok, TPoint& field) {
    const desktop::TWindow box = X.WaitWindow(title, p.Pid());
    if (box == 0 || !BoxPlaces(p, label, ok, field)) return false;
    // A window manager places the new box after it maps: its place is
    // read once it stays.
    if (!X.WaitSteady(box)) return false;
    X.Activate(box);
    const std::optional<desktop::TRect> g = X.Geometry(box);
    if (!g) return false;
    for (TPoint* c : {&ok, &field}) c->x += g->X, c->y += g->Y;
    return true;
  }
  TPoint Page, Data, Origin;
  TPoint Cells[9];
  desktop::TWindow Window = 0;
};

TEST_P(ExchangeDesktop, ShiftWithTheArrowsMarksFromTheCursorAndStopsAtTheFirstColumn) {
  desktop::CProgram& p = Open();
  ASSERT_TRUE(ClickCell(C3));
  EXPECT_TRUE(p.WaitOutput("areas cursor 2,2")) << p.Out();
  // Each key, the first too, moves the marked block's corner.
  ASSERT_TRUE(Held({"shift"}, {"Right", "Right", "Right", "Down"}));
  EXPECT_TRUE(p.WaitOutput("areas 2,2,3,5 cursor 2,2")) << p.Out();
  // Left at the first column and Up at the first row leave the corner.
  ASSERT_TRUE(ClickCell(A1));
  EXPECT_TRUE(p.WaitOutput("areas cursor 0,0")) << p.Out();
  ASSERT_TRUE(Held({"shift"}, {"Left", "Left", "Up", "Down"}));
  EXPECT_TRUE(p.WaitOutput("areas 0,0,1,0 cursor 0,0")) << p.Out();
  p.Signal(SIGTERM);
}

// A page is the shown columns (rows): the corner scrolls the view to it.
TEST_P(ExchangeDesktop, CtrlShiftWithRightAndLeftMovesTheCornerAPage) {
  desktop::CProgram& p = Open();
  ASSERT_GT(Page.x, 0);
  ASSERT_TRUE(ClickCell(A1));
  EXPECT_TRUE(p.WaitOutput("areas cursor 0,0")) << p.Out();
  ASSERT_TRUE(Held({"ctrl", "shift"}, {"Right", "Right", "Right", "Left"}));
  EXPECT_TRUE(p.WaitOutput("areas 0,0,0," + std::to_string(2 * Page.x) + " cursor 0,0")) << p.Out();
  EXPECT_TRUE(p.WaitOutput("areas 0,0,0," + std::to_string(Page.x) + " cursor 0,0")) << p.Out();
  p.Signal(SIGTERM);
}

TEST_P(ExchangeDesktop, ShiftWithPageDownMovesTheCornerAPageOfRows) {
  desktop::CProgram& p = Open();
  ASSERT_GT(Page.y, 0);
  ASSERT_TRUE(ClickCell(B2));
  EXPECT_TRUE(p.WaitOutput("areas cursor 1,1")) << p.Out();
  ASSERT_TRUE(Held({"shift"}, {"Next", "Next", "Prior", "Next"}));
  const std::string one = "areas 1,1," + std::to_string(1 + Page.y) + ",1 cursor 1,1";
  const std::string two = "areas 1,1," + std::to_string(1 + 2 * Page.y) + ",1 cursor 1,1";
  // The corner went down a page a key, up one between: one, two, one, two.
  const auto inOrder = [&](const std::string& out) {
    std::size_t at = 0;
    for (const std::string* step : {&one, &two, &one, &two}) {
      at = out.find(*step, at);
      if (at == std::string::npos) return false;
      at += step->size();
    }
    return true;
  };
  EXPECT_TRUE(desktop::WaitUntil([&] { return inOrder(p.Out()); })) << p.Out();
  p.Signal(SIGTERM);
}

TEST_P(ExchangeDesktop, CtrlCAndCtrlVCopyABlockWithItsFormulaShiftedAndCtrlZTakesThePasteBack) {
  desktop::CProgram& p = Open();
  ASSERT_TRUE(ClickCell(C2));
  ASSERT_TRUE(X.Type("5"));
  ASSERT_TRUE(X.Key("Return"));
  EXPECT_TRUE(p.WaitOutput("C2=5 ")) << p.Out();
  ASSERT_TRUE(ClickCell(C3));
  ASSERT_TRUE(X.Type("=C2*2"));
  ASSERT_TRUE(X.Key("Return"));
  EXPECT_TRUE(p.WaitOutput("->10 E5=")) << p.Out();
  ASSERT_TRUE(X.Drag(Cells[C2].x, Cells[C2].y, Cells[C3].x, Cells[C3].y));
  EXPECT_TRUE(p.WaitOutput("areas 1,2,2,2 ")) << p.Out();
  ASSERT_TRUE(X.Key("ctrl+c"));
  ASSERT_TRUE(ClickCell(E5));
  EXPECT_TRUE(p.WaitOutput("cursor 4,4")) << p.Out();
  ASSERT_TRUE(X.Key("ctrl+v"));
  // The formula refers to the cell above it, as it did before.
  ASSERT_TRUE(p.WaitOutput("E5=5 E6=")) << p.Out();
  const std::string out = p.Out();
  const std::string line = out.substr(out.rfind("E5=5 E6="));
  EXPECT_NE(line.find("E5"), line.rfind("E5")) << line;
  EXPECT_NE(line.find("->10"), std::string::npos) << line;
  ASSERT_TRUE(X.Key("ctrl+z"));
  EXPECT_TRUE(p.WaitOutput("E5=_ E6=_")) << p.Out();
  p.Signal(SIGTERM);
}

TEST_P(ExchangeDesktop, ACopiedCellPastesAsTextIntoAnotherProgram) {
  desktop::CProgram& first = Open();
  ASSERT_TRUE(ClickCell(B2));
  EXPECT_TRUE(first.WaitOutput("cursor 1,1")) << first.Out();
  ASSERT_TRUE(X.Key("ctrl+c"));
  EXPECT_TRUE(first.WaitOutput(kClipboardOwned)) << first.Out();
  desktop::CProgram& second = Open("Second table");
  ASSERT_TRUE(ClickCell(E5));
  EXPECT_TRUE(second.WaitOutput("cursor 4,4")) << second.Out();
  ASSERT_TRUE(X.Key("ctrl+v"));
  EXPECT_TRUE(second.WaitOutput("E5='pear'")) << second.Out();
  second.Signal(SIGTERM);
  first.Signal(SIGTERM);
}

TEST_P(ExchangeDesktop, TheTextTypedIntoTheFindBoxMovesTheCursorToItsCell) {
  desktop::CProgram& p = Open();
  ASSERT_TRUE(ClickCell(A1));
  EXPECT_TRUE(p.WaitOutput("areas cursor 0,0")) << p.Out();
  ASSERT_TRUE(X.Key("ctrl+f"));
  TPoint ok, field;
  ASSERT_TRUE(OpenBox(p, "Nalezení", kFindBox, ok, field)) << p.Out() << p.Err();
  ASSERT_TRUE(X.Click(field.x, field.y));
  ASSERT_TRUE(X.Type("apple"));
  ASSERT_TRUE(X.Click(ok.x, ok.y));
  EXPECT_TRUE(p.WaitOutput("cursor 3,1")) << p.Out() << p.Err();
  p.Signal(SIGTERM);
}

TEST_P(ExchangeDesktop, TheSortBoxFromTheMenuBarSortsTheMarkedColumnNumbersBeforeTexts) {
  desktop::CProgram& p = Open();
  ASSERT_GE(Data.x, 0) << "no menu bar";
  ASSERT_TRUE(X.Drag(Cells[B2].x, Cells[B2].y, Cells[B5].x, Cells[B5].y));
  EXPECT_TRUE(p.WaitOutput("areas 1,1,4,1 ")) << p.Out();
  const std::vector<desktop::TWindow> shown = X.FindWindows("", p.Pid());
  ASSERT_TRUE(X.Click(Data.x, Data.y));
  ASSERT_NE(0u, X.WaitNewWindow(shown, p.Pid())) << "the menu";
  // Constants, macros, then the sort item.
  ASSERT_TRUE(X.Key("Down Down Down Return"));
  TPoint ok, field;
  ASSERT_TRUE(OpenBox(p, "Řadit", kSortBox, ok, field)) << p.Out() << p.Err();
  ASSERT_TRUE(X.Click(ok.x, ok.y));
  EXPECT_TRUE(p.WaitOutput("B2=1 B3=3 B4='apple' B5='pear'")) << p.Out() << p.Err();
  p.Signal(SIGTERM);
}

QK_DESKTOP_CASES(ExchangeDesktop);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], kTable) == 0) return ShowTable(argc > 2 ? argv[2] : kTitle);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
