// Under a private X display, with and without a window manager: this
// program, started with --table, shows an editable table in a window of
// its own and writes the marked areas and the cursor cell to its output
// whenever they change; the test marks with a real drag, enters the date
// with Ctrl+D, clears a block with Delete, enters an automatic sum by the
// tool box's button and Enter, switches and renames layers on the layer
// bar, puts a function into a formula from the function list and goes to
// a typed cell through Alt+F5 and the go-to box, and answers the 3D
// question (command 2070, sent by the program on SIGUSR1 as a caller of
// the view would) with a click on Ne and then on Ano, all through the X
// server, and reads the results from that output.
#include <gtest/gtest.h>

#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "desktop_fixture.h"
#include "dv_grid/cellcmd.h"
#include "dv_grid/status.h"
#include "dv_grid/dlg_layerbar.h"
#include "dv_grid/editline.h"
#include "dv_grid/dlg_functions.h"
#include "dv_grid/dlg_goto.h"
#include "dv_grid/tableview.h"
#include "views/vdata.h"
#include "views/vtest.h"
#include "views/vtool.h"
#include "views/view.h"
#include "views/vwin.h"

namespace {

constexpr char kTable[] = "--table";
constexpr char kTitle[] = "Table on the desktop";
constexpr char kPlaced[] = "placed";
constexpr char kState[] = "state:";

constexpr char kGoToOk[] = "goto-ok";
constexpr char kFunctionsOk[] = "functions-ok";

// Set by SIGUSR1: the program sends the view the 3D question's command.
volatile std::sig_atomic_t g_ask3D = 0;

// The clear dialog answers "Všechno"; "Jdi na" opens the view's own box in
// a window of its own; the others are cancelled.
std::uint32_t DesktopDialog(dv_grid::CTableView& v, dv_grid::TCellDialogRequest& r) {
  if (r.which == dv_grid::TCellDialog::GoTo) return dv_grid::OpenTableDialog(v, r);
  if (r.which != dv_grid::TCellDialog::Clear) return dv_grid::kDialogCancel;
  r.mode = dv_grid::clAll;
  return dv_grid::kDialogOK;
}

// Once a box of the given kind is open: where its OK button lies in its
// window, told once a box after the tag.
template <class Box>
void TellOk(view::CBackground& bg, const char* tag, bool& told) {
  for (view::CView* c : bg.Children()) {
    auto* box = dynamic_cast<Box*>(c);
    std::int32_t x = 0, y = 0;
    if (box == nullptr || !box->IsShown() || told || !box->OK->PosInTop(x, y)) continue;
    std::printf("%s %d %d\n", tag, x + box->OK->Rect.w / 2, y + box->OK->Rect.h / 2);
    std::fflush(stdout);
    told = true;
  }
  if (told && vtest::OpenWindow<Box>(&bg) == nullptr) told = false;
}

// One line: the marked areas (first row, first column, last row, last
// column), the cursor, and the cursor cell's type and number format.
std::string Describe(dv_grid::CTableView& v) {
  std::ostringstream s;
  s << kState << " areas";
  for (vlist::CBListElem* p = v.SelectAreas.first; p != nullptr; p = p->next) {
    const sw_dlg::TTableArea& a = static_cast<sw_dlg::CTableAreaListElem*>(p)->area;
    s << " " << a.firstRow << "," << a.firstCol << "," << a.lastRow << "," << a.lastCol;
  }
  sw_dta::CDataTable& t = *v.PDTA;
  t.Push();
  t.ReadLayerElem(v.ActualLayer, v.ActualRow, v.ActualCol);
  s << " cursor " << v.ActualRow << "," << v.ActualCol << " type " << int(t.item.type) << " format "
    << t.item.numberFormat;
  if (const sw_expr::CExprListElem2* e = v.Expression.ElemOfRef(t.item.exprRef)) s << " formula " << e->formula;
  t.Pop();
  // The current layer and the layers' names, and the edit line's text.
  s << " layer " << v.ActualLayer << " names";
  for (std::int32_t l = 1; l <= v.LayerList.GetLastIndex(); ++l) {
    char name[sw_dta::kLayerNameHigh + 2] = {};
    v.LayerList.GetUsrName(l, sw_dta::kLayerNameHigh + 1, name);
    s << (l == 1 ? " " : ",") << name;
  }
  if (v.PEditLine != nullptr) s << " line '" << v.PEditLine->Box()->Text() << "'";
  // What the 3D question changes: the status bar's layer display and the
  // layer settings' menu item.
  const auto* status = dynamic_cast<const sw_dlg::CStatus*>(v.PStatusBar);
  s << " status3d " << (status != nullptr ? int(status->Is3DTable()) : -1) << " setup "
    << (v.PMenuBar != nullptr ? int(v.PMenuBar->IsEnabled(dv_grid::cmLayerSetup)) : -1) << " table3d "
    << int(v.Table3D);
  return s.str();
}

int ShowTable() {
  if (!view::Init_()) return 2;
  vdata::CDataViewBase registry;
  registry.Scan(QK_RUN_DIR);
  auto* v = dynamic_cast<dv_grid::CTableView*>(registry.InitDataView(".TBL"));
  if (v == nullptr) return 3;
  v->Options |= dv_grid::opUndo;
  v->PDTA->UndoInit();
  v->LayerList.SetLastIndex(3);
  // The function list reads the help file of the run directory.
  vcore::SetRunPath(std::string(QK_RUN_DIR) + "/");
  dv_grid::SetCellDialogRunner(&DesktopDialog);
  view::CBackground bg;
  vwin::CWindow* w = vdata::GetDataWindow(v, {40, 40, 640, 480});
  if (w == nullptr) return 4;
  bg.Register(w);
  w->SetWinTitle(kTitle);
  w->Show();
  v->Select();
  // Numbers in B2:B4 for the automatic sum.
  for (std::int32_t row = 1; row <= 3; ++row) {
    sw_dta::CDataTable& t = *v->PDTA;
    t.SeekLayerElem(v->ActualLayer, row, 1);
    t.GetElem();
    t.item.type = gr_dta::ctNumber;
    gr_dta::SetItemReal(t.item, row);
    t.PutElem();
  }
  std::int32_t x = 0, y = 0;
  v->PosInTop(x, y);
  std::printf("%s %d %d", kPlaced, x, y);
  // The middle of the sum button of the tool box, in the window.
  std::int32_t sx = -1, sy = -1;
  if (vtool::CToolButton* sum = v->PToolBox != nullptr ? v->PToolBox->FindTool(dv_grid::cmSum) : nullptr) {
    sum->PosInTop(sx, sy);
    sx += sum->Rect.w / 2, sy += sum->Rect.h / 2;
  }
  std::printf(" %d %d", sx, sy);
  // The edit line's function button and the middles of the three layer tabs.
  auto middle = [](view::CView* c, std::int32_t dx) {
    std::int32_t cx = -1, cy = -1;
    if (c != nullptr && c->PosInTop(cx, cy)) cx += dx, cy += c->Rect.h / 2;
    std::printf(" %d %d", cx, cy);
  };
  middle(v->PEditLine != nullptr ? v->PEditLine->Button(dv_grid::cmELineFunction) : nullptr,
         v->PEditLine != nullptr ? v->PEditLine->Button(dv_grid::cmELineFunction)->Rect.w / 2 : 0);
  auto* bar = dynamic_cast<sw_dlg2::CLayerBar*>(v->PLayerBar);
  if (bar != nullptr) bar->SetLayerW();
  for (std::int32_t l = 1; l <= 3; ++l)
    middle(bar, bar != nullptr ? bar->TabX(l) + bar->NameWidth(l) / 2 : 0);
  // The middles of the cells the test uses, in view pixels.
  for (const auto& [row, col] : {std::pair{1, 1}, {4, 3}, {2, 2}, {4, 1}})
    std::printf(" %d %d", v->GetXPos(col) + v->ColSize.GetSize(std::uint32_t(col)) / 2,
                v->GetYPos(row) + v->RowSize.GetSize(std::uint32_t(row)) / 2);
  std::printf("\n");
  std::fflush(stdout);
  std::string last;
  bool toldGoTo = false, toldFunctions = false;
  QTimer timer;
  std::signal(SIGUSR1, [](int) { g_ask3D = 1; });
  QObject::connect(&timer, &QTimer::timeout, [&] {
    TellOk<sw_dlg::CGoToBox>(bg, kGoToOk, toldGoTo);
    TellOk<sw_dlg2::CFuncView>(bg, kFunctionsOk, toldFunctions);
    if (g_ask3D != 0) {
      g_ask3D = 0;
      std::printf("asking 3d\n");
      std::fflush(stdout);
      view::CEventHandler::Send(v, dv_grid::evCommand, dv_grid::cmTable3D);
      std::printf("answered 3d %s\n", Describe(*v).c_str());
      std::fflush(stdout);
    }
    const std::string now = Describe(*v);
    if (now == last) return;
    last = now;
    std::printf("%s\n", now.c_str());
    std::fflush(stdout);
  });
  timer.start(50);
  const int code = view::Run();
  timer.stop();
  w->Done();
  delete w;
  registry.Done();
  return code;
}

class TableDesktop : public desktop::CDesktopTest {
 protected:
  struct TPoint {
    int x = 0, y = 0;
  };
  // Starts the table; B2, D5, C3, B5 and the sum button on the screen.
  desktop::CProgram& Open() {
    desktop::CProgram& p = Start("/proc/self/exe", {kTable});
    EXPECT_TRUE(p.WaitOutput(kPlaced)) << p.Err();
    std::istringstream out(p.Out().substr(p.Out().find(kPlaced) + std::strlen(kPlaced)));
    int vx = 0, vy = 0;
    out >> vx >> vy >> Sum.x >> Sum.y >> Function.x >> Function.y;
    for (TPoint& tab : Tabs) out >> tab.x >> tab.y;
    out >> B2.x >> B2.y >> D5.x >> D5.y >> C3.x >> C3.y >> B5.x >> B5.y;
    const desktop::TWindow window = X.WaitWindow(kTitle, p.Pid());
    EXPECT_NE(window, 0u) << p.Err();
    X.Activate(window);
    const std::optional<desktop::TRect> g = X.Geometry(window);
    EXPECT_TRUE(g.has_value());
    for (TPoint* c : {&B2, &D5, &C3, &B5})
      if (g) c->x += g->X + vx, c->y += g->Y + vy;
    for (TPoint* c : {&Sum, &Function, &Tabs[0], &Tabs[1], &Tabs[2]})
      if (g) c->x += g->X, c->y += g->Y;
    Window = window;
    EXPECT_TRUE(p.WaitOutput(kState)) << p.Out();
    return p;
  }
  // Clicks the OK button of an open box, where the program told it after
  // the tag.
  bool ClickOk(desktop::CProgram& p, desktop::TWindow box, const char* tag) {
    const std::optional<desktop::TRect> g = X.Geometry(box);
    if (!g || !p.WaitOutput(tag)) return false;
    std::istringstream at(p.Out().substr(p.Out().find(tag) + std::strlen(tag)));
    int okX = 0, okY = 0;
    at >> okX >> okY;
    return X.Click(g->X + okX, g->Y + okY);
  }
  TPoint B2, D5, C3, B5, Sum, Function;
  TPoint Tabs[3];
  desktop::TWindow Window = 0;
};

TEST_P(TableDesktop, ADragToD5AndBackMarksB2ToC3) {
  desktop::CProgram& p = Open();
  ASSERT_TRUE(X.MoveMouse(B2.x, B2.y));
  ASSERT_TRUE(X.ButtonDown());
  ASSERT_TRUE(X.MoveMouse(B2.x + 6, B2.y + 6));
  ASSERT_TRUE(X.MoveMouse(D5.x, D5.y));
  EXPECT_TRUE(p.WaitOutput("areas 1,1,4,3 ")) << p.Out();
  ASSERT_TRUE(X.MoveMouse(C3.x, C3.y));
  ASSERT_TRUE(X.ButtonUp());
  EXPECT_TRUE(p.WaitOutput("areas 1,1,2,2 cursor 1,1")) << p.Out();
  p.Signal(SIGTERM);
}

TEST_P(TableDesktop, CtrlDPutsTheDateAndDeleteClearsTheBlock) {
  desktop::CProgram& p = Open();
  ASSERT_TRUE(X.Click(C3.x, C3.y));
  EXPECT_TRUE(p.WaitOutput("cursor 2,2 type 0")) << p.Out();
  ASSERT_TRUE(X.Key("ctrl+d"));
  EXPECT_TRUE(p.WaitOutput("cursor 2,2 type 2 format " + std::to_string(dv_grid::kDateNow))) << p.Out();
  ASSERT_TRUE(X.Drag(C3.x, C3.y, D5.x, D5.y));
  EXPECT_TRUE(p.WaitOutput("areas 2,2,4,3 cursor 2,2 type 2")) << p.Out();
  ASSERT_TRUE(X.Key("Delete"));
  EXPECT_TRUE(p.WaitOutput("areas cursor 2,2 type 0")) << p.Out();
  p.Signal(SIGTERM);
}

TEST_P(TableDesktop, TheSumButtonProposesTheNumbersAboveAndEnterEntersTheFormula) {
  desktop::CProgram& p = Open();
  ASSERT_TRUE(X.Click(B5.x, B5.y));
  EXPECT_TRUE(p.WaitOutput("cursor 4,1 type 0")) << p.Out();
  ASSERT_GE(Sum.x, 0) << "no tool box";
  ASSERT_TRUE(X.Click(Sum.x, Sum.y));
  ASSERT_TRUE(X.Key("Return"));
  EXPECT_TRUE(p.WaitOutput("cursor 4,1 type 8 format 1 formula =SUM( B2: B4 )")) << p.Out();
  p.Signal(SIGTERM);
}

TEST_P(TableDesktop, ALayerTabSwitchesTheLayerAndARightClickRenamesIt) {
  desktop::CProgram& p = Open();
  ASSERT_TRUE(X.Click(C3.x, C3.y));
  ASSERT_TRUE(X.Click(Tabs[2].x, Tabs[2].y));
  EXPECT_TRUE(p.WaitOutput("layer 3 names List1,List2,List3")) << p.Out();
  ASSERT_TRUE(X.Click(Tabs[1].x, Tabs[1].y, 3));
  const desktop::TWindow box = X.WaitWindow("Jméno vrstvy", p.Pid());
  ASSERT_NE(box, 0u) << p.Err();
  X.Activate(box);
  ASSERT_TRUE(X.Key("End"));
  ASSERT_TRUE(X.Type("a"));
  ASSERT_TRUE(X.Key("Return"));
  EXPECT_TRUE(p.WaitOutput("layer 3 names List1,List2a,List3")) << p.Out();
  ASSERT_TRUE(X.Activate(Window));
  ASSERT_TRUE(X.Click(Tabs[0].x, Tabs[0].y));
  EXPECT_TRUE(p.WaitOutput("cursor 2,2 type 0 format 1 layer 1 names List1,List2a,List3")) << p.Out();
  p.Signal(SIGTERM);
}

TEST_P(TableDesktop, TheFunctionListPutsTheChosenFunctionIntoTheFormula) {
  desktop::CProgram& p = Open();
  ASSERT_TRUE(X.Click(B5.x, B5.y));
  EXPECT_TRUE(p.WaitOutput("cursor 4,1 type 0")) << p.Out();
  ASSERT_TRUE(X.Type("=1+"));
  EXPECT_TRUE(p.WaitOutput("line '=1+'")) << p.Out();
  ASSERT_GE(Function.x, 0) << "no edit line";
  ASSERT_TRUE(X.Click(Function.x, Function.y));
  const desktop::TWindow list = X.WaitWindow("Funkce", p.Pid());
  ASSERT_NE(list, 0u) << p.Err();
  X.Activate(list);
  // The first function of all, then the second group's first: AVG.
  EXPECT_TRUE(p.WaitOutput("line '=1+ABS('")) << p.Out();
  ASSERT_TRUE(X.Key("Down"));
  ASSERT_TRUE(X.Key("Down"));
  EXPECT_TRUE(p.WaitOutput("line '=1+AVG('")) << p.Out();
  // The list is modal: the table takes its keys only once OK closed it
  // (Enter in its group list confirms the group and leaves it open).
  ASSERT_TRUE(ClickOk(p, list, kFunctionsOk));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FindWindows("^Funkce$", p.Pid()).empty(); })) << p.Err();
  ASSERT_TRUE(X.Activate(Window));
  ASSERT_TRUE(X.Type("B2:B4)"));
  ASSERT_TRUE(X.Key("Return"));
  EXPECT_TRUE(p.WaitOutput("cursor 4,1 type 8")) << p.Out();
  EXPECT_NE(p.Out().find("formula =1+AVG(B2:B4)"), std::string::npos) << p.Out();
  p.Signal(SIGTERM);
}

TEST_P(TableDesktop, AltF5OpensGoToAndTheTypedCellBecomesTheCursor) {
  desktop::CProgram& p = Open();
  ASSERT_TRUE(X.Click(C3.x, C3.y));
  EXPECT_TRUE(p.WaitOutput("cursor 2,2 type 0")) << p.Out();
  ASSERT_TRUE(X.Key("alt+F5"));
  ASSERT_TRUE(p.WaitOutput(kGoToOk)) << p.Out() << p.Err();
  const desktop::TWindow box = X.WaitWindow("Jdi na", p.Pid());
  ASSERT_NE(box, 0u) << p.Err();
  X.Activate(box);
  // The field holds the cursor's "C3" and has the focus: its text typed over.
  ASSERT_TRUE(X.Key("BackSpace"));
  ASSERT_TRUE(X.Key("BackSpace"));
  ASSERT_TRUE(X.Type("d7"));
  ASSERT_TRUE(ClickOk(p, box, kGoToOk));
  EXPECT_TRUE(p.WaitOutput("cursor 6,3")) << p.Out() << p.Err();
  p.Signal(SIGTERM);
}

// The question's Yes/No box: Ano and Ne in a row at its bottom right.
constexpr int kNoFromRight = 52, kYesFromRight = 137, kButtonsFromBottom = 23;

TEST_P(TableDesktop, TheThreeDQuestionChangesNothingOnNeAndEndsTheLayerDisplayOnAno) {
  desktop::CProgram& p = Open();
  EXPECT_TRUE(p.WaitOutput("status3d 1 setup 1 table3d 1")) << p.Out();
  // The state the view has once the box is answered (empty when it did
  // not come or was not answered).
  const auto answer = [&](int fromRight, const char* picture) -> std::string {
    const std::size_t before = p.Out().size();
    p.Signal(SIGUSR1);
    const desktop::TWindow box = X.WaitWindow("^Upozornění$", p.Pid());
    if (box == 0 || !X.WaitSteady(box)) return {};
    X.Activate(box);
    const std::optional<desktop::TRect> g = X.Geometry(box);
    X.ScreenshotWindow(box, Folder / picture);
    std::size_t at = std::string::npos;
    if (!g || !X.Click(g->X + g->Width - fromRight, g->Y + g->Height - kButtonsFromBottom) ||
        !desktop::WaitUntil([&] { return (at = p.Out().find("answered 3d", before)) != std::string::npos; }))
      return {};
    const std::string out = p.Out();
    return out.substr(at, out.find('\n', at) - at);
  };
  // Ne: the layers stay shown and their commands enabled.
  const std::string no = answer(kNoFromRight, "no.png");
  ASSERT_FALSE(no.empty()) << p.Out() << p.Err();
  EXPECT_NE(no.find("status3d 1 setup 1 table3d 1"), std::string::npos) << no;
  // Ano: the status bar leaves the layer display, the layer settings are
  // disabled, and the table keeps its layers.
  const std::string yes = answer(kYesFromRight, "yes.png");
  ASSERT_FALSE(yes.empty()) << p.Out() << p.Err();
  EXPECT_NE(yes.find("status3d 0 setup 0 table3d 1"), std::string::npos) << yes;
  p.Signal(SIGTERM);
}

QK_DESKTOP_CASES(TableDesktop);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], kTable) == 0) return ShowTable();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
