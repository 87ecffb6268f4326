// Small fixtures of the control tests: a sink that records notifications,
// a window registered on a background with a dialog body, clicks and keys
// aimed at a view, and the dialog script pointed at a file of answers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "views/vcont.h"
#include "views/vtest.h"
#include "views/vview.h"
#include "views/vwin.h"

namespace control_fixtures {

// Records the kind-0x1000 events it gets: (code, sender).
class NotifySink : public view::CEventHandler {
 public:
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind == vcore::evCommand) seen.push_back({e->Code, e->Data});
  }
  std::vector<std::uint32_t> Codes() const {
    std::vector<std::uint32_t> out;
    for (const auto& [code, from] : seen) out.push_back(code);
    return out;
  }
  std::vector<std::pair<std::uint32_t, void*>> seen;
};

// A dialog window shown on a background, with a body filling its client
// area.
struct Host {
  view::CBackground bg;
  vwin::CWindow win;
  view::CDBNodeView body;
  explicit Host(std::int32_t w = 320, std::int32_t h = 220) {
    win.Init(vcore::TRect{10, 10, w, h}, vwin::wsTitle | vwin::wsFrame | vwin::wsDialog, "Test");
    std::int32_t cw = 0, ch = 0;
    win.GetClientSize(cw, ch);
    body.Init(vcore::TRect{0, 0, cw, ch});
    win.Register(&body);
    bg.Register(&win);
  }
  ~Host() { win.Done(); }
  // A point of a view (its coordinates) in the window's frame coordinates.
  void At(view::CView& v, std::int32_t& x, std::int32_t& y) {
    v.ConvertToAbs(x, y);
    x -= win.Rect.x;
    y -= win.Rect.y;
  }
  void Click(view::CView& v, std::int32_t x, std::int32_t y) {
    At(v, x, y);
    vtest::Click(&win, x, y);
  }
  void DoubleClick(view::CView& v, std::int32_t x, std::int32_t y) {
    At(v, x, y);
    vtest::DoubleClick(&win, x, y);
  }
  void Key(std::uint32_t vk, std::uint8_t ch = 0, std::uint32_t mods = 0) { vtest::KeyPress(&win, vk, ch, mods); }
  void Type(const std::string& text) {
    for (char c : text) vtest::KeyPress(&win, 'A', static_cast<std::uint8_t>(c));
  }
};

// Points the dialog script at a file with the given lines for one test.
class ScriptFile {
 public:
  explicit ScriptFile(const std::string& lines) : path_(::testing::TempDir() + "control_answers.txt") {
    std::ofstream(path_, std::ios::binary) << lines;
    setenv("QK_DIALOG_ANSWERS", path_.c_str(), 1);
  }
  ~ScriptFile() { unsetenv("QK_DIALOG_ANSWERS"); }

 private:
  std::string path_;
};

}  // namespace control_fixtures
