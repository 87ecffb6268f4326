// The fixture of the editor tests: a drawing opened through the registry,
// editable, in a data window of its own on an offscreen background with
// the document's friend views; mouse and key input goes through the window
// as a user's does.
// Scripts run their steps inside the editor's own loops (a press that
// drags or types returns only when its loop ends).
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <vector>

#include "dv_sketch/draw_fv.h"
#include "dv_sketch/draw_obj.h"
#include "dv_sketch/draw_pro.h"
#include "dv_sketch/dv_sketch.h"
#include "sketch_objects.h"
#include "sketch_start.h"
#include "views/vdata.h"
#include "views/vtest.h"
#include "views/vwin.h"
#include "w32/clipboard.h"

namespace sketch_test {

using dv_sketch::CPicture;

struct TPoint {
  std::int32_t x, y;
};

class EditorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { dv_sketch::StartSketchSuite(); }
  void SetUp() override {
    registry_.Scan(QK_RUN_DIR);
    vdata::CDataView* v = registry_.InitDataView(".SKR");
    ASSERT_NE(v, nullptr);
    pic_ = dynamic_cast<CPicture*>(v);
    ASSERT_NE(pic_, nullptr);
    pic_->SetEditable(true);
    win_ = vdata::GetDataWindow(pic_, kWindowRect);
    ASSERT_NE(win_, nullptr);
    bg_.RegisterFirst(win_);
    // The drawing keeps the size a window of kWindowRect gives its client
    // area, whatever room the friend views take beside it.
    vwin::CWindow plain;
    plain.Init(kWindowRect, vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu, "");
    const vcore::TRect inside = plain.InteriorRect();
    plain.Done();
    win_->NewRect({kWindowRect.x, kWindowRect.y, kWindowRect.w + inside.w - pic_->Rect.w,
                   kWindowRect.h + inside.h - pic_->Rect.h});
    win_->Show();
    pic_->Select();
    vtest::PumpOnce();
  }
  static constexpr vcore::TRect kWindowRect{10, 10, 460, 380};
  void TearDown() override {
    if (status_ != nullptr) {
      pic_->FriendStatusBar = nullptr;
      barWin_.Done();
      delete status_;
    }
    if (win_ != nullptr) {
      win_->Done();
      delete win_;
    }
    registry_.Done();
    // No drawing stays on the clipboard for the next test.
    if (w32::OpenClipboard(nullptr)) {
      w32::EmptyClipboard();
      w32::CloseClipboard();
    }
  }

  // The status bar fed by the document: the window's own, or one below
  // the window's drawing.
  draw_fv::CStatusBar& AddStatusBar() {
    if (pic_->FriendStatusBar != nullptr) return *pic_->FriendStatusBar;
    status_ = new draw_fv::CStatusBar;
    status_->Init({0, 0, 460, 0}, &pic_->PointerX, &pic_->PointerY, &pic_->Attributes, pic_->FileName, &pic_->Tool,
                  &pic_->FillOn, &pic_->OutlineOn);
    barWin_.Init({10, 400, 480, 60}, vwin::wsTitle | vwin::wsFrame, "Bar");
    barWin_.Register(status_);
    bg_.Register(&barWin_);
    barWin_.Show();
    pic_->FriendStatusBar = status_;
    return *status_;
  }

  // A point of the drawing view in the window's frame coordinates.
  TPoint At(TPoint p) {
    std::int32_t x = p.x, y = p.y;
    pic_->ConvertToAbs(x, y);
    return {x - win_->Rect.x, y - win_->Rect.y};
  }
  // Runs first() (a press that may hold the editor in a loop) and then
  // pumps until the steps are done; the steps run one by one in between,
  // each once ready() holds.
  void Script(const std::function<void()>& first, std::vector<std::function<void()>> steps,
              const std::function<bool()>& ready = nullptr) {
    bool done = false;
    steps.push_back([&done] { done = true; });
    const std::size_t ran = vtest::RunWithSteps(
        [&] {
          first();
          vtest::PumpUntil([&done] { return done; }, 10000);
        },
        std::move(steps), ready);
    EXPECT_TRUE(done) << "steps ran: " << ran;
  }
  std::function<void()> Press(TPoint p, std::uint32_t mods = 0, std::uint8_t button = vcore::mbLeft) {
    return [this, p, mods, button] {
      const TPoint w = At(p);
      vtest::MousePress(win_, w.x, w.y, button, mods);
    };
  }
  std::function<void()> Move(TPoint p, std::uint8_t buttons = vcore::mbLeft, std::uint32_t mods = 0) {
    return [this, p, buttons, mods] {
      const TPoint w = At(p);
      vtest::MouseMove(win_, w.x, w.y, buttons, mods);
    };
  }
  std::function<void()> Release(TPoint p, std::uint32_t mods = 0) {
    return [this, p, mods] {
      const TPoint w = At(p);
      vtest::MouseRelease(win_, w.x, w.y, vcore::mbLeft, mods);
    };
  }
  std::function<void()> Key(std::uint32_t vk, std::uint8_t ch, std::uint32_t mods = 0) {
    return [this, vk, ch, mods] { vtest::KeyPress(win_, vk, ch, mods); };
  }
  // A drag along the points with the left button (press at the first,
  // release at the last).
  void Drag(std::vector<TPoint> path, std::uint32_t mods = 0) {
    std::vector<std::function<void()>> steps;
    for (std::size_t i = 1; i < path.size(); ++i) steps.push_back(Move(path[i], vcore::mbLeft, mods));
    steps.push_back(Release(path.back(), mods));
    Script(Press(path.front(), mods), std::move(steps));
  }
  void Click(TPoint p, std::uint32_t mods = 0) { Script(Press(p, mods), {Release(p, mods)}); }
  // A command as a menu sends it.
  void Command(std::uint32_t code) {
    vcore::TEvent e;
    e.Kind = vcore::evCommand;
    e.Code = code;
    e.Target = pic_;
    pic_->ReceiveEvent(&e);
  }

  std::vector<draw_obj::CDrawingObject*> Objects() const {
    std::vector<draw_obj::CDrawingObject*> out;
    for (vlist::CBListElem* e = pic_->Objects.first; e != nullptr; e = e->next)
      out.push_back(static_cast<draw_obj::CDrawingObject*>(e));
    return out;
  }
  // Appends a rectangle at (x, y) of the size given (view coordinates at
  // scroll 0).
  draw_obj::CDrawingObject* AddBox(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                   std::uint8_t kind = draw_obj::kRectangle) {
    draw_obj::CDrawingObject* o = draw_obj::CreateObject(kind);
    o->Kind = kind;
    o->Attributes = pic_->Attributes;
    o->X = B(x);
    o->Y = B(y);
    o->Width = static_cast<std::uint32_t>(w);
    o->Height = static_cast<std::uint32_t>(h);
    o->UpdateRelative(static_cast<std::uint32_t>(pic_->LogDim.x), static_cast<std::uint32_t>(pic_->LogDim.y));
    pic_->AppendObject(o);
    pic_->InvalidateView();
    return o;
  }
  // The drawing view's part of the window's picture.
  QImage ViewPicture() {
    const QImage all = vtest::WindowImage(win_);
    std::int32_t x = 0, y = 0;
    pic_->ConvertToAbs(x, y);
    return all.copy(x - win_->Rect.x, y - win_->Rect.y, pic_->Rect.w, pic_->Rect.h);
  }
  // The same painted anew from the document.
  QImage Repainted() {
    pic_->InvalidateView();
    return ViewPicture();
  }

  vdata::CDataViewBase registry_;
  view::CBackground bg_;
  vwin::CWindow* win_ = nullptr;
  CPicture* pic_ = nullptr;
  draw_fv::CStatusBar* status_ = nullptr;
  vwin::CWindow barWin_;
};

}  // namespace sketch_test
