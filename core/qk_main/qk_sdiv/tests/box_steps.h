// What the property boxes' tests share: a window of the editors' test
// host with a body view, input at a view's point, events handed straight
// to a view, pop-ups driven by steps from a timer inside their modal run,
// and the dialog script (QK_DIALOG_ANSWERS) written anew for a test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "editors_fixture.h"
#include "views/vcont.h"
#include "views/vtest.h"

namespace qk_box_steps {

using vcore::TRect;

class CBoxesSuite : public qk_edit_host::CEditorsSuite {
 protected:
  void SetUp() override {
    window = host->Window(420, 320);
    std::int32_t w = 0, h = 0;
    window->GetClientSize(w, h);
    body.Init(TRect{0, 0, w, h});
    window->Register(&body);
    answers = qk_edit_host::DialogScript();
  }
  void TearDown() override {
    window->Forget(&body);
    std::filesystem::remove(answers);
  }
  // The dialog script of the test, one answer a line (CP1250).
  void Answers(const std::vector<std::string>& lines) {
    std::ofstream out(answers, std::ios::trunc);
    for (const auto& l : lines) out << l << "\n";
  }
  // A point of a view in its top window's frame coordinates.
  static void At(view::CView& v, view::CView* top, std::int32_t& x, std::int32_t& y) {
    v.ConvertToAbs(x, y);
    x -= top->Rect.x;
    y -= top->Rect.y;
  }
  void Click(view::CView& v, std::int32_t x, std::int32_t y, view::CView* top = nullptr) {
    if (top == nullptr) top = window;
    At(v, top, x, y);
    vtest::Click(top, x, y);
  }
  // A key straight to a view, as its window hands it on.
  static void KeyTo(view::CView& v, std::uint32_t virtualKey, std::uint8_t character, std::uint32_t modifiers = 0) {
    vcore::TEvent ev;
    ev.Kind = vcore::evKeyDown;
    ev.Code = vcore::MakeKeyCode(virtualKey, character, modifiers);
    v.ReceiveEvent(&ev);
  }
  static void TypeTo(view::CView& v, const std::string& text) {
    for (char c : text) KeyTo(v, 'A', static_cast<std::uint8_t>(c));
  }
  // A command (kind 0x2000, as a button sends it) straight to a view.
  static void CommandTo(view::CView& v, std::uint32_t command) {
    vcore::TEvent ev;
    ev.Kind = vcore::evBroadcast;
    ev.Code = command;
    v.ReceiveEvent(&ev);
  }
  // Runs steps from a timer while start() runs (a modal pop-up); true when
  // every step ran.
  static bool Run(const std::function<void()>& start, std::vector<std::function<void()>> steps) {
    const std::size_t count = steps.size();
    return vtest::RunWithSteps(start, std::move(steps)) == count;
  }
  vwin::CWindow* window = nullptr;
  view::CDBNodeView body;
  std::filesystem::path answers;
};

}  // namespace qk_box_steps
