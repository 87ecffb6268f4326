// The object parameter window at a real desktop: this program, started
// with --param, shows a drawing editor with one box "Tank" selected and
// opens the window "Parametry" on it with the editor's properties command;
// it writes where the name cell and the "Použít a uzavřít" tool lie, and
// when the window has closed, the box's statement as the drawing section
// writes it. Real X input through xdotool clicks the cell, types a new
// name, and clicks the tool (with and without a window manager); the
// statement written shows the name, and the window's picture with the new
// name in its sheet (once two screenshots in a row agree) and its name cell
// equal their goldens. The instrument has a named colour, so a colour cell
// opens the pop-up with the colour grid: the program writes each pop-up
// that opens with the place of a grid cell, and the outline row's colour
// once the pop-ups have gone; a real double click on the grid takes the
// colour with one pop-up only, and the window still closes.
#include <signal.h>

#include <QImage>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <string>

#include "desktop_fixture.h"
#include "golden_files.h"
#include "pictures.h"
#include "rtbase/str.h"
#include "sheetlib/elements.h"
#include "vi_cnvs/draw_host.h"
#include "vi_cnvse/expressions.h"
#include "vi_cnvsi/editor.h"
#include "vi_cnvsi/param_window.h"
#include "vi_cnvsi/pickers.h"
#include "vi_cnvso/attributes.h"
#include "vi_cnvso/box.h"
#include "views/vcolor.h"
#include "views/view.h"
#include "views/vscroll.h"
#include "views/vwin.h"

namespace param_desktop_test {

namespace fs = std::filesystem;
using qk::INT;

constexpr char kParamArg[] = "--param";
constexpr char kTitle[] = "Drawing editor with parameters";
// The cell of the colour grid the tests double-click: green.
constexpr int kGridColumn = 8, kGridRow = 0;
constexpr DWORD kGridColour = 0x008000;

// --- The program's other part ----------------------------------------------------------------------

// The instrument of the drawing: it keeps the lines its objects write.
class CSavingHost : public vi_cnvs::CDrawHost {
 public:
  std::string Written;
  void WriteLine(qk::DWORD high, const char* text) override {
    Written.append(text, rtbase::StrLength(high, text));
    Written += ' ';
  }
};

vi_cnvsi::CParameterWindow* OpenParameterWindow() {
  if (!view::PBackground) return nullptr;
  for (view::CView* v : view::PBackground->Children())
    if (auto* w = dynamic_cast<vi_cnvsi::CParameterWindow*>(v)) return w;
  return nullptr;
}

// The colour pop-up running over the sheet, or null.
vi_cnvsi::CTableColorPopUp* OpenColourPopUp(vi_cnvsi::CPropertySheet* sheet) {
  for (view::CView* v : sheet->Children())
    if (auto* p = dynamic_cast<vi_cnvsi::CTableColorPopUp*>(v)) return p;
  return nullptr;
}

// Where the colour cell of the box's outline lies in the sheet: its
// table's handle and its row; false when no open table shows it.
bool OutlineColourCell(vi_cnvsi::CPropertySheet* sheet, DWORD& handle, DWORD& row) {
  for (const auto& [h, table] : sheet->Tables) {
    const DWORD rows = sheet->DS_ReadRowsCount(h);
    for (DWORD n = 1; n <= rows; ++n) {
      const vi_cnvsi::CPropertyRow* r = sheet->FindRow(h, n);
      if (r && r->Id == vi_cnvsi::kIdOutlineColor) {
        handle = h;
        row = n;
        return true;
      }
    }
  }
  return false;
}

int ShowEditor() {
  if (!view::Init_()) return 2;
  view::CBackground bg;
  CSavingHost host;
  vi_cnvse::CDrawExpressions table;
  table.SetInstrument(&host);
  host.Expressions = &table;
  // A named colour: the colour cells open the pop-up with the grid.
  host.AddColorEntry(5, "alarm")->Record.Design = 0x0000FF;
  vwin::CWindow win;
  win.Init(vcore::TRect{40, 40, 320, 300}, vwin::wsTitle | vwin::wsFrame, kTitle);
  std::int32_t cw = 0, ch = 0;
  win.GetClientSize(cw, ch);
  auto* scroller = new view::CScroller;
  scroller->Init(vcore::TRect{0, 0, cw, ch}, 200, 200, 16, 16);
  win.Register(scroller);
  bg.Register(&win);
  auto* editor = new vi_cnvsi::CDrawingEditor;
  editor->Init(vcore::TRect{0, 0, 200, 200});
  editor->Scroller = scroller;
  scroller->SetContent(editor);
  editor->SetInstrument(&host);
  vi_cnvso::CDrawObject* box = vi_cnvso::CreateDrawObject(vi_cnvso::kObjectBox, &host);
  box->Look = vi_cnvso::kLookBorder;
  box->Attributes->EnsureAttributes(vi_cnvso::kStyleShape & ~vi_cnvso::KindBit(vi_cnvso::kKindBitmap), false);
  box->Attributes->SetColor(vi_cnvso::kKindInk, 0x7F0000);
  box->Attributes->SetColor(vi_cnvso::kKindSolidPaper, 0x00C0FF);
  box->Attributes->SetPaperType(vi_cnvso::kPaperSolid);
  box->DragCreate({59, 59}, {20, 20});
  box->SetName(79, "Tank");
  box->CalcScreenCoords();
  editor->Objects.Append(box);
  win.Show();
  editor->Select();
  editor->SetSelection(box);
  // The window opens once the editor is on the screen; its places are
  // written once it is laid out, the statement when it has closed.
  bool opened = false, placed = false, saved = false;
  int popUps = 0;  // the colour pop-ups seen so far
  bool popUpShown = false, colourPlaced = false;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (!opened) {
      opened = true;
      vcore::TEvent e;
      e.Kind = vcore::evCommand;
      e.Code = vi_cnvsi::kCmdProperties;
      editor->ReceiveEvent(&e);  // runs the window modally
      if (!saved) {
        saved = true;
        host.Written.clear();
        char line[512] = "";
        vi_cnvso::CObjectCommon running;
        box->WriteSource(511, line, &running);
        running.FreeAttributes(&host);
        DWORD ink = 0;
        box->Attributes->GetColor(vi_cnvso::kKindInk, ink);
        std::printf("saved %s\nink %06X\n", host.Written.c_str(), ink);
        std::fflush(stdout);
      }
      return;
    }
  });
  // Written while the window runs: its places once it is laid out; every
  // colour pop-up that opens with the place of a grid cell in it, and when
  // the pop-ups have gone, the outline row's colour.
  QTimer placer;
  QObject::connect(&placer, &QTimer::timeout, [&] {
    vi_cnvsi::CParameterWindow* w = OpenParameterWindow();
    if (!w || !w->IsVisible() || !w->Pane || !w->Pane->Sheet || !w->Pane->Sheet->Root) return;
    vi_cnvsi::CPropertySheet* sheet = w->Pane->Sheet;
    std::int32_t sx = 0, sy = 0;
    sheet->PosInTop(sx, sy);
    if (vi_cnvsi::CTableColorPopUp* p = OpenColourPopUp(sheet); p && !popUpShown && p->IsVisible()) {
      popUpShown = true;
      std::int32_t gx = 0, gy = 0;
      p->ColorBox->PosInTop(gx, gy);
      std::printf("popup %d grid %d %d\n", ++popUps,
                  gx + vcolor::CColorBoxWin::kMargin + kGridColumn * vcolor::CColorBoxWin::kCellPitchX + 5,
                  gy + vcolor::CColorBoxWin::kMargin + kGridRow * vcolor::CColorBoxWin::kCellPitchY + 7);
      std::fflush(stdout);
    } else if (!p && popUpShown) {
      popUpShown = false;
      DWORD handle = 0, row = 0;
      const vi_cnvsi::CPropertyRow* r = OutlineColourCell(sheet, handle, row) ? sheet->FindRow(handle, row) : nullptr;
      std::printf("popup closed, outline %06X\n", r ? r->Color : 0xFFFFFFFFu);
      std::fflush(stdout);
    }
    DWORD handle = 0, row = 0;
    if (!colourPlaced && OutlineColourCell(sheet, handle, row) && sheet->IsTableExpanded(handle)) {
      colourPlaced = true;
      vcom::CRect colour;
      sheet->GetTableCellRect(handle, row, 2, colour);
      std::printf("colour %d %d\n", sx + colour.x + 10, sy + colour.y + colour.height / 2);
      std::fflush(stdout);
    }
    if (placed) return;
    placed = true;
    // The node of the appearance rows, which hold the outline's colour.
    sheetlib::CTableTreeElem* root = nullptr;
    sheetlib::CNodeCellTreeElem* node = nullptr;
    std::int32_t nx = 0, ny = 0;
    if (OutlineColourCell(sheet, handle, row) && sheet->FindTableByHandle(DWORD(sheet->Root->Handle), root) &&
        root->FindNodeCellByTable(handle, node)) {
      nx = sx + node->SymbolRect.x + node->SymbolRect.width / 2;
      ny = sy + node->SymbolRect.y + node->SymbolRect.height / 2;
    }
    vcom::CRect cell;
    sheet->GetTableCellRect(DWORD(sheet->Root->Handle), 1, 2, cell);
    std::int32_t tx = 0, ty = 0;
    vtool::CToolButton* tool = w->Tools->FindTool(vi_cnvsi::kCmdApplyAndClose);
    if (tool) tool->PosInTop(tx, ty);
    std::printf("cell %d %d\nnode %d %d\ntool %d %d\n", sx + cell.x + 10, sy + cell.y + cell.height / 2, nx, ny,
                tx + (tool ? tool->Rect.w / 2 : 0), ty + (tool ? tool->Rect.h / 2 : 0));
    std::fflush(stdout);
  });
  timer.setSingleShot(true);
  timer.start(300);
  placer.start(50);
  const int code = view::Run();
  placer.stop();
  editor->Done();
  delete editor;
  win.Done();
  delete scroller;
  table.Clear();
  return code;
}

// --- The test ------------------------------------------------------------------------------------

class ParamDesktop : public desktop::CDesktopTest {
 protected:
  // The program on a store of its own; its window comes up by itself.
  desktop::CProgram& StartProgram() {
    const fs::path home = Folder / "home";
    fs::create_directories(home);
    return Start("/proc/self/exe", {kParamArg}, {{"QK_HOME", home.string()}});
  }
};

TEST_P(ParamDesktop, ANameTypedIntoTheWindowReachesTheDrawing) {
  desktop::CProgram& program = StartProgram();
  const desktop::TWindow w = X.WaitWindow("Parametry", program.Pid());
  ASSERT_NE(w, 0u) << program.Err();
  ASSERT_TRUE(program.WaitOutput("tool ")) << program.Out() << program.Err();
  const std::string out = program.Out();
  int cx = 0, cy = 0, tx = 0, ty = 0;
  ASSERT_EQ(2, std::sscanf(out.c_str() + out.find("cell "), "cell %d %d", &cx, &cy)) << out;
  ASSERT_EQ(2, std::sscanf(out.c_str() + out.find("tool "), "tool %d %d", &tx, &ty)) << out;
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.Geometry(w).has_value(); }));
  const desktop::TRect g = *X.Geometry(w);
  X.Activate(w);
  (void)desktop::WaitUntil([] { return false; }, 500);
  // The name cell: a click opens its editor; the old name goes, the new
  // one is typed and taken with Enter.
  ASSERT_TRUE(X.Click(g.X + cx, g.Y + cy));
  (void)desktop::WaitUntil([] { return false; }, 500);
  ASSERT_TRUE(X.Key("End"));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(X.Key("BackSpace"));
  ASSERT_TRUE(X.Type("Pump"));
  ASSERT_TRUE(X.Key("Return"));
  (void)desktop::WaitUntil([] { return false; }, 500);
  const QImage shown = desktop_test::SettledWindow(X, w, Folder / "parametry.png");
  ASSERT_FALSE(shown.isNull());
  ExpectGolden("param_window_desktop", shown, 8, 0.01);
  // The name cell on its own, where the whole picture's share would hide
  // a wrong name.
  ExpectGolden("param_window_desktop_name", shown.copy(cx - 10, cy - 8, 140, 16), 8, 0.01);
  // "Použít a uzavřít": applied, the window closes.
  ASSERT_TRUE(X.Click(g.X + tx, g.Y + ty));
  ASSERT_TRUE(program.WaitOutput("saved ")) << program.Out() << program.Err();
  const std::string saved = program.Out().substr(program.Out().find("saved "));
  EXPECT_NE(saved.find("box_border Pump 20, 20, 40, 40;"), std::string::npos) << saved;
  EXPECT_TRUE(X.WaitNoWindow("Parametry", program.Pid()));
  program.Signal(SIGTERM);
  program.Wait();
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

// The outline's colour cell: a click opens the colour pop-up, a double
// click on a cell of its grid takes that colour and ends it, and no second
// pop-up opens after it; "Použít a uzavřít" then applies the colour and the
// window closes.
TEST_P(ParamDesktop, ADoubleClickInTheColourGridTakesTheColourOnce) {
  desktop::CProgram& program = StartProgram();
  const desktop::TWindow w = X.WaitWindow("Parametry", program.Pid());
  ASSERT_NE(w, 0u) << program.Err();
  ASSERT_TRUE(program.WaitOutput("tool ")) << program.Out() << program.Err();
  std::string out = program.Out();
  int nx = 0, ny = 0, cx = 0, cy = 0, tx = 0, ty = 0;
  ASSERT_EQ(2, std::sscanf(out.c_str() + out.find("node "), "node %d %d", &nx, &ny)) << out;
  ASSERT_EQ(2, std::sscanf(out.c_str() + out.find("tool "), "tool %d %d", &tx, &ty)) << out;
  ASSERT_GT(ny, 0) << out;
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.Geometry(w).has_value(); }));
  const desktop::TRect g = *X.Geometry(w);
  X.Activate(w);
  (void)desktop::WaitUntil([] { return false; }, 500);
  // The appearance rows opened, then the outline's colour cell clicked.
  ASSERT_TRUE(X.Click(g.X + nx, g.Y + ny));
  ASSERT_TRUE(program.WaitOutput("colour ")) << program.Out() << program.Err();
  out = program.Out();
  ASSERT_EQ(2, std::sscanf(out.c_str() + out.find("colour "), "colour %d %d", &cx, &cy)) << out;
  (void)desktop::WaitUntil([] { return false; }, 700);
  ASSERT_TRUE(X.Click(g.X + cx, g.Y + cy));
  ASSERT_TRUE(program.WaitOutput("popup 1 grid ")) << program.Out() << program.Err();
  out = program.Out();
  int gx = 0, gy = 0;
  ASSERT_EQ(2, std::sscanf(out.c_str() + out.find("popup 1 grid "), "popup 1 grid %d %d", &gx, &gy)) << out;
  ASSERT_TRUE(X.DoubleClick(g.X + gx, g.Y + gy));
  ASSERT_TRUE(program.WaitOutput("popup closed")) << program.Out() << program.Err();
  (void)desktop::WaitUntil([] { return false; }, 700);
  out = program.Out();
  char closed[32] = "";
  std::snprintf(closed, sizeof closed, "popup closed, outline %06X", kGridColour);
  EXPECT_NE(out.find(closed), std::string::npos) << out;
  EXPECT_EQ(out.find("popup 2 "), std::string::npos) << out;
  ASSERT_TRUE(X.Click(g.X + tx, g.Y + ty));
  ASSERT_TRUE(program.WaitOutput("ink ")) << program.Out() << program.Err();
  char ink[16] = "";
  std::snprintf(ink, sizeof ink, "ink %06X", kGridColour);
  EXPECT_NE(program.Out().find(ink), std::string::npos) << program.Out();
  EXPECT_TRUE(X.WaitNoWindow("Parametry", program.Pid()));
  EXPECT_EQ(program.Out().find("popup 2 "), std::string::npos) << program.Out();
  program.Signal(SIGTERM);
  program.Wait();
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

QK_DESKTOP_CASES(ParamDesktop);

}  // namespace param_desktop_test

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], param_desktop_test::kParamArg) == 0) return param_desktop_test::ShowEditor();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
