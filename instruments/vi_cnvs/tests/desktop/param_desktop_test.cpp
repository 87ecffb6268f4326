// The object parameter window at a real desktop: this program, started
// with --param, shows a drawing editor with one box "Tank" selected and
// opens the window "Parametry" on it with the editor's properties command;
// it writes where the name cell and the "Použít a uzavřít" tool lie, when
// the first cell editor opens, the name row's text as the sheet takes it,
// and when the window has closed, the box's statement as the drawing
// section writes it. Real X input through xdotool clicks the cell, types
// a new name once the editor is open, and, once the sheet has taken it,
// clicks the tool (with and without a window manager); the statement
// written shows the name, and the window's picture with the new name in
// its sheet (once two screenshots in a row agree) and its name cell equal
// their goldens. The instrument has a named colour, so a colour cell
// opens the pop-up with the colour grid: the program writes each pop-up
// that opens with the place of a grid cell, and the outline row's colour
// once the pop-ups have gone; a real double click on the grid takes the
// colour with one pop-up only, and the window still closes. Started with
// --relative, the box's x has the expression "x": real clicks open the
// geometry rows, the x row's expression cell and its "relative" toggle,
// and the statement written has the coordinate relative. A real click on
// the see-through tool, which the program watches, makes the window
// 80 % opaque, a second one opaque again.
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
#include "test_draw.h"
#include "vi_cnvs/draw_host.h"
#include "vi_cnvse/expressions.h"
#include "vi_cnvsi/editor.h"
#include "vi_cnvsi/expression_toggle.h"
#include "vi_cnvsi/param_window.h"
#include "vi_cnvsi/pickers.h"
#include "vi_cnvso/attributes.h"
#include "vi_cnvso/box.h"
#include "views/vcolor.h"
#include "views/view.h"
#include "views/vlayered.h"
#include "views/vscroll.h"
#include "views/vwin.h"

namespace param_desktop_test {

namespace fs = std::filesystem;
using qk::INT;

constexpr char kParamArg[] = "--param";
constexpr char kRelativeArg[] = "--relative";
// The width the relative test gives the window.
constexpr int kWideWindow = 760;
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

// The visible number of the row with the id in the table, 0 when none.
DWORD VisibleRow(vi_cnvsi::CPropertySheet* sheet, DWORD handle, DWORD id) {
  const DWORD rows = sheet->DS_ReadRowsCount(handle);
  for (DWORD n = 1; n <= rows; ++n)
    if (const vi_cnvsi::CPropertyRow* r = sheet->FindRow(handle, n); r && r->Id == id) return n;
  return 0;
}

// The handle of the sheet table that the root row with the id opens, or 0.
DWORD SubTableOf(vi_cnvsi::CPropertySheet* sheet, DWORD id) {
  for (const auto& r : sheet->Root->Rows)
    if (r->Id == id && r->SubTable) return DWORD(r->SubTable->Handle);
  return 0;
}

int ShowEditor(bool relative) {
  if (!view::Init_()) return 2;
  view::CBackground bg;
  CSavingHost host;
  vi_cnvse::CDrawExpressions table;
  table.SetInstrument(&host);
  host.Expressions = &table;
  // The compiler that reads the coordinate's expression "x".
  vi_cnvs_test::CDrawCompiler compiler;
  compiler.AddReal("x", 1.5);
  host.PCompiler = &compiler;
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
  if (relative) {
    auto* shape = static_cast<vi_cnvso::CDrawBox*>(box);
    if (!table.AddExpressionText(0, "x", shape->Rect[vi_cnvso::kBoxX].Expression)) return 3;
  }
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
  bool xPlaced = false, togglePlaced = false, pressed = false;
  bool editorOpened = false;
  std::uint8_t alpha = 255;  // the window's opacity last told
  std::string name;
  INT width = 0;  // the window's width last told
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
    if (relative && w->Rect.w != width) {
      // The places told again for the new size.
      width = w->Rect.w;
      placed = false;
      std::printf("width %d\n", width);
      std::fflush(stdout);
    }
    // The geometry rows opened: the x row's expression cell; its editor
    // open: the toggle; the toggle pressed: said once.
    const DWORD geometry = SubTableOf(sheet, vi_cnvso::kRowGeometry);
    if (relative && !xPlaced && geometry && sheet->IsTableExpanded(geometry)) {
      if (const DWORD n = VisibleRow(sheet, geometry, vi_cnvso::kRowX)) {
        xPlaced = true;
        vcom::CRect x;
        sheet->GetTableCellRect(geometry, n, 3, x);
        std::printf("xcell %d %d\n", sx + x.x + 10, sy + x.y + x.height / 2);
        std::fflush(stdout);
      }
    }
    if (auto* box = dynamic_cast<vi_cnvsi::CExpressionToggleBox*>(sheet->CellEditor); box && box->Toggle) {
      if (!togglePlaced && box->Toggle->IsVisible()) {
        togglePlaced = true;
        std::int32_t bx = 0, by = 0;
        box->Toggle->PosInTop(bx, by);
        std::printf("toggle %d %d\n", bx + box->Toggle->Rect.w / 2, by + box->Toggle->Rect.h / 2);
        std::fflush(stdout);
      }
      if (!pressed && box->Pressed()) {
        pressed = true;
        std::printf("pressed\n");
        std::fflush(stdout);
      }
    }
    // The first cell editor that opens, and the name row's text as the
    // sheet takes it.
    if (!editorOpened && sheet->CellEditor) {
      editorOpened = true;
      std::printf("editor open\n");
      std::fflush(stdout);
    }
    if (const vi_cnvsi::CPropertyRow* r = sheet->FindRow(DWORD(sheet->Root->Handle), 1); r && r->Text != name) {
      name = r->Text;
      std::printf("name %s.\n", name.c_str());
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
    // The window's opacity each time it changes.
    if (std::uint8_t a = 255; view::GetLayeredWindowAttributes(w, a) && a != alpha) {
      alpha = a;
      std::printf("alpha %d\n", int(alpha));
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
    // The node of the geometry rows.
    std::int32_t gx = 0, gy = 0;
    sheetlib::CNodeCellTreeElem* geometryNode = nullptr;
    if (geometry && root && root->FindNodeCellByTable(geometry, geometryNode)) {
      gx = sx + geometryNode->SymbolRect.x + geometryNode->SymbolRect.width / 2;
      gy = sy + geometryNode->SymbolRect.y + geometryNode->SymbolRect.height / 2;
    }
    std::int32_t ex = 0, ey = 0;
    vtool::CToolButton* see = w->Tools->FindTool(vi_cnvsi::kCmdSeeThrough);
    if (see) see->PosInTop(ex, ey);
    std::printf("see %d %d\n", ex + (see ? see->Rect.w / 2 : 0), ey + (see ? see->Rect.h / 2 : 0));
    std::printf("cell %d %d\nnode %d %d\ngnode %d %d\ntool %d %d\n", sx + cell.x + 10, sy + cell.y + cell.height / 2,
                nx, ny, gx, gy, tx + (tool ? tool->Rect.w / 2 : 0), ty + (tool ? tool->Rect.h / 2 : 0));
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
  desktop::CProgram& StartProgram(const char* mode = kParamArg) {
    const fs::path home = Folder / "home";
    fs::create_directories(home);
    return Start("/proc/self/exe", {mode}, {{"QK_HOME", home.string()}});
  }
  // The two numbers after the word in the program's output, the first
  // time it comes after the text `after`.
  bool Place(desktop::CProgram& program, const std::string& word, int& x, int& y, const std::string& after = "") {
    const std::string key = word + " ";
    std::size_t at = std::string::npos;
    const bool found = desktop::WaitUntil([&] {
      const std::string out = program.Out();
      const std::size_t from = after.empty() ? 0 : out.find(after);
      if (from == std::string::npos) return false;
      at = out.find(key, from);
      return at != std::string::npos && out.find('\n', at) != std::string::npos;
    });
    return found && std::sscanf(program.Out().c_str() + at, (word + " %d %d").c_str(), &x, &y) == 2;
  }
};

// The box's x has an expression: a click on the geometry node opens its
// rows, a click on the x row's expression cell opens the expression box
// with its "relative" toggle, a click on the toggle presses it, and
// "Použít a uzavřít" writes the coordinate relative.
TEST_P(ParamDesktop, AClickOnACoordinatesToggleMakesItRelativeInTheDrawing) {
  desktop::CProgram& program = StartProgram(kRelativeArg);
  const desktop::TWindow w = X.WaitWindow("Parametry", program.Pid());
  ASSERT_NE(w, 0u) << program.Err();
  int gx = 0, gy = 0, tx = 0, ty = 0, xx = 0, xy = 0, bx = 0, by = 0;
  ASSERT_TRUE(program.WaitOutput("tool ")) << program.Out() << program.Err();
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.Geometry(w).has_value(); }));
  // Wide enough for the expression column with its toggle; the places
  // told for the new size.
  ASSERT_TRUE(X.Resize(w, kWideWindow, 440));
  const std::string wide = "width " + std::to_string(kWideWindow) + "\n";
  ASSERT_TRUE(program.WaitOutput(wide)) << program.Out();
  ASSERT_TRUE(Place(program, "gnode", gx, gy, wide)) << program.Out();
  ASSERT_TRUE(Place(program, "tool", tx, ty, wide)) << program.Out();
  ASSERT_GT(gy, 0) << program.Out();
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.Geometry(w).has_value() && X.Geometry(w)->Width >= kWideWindow; }));
  const desktop::TRect g = *X.Geometry(w);
  X.Activate(w);
  ASSERT_TRUE(X.Click(g.X + gx, g.Y + gy));
  ASSERT_TRUE(Place(program, "xcell", xx, xy)) << program.Out() << program.Err();
  ASSERT_TRUE(X.Click(g.X + xx, g.Y + xy));
  ASSERT_TRUE(Place(program, "toggle", bx, by)) << program.Out() << program.Err();
  ASSERT_TRUE(X.Click(g.X + bx, g.Y + by));
  ASSERT_TRUE(program.WaitOutput("pressed")) << program.Out() << program.Err();
  ASSERT_TRUE(X.Click(g.X + tx, g.Y + ty));
  ASSERT_TRUE(program.WaitOutput("saved ")) << program.Out() << program.Err();
  const std::string saved = program.Out().substr(program.Out().find("saved "));
  EXPECT_NE(saved.find("box_border Tank 20 relative {x}, 20, 40, 40;"), std::string::npos) << saved;
  EXPECT_TRUE(X.WaitNoWindow("Parametry", program.Pid()));
  program.Signal(SIGTERM);
  program.Wait();
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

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
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == w; }, 10000));
  // The name cell: a click opens its editor; the old name goes, the new
  // one is typed and taken with Enter.
  ASSERT_TRUE(X.Click(g.X + cx, g.Y + cy));
  ASSERT_TRUE(program.WaitOutput("editor open")) << program.Out() << program.Err();
  ASSERT_TRUE(X.Key("End"));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(X.Key("BackSpace"));
  ASSERT_TRUE(X.Type("Pump"));
  ASSERT_TRUE(X.Key("Return"));
  ASSERT_TRUE(program.WaitOutput("name Pump.")) << program.Out() << program.Err();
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

// The see-through tool: a real click makes the window 80 % opaque, a
// second one opaque again.
TEST_P(ParamDesktop, TheSeeThroughToolMakesTheWindowTranslucentAndBack) {
  desktop::CProgram& program = StartProgram();
  const desktop::TWindow w = X.WaitWindow("Parametry", program.Pid());
  ASSERT_NE(w, 0u) << program.Err();
  ASSERT_TRUE(program.WaitOutput("tool ")) << program.Out() << program.Err();
  const std::string out = program.Out();
  int ex = 0, ey = 0;
  ASSERT_EQ(2, std::sscanf(out.c_str() + out.find("see "), "see %d %d", &ex, &ey)) << out;
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.Geometry(w).has_value(); }));
  const desktop::TRect g = *X.Geometry(w);
  X.Activate(w);
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == w; }, 10000));
  ASSERT_TRUE(X.Click(g.X + ex, g.Y + ey));
  ASSERT_TRUE(program.WaitOutput("alpha 204")) << program.Out() << program.Err();
  X.AfterDoubleClickTime();
  ASSERT_TRUE(X.Click(g.X + ex, g.Y + ey));
  ASSERT_TRUE(program.WaitOutput("alpha 255")) << program.Out() << program.Err();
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
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == w; }, 10000));
  // The appearance rows opened, then the outline's colour cell clicked.
  ASSERT_TRUE(X.Click(g.X + nx, g.Y + ny));
  ASSERT_TRUE(program.WaitOutput("colour ")) << program.Out() << program.Err();
  out = program.Out();
  ASSERT_EQ(2, std::sscanf(out.c_str() + out.find("colour "), "colour %d %d", &cx, &cy)) << out;
  X.AfterDoubleClickTime();
  ASSERT_TRUE(X.Click(g.X + cx, g.Y + cy));
  ASSERT_TRUE(program.WaitOutput("popup 1 grid ")) << program.Out() << program.Err();
  out = program.Out();
  int gx = 0, gy = 0;
  ASSERT_EQ(2, std::sscanf(out.c_str() + out.find("popup 1 grid "), "popup 1 grid %d %d", &gx, &gy)) << out;
  ASSERT_TRUE(X.DoubleClick(g.X + gx, g.Y + gy));
  ASSERT_TRUE(program.WaitOutput("popup closed")) << program.Out() << program.Err();
  // The double click's second press does not open the pop-up again.
  EXPECT_TRUE(desktop::Never([&] { return program.Out().find("popup 2 ") != std::string::npos; }, 700))
      << program.Out();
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
  if (argc > 1 && std::strcmp(argv[1], param_desktop_test::kParamArg) == 0) return param_desktop_test::ShowEditor(false);
  if (argc > 1 && std::strcmp(argv[1], param_desktop_test::kRelativeArg) == 0)
    return param_desktop_test::ShowEditor(true);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
