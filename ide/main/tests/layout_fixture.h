// The fixture of the layout editor's tests: layout.qk opened in the
// environment's test host with the visual editor shown, and the helpers
// that find instruments, drive the mouse and keys in work-area
// coordinates, take the work area's picture and the regenerated source.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../../../platform/views/tests/key_log.h"
#include "dv_note/textview.h"
#include "ide_host.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_lay/layout_editor.h"
#include "qke_main/main_ide.h"
#include "qke_zoom/selection_frame.h"
#include "views/vtest.h"

namespace layout_tests {

using qk_vinst::CInstrument;
using qk::INT;
using view::TRect;

inline std::string Str(const TRect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," + std::to_string(r.h);
}

class LayoutEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    ide = host.IDE;
    editor = dynamic_cast<qke_lay::CLayoutEditor*>(ide->VisualEditor);
    ASSERT_NE(nullptr, editor);
    file = host.OpenThroughDialog(host.CopyFixture(fixture));
    // The work area's paper that is painted with the stock pattern.
    ide->LayoutSettings.Background = qke_lay::kPatternBackground;
    ide->Tabs.ActivateTab(std::int32_t(qke_com::pgVisual - 1), false);
    host.Settle();
    ASSERT_NE(nullptr, editor->WorkArea);
    ASSERT_EQ(editor, editor->WorkArea->Owner);
  }
  void TearDown() override { host.Stop(); }

  CInstrument* Named(const char* name) {
    CInstrument* found = nullptr;
    std::function<void(CInstrument*)> walk = [&](CInstrument* node) {
      qk::DWORD cursor = 0;
      CInstrument* child = nullptr;
      while (node->IEnumerate(cursor, child)) {
        if (std::string(child->Name.Text) == name) found = child;
        walk(child);
      }
    };
    walk(editor->WorkArea);
    return found;
  }
  // The owner's instruments in their order.
  static std::vector<CInstrument*> InstrumentsOf(CInstrument* owner) {
    std::vector<CInstrument*> out;
    qk::DWORD cursor = 0;
    CInstrument* child = nullptr;
    while (owner->IEnumerate(cursor, child)) out.push_back(child);
    return out;
  }
  TRect InArea(CInstrument* i) {
    TRect r;
    EXPECT_TRUE(qke_lay::RectInWorkArea(editor->WorkArea, i, r));
    return r;
  }
  // A work-area point in the window's frame coordinates.
  void At(INT x, INT y, INT& fx, INT& fy) {
    INT px = 0, py = 0;
    editor->WorkArea->PosInTop(px, py);
    fx = px + x;
    fy = py + y;
  }
  void Press(INT x, INT y, std::uint32_t mods = 0) {
    INT fx, fy;
    At(x, y, fx, fy);
    vtest::MousePress(ide, fx, fy, vcore::mbLeft, mods);
  }
  void Move(INT x, INT y, std::uint32_t mods = 0) {
    INT fx, fy;
    At(x, y, fx, fy);
    vtest::MouseMove(ide, fx, fy, vcore::mbLeft, mods);
  }
  void Release(INT x, INT y, std::uint32_t mods = 0) {
    INT fx, fy;
    At(x, y, fx, fy);
    vtest::MouseRelease(ide, fx, fy, vcore::mbLeft, mods);
  }
  void Click(INT x, INT y, std::uint32_t mods = 0) {
    Press(x, y, mods);
    Release(x, y, mods);
    host.Settle();
  }
  // A press whose tracking loop takes the moves and the release that follow.
  // With typing, Q is typed just before the release and W just after it.
  void Drag(INT x, INT y, std::vector<std::pair<INT, INT>> path, std::uint32_t mods = 0, bool typing = false) {
    std::vector<std::function<void()>> steps;
    for (auto [px, py] : path) steps.push_back([=, this] { Move(px, py, mods); });
    const auto [ex, ey] = path.back();
    steps.push_back([=, this] {
      if (typing) views_test::TypeLetter(ide, 'Q');
      Release(ex, ey, mods);
      if (typing) views_test::TypeLetter(ide, 'W');
    });
    vtest::RunWithSteps([&] { Press(x, y, mods); }, steps);
    host.Settle();
  }
  void Key(std::uint32_t vk, std::uint32_t mods = 0) {
    vtest::KeyPress(ide, vk, 0, mods);
    vtest::KeyRelease(ide, vk, 0, mods);
    host.Settle();
  }
  // The centre of the frame (the move box).
  void FrameCentre(INT& x, INT& y) {
    x = editor->Frame->Rect.x + editor->Frame->Rect.w / 2;
    y = editor->Frame->Rect.y + editor->Frame->Rect.h / 2;
  }
  // The work area's part of the window's picture.
  QImage AreaPicture(INT w = 600, INT h = 260) {
    INT px = 0, py = 0;
    editor->WorkArea->PosInTop(px, py);
    return host.Picture().copy(px, py, w, h);
  }
  // The source the environment writes from the structures.
  std::string Regenerated() {
    // Structures that are saved leave the source as it stands: marked
    // changed, the page change writes it from them.
    ide->SetSaved(qke_com::edStructures, false);
    ide->Tabs.ActivateTab(std::int32_t(qke_com::pgText - 1), false);
    host.Settle();
    const char* chars = nullptr;
    qk::DWORD length = 0;
    static_cast<dv_note::CTextView*>(ide->SourceView)->GetTextBlock(chars, length);
    return std::string(chars != nullptr ? chars : "", length);
  }
  static bool Holds(const std::string& text, const std::string& line) {
    return text.find(line) != std::string::npos;
  }
  // The message list's last line that is not empty (CP1250).
  std::string LastMessage() {
    std::string last;
    char text[1024] = {};
    for (qk::DWORD i = 0; i < ide->MessageView->LineCount(); ++i) {
      text[0] = '\0';
      ide->MessageView->GetLine(sizeof text - 1, text, i);
      if (text[0] != '\0') last = text;
    }
    return last;
  }

  // The application the test opens (a subclass's constructor may name
  // another of the test data).
  std::string fixture = "layout.qk";
  std::filesystem::path file;  // the opened copy
  ide_test::CIDEHost host;
  qke_main::CmainIDE* ide = nullptr;
  qke_lay::CLayoutEditor* editor = nullptr;
};

}  // namespace layout_tests
