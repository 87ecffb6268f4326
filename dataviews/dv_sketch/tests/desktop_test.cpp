// Under a private X display, with and without a window manager: this
// program, started with --sketch, shows an editable drawing in a window of
// its own and writes its objects, its zoom and any pop-up tool box to its
// output whenever they change; the test draws, selects, moves, groups,
// deletes and types, zooms through the tool box, opens the point menu and
// copies between two drawings in the real windows with real X input, and
// reads the results from that output. A drawing copied in one program is
// pasted in another, and a double click on the colour band opens the
// colour dialog.
#include <gtest/gtest.h>

#include <QString>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <unistd.h>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "desktop_fixture.h"
#include "dv_sketch/draw_db_dialogs.h"
#include "dv_sketch/draw_do.h"
#include "dv_sketch/draw_fv.h"
#include "dv_sketch/draw_obj.h"
#include "dv_sketch/draw_pro.h"
#include "dv_sketch/dv_sketch.h"
#include "dv_sketch/sk_cnst.h"
#include "qk/cp1250.h"
#include "views/vdata.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vtool.h"
#include "views/vwin.h"

namespace {

constexpr char kSketch[] = "--sketch";
constexpr char kTitle[] = "Sketch on the desktop";
constexpr char kPlaced[] = "placed";
constexpr char kObjects[] = "objects:";
constexpr char kPopUp[] = "popup";
constexpr char kPolyline[] = "polyline";
constexpr char kTwo[] = "two";
constexpr char kSecondTitle[] = "Second sketch";
constexpr char kSecondPlaced[] = "second placed";
constexpr char kSecondObjects[] = "second ";
constexpr char kZoomButton[] = "zoom button";
constexpr char kEmpty[] = "empty";
constexpr char kBandPlaced[] = "colour band at";
constexpr char kRulerPlaced[] = "ruler at";
constexpr char kUnitsOpen[] = "units dialog";
constexpr char kVerticesOpen[] = "vertex dialog";

void DescribeObject(std::ostringstream& s, draw_obj::CDrawingObject* o) {
  s << " " << std::hex << int(o->Kind) << std::dec << "@" << draw_pro::RelCoord(o->X, 0) << ","
    << draw_pro::RelCoord(o->Y, 0) << "," << o->Width << "," << o->Height;
  if (draw_obj::KindFamily(o->Kind) == draw_obj::KindFamily(draw_obj::kPolyline))
    s << ",p" << int(static_cast<draw_obj::CPointListObject*>(o)->PointCount);
  if (o->Kind != draw_obj::kText) return;
  QString text;
  for (const char* c = static_cast<draw_obj::CTextObject*>(o)->Text; *c != '\0'; ++c)
    text += QChar(qk::Cp1250ToUnicode(static_cast<unsigned char>(*c)));
  s << ",'" << text.toStdString() << "'";
}

// One line for the drawing: each object's kind, place and size (a text's
// text in UTF-8), a new text while it is typed, and how many objects are
// selected.
std::string Describe(dv_sketch::CPicture& p) {
  std::ostringstream s;
  s << kObjects;
  bool listed = false;
  for (vlist::CBListElem* e = p.Objects.first; e != nullptr; e = e->next) {
    DescribeObject(s, static_cast<draw_obj::CDrawingObject*>(e));
    listed = listed || e == p.Selected;
  }
  if (p.Selected != nullptr && !listed && p.Selected->Kind == draw_obj::kText) {
    s << " typing";
    DescribeObject(s, p.Selected);
  }
  std::size_t selected = 0;
  if (p.Selected != nullptr)
    selected = p.Selected->Kind == draw_obj::kGroup && p.TemporaryGroup() != nullptr
                   ? static_cast<draw_obj::CGroupObject*>(p.Selected)->MemberCount()
                   : 1;
  s << " selected " << selected;
  char scale[48];
  std::snprintf(scale, sizeof scale, " scale %.2f ink %06X unit %u", p.ScaleX,
                static_cast<unsigned>(p.Attributes.InkColor), static_cast<unsigned>(p.Unit));
  s << scale;
  return s.str();
}

// A pop-up tool box open on the screen: its size, its place as the
// framework has it, and the centre of each tool in it.
std::string DescribePopUp(vtool::CToolBox& box) {
  std::ostringstream s;
  s << kPopUp << " " << box.Rect.w << "x" << box.Rect.h << " at " << box.Rect.x << "," << box.Rect.y;
  for (view::CView* v : box.Children())
    if (auto* t = dynamic_cast<vtool::CToolButton*>(v))
      s << " " << t->Command << "@" << t->Rect.x + t->Rect.w / 2 << "," << t->Rect.y + t->Rect.h / 2;
  return s.str();
}

dv_sketch::CPicture* NewDrawing(vdata::CDataViewBase& registry, bool boxes) {
  auto* p = dynamic_cast<dv_sketch::CPicture*>(registry.InitDataView(".SKR"));
  if (p == nullptr) return nullptr;
  p->SetEditable(true);
  if (!boxes) return p;
  for (const int x : {50, 250}) {
    draw_obj::CDrawingObject* o = draw_obj::CreateObject(draw_obj::kRectangle);
    o->SetFromPoints(draw_pro::AbsCoord(x, 0), draw_pro::AbsCoord(50, 0), draw_pro::AbsCoord(x + 99, 0),
                     draw_pro::AbsCoord(129, 0));
    o->UpdateRelative(static_cast<std::uint32_t>(p->LogDim.x), static_cast<std::uint32_t>(p->LogDim.y));
    p->AppendObject(o);
  }
  return p;
}

// The program's other part: an editable drawing with two boxes (and, with
// "polyline", a polyline of three points), the tool of the argument
// chosen, open until it is ended; with "two" a second, empty drawing in a
// window of its own beside it; with "empty" the drawing alone, no boxes.
int ShowSketch(std::uint8_t tool, const std::string& extra) {
  if (!view::Init_()) return 2;
  dv_sketch::Init_();
  vdata::CDataViewBase registry;
  registry.Scan(QK_RUN_DIR);
  dv_sketch::CPicture* p = NewDrawing(registry, extra != kEmpty);
  if (p == nullptr) return 3;
  if (extra == kPolyline) {
    auto* o = static_cast<draw_obj::CPointListObject*>(draw_obj::CreateObject(draw_obj::kPolyline));
    o->Kind = draw_obj::kPolyline;
    for (const auto& [x, y] : {std::pair{100, 250}, std::pair{200, 300}, std::pair{300, 250}})
      o->AppendPoint(draw_pro::AbsCoord(x, 0), draw_pro::AbsCoord(y, 0));
    o->UpdateRelative(static_cast<std::uint32_t>(p->LogDim.x), static_cast<std::uint32_t>(p->LogDim.y));
    p->AppendObject(o);
  }
  p->Tool = tool;
  view::CBackground bg;
  vwin::CWindow* w = vdata::GetDataWindow(p, {40, 40, 760, 600});
  if (w == nullptr) return 4;
  bg.Register(w);
  w->SetWinTitle(kTitle);
  w->Show();
  p->Select();
  dv_sketch::CPicture* second = nullptr;
  vwin::CWindow* w2 = nullptr;
  if (extra == kTwo) {
    second = NewDrawing(registry, false);
    w2 = second != nullptr ? vdata::GetDataWindow(second, {820, 40, 440, 400}) : nullptr;
    if (w2 == nullptr) return 5;
    bg.Register(w2);
    w2->SetWinTitle(kSecondTitle);
    w2->Show();
  }
  std::int32_t x = 0, y = 0;
  p->PosInTop(x, y);
  std::printf("%s %d %d\n", kPlaced, x, y);
  if (second != nullptr) {
    std::int32_t x2 = 0, y2 = 0;
    second->PosInTop(x2, y2);
    std::printf("%s %d %d\n", kSecondPlaced, x2, y2);
  }
  if (p->ColourBand != nullptr && p->ColourBand->IsVisible()) {
    std::int32_t bx = 0, by = 0;
    p->ColourBand->PosInTop(bx, by);
    std::printf("%s %d %d\n", kBandPlaced, bx, by);
  }
  if (p->HorizontalRuler != nullptr && p->HorizontalRuler->IsVisible()) {
    std::int32_t rx = p->HorizontalRuler->Rect.w / 2, ry = p->HorizontalRuler->Rect.h / 2;
    p->HorizontalRuler->PosInTop(rx, ry);
    std::printf("%s %d %d\n", kRulerPlaced, rx, ry);
  }
  // The zoom button of the tool box, in the window.
  if (p->FriendToolBox != nullptr)
    if (vtool::CToolButton* zoom = p->FriendToolBox->FindTool(dv_sketch::cmZoomPopup)) {
      std::int32_t zx = zoom->Rect.w / 2, zy = zoom->Rect.h / 2;
      zoom->PosInTop(zx, zy);
      std::printf("%s %d %d\n", kZoomButton, zx, zy);
    }
  std::fflush(stdout);
  // The objects, written when they change (also while the editor's own
  // loops run, which keep Qt's timers going), and a pop-up when it opens.
  std::string last, lastSecond, lastPopUp, lastUnits, lastVertices;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    const auto show = [](const std::string& now, std::string& kept) {
      if (now == kept) return;
      kept = now;
      std::printf("%s\n", now.c_str());
      std::fflush(stdout);
    };
    show(Describe(*p), last);
    if (second != nullptr) show(kSecondObjects + Describe(*second), lastSecond);
    vtool::CToolBox* popUp = vtest::OpenWindow<vtool::CToolBox>(&bg);
    show(popUp != nullptr ? DescribePopUp(*popUp) : std::string(), lastPopUp);
    // The units dialog: where its "Palce" and its OK lie in its window.
    if (auto* units = vtest::OpenWindow<draw_db::CUnitsDialog>(&bg)) {
      const std::vector<view::CView*>& buttons = units->Units->Children();
      if (buttons.size() == 3 && units->OK != nullptr) {
        std::int32_t ix = 8, iy = buttons[2]->Rect.h / 2, ox = units->OK->Rect.w / 2, oy = units->OK->Rect.h / 2;
        buttons[2]->PosInTop(ix, iy);
        units->OK->PosInTop(ox, oy);
        char line[64];
        std::snprintf(line, sizeof line, "%s %d %d %d %d", kUnitsOpen, ix, iy, ox, oy);
        show(line, lastUnits);
      }
    }
    // The vertex dialog: where its "Přidej" and its OK lie in its window.
    if (auto* vertices = vtest::OpenWindow<draw_do::CPolylineDialog>(&bg)) {
      if (vertices->Add != nullptr && vertices->OK != nullptr) {
        std::int32_t ax = vertices->Add->Rect.w / 2, ay = vertices->Add->Rect.h / 2;
        std::int32_t ox = vertices->OK->Rect.w / 2, oy = vertices->OK->Rect.h / 2;
        vertices->Add->PosInTop(ax, ay);
        vertices->OK->PosInTop(ox, oy);
        char line[64];
        std::snprintf(line, sizeof line, "%s %d %d %d %d", kVerticesOpen, ax, ay, ox, oy);
        show(line, lastVertices);
      }
    }
  });
  timer.start(50);
  const int code = view::Run();
  timer.stop();
  if (w2 != nullptr) {
    w2->Done();
    delete w2;
  }
  w->Done();
  delete w;
  registry.Done();
  return code;
}

// Two numbers after a word of the program's output (-1 when missing).
std::pair<int, int> NumbersAfter(const std::string& out, const std::string& word) {
  const std::size_t at = out.rfind(word + " ");
  if (at == std::string::npos) return {-1, -1};
  std::istringstream s(out.substr(at + word.size()));
  int a = -1, b = -1;
  s >> a >> b;
  return {a, b};
}

class SketchDesktop : public desktop::CDesktopTest {
 protected:
  // Starts the drawing with a tool; the view's top-left corner on the
  // screen in (X0, Y0), the window's in (WinX, WinY).
  desktop::CProgram& Open(std::uint8_t tool, const std::string& extra = "") {
    std::vector<std::string> args = {kSketch, std::to_string(tool)};
    if (!extra.empty()) args.push_back(extra);
    desktop::CProgram& p = Start("/proc/self/exe", args);
    EXPECT_TRUE(p.WaitOutput(kPlaced)) << p.Err();
    const auto [vx, vy] = NumbersAfter(p.Out(), kPlaced);
    const desktop::TWindow window = X.WaitWindow(kTitle, p.Pid());
    EXPECT_NE(window, 0u) << p.Err();
    X.Activate(window);
    const std::optional<desktop::TRect> g = X.Geometry(window);
    EXPECT_TRUE(g.has_value());
    if (g) {
      WinX = g->X, WinY = g->Y;
      X0 = g->X + vx;
      Y0 = g->Y + vy;
    }
    EXPECT_TRUE(p.WaitOutput(extra == kEmpty ? std::string(kObjects) + " selected 0"
                                             : std::string(kObjects) + " 21@50,50,100,80 21@250,50,100,80"))
        << p.Out();
    return p;
  }
  bool Drag(int x0, int y0, int x1, int y1) { return X.Drag(X0 + x0, Y0 + y0, X0 + x1, Y0 + y1); }
  bool Click(int x, int y) { return X.Click(X0 + x, Y0 + y); }
  // Clicks the tool of the command in the pop-up tool box that opened,
  // where the display shows the box.
  bool ClickPopUp(desktop::CProgram& p, std::uint32_t command) {
    const std::string line = std::string(kPopUp) + " ";
    if (!p.WaitOutput(line)) return false;
    const std::string out = p.Out();
    std::istringstream s(out.substr(out.rfind(line) + line.size()));
    int w = 0, h = 0, x = 0, y = 0;
    char sep = 0;
    std::string at;
    s >> w >> sep >> h >> at >> x >> sep >> y;
    int cx = -1, cy = -1;
    for (std::string tool; s >> tool && tool.find('@') != std::string::npos;) {
      std::uint32_t c = 0;
      if (std::sscanf(tool.c_str(), "%u@%d,%d", &c, &cx, &cy) == 3 && c == command) break;
      cx = cy = -1;
    }
    if (cx < 0) return false;
    for (desktop::TWindow win : X.FindWindows("", p.Pid()))
      if (const std::optional<desktop::TRect> g = X.Geometry(win); g && g->Width == w && g->Height == h) x = g->X, y = g->Y;
    return X.Click(x + cx, y + cy);
  }
  // Waits until the drawing's last line shows the zoom given (same: true)
  // or another one (same: false).
  static bool WaitScale(desktop::CProgram& p, const std::string& scale, bool same) {
    for (int i = 0; i < 100; ++i) {
      const std::string out = p.Out();
      const std::size_t at = out.rfind(" scale ");
      if (at != std::string::npos && (out.compare(at + 7, scale.size(), scale) == 0) == same) return true;
      usleep(100000);
    }
    return false;
  }
  // A window of the program's that was not among those before (0 when
  // none came within ten seconds).
  desktop::TWindow NewWindow(desktop::CProgram& p, const std::vector<desktop::TWindow>& before) {
    for (int i = 0; i < 100; ++i) {
      for (desktop::TWindow w : X.FindWindows("", p.Pid()))
        if (std::find(before.begin(), before.end(), w) == before.end()) return w;
      usleep(100000);
    }
    return 0;
  }
  int X0 = 0, Y0 = 0, WinX = 0, WinY = 0;
};

TEST_P(SketchDesktop, SelectMoveGroupAndDeleteWithThePointer) {
  desktop::CProgram& p = Open(dv_sketch::kPointerTool);
  // A press on the first box's edge selects it and the drag moves it.
  ASSERT_TRUE(Drag(51, 70, 111, 110));
  EXPECT_TRUE(p.WaitOutput("objects: 21@110,90,100,80 21@250,50,100,80 selected 1")) << p.Out();
  // Its bottom-right corner resizes it, in proportion.
  ASSERT_TRUE(Drag(209, 169, 229, 189));
  EXPECT_TRUE(p.WaitOutput("objects: 21@110,90,120,96 21@250,50,100,80 selected 1")) << p.Out();
  // A rubber band around both: a selection group of two (its members are
  // kept relative to the group meanwhile).
  ASSERT_TRUE(Drag(20, 20, 420, 300));
  EXPECT_TRUE(p.WaitOutput(" selected 2")) << p.Out();
  // Delete takes the group out of the drawing.
  ASSERT_TRUE(X.Key("Delete"));
  EXPECT_TRUE(p.WaitOutput("objects: selected 0")) << p.Out();
  p.Signal(SIGTERM);
}

TEST_P(SketchDesktop, DrawALineAndTypeAText) {
  desktop::CProgram& line = Open(draw_obj::kLine);
  ASSERT_TRUE(Drag(100, 200, 300, 260));
  EXPECT_TRUE(line.WaitOutput("21@250,50,100,80 11@100,200,200,60 selected 1")) << line.Out();
  line.Signal(SIGTERM);

  desktop::CProgram& text = Open(draw_obj::kText);
  ASSERT_TRUE(Click(300, 300));
  // xdotool maps a key for a letter the keyboard lacks; a program may take
  // the first press before it has seen the new map, so the letter is typed
  // again until the text shows it.
  bool first = false;
  for (int i = 0; i < 3 && !first; ++i) {
    ASSERT_TRUE(X.Type("Č"));
    first = text.WaitOutput(",'Č'", 3000);
  }
  ASSERT_TRUE(first) << text.Out();
  ASSERT_TRUE(X.Type("erpadlo"));
  EXPECT_TRUE(text.WaitOutput("typing 51@300,300,")) << text.Out();
  // The press that ends the typing adds the text and starts another one.
  ASSERT_TRUE(Click(100, 400));
  EXPECT_TRUE(text.WaitOutput("21@250,50,100,80 51@300,300,")) << text.Out();
  EXPECT_TRUE(text.WaitOutput(",'Čerpadlo' typing 51@100,400,")) << text.Out();
  text.Signal(SIGTERM);
}

TEST_P(SketchDesktop, ZoomInByARectangleAndBackThroughTheToolBox) {
  desktop::CProgram& p = Open(dv_sketch::kPointerTool);
  ASSERT_TRUE(p.WaitOutput(kZoomButton)) << p.Out();
  const auto [zx, zy] = NumbersAfter(p.Out(), kZoomButton);
  // The tool box's zoom button, then "Zvětšení měřitka" in its pop-up and a
  // rectangle drawn with the magnifier.
  ASSERT_TRUE(X.Click(WinX + zx, WinY + zy));
  ASSERT_TRUE(ClickPopUp(p, dv_sketch::cmZoomIn)) << p.Out();
  ASSERT_TRUE(Drag(60, 60, 160, 140));
  ASSERT_TRUE(WaitScale(p, "1.00", false)) << p.Out();
  // Out again: exactly back at 1.
  ASSERT_TRUE(X.Click(WinX + zx, WinY + zy));
  ASSERT_TRUE(ClickPopUp(p, dv_sketch::cmZoomOut)) << p.Out();
  EXPECT_TRUE(WaitScale(p, "1.00", true)) << p.Out();
  p.Signal(SIGTERM);
}

TEST_P(SketchDesktop, ThePointMenuOpensOnADoubleClickAtAPoint) {
  desktop::CProgram& p = Open(dv_sketch::kPointerTool, kPolyline);
  // The polyline selected by a press on its first segment.
  ASSERT_TRUE(Click(150, 275));
  EXPECT_TRUE(p.WaitOutput("42@100,250,200,50,p3 selected 1")) << p.Out();
  // A double click at its middle point opens the menu; "Vložit nový bod".
  ASSERT_TRUE(X.DoubleClick(X0 + 200, Y0 + 300));
  ASSERT_TRUE(ClickPopUp(p, dv_sketch::cmPointInsert)) << p.Out();
  EXPECT_TRUE(p.WaitOutput(",p4 selected 1")) << p.Out();
  p.Signal(SIGTERM);
}

TEST_P(SketchDesktop, CopyAndPasteBetweenTwoDrawings) {
  desktop::CProgram& p = Open(dv_sketch::kPointerTool, kTwo);
  ASSERT_TRUE(p.WaitOutput(kSecondPlaced)) << p.Out();
  const auto [sx, sy] = NumbersAfter(p.Out(), kSecondPlaced);
  ASSERT_TRUE(Click(51, 70));
  EXPECT_TRUE(p.WaitOutput("21@250,50,100,80 selected 1")) << p.Out();
  ASSERT_TRUE(X.Key("ctrl+c"));
  const desktop::TWindow second = X.WaitWindow(kSecondTitle, p.Pid());
  ASSERT_NE(second, 0u);
  X.Activate(second);
  const std::optional<desktop::TRect> g = X.Geometry(second);
  ASSERT_TRUE(g.has_value());
  ASSERT_TRUE(X.Click(g->X + sx + 300, g->Y + sy + 250));
  ASSERT_TRUE(X.Key("ctrl+v"));
  EXPECT_TRUE(p.WaitOutput(std::string(kSecondObjects) + kObjects + " 21@50,50,100,80 selected 1")) << p.Out();
  p.Signal(SIGTERM);
}

TEST_P(SketchDesktop, ADrawingCopiedInOneProgramIsPastedInAnother) {
  desktop::CProgram& source = Open(dv_sketch::kPointerTool);
  ASSERT_TRUE(Click(51, 70));
  EXPECT_TRUE(source.WaitOutput("21@250,50,100,80 selected 1")) << source.Out();
  ASSERT_TRUE(X.Key("ctrl+c"));
  // The other program, with an empty drawing of its own.
  desktop::CProgram& target = Open(dv_sketch::kPointerTool, kEmpty);
  ASSERT_TRUE(Click(300, 250));
  ASSERT_TRUE(X.Key("ctrl+v"));
  EXPECT_TRUE(target.WaitOutput(std::string(kObjects) + " 21@50,50,100,80 selected 1")) << target.Out() << target.Err();
  source.Signal(SIGTERM);
  target.Signal(SIGTERM);
}

TEST_P(SketchDesktop, ADoubleClickOnTheColourBandOpensTheColourDialog) {
  desktop::CProgram& p = Open(dv_sketch::kPointerTool);
  ASSERT_TRUE(p.WaitOutput(kBandPlaced)) << p.Out();
  const auto [bx, by] = NumbersAfter(p.Out(), kBandPlaced);
  const int x = WinX + bx + draw_fv::kFirstSwatchX + 2 * draw_fv::kSwatchW + draw_fv::kSwatchW / 2;
  const int y = WinY + by + draw_fv::kBandHeight / 2;
  const std::vector<desktop::TWindow> before = X.FindWindows("", p.Pid());
  ASSERT_TRUE(X.DoubleClick(x, y));
  // The colour dialog is a window of its own; Escape closes it, and the
  // entry is picked as the ink all the same.
  const desktop::TWindow dialog = NewWindow(p, before);
  ASSERT_NE(dialog, 0u) << p.Err();
  usleep(300000);
  X.Activate(dialog);
  ASSERT_TRUE(X.Key("Escape"));
  char ink[16];
  const sk_cnst::TPaletteEntry& entry = sk_cnst::DefaultPalette[2];
  std::snprintf(ink, sizeof ink, "ink %06X", static_cast<unsigned>(entry.Color));
  EXPECT_TRUE(p.WaitOutput(ink)) << p.Out();
  p.Signal(SIGTERM);
}

TEST_P(SketchDesktop, ADoubleClickOnTheRulerChoosesTheUnit) {
  desktop::CProgram& p = Open(dv_sketch::kPointerTool);
  ASSERT_TRUE(p.WaitOutput(kRulerPlaced)) << p.Out();
  EXPECT_TRUE(p.WaitOutput(" unit 0")) << p.Out();
  const auto [rx, ry] = NumbersAfter(p.Out(), kRulerPlaced);
  const std::vector<desktop::TWindow> before = X.FindWindows("", p.Pid());
  ASSERT_TRUE(X.DoubleClick(WinX + rx, WinY + ry));
  ASSERT_TRUE(p.WaitOutput(kUnitsOpen)) << p.Out() << p.Err();
  const desktop::TWindow dialog = NewWindow(p, before);
  ASSERT_NE(dialog, 0u) << p.Err();
  usleep(300000);
  const std::optional<desktop::TRect> g = X.Geometry(dialog);
  ASSERT_TRUE(g.has_value());
  const std::string out = p.Out();
  std::istringstream s(out.substr(out.rfind(kUnitsOpen) + sizeof kUnitsOpen - 1));
  int ix = -1, iy = -1, ox = -1, oy = -1;
  s >> ix >> iy >> ox >> oy;
  ASSERT_GE(oy, 0) << out;
  ASSERT_TRUE(X.Click(g->X + ix, g->Y + iy));
  ASSERT_TRUE(X.Click(g->X + ox, g->Y + oy));
  EXPECT_TRUE(p.WaitOutput(" unit 2")) << p.Out();
  p.Signal(SIGTERM);
}

TEST_P(SketchDesktop, TheVertexDialogEditsAndAddsAVertexOfThePolyline) {
  desktop::CProgram& p = Open(dv_sketch::kPointerTool, kPolyline);
  ASSERT_TRUE(Click(150, 275));
  EXPECT_TRUE(p.WaitOutput("42@100,250,200,50,p3 selected 1")) << p.Out();
  // A right press on it: the vertex dialog in a window of its own, its x
  // box holding vertex 1.
  const std::vector<desktop::TWindow> before = X.FindWindows("", p.Pid());
  ASSERT_TRUE(X.Click(X0 + 150, Y0 + 275, 3));
  ASSERT_TRUE(p.WaitOutput(kVerticesOpen)) << p.Out() << p.Err();
  const desktop::TWindow dialog = NewWindow(p, before);
  ASSERT_NE(dialog, 0u) << p.Err();
  usleep(300000);
  X.Activate(dialog);
  const std::optional<desktop::TRect> g = X.Geometry(dialog);
  ASSERT_TRUE(g.has_value());
  const std::string out = p.Out();
  std::istringstream s(out.substr(out.rfind(kVerticesOpen) + sizeof kVerticesOpen - 1));
  int ax = -1, ay = -1, ox = -1, oy = -1;
  s >> ax >> ay >> ox >> oy;
  ASSERT_GE(oy, 0) << out;
  // Vertex 1 moved to x 120 by typing, then "Přidej" appends the boxes'
  // vertex, then OK.
  ASSERT_TRUE(X.Key("End BackSpace BackSpace BackSpace"));
  ASSERT_TRUE(X.Type("120"));
  ASSERT_TRUE(X.Click(g->X + ax, g->Y + ay));
  ASSERT_TRUE(X.Click(g->X + ox, g->Y + oy));
  EXPECT_TRUE(p.WaitOutput("42@120,250,180,50,p4 selected 1")) << p.Out() << p.Err();
  EXPECT_TRUE(X.WaitNoWindow("Lomená čára", p.Pid()));
  p.Signal(SIGTERM);
}

QK_DESKTOP_CASES(SketchDesktop);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], kSketch) == 0)
    return ShowSketch(static_cast<std::uint8_t>(std::strtoul(argv[2], nullptr, 10)), argc > 3 ? argv[3] : "");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
