// The keys a top window leaves: Alt+F4 is its close box, and a key that no
// view of the window stopped goes on to the background that owns it. The
// close box of the title bar asks the window as Alt+F4 does.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "views/vcore.h"
#include "views/vscreen.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vview.h"
#include "views/vwin.h"

using vcore::TRect;

namespace window_keys_tests {

// A background that records the key events reaching it and the window
// each came from.
class KeyBackground : public view::CBackground {
 public:
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind & vcore::evKeyboard) seen.push_back({e->Code, e->Target});
    view::CBackground::ReceiveEvent(e);
  }
  struct TSeen {
    std::uint32_t Code;
    view::CEventHandler* From;
  };
  std::vector<TSeen> seen;
};

// A view that stops the keys with one virtual key.
class KeyTaker : public view::CView {
 public:
  explicit KeyTaker(std::uint32_t vk) : vk_(vk) { Options |= view::ofSelectable; }
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind == vcore::evKeyDown && vcore::KeyVirtual(e->Code) == vk_) {
      ++taken;
      StopEvent(e);
    }
  }
  int taken = 0;

 private:
  std::uint32_t vk_;
};

// A window that counts its close requests instead of closing.
class CloseCounter : public vwin::CWindow {
 public:
  void ReceiveEvent(vcore::TEvent* e) override {
    if ((e->Kind & vcore::evAnyCommand) && e->Code == vcore::cmClose) {
      ++closes;
      StopEvent(e);
      return;
    }
    vwin::CWindow::ReceiveEvent(e);
  }
  int closes = 0;
};

TEST(WindowKeys, AKeyNoViewStoppedReachesTheBackgroundFromItsWindow) {
  ASSERT_TRUE(view::Init_());
  KeyBackground bg;
  vwin::CWindow win;
  win.Init(TRect{10, 10, 300, 200}, vwin::wsTitle | vwin::wsFrame, "Keys");
  KeyTaker taker(vcore::VK_F5);
  taker.Init(TRect{5, 5, 50, 20});
  win.Register(&taker);
  bg.Register(&win);
  taker.Select();
  win.Show();
  vtest::KeyPress(&win, vcore::VK_F5, 0, vcore::kcShift);  // the view takes it
  vtest::KeyPress(&win, vcore::VK_F6, 0, vcore::kcShift);  // nobody does
  vtest::KeyPress(&win, 'R', 0, vcore::kcAlt);
  EXPECT_EQ(1, taker.taken);
  ASSERT_EQ(2u, bg.seen.size());
  EXPECT_EQ(vcore::VK_F6, vcore::KeyVirtual(bg.seen[0].Code));
  EXPECT_TRUE(bg.seen[0].Code & vcore::kcShift);
  EXPECT_EQ(&win, bg.seen[0].From);
  EXPECT_EQ(vcore::MakeKeyCode('R', 0, vcore::kcAlt), bg.seen[1].Code);
  win.Done();
}

TEST(WindowKeys, AltF4IsTheCloseBoxAndOtherF4KeysAreNot) {
  ASSERT_TRUE(view::Init_());
  KeyBackground bg;
  CloseCounter win;
  win.Init(TRect{10, 10, 300, 200}, vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu, "Close");
  bg.Register(&win);
  win.Show();
  vtest::KeyPress(&win, vcore::VK_F4, 0, vcore::kcAlt);
  EXPECT_EQ(1, win.closes);
  EXPECT_TRUE(bg.seen.empty());  // the window stopped it
  for (const std::uint32_t mods : {0u, std::uint32_t(vcore::kcCtrl), vcore::kcAlt | vcore::kcShift, vcore::kcAlt | vcore::kcCtrl})
    vtest::KeyPress(&win, vcore::VK_F4, 0, mods);
  EXPECT_EQ(1, win.closes);
  EXPECT_EQ(4u, bg.seen.size());
  win.Done();
}

TEST(WindowKeys, TheTitleBarsCloseBoxAsksTheWindowAsAltF4Does) {
  ASSERT_TRUE(view::Init_());
  KeyBackground bg;
  CloseCounter win;
  win.Init(TRect{10, 10, 300, 200}, vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu, "Close");
  bg.Register(&win);
  win.Show();
  std::int32_t fx = 0, fy = 0;
  win.GetFrameOffsets(fx, fy);
  const std::int32_t t = vcore::HeightOfTitle;
  // A release beside the box, in the title, is no close.
  vtest::Click(&win, win.Rect.w - fx - t - t / 2, fy + t / 2);
  EXPECT_EQ(0, win.closes);
  vtest::Click(&win, win.Rect.w - fx - t / 2, fy + t / 2);
  EXPECT_EQ(1, win.closes);
  EXPECT_EQ(&bg, win.Owner);  // the window stopped the command: it stays
  EXPECT_TRUE(win.IsVisible());
  win.Done();
}

}  // namespace window_keys_tests
