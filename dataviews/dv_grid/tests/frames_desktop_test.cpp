// Under a private X display, with and without a window manager: this
// program, started with --frames, shows an editable table in a window of
// its own with one selected 100 x 50 frame, and writes its frames (kind,
// table rectangle) to its output whenever they change; the test drags the
// frame's corner, draws a new graph after Ctrl+G, ends another drawing
// with Esc and deletes the frame after Delete and its question, all
// through the X server, and reads the results there.
#include <gtest/gtest.h>

#include <QTimer>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "desktop_fixture.h"
#include "dv_grid/tableview.h"
#include "views/vdata.h"
#include "views/view.h"
#include "views/vwin.h"

namespace {

constexpr char kFrames[] = "--frames";
constexpr char kTitle[] = "Frames on the desktop";
constexpr char kPlaced[] = "placed";
constexpr char kState[] = "frames:";

// A DataView that is only a rectangle.
class CPlain : public vdata::CDataView {
 public:
  vdata::TStr3_ GetDataId() override { return vdata::MakeId(".TST"); }
};

std::string Describe(dv_grid::CTableView& v) {
  std::ostringstream s;
  s << kState << " " << v.FrameList.Count();
  for (auto& f : v.FrameList.Elements())
    s << " [" << f->kind << " " << f->x << " " << f->y << " " << f->width << " " << f->height << "]";
  return s.str();
}

int ShowFrames() {
  if (!view::Init_()) return 2;
  vdata::CDataViewBase registry;
  registry.Scan(QK_RUN_DIR);
  vdata::DataViewBase = &registry;
  auto* v = dynamic_cast<dv_grid::CTableView*>(registry.InitDataView(".TBL"));
  if (v == nullptr) return 3;
  view::CBackground bg;
  // Tall enough that the drawn graph stays in the cells below the wrapped
  // tool box and above the scroll bar.
  vwin::CWindow* w = vdata::GetDataWindow(v, {40, 40, 640, 560});
  if (w == nullptr) return 4;
  bg.Register(w);
  w->SetWinTitle(kTitle);
  w->Show();
  v->Select();
  auto* plain = new CPlain;
  plain->Init(vcore::TRect{0, 0, 100, 50});
  v->InitDV(plain, 60, 40);
  std::int32_t x = 0, y = 0;
  v->PosInTop(x, y);
  const vcore::TRect r = v->FramePoints.rect;
  // The view in the window, the frame's bottom-right handle and a point
  // in the free cells, in view pixels.
  std::printf("%s %d %d %d %d %d %d\n", kPlaced, x, y, r.x + r.w - 3, r.y + r.h - 3, 300, 200);
  std::fflush(stdout);
  std::string last;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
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
  vdata::DataViewBase = nullptr;
  registry.Done();
  return code;
}

class FramesDesktop : public desktop::CDesktopTest {
 protected:
  struct TPoint {
    int x = 0, y = 0;
  };
  desktop::CProgram& Open() {
    desktop::CProgram& p = Start("/proc/self/exe", {kFrames});
    EXPECT_TRUE(p.WaitOutput(kPlaced)) << p.Err();
    std::istringstream out(p.Out().substr(p.Out().find(kPlaced) + std::strlen(kPlaced)));
    int vx = 0, vy = 0;
    out >> vx >> vy >> Corner.x >> Corner.y >> Free.x >> Free.y;
    const desktop::TWindow window = X.WaitWindow(kTitle, p.Pid());
    EXPECT_NE(window, 0u) << p.Err();
    X.Activate(window);
    const std::optional<desktop::TRect> g = X.Geometry(window);
    EXPECT_TRUE(g.has_value());
    for (TPoint* c : {&Corner, &Free})
      if (g) c->x += g->X + vx, c->y += g->Y + vy;
    EXPECT_TRUE(p.WaitOutput(std::string(kState) + " 1 [3 60 40 100 50]")) << p.Out();
    return p;
  }
  TPoint Corner, Free;
};

TEST_P(FramesDesktop, TheCornerDraggedDiagonallyKeepsTheFramesRatio) {
  desktop::CProgram& p = Open();
  ASSERT_TRUE(X.MoveMouse(Corner.x, Corner.y));
  ASSERT_TRUE(X.ButtonDown());
  ASSERT_TRUE(X.MoveMouse(Corner.x + 10, Corner.y + 10));
  ASSERT_TRUE(X.MoveMouse(Corner.x + 40, Corner.y + 30));
  ASSERT_TRUE(X.ButtonUp());
  // The last line once the frame has changed: it grew and its height is
  // half its width.
  std::string out;
  desktop::WaitUntil([&] {
    out = p.Out();
    return out.rfind("[3 60 40 100 50]") < out.rfind(kState);
  }, 5000);
  std::istringstream last(out.substr(out.rfind("[3 60 40 ") + std::strlen("[3 60 40 ")));
  int w = 0, h = 0;
  last >> w >> h;
  EXPECT_GT(w, 100) << out;
  EXPECT_EQ(h, w / 2) << out;
  p.Signal(SIGTERM);
}

TEST_P(FramesDesktop, EscEndsDrawingAGraphAndADragDrawsOne) {
  desktop::CProgram& p = Open();
  ASSERT_TRUE(X.Click(Free.x + 100, Free.y + 100));
  ASSERT_TRUE(X.Key("ctrl+g"));
  ASSERT_TRUE(X.Key("Escape"));
  // After Esc a drag marks cells again: no graph comes of it. (The graph
  // drawn next is the second frame and the only one: a graph of this drag
  // would have been listed before it.)
  ASSERT_TRUE(X.Drag(Free.x, Free.y, Free.x + 60, Free.y + 40));
  ASSERT_TRUE(X.Key("ctrl+g"));
  ASSERT_TRUE(X.MoveMouse(Free.x, Free.y));
  ASSERT_TRUE(X.ButtonDown());
  ASSERT_TRUE(X.MoveMouse(Free.x + 30, Free.y + 20));
  ASSERT_TRUE(X.MoveMouse(Free.x + 90, Free.y + 60));
  ASSERT_TRUE(X.ButtonUp());
  EXPECT_TRUE(p.WaitOutput(" 90 60] [3 60 40 100 50]")) << p.Out();
  const std::string out = p.Out();
  const std::size_t graph = out.find(std::string(kState) + " 2");
  EXPECT_EQ(out.find(std::string(kState) + " 2 [2 "), graph) << out;
  EXPECT_EQ(out.find(std::string(kState) + " 3"), std::string::npos) << out;
  p.Signal(SIGTERM);
}

TEST_P(FramesDesktop, DeleteAsksAboutTheSelectedFrameAndOnlyYesRemovesIt) {
  desktop::CProgram& p = Open();
  // The output before the second question: a frame removed on Escape
  // would have been listed there (the program lists a change before it
  // takes the next key).
  std::size_t beforeYes = 0;
  for (const char* answer : {"Escape", "Return"}) {
    ASSERT_TRUE(X.Key("Delete"));
    const desktop::TWindow question = X.WaitWindow("Smazat", p.Pid());
    ASSERT_NE(question, 0u) << p.Err();
    if (std::strcmp(answer, "Return") == 0) beforeYes = p.Out().size();
    X.Activate(question);
    ASSERT_TRUE(X.Key(answer));
    ASSERT_TRUE(X.WaitNoWindow("Smazat", p.Pid())) << p.Err();
    if (std::strcmp(answer, "Escape") == 0) X.Activate(X.WaitWindow(kTitle, p.Pid()));
  }
  EXPECT_TRUE(p.WaitOutput(std::string(kState) + " 0")) << p.Out();
  EXPECT_GE(p.Out().find(std::string(kState) + " 0"), beforeYes) << p.Out();
  p.Signal(SIGTERM);
}

QK_DESKTOP_CASES(FramesDesktop);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], kFrames) == 0) return ShowFrames();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
