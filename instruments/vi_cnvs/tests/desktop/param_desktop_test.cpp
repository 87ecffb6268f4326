// The object parameter window at a real desktop: this program, started
// with --param, shows a drawing editor with one box "Tank" selected and
// opens the window "Parametry" on it with the editor's properties command;
// it writes where the name cell and the "Použít a uzavřít" tool lie, and
// when the window has closed, the box's statement as the drawing section
// writes it. Real X input through xdotool clicks the cell, types a new
// name, and clicks the tool (with and without a window manager); the
// statement written shows the name, and the window's picture with the new
// name in its sheet (once two screenshots in a row agree) and its name cell
// equal their goldens.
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
#include "vi_cnvs/draw_host.h"
#include "vi_cnvse/expressions.h"
#include "vi_cnvsi/editor.h"
#include "vi_cnvsi/param_window.h"
#include "vi_cnvso/attributes.h"
#include "vi_cnvso/box.h"
#include "views/view.h"
#include "views/vscroll.h"
#include "views/vwin.h"

namespace param_desktop_test {

namespace fs = std::filesystem;
using qk::INT;

constexpr char kParamArg[] = "--param";
constexpr char kTitle[] = "Drawing editor with parameters";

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

int ShowEditor() {
  if (!view::Init_()) return 2;
  view::CBackground bg;
  CSavingHost host;
  vi_cnvse::CDrawExpressions table;
  table.SetInstrument(&host);
  host.Expressions = &table;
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
        std::printf("saved %s\n", host.Written.c_str());
        std::fflush(stdout);
      }
      return;
    }
  });
  QTimer placer;
  QObject::connect(&placer, &QTimer::timeout, [&] {
    vi_cnvsi::CParameterWindow* w = OpenParameterWindow();
    if (placed || !w || !w->IsVisible() || !w->Pane || !w->Pane->Sheet || !w->Pane->Sheet->Root) return;
    placed = true;
    vi_cnvsi::CPropertySheet* sheet = w->Pane->Sheet;
    vcom::CRect cell;
    sheet->GetTableCellRect(DWORD(sheet->Root->Handle), 1, 2, cell);
    std::int32_t sx = 0, sy = 0;
    sheet->PosInTop(sx, sy);
    std::int32_t tx = 0, ty = 0;
    vtool::CToolButton* tool = w->Tools->FindTool(vi_cnvsi::kCmdApplyAndClose);
    if (tool) tool->PosInTop(tx, ty);
    std::printf("cell %d %d\ntool %d %d\n", sx + cell.x + 10, sy + cell.y + cell.height / 2,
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

class ParamDesktop : public desktop::CDesktopTest {};

TEST_P(ParamDesktop, ANameTypedIntoTheWindowReachesTheDrawing) {
  const fs::path home = Folder / "home";
  fs::create_directories(home);
  desktop::CProgram& program = Start("/proc/self/exe", {kParamArg}, {{"QK_HOME", home.string()}});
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

QK_DESKTOP_CASES(ParamDesktop);

}  // namespace param_desktop_test

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], param_desktop_test::kParamArg) == 0) return param_desktop_test::ShowEditor();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
