// Under a private X display, with and without a window manager: this
// program, started with --sketch, shows an editable drawing in a window of
// its own and writes its objects to its output whenever they change; the
// test draws, selects, moves, groups, deletes and types in the real window
// with real X input, and reads the results from that output.
#include <gtest/gtest.h>

#include <QString>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <sstream>
#include <string>

#include "desktop_fixture.h"
#include "dv_sketch/draw_obj.h"
#include "dv_sketch/draw_pro.h"
#include "dv_sketch/dv_sketch.h"
#include "qk/cp1250.h"
#include "views/vdata.h"
#include "views/view.h"
#include "views/vwin.h"

namespace {

constexpr char kSketch[] = "--sketch";
constexpr char kTitle[] = "Sketch on the desktop";
constexpr char kPlaced[] = "placed";
constexpr char kObjects[] = "objects:";

void DescribeObject(std::ostringstream& s, draw_obj::CDrawingObject* o) {
  s << " " << std::hex << int(o->Kind) << std::dec << "@" << draw_pro::RelCoord(o->X, 0) << ","
    << draw_pro::RelCoord(o->Y, 0) << "," << o->Width << "," << o->Height;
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
  return s.str();
}

// The program's other part: an editable drawing with two boxes, the tool
// of the argument chosen, open until it is ended.
int ShowSketch(std::uint8_t tool) {
  if (!view::Init_()) return 2;
  dv_sketch::Init_();
  vdata::CDataViewBase registry;
  registry.Scan(QK_RUN_DIR);
  auto* p = dynamic_cast<dv_sketch::CPicture*>(registry.InitDataView(".SKR"));
  if (p == nullptr) return 3;
  p->SetEditable(true);
  for (const int x : {50, 250}) {
    draw_obj::CDrawingObject* o = draw_obj::CreateObject(draw_obj::kRectangle);
    o->SetFromPoints(draw_pro::AbsCoord(x, 0), draw_pro::AbsCoord(50, 0), draw_pro::AbsCoord(x + 99, 0),
                     draw_pro::AbsCoord(129, 0));
    o->UpdateRelative(static_cast<std::uint32_t>(p->LogDim.x), static_cast<std::uint32_t>(p->LogDim.y));
    p->AppendObject(o);
  }
  p->Tool = tool;
  view::CBackground bg;
  vwin::CWindow* w = vdata::GetDataWindow(p, {40, 40, 640, 480});
  if (w == nullptr) return 4;
  bg.Register(w);
  w->SetWinTitle(kTitle);
  w->Show();
  p->Select();
  std::int32_t x = 0, y = 0;
  p->PosInTop(x, y);
  std::printf("%s %d %d\n", kPlaced, x, y);
  std::fflush(stdout);
  // The objects, written when they change (also while the editor's own
  // loops run, which keep Qt's timers going).
  std::string last;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    const std::string now = Describe(*p);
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

class SketchDesktop : public desktop::CDesktopTest {
 protected:
  // Starts the drawing with a tool; the view's top-left corner on the
  // screen in (X0, Y0).
  desktop::CProgram& Open(std::uint8_t tool) {
    desktop::CProgram& p = Start("/proc/self/exe", {kSketch, std::to_string(tool)});
    EXPECT_TRUE(p.WaitOutput(kPlaced)) << p.Err();
    std::istringstream out(p.Out().substr(p.Out().find(kPlaced) + std::strlen(kPlaced)));
    int vx = -1, vy = -1;
    out >> vx >> vy;
    const desktop::TWindow window = X.WaitWindow(kTitle, p.Pid());
    EXPECT_NE(window, 0u) << p.Err();
    X.Activate(window);
    const std::optional<desktop::TRect> g = X.Geometry(window);
    EXPECT_TRUE(g.has_value());
    if (g) {
      X0 = g->X + vx;
      Y0 = g->Y + vy;
    }
    EXPECT_TRUE(p.WaitOutput(std::string(kObjects) + " 21@50,50,100,80 21@250,50,100,80 selected 0")) << p.Out();
    return p;
  }
  bool Drag(int x0, int y0, int x1, int y1) { return X.Drag(X0 + x0, Y0 + y0, X0 + x1, Y0 + y1); }
  bool Click(int x, int y) { return X.Click(X0 + x, Y0 + y); }
  int X0 = 0, Y0 = 0;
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

QK_DESKTOP_CASES(SketchDesktop);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], kSketch) == 0)
    return ShowSketch(static_cast<std::uint8_t>(std::strtoul(argv[2], nullptr, 10)));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
