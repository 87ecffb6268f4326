// The drawing editor at a real desktop: this program, started with
// --editor, shows an editor with three boxes and a group in a window of a
// private X display (with and without a window manager) and writes the
// selection and the boxes' rectangles to its output whenever they change.
// Real X input through xdotool clicks, Shift-clicks, Ctrl-clicks into the
// group, draws a rubber band, moves a box with the arrow key during the
// drag and resizes one by its handle; the output shows each result. The
// screen's picture shows the inverted marks a person sees: the group's
// origin handle, its outline while it is dragged, and a multiple
// selection's member circles and corner squares.
#include <signal.h>

#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor_desktop_fixture.h"
#include "pictures.h"
#include "vi_cnvsi/editor.h"
#include "vi_cnvso/attributes.h"
#include "vi_cnvso/box.h"
#include "vi_cnvso/group.h"
#include "views/view.h"
#include "views/vscroll.h"
#include "views/vwin.h"

namespace editor_desktop_test {

namespace fs = std::filesystem;
using qk::INT;

constexpr char kEditorArg[] = "--editor";
constexpr char kTitle[] = "Drawing editor on the desktop";

// --- The program's other part ----------------------------------------------------------------------

vi_cnvso::CDrawObject* MakeBox(INT x, INT y, INT w, INT h, vgr::TColor paper) {
  vi_cnvso::CDrawObject* o = vi_cnvso::CreateDrawObject(vi_cnvso::kObjectBox);
  o->Look = vi_cnvso::kLookBorder;
  o->Attributes->EnsureAttributes(vi_cnvso::kAllKinds & ~vi_cnvso::KindBit(vi_cnvso::kKindBitmap), false);
  o->Attributes->SetColor(vi_cnvso::kKindInk, 0x7F0000);
  o->Attributes->SetColor(vi_cnvso::kKindSolidPaper, paper);
  o->Attributes->SetPaperType(vi_cnvso::kPaperSolid);
  o->DragCreate({x + w - 1, y + h - 1}, {x, y});
  o->CalcScreenCoords();
  return o;
}

std::string RectOf(vi_cnvso::CDrawObject* o) {
  auto* b = static_cast<vi_cnvso::CDrawBox*>(o);
  char t[64];
  std::snprintf(t, sizeof t, "(%d,%d,%d,%d)", b->Rect[0].Value, b->Rect[1].Value, b->Rect[2].Value, b->Rect[3].Value);
  return t;
}

int ShowEditor() {
  editor_desktop::CEditorWindow w;
  if (!w.Open(kTitle)) return 2;
  vi_cnvsi::CDrawingEditor* editor = w.Editor;
  std::vector<std::pair<std::string, vi_cnvso::CDrawObject*>> names;
  const auto add = [&](const char* name, vi_cnvso::CDrawObject* o) { names.emplace_back(name, o); };
  auto* a = MakeBox(20, 20, 40, 40, 0x00C0FF);
  auto* b = MakeBox(80, 20, 40, 40, 0x80FF80);
  auto* c = MakeBox(20, 100, 40, 40, 0xFF8080);
  for (auto* o : {a, b, c}) editor->Objects.Append(o);
  auto* g = static_cast<vi_cnvso::CDrawGroup*>(vi_cnvso::CreateDrawObject(vi_cnvso::kObjectGroup));
  g->SetOrigin({100, 100});
  auto* g1 = MakeBox(100, 100, 30, 30, 0xC0C0C0);
  auto* g2 = MakeBox(140, 130, 30, 30, 0x808080);
  g->AddMember(g1);
  g->AddMember(g2);
  g->CalcScreenCoords();
  editor->Objects.Append(g);
  add("a", a), add("b", b), add("c", c), add("g", g), add("g1", g1), add("g2", g2);
  // The state line: the selection and the boxes' rectangles.
  return w.Run([&] {
    std::string sel;
    const auto name = [&](vi_cnvso::CDrawObject* o) {
      for (auto& [n, p] : names)
        if (p == o) return n;
      return std::string("?");
    };
    if (auto* s = editor->Container()) {
      vi_cnvso::CDrawObject* o = nullptr;
      for (bool ok = s->GetFirstMember(o); ok; ok = s->GetNextMember(o)) sel += (sel.empty() ? "" : ",") + name(o);
    } else if (editor->Selection) {
      sel = name(editor->Selection);
    } else {
      sel = "none";
    }
    return "state sel=" + sel + " a=" + RectOf(a) + " b=" + RectOf(b) + " g2=" + RectOf(g2) + " g=(" +
           std::to_string(g->Origin[0].Value) + "," + std::to_string(g->Origin[1].Value) + ")";
  });
}

// --- The test ------------------------------------------------------------------------------------

class EditorDesktop : public editor_desktop::CEditorDesktopTest {
 protected:
  void Open() { CEditorDesktopTest::Open(kEditorArg, kTitle, "state sel=none"); }
  // A click with keys held, through one run of xdotool; then a pause past
  // the double-click interval.
  void ClickWith(const char* keys, int x, int y) {
    std::vector<std::string> args = {"xdotool"};
    if (keys) args.insert(args.end(), {"keydown", keys});
    args.insert(args.end(), {"mousemove", std::to_string(x0 + x), std::to_string(y0 + y), "click", "1"});
    if (keys) args.insert(args.end(), {"keyup", keys});
    ASSERT_EQ(0, X.Run(args));
    Pause();
  }
};

TEST_P(EditorDesktop, ClicksBandsDragsAndKeysThroughTheXServer) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ClickWith(nullptr, 30, 30);
  ASSERT_TRUE(Shows("sel=a ")) << State();
  ClickWith("shift", 90, 30);
  ASSERT_TRUE(Shows("sel=a,b ")) << State();
  ClickWith("shift", 30, 30);
  ASSERT_TRUE(Shows("sel=b ")) << State();
  ClickWith("ctrl", 150, 140);
  ASSERT_TRUE(Shows("sel=g2 ")) << State();

  // A rubber band round a and b only.
  ASSERT_TRUE(X.Drag(x0 + 5, y0 + 5, x0 + 130, y0 + 75));
  ASSERT_TRUE(Shows("sel=a,b ")) << State();
  Pause();
  // A plain click on a member keeps the multi-selection; one on the paper
  // empties it.
  ClickWith(nullptr, 30, 30);
  ASSERT_TRUE(Shows("sel=a,b ")) << State();
  ClickWith(nullptr, 180, 20);
  ASSERT_TRUE(Shows("sel=none ")) << State();
  ClickWith(nullptr, 30, 30);
  ASSERT_TRUE(Shows("sel=a ")) << State();

  // A move drag, and one unit more by the arrow key while the button is
  // held; then a resize by the bottom-right handle.
  ASSERT_TRUE(X.MoveMouse(x0 + 30, y0 + 30));
  ASSERT_TRUE(X.ButtonDown());
  ASSERT_TRUE(X.MoveMouse(x0 + 35, y0 + 35));
  ASSERT_TRUE(X.MoveMouse(x0 + 40, y0 + 40));
  ASSERT_TRUE(desktop::WaitUntil([&] { return State().find("a=(20,20,") == std::string::npos; })) << State();
  Pause();
  int ax = 0, ay = 0;
  ASSERT_EQ(2, std::sscanf(State().substr(State().find("a=(")).c_str(), "a=(%d,%d,", &ax, &ay)) << State();
  EXPECT_NEAR(30, ax, 1);
  EXPECT_NEAR(30, ay, 1);
  ASSERT_TRUE(X.Key("Right"));
  const std::string moved = "a=(" + std::to_string(ax + 1) + "," + std::to_string(ay) + ",40,40)";
  ASSERT_TRUE(Shows(moved)) << State();
  ASSERT_TRUE(X.ButtonUp());
  Pause();
  const int right = ax + 1 + 39, bottom = ay + 39;
  ASSERT_TRUE(X.Drag(x0 + right, y0 + bottom, x0 + right + 20, y0 + bottom + 10));
  int w = 0, h = 0;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    const std::string st = State();
    return std::sscanf(st.substr(st.find("a=(")).c_str(), "a=(%d,%d,%d,%d)", &ax, &ay, &w, &h) == 4 &&
           std::abs(w - 60) <= 1 && std::abs(h - 50) <= 1;
  })) << State();
  EXPECT_NE(std::string::npos, State().find("sel=a ")) << State();

  editor->Signal(SIGTERM);
  editor->Wait();
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

// The group's handle, its outline under the held button, and a multiple
// selection's marks, in the screen's picture; a pixel of the editor's
// white paper that is no longer white is an inverted mark.
TEST_P(EditorDesktop, TheMarksOfAGroupAndAMultipleSelectionShowOnTheScreen) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const auto paper = [&](const QImage& p, int x, int y) { return p.pixel(x0 + x, y0 + y) == qRgb(255, 255, 255); };
  const auto inked = [&](const QImage& p, int x, int y) { return !paper(p, x, y); };
  // Each step's last picture is kept under its name.
  const auto waitScreen = [&](const char* name, const std::function<bool(const QImage&)>& ok) {
    return desktop_test::WaitScreen(X, Folder / name, ok);
  };
  ASSERT_TRUE(waitScreen("none.png", [&](const QImage& p) { return paper(p, 98, 98) && paper(p, 149, 125); }));

  // The group (origin 100, 100) selected by a click on its first box: the
  // 5 x 5 origin handle.
  ClickWith(nullptr, 110, 110);
  ASSERT_TRUE(Shows("sel=g ")) << State();
  EXPECT_TRUE(waitScreen("group.png", [&](const QImage& p) { return inked(p, 98, 98) && inked(p, 98, 102) && paper(p, 97, 97); }));

  // Dragged by 20, 10 with the button held: its members' outlines show
  // where they go, and nothing of the outline is left at the old place
  // (the left edge of the old bounds below the first box).
  ASSERT_TRUE(X.MoveMouse(x0 + 110, y0 + 110));
  ASSERT_TRUE(X.ButtonDown());
  ASSERT_TRUE(X.MoveMouse(x0 + 115, y0 + 115));
  ASSERT_TRUE(X.MoveMouse(x0 + 130, y0 + 120));
  ASSERT_TRUE(desktop::WaitUntil([&] { return State().find("g=(100,100)") == std::string::npos; })) << State();
  Pause();
  int gx = 0, gy = 0;
  ASSERT_EQ(2, std::sscanf(State().substr(State().find("g=(")).c_str(), "g=(%d,%d)", &gx, &gy)) << State();
  EXPECT_NEAR(120, gx, 1);
  EXPECT_NEAR(110, gy, 1);
  const int dx = gx - 100, dy = gy - 100;
  EXPECT_TRUE(waitScreen("dragged.png", [&](const QImage& p) {
    return inked(p, 129 + dx, 115 + dy) && inked(p, 140 + dx, 155 + dy) && paper(p, 135, 125) && paper(p, 100, 145) &&
           paper(p, 100, 146) && paper(p, 98, 98);
  }));
  ASSERT_TRUE(X.ButtonUp());
  Pause();
  // Let go: the group painted at its new place with its handle there.
  EXPECT_TRUE(waitScreen("dropped.png", [&](const QImage& p) {
    return inked(p, gx - 2, gy - 2) && paper(p, gx - 3, gy - 3) && !paper(p, 135, 125) && paper(p, 98, 98);
  }));
  EXPECT_NE(std::string::npos, State().find("sel=g ")) << State();

  // Boxes a (20, 20) and b (80, 20), 40 x 40 each, selected together: a
  // small circle on each one's corner and the four squares of the
  // selection's bounds (18, 18) to (121, 61).
  ClickWith(nullptr, 30, 30);
  ClickWith("shift", 90, 30);
  ASSERT_TRUE(Shows("sel=a,b ")) << State();
  EXPECT_TRUE(waitScreen("selection.png", [&](const QImage& p) {
    return inked(p, 16, 16) && inked(p, 123, 16) && inked(p, 16, 63) && inked(p, 123, 63) && inked(p, 80, 18) &&
           paper(p, 15, 15);
  }));

  editor->Signal(SIGTERM);
  editor->Wait();
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

QK_DESKTOP_CASES(EditorDesktop);

}  // namespace editor_desktop_test

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], editor_desktop_test::kEditorArg) == 0) return editor_desktop_test::ShowEditor();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
