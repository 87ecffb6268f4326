// The drawing editor's desktop tests, both sides. The program's side: a
// window of a private X display holding a scrolled 200 x 200 editor, whose
// origin on the window is printed first and whose state lines a timer
// writes whenever they change. The test's side: the program started, the
// editor's origin found on the screen, its last state line read.
#pragma once

#include <QTimer>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "desktop_fixture.h"
#include "vi_cnvsi/editor.h"
#include "views/view.h"
#include "views/vscroll.h"
#include "views/vwin.h"

namespace editor_desktop {

namespace fs = std::filesystem;

// The program's window; Open before filling the editor, Run after.
class CEditorWindow {
 public:
  view::CBackground Background;
  vwin::CWindow Window;
  view::CScroller* Scroller = nullptr;
  vi_cnvsi::CDrawingEditor* Editor = nullptr;

  bool Open(const char* title) {
    if (!view::Init_()) return false;
    Window.Init(vcore::TRect{40, 40, 320, 300}, vwin::wsTitle | vwin::wsFrame, title);
    std::int32_t cw = 0, ch = 0;
    Window.GetClientSize(cw, ch);
    Scroller = new view::CScroller;
    Scroller->Init(vcore::TRect{0, 0, cw, ch}, 200, 200, 16, 16);
    Window.Register(Scroller);
    Background.Register(&Window);
    Editor = new vi_cnvsi::CDrawingEditor;
    Editor->Init(vcore::TRect{0, 0, 200, 200});
    Editor->Scroller = Scroller;
    Scroller->SetContent(Editor);
    return true;
  }
  // Shows the window with the editor focused, prints the editor's origin,
  // then runs the framework with state() asked every 50 ms: a line it
  // gives that differs from the last one is printed. The editor ends after.
  int Run(const std::function<std::string()>& state) {
    Window.Show();
    Editor->Select();
    std::int32_t ox = 0, oy = 0;
    Editor->PosInTop(ox, oy);
    std::printf("origin %d %d\n", ox, oy);
    std::fflush(stdout);
    std::string last;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      const std::string line = state();
      if (line == last) return;
      last = line;
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    });
    timer.start(50);
    const int code = view::Run();
    timer.stop();
    Editor->Done();
    delete Editor;
    Window.Done();
    delete Scroller;
    return code;
  }
};

class CEditorDesktopTest : public desktop::CDesktopTest {
 protected:
  desktop::CProgram* editor = nullptr;
  desktop::TWindow window = 0;
  int x0 = 0, y0 = 0;  // the editor's (0, 0) on the screen

  // This program with the argument, until its window shows and the first
  // line starting with ready came.
  void Open(const char* argument, const char* title, const std::string& ready,
            std::vector<std::pair<std::string, std::string>> environment = {}) {
    const fs::path home = Folder / "home";
    fs::create_directories(home);
    environment.emplace_back("QK_HOME", home.string());
    editor = &Start("/proc/self/exe", {argument}, environment);
    window = X.WaitWindow(title, editor->Pid());
    ASSERT_NE(window, 0u) << editor->Err();
    ASSERT_TRUE(editor->WaitOutput(ready)) << editor->Out() << editor->Err();
    int ox = 0, oy = 0;
    ASSERT_EQ(2, std::sscanf(editor->Out().c_str(), "origin %d %d", &ox, &oy)) << editor->Out();
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.Geometry(window).has_value(); }));
    const desktop::TRect g = *X.Geometry(window);
    x0 = g.X + ox;
    y0 = g.Y + oy;
    X.Activate(window);
  }
  // The last state line.
  std::string State() {
    const std::string out = editor->Out();
    const std::size_t at = out.rfind("state ");
    return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
  }
  bool Shows(const std::string& text) {
    return desktop::WaitUntil([&] { return State().find(text) != std::string::npos; });
  }
  // Keeps the next press apart from the last one by the double-click
  // interval.
  void Pause() const { X.AfterDoubleClickTime(); }
};

}  // namespace editor_desktop
