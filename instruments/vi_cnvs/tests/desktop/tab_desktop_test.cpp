// The drawing tab at a real desktop: this program, started with --tab,
// shows the tab with its tool bar and a drawing of one box in a window of
// a private X display (with and without a window manager) and writes the
// editor's tool, selection, the box's pen colour and the zoom to its
// output whenever they change. Real X input through xdotool clicks palette
// tools, the box, a cell of the colour strip, types into the zoom combo and
// presses the tab's keys (Ctrl+A, Ctrl+G); the output shows each result
// and a screenshot the box's new pen colour at the new zoom.
#include <signal.h>

#include <QImage>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "desktop_fixture.h"
#include "pictures.h"
#include "vi_cnvs/draw.h"
#include "vi_cnvsi/attribute_panel.h"
#include "vi_cnvsi/editor.h"
#include "vi_cnvsi/pickers.h"
#include "vi_cnvsi/tab_pane.h"
#include "vi_cnvso/attributes.h"
#include "vi_cnvso/box.h"
#include "views/view.h"
#include "views/vscroll.h"
#include "views/vtool.h"
#include "views/vwin.h"

namespace tab_desktop_test {

namespace fs = std::filesystem;
using qk::DWORD;
using qk::INT;

constexpr char kTabArg[] = "--tab";
constexpr char kTitle[] = "Drawing tab on the desktop";
constexpr INT kToolBarHeight = 28;
constexpr INT kStripCellShown = 4;  // the strip cell the test clicks

// --- The program's other part ----------------------------------------------------------------------

// The centre of a view in its top window's picture.
void PrintCentre(const char* name, view::CView* v) {
  std::int32_t x = 0, y = 0;
  v->PosInTop(x, y);
  std::printf("%s %d %d\n", name, x + v->Rect.w / 2, y + v->Rect.h / 2);
}

int ShowTab() {
  if (!view::Init_()) return 2;
  view::CBackground bg;
  vwin::CWindow win;
  win.Init(vcore::TRect{40, 40, 560, 560}, vwin::wsTitle | vwin::wsFrame, kTitle);
  std::int32_t cw = 0, ch = 0;
  win.GetClientSize(cw, ch);
  vtool::CToolBox bar;
  bar.Init(vcore::TRect{0, 0, cw, kToolBarHeight});
  win.Register(&bar);
  auto* pane = new vi_cnvsi::CDrawingEditPane;
  pane->Init(vcore::TRect{0, kToolBarHeight, cw, ch - kToolBarHeight});
  pane->Layout();
  win.Register(pane);
  bg.Register(&win);
  auto* draw = new vi_cnvs::CDraw;
  draw->InitInstrument();
  draw->NewRect(vcore::TRect{0, 0, 240, 180});
  vi_cnvso::CDrawObject* box = vi_cnvso::CreateDrawObject(vi_cnvso::kObjectBox, draw);
  box->Look = vi_cnvso::kLookBorder;
  box->EnsureAttributes();
  box->Attributes->EnsureAttributes(vi_cnvso::kAllKinds & ~vi_cnvso::KindBit(vi_cnvso::kKindBitmap), false);
  box->Attributes->SetColor(vi_cnvso::kKindInk, 0);
  box->Attributes->SetColor(vi_cnvso::kKindSolidPaper, 0xFFFFFF);
  box->Attributes->SetPaperType(vi_cnvso::kPaperSolid);
  box->DragCreate({79, 59}, {20, 20});
  box->CalcScreenCoords();
  draw->Objects.Append(box);
  vi_cnvso::CDrawObject* second = vi_cnvso::CreateDrawObject(vi_cnvso::kObjectBox, draw);
  second->EnsureAttributes();
  second->Attributes->EnsureAttributes(vi_cnvso::kAllKinds & ~vi_cnvso::KindBit(vi_cnvso::kKindBitmap), false);
  second->DragCreate({159, 119}, {120, 80});
  second->CalcScreenCoords();
  draw->Objects.Append(second);
  pane->AttachInstrument(draw, 0);
  pane->ExchangeObjects(draw, 0);
  pane->MergeToolBar(&bar);
  bar.Layout();
  win.Show();
  vi_cnvsi::CDrawingEditor* editor = pane->Editor;
  editor->Select();
  // The places the test clicks, in window coordinates.
  std::vector<vtool::CToolButton*> tools;
  for (view::CView* c : pane->ToolPalette->Children())
    if (auto* b = dynamic_cast<vtool::CToolButton*>(c)) tools.push_back(b);
  PrintCentre("select", tools[0]);
  PrintCentre("ellipse", tools[10]);
  std::int32_t ex = 0, ey = 0;
  editor->PosInTop(ex, ey);
  std::printf("editor %d %d\n", ex, ey);
  vi_cnvsi::CColorStrip* strip = pane->Strip;
  std::int32_t sx = 0, sy = 0;
  strip->PosInTop(sx, sy);
  std::printf("cell %d %d %06X\n", sx + strip->Frame + 2 * vi_cnvsi::kStripCell + kStripCellShown * vi_cnvsi::kStripCell + 8,
              sy + strip->Rect.h / 2, strip->Colors[strip->First + kStripCellShown]);
  PrintCentre("zoom", pane->ToolBarViews.Zoom);
  std::fflush(stdout);
  std::string last;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    DWORD ink = 0;
    box->Attributes->GetColor(vi_cnvso::kKindInk, ink);
    char line[160];
    const auto* first = static_cast<vi_cnvso::CDrawObject*>(editor->Objects.first);
    std::snprintf(line, sizeof line, "state tool=%d sel=%s ink=%06X zoom=%d objects=%u first=%s", editor->Tool,
                  editor->Selection == box ? "box" : editor->Selection ? "other" : "none", ink,
                  INT(editor->ZoomX * 100.0f + 0.5f), unsigned(editor->Objects.count),
                  first && first->Kind == vi_cnvso::kObjectGroup ? "group" : "box");
    if (line != last) {
      last = line;
      std::printf("%s\n", line);
      std::fflush(stdout);
    }
  });
  timer.start(50);
  const int code = view::Run();
  timer.stop();
  if (pane->Owner) pane->Owner->Forget(pane);
  pane->Done();
  delete pane;
  bar.Done();
  win.Done();
  return code;
}

// --- The test ------------------------------------------------------------------------------------

class TabDesktop : public desktop::CDesktopTest {
 protected:
  desktop::CProgram* tab = nullptr;
  int wx = 0, wy = 0;  // the window's picture on the screen

  void Open() {
    const fs::path home = Folder / "home";
    fs::create_directories(home);
    tab = &Start("/proc/self/exe", {kTabArg}, {{"QK_HOME", home.string()}});
    const desktop::TWindow w = X.WaitWindow(kTitle, tab->Pid());
    ASSERT_NE(w, 0u) << tab->Err();
    ASSERT_TRUE(tab->WaitOutput("state tool=0 sel=none")) << tab->Out() << tab->Err();
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.Geometry(w).has_value(); }));
    const desktop::TRect g = *X.Geometry(w);
    wx = g.X;
    wy = g.Y;
    X.Activate(w);
  }
  // A point the program printed as "name x y".
  bool Place(const char* name, int& x, int& y) {
    const std::string out = tab->Out();
    const std::size_t at = out.find(std::string(name) + " ");
    if (at == std::string::npos) return false;
    if (std::sscanf(out.c_str() + at + std::strlen(name), " %d %d", &x, &y) != 2) return false;
    x += wx;
    y += wy;
    return true;
  }
  std::string State() {
    const std::string out = tab->Out();
    const std::size_t at = out.rfind("state ");
    return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
  }
  bool Shows(const std::string& text) {
    return desktop::WaitUntil([&] { return State().find(text) != std::string::npos; });
  }
  // A click of its own (apart from the one before by the double-click
  // interval); what it does is waited for by the caller.
  void ClickAt(int x, int y) {
    X.AfterDoubleClickTime();
    ASSERT_TRUE(X.Click(x, y));
  }
};

TEST_P(TabDesktop, PaletteStripAndZoomComboThroughTheXServer) {
  ASSERT_NO_FATAL_FAILURE(Open());
  int x = 0, y = 0;
  ASSERT_TRUE(Place("ellipse", x, y)) << tab->Out();
  ClickAt(x, y);
  ASSERT_TRUE(Shows("tool=10 ")) << State();
  ASSERT_TRUE(Place("select", x, y));
  ClickAt(x, y);
  ASSERT_TRUE(Shows("tool=0 ")) << State();
  int ex = 0, ey = 0;
  ASSERT_TRUE(Place("editor", ex, ey));
  ClickAt(ex + 50, ey + 25);  // on the box's border
  ASSERT_TRUE(Shows("sel=box ")) << State();

  // A cell of the strip: the box takes its colour as pen.
  ASSERT_TRUE(Place("cell", x, y));
  const std::string out = tab->Out();
  unsigned colour = 0;
  ASSERT_EQ(1, std::sscanf(out.c_str() + out.find("cell "), "cell %*d %*d %X", &colour));
  ClickAt(x, y);
  char ink[16];
  std::snprintf(ink, sizeof ink, "ink=%06X", colour);
  ASSERT_TRUE(Shows(ink)) << State();

  // The zoom combo: its text replaced by typing, confirmed with Enter.
  ASSERT_TRUE(Place("zoom", x, y));
  ClickAt(x - 10, y);
  ASSERT_TRUE(X.Key("End"));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(X.Key("BackSpace"));
  ASSERT_TRUE(X.Type("200%"));
  ASSERT_TRUE(X.Key("Return"));
  ASSERT_TRUE(Shows("zoom=200")) << State();

  // On the screen: the box's left border at zoom 2 (drawing x 20) in the
  // strip's colour.
  const QColor want(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
  const bool seen = desktop_test::WaitScreen(X, Folder / "zoomed.png", [&](const QImage& p) {
    for (int dx = -2; dx <= 2; ++dx) {
      const int px = ex + 40 + dx, py = ey + 60;
      if (px >= 0 && py >= 0 && px < p.width() && py < p.height() && QColor(p.pixel(px, py)).rgb() == want.rgb())
        return true;
    }
    return false;
  });
  EXPECT_TRUE(seen) << "see " << (Folder / "zoomed.png");

  // The tab's keys: Ctrl+A selects both boxes, Ctrl+G groups them.
  ClickAt(ex + 400, ey + 300);  // the paper, at zoom 2
  ASSERT_TRUE(Shows("sel=none ")) << State();
  ASSERT_TRUE(X.Key("ctrl+a"));
  ASSERT_TRUE(Shows("sel=other ")) << State();
  ASSERT_TRUE(X.Key("ctrl+g"));
  ASSERT_TRUE(Shows("objects=1 first=group")) << State();

  tab->Signal(SIGTERM);
  tab->Wait();
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

QK_DESKTOP_CASES(TabDesktop);

}  // namespace tab_desktop_test

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], tab_desktop_test::kTabArg) == 0) return tab_desktop_test::ShowTab();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
