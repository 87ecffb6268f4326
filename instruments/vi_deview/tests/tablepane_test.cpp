// The table pane: a sheet without the embedded option only placed; the
// pane enlarged to four (two) scroll-bar sizes and its parts laid out
// around the sheet; the scroll bar moving the sheet across; the browse
// buttons through the window's mouse input: disabled ones ignore presses,
// a held one repeats, a release outside sends nothing more, and
// SetButtonsState repaints the strip once; the filler passes every
// broadcast; the pane's picture.
#include <gtest/gtest.h>

#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "chart_views.h"
#include "vchart/icons.h"
#include "vi_dlg/tablepane.h"
#include "views/vdata.h"
#include "views/vscreen.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace {

using namespace vi_dlg;

constexpr INT kPaneFriendHeight = 12;

// A DataView that offers friend views: each takes a band from the top of
// the rectangle it is given.
class CBandedDataView : public vdata::CDataView {
 public:
  INT FriendsWanted = 2;
  std::vector<view::CView*> Friends;
  view::CView* InitFriendView(vcore::TRect& rect) override {
    if (static_cast<INT>(Friends.size()) >= FriendsWanted) return nullptr;
    auto* v = new view::CView;
    v->Init({rect.x, rect.y, rect.w, kPaneFriendHeight});
    rect.y += kPaneFriendHeight;
    rect.h -= kPaneFriendHeight;
    Friends.push_back(v);
    return v;
  }
  void DoneFriendViews() override {
    for (view::CView* v : Friends) {
      v->Done();
      delete v;
    }
    Friends.clear();
  }
};

class TablePane : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { chart_test::StartViews(); }
  void TearDown() override {
    if (win != nullptr) win->Done();
    if (pane != nullptr) pane->Done();
    delete pane;
    sheet.DoneFriendViews();
    sheet.Done();
    delete win;
    vchart::FreeChartIcons(vchart::kTimeIconCount, icons, grays);
  }
  void Make(const view::TRect& rect, bool embedded, bool scrollable) {
    sheet.Init({0, 0, 10, 10});
    if (embedded) sheet.Options |= kEmbeddedDocumentOption;
    if (scrollable) sheet.DVFlags |= kScrollableSheet;
    pane = new CTablePane;
    pane->Init(rect, &sheet, &target, true, true);
  }
  void Show() {
    win = new vwin::CWindow;
    win->Init(view::TRect{0, 0, pane->Rect.w + 40, pane->Rect.h + 40}, 0, "");
    win->Register(&target);
    win->Register(pane);
    bg.Register(win);
    win->Show();
  }
  // The middle of a button in the window's frame coordinates.
  void ButtonPoint(INT i, INT& x, INT& y) {
    std::int32_t cx = 0, cy = 0;
    win->GetClientOffset(cx, cy);
    const view::TRect& r = pane->Buttons->Buttons[i].Rect;
    x = cx + pane->Rect.x + pane->Buttons->Rect.x + r.x + r.w / 2;
    y = cy + pane->Rect.y + pane->Buttons->Rect.y + r.y + r.h / 2;
  }
  view::CBackground bg;
  CBandedDataView sheet;
  chart_test::CCommandRecorder target;
  CTablePane* pane = nullptr;
  vwin::CWindow* win = nullptr;
  vgr::TIcon icons[vchart::kTimeIconCount] = {};
  vgr::TIcon grays[vchart::kTimeIconCount] = {};
};

TEST_F(TablePane, SheetWithoutTheEmbeddedOptionIsOnlyPlaced) {
  Make({5, 5, 20, 20}, false, true);
  EXPECT_EQ(20, pane->Rect.h);  // not enlarged
  EXPECT_TRUE(sheet.Friends.empty());
  EXPECT_EQ(nullptr, pane->ScrollBar);
  EXPECT_EQ(nullptr, pane->Buttons);
  EXPECT_EQ(nullptr, pane->Filler);
  EXPECT_EQ(nullptr, sheet.Owner);
}

TEST_F(TablePane, EnlargedPaneLaysItsPartsAroundTheSheet) {
  const INT s = vcore::ScrollBarSize;
  struct Case {
    bool scrollable;
    INT least;
  } cases[] = {{true, 4 * s}, {false, 2 * s}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scrollable);
    Make({5, 5, 300, 20}, true, c.scrollable);
    EXPECT_EQ(300, pane->Rect.w);
    EXPECT_EQ(c.least, pane->Rect.h);
    ASSERT_EQ(2u, sheet.Friends.size());
    EXPECT_EQ(pane, sheet.Friends[0]->Owner);
    EXPECT_EQ(pane, sheet.Container);
    EXPECT_EQ(pane, sheet.Owner);
    // The friends took their bands of the inner rectangle (2 pixels in).
    const INT top = 2 + 2 * kPaneFriendHeight;
    EXPECT_EQ(2, sheet.Friends[0]->Rect.y);
    EXPECT_EQ(top, sheet.Rect.y);
    if (c.scrollable) {
      EXPECT_EQ(296 - s, sheet.Rect.w);
      EXPECT_EQ(4 * s - 4 - 2 * kPaneFriendHeight - s, sheet.Rect.h);
      ASSERT_NE(nullptr, pane->ScrollBar);
      const view::TRect bar{2, top + sheet.Rect.h, sheet.Rect.w, s};
      EXPECT_EQ(bar.y, pane->ScrollBar->Rect.y);
      EXPECT_EQ(bar.w, pane->ScrollBar->Rect.w);
      ASSERT_NE(nullptr, pane->Buttons);
      EXPECT_EQ(2 + sheet.Rect.w, pane->Buttons->Rect.x);
      EXPECT_EQ(6 * s, pane->Buttons->Rect.h);
      EXPECT_EQ(sheet.Rect.y + sheet.Rect.h + s, pane->Buttons->Rect.y + pane->Buttons->Rect.h);
      for (INT i = 0; i < kTableButtons; ++i) {
        EXPECT_EQ(kTableButtonCommands[i], pane->Buttons->Buttons[i].Command);
        EXPECT_FALSE(pane->Buttons->Buttons[i].Enabled);
        EXPECT_EQ(vcore::HeightOfFrame + i * s, pane->Buttons->Buttons[i].Rect.y);
      }
      // Growing the pane moves the bar and the strip with the sheet.
      pane->NewRect({5, 5, 400, 200});
      EXPECT_EQ(396 - s, sheet.Rect.w);
      EXPECT_EQ(sheet.Rect.y + sheet.Rect.h, pane->ScrollBar->Rect.y);
      EXPECT_EQ(sheet.Rect.w, pane->ScrollBar->Rect.w);
      EXPECT_EQ(2 + sheet.Rect.w, pane->Buttons->Rect.x);
      EXPECT_EQ(pane->Buttons->Rect.y, pane->Filler->Rect.h);
    } else {
      EXPECT_EQ(296, sheet.Rect.w);
      EXPECT_EQ(nullptr, pane->ScrollBar);
      EXPECT_EQ(nullptr, pane->Buttons);
    }
    pane->Done();
    delete pane;
    pane = nullptr;
    EXPECT_TRUE(sheet.Friends.empty());
    EXPECT_EQ(nullptr, sheet.Container);
    sheet.Options = view::ofSelectable;
    sheet.DVFlags = 0;
  }
}

TEST_F(TablePane, ScrollBarMovesTheSheetAcross) {
  Make({0, 0, 300, 120}, true, true);
  sheet.NewLogDim({40, 0});
  sheet.NewLogSize({10, 5});
  sheet.NewLogPos({3, 0});
  EXPECT_EQ(3, pane->ScrollBar->Position());
  EXPECT_EQ(39, pane->ScrollBar->Max());
  pane->ScrollBar->IncPosition(5);
  EXPECT_EQ(8, sheet.LogPos.x);
}

TEST_F(TablePane, ButtonsThroughTheMouse) {
  Make({10, 10, 300, 140}, true, true);
  Show();
  INT x = 0, y = 0;
  // Disabled buttons ignore presses.
  ButtonPoint(2, x, y);
  vtest::MousePress(win, x, y);
  EXPECT_FALSE(pane->Buttons->Buttons[2].Pressed);
  vtest::MouseRelease(win, x, y);
  EXPECT_TRUE(target.Codes.empty());

  // Enabling all six repaints the strip once.
  static std::vector<view::CView*> repainted;
  repainted.clear();
  view::SetInvalidateHook([](view::CView* v, const view::TRect&) { repainted.push_back(v); });
  pane->SetButtonsState(true);
  view::SetInvalidateHook(nullptr);
  EXPECT_EQ(1, std::count(repainted.begin(), repainted.end(), pane->Buttons));
  for (const vchart::TIconButton& b : pane->Buttons->Buttons) EXPECT_TRUE(b.Enabled);
  EXPECT_TRUE(pane->Buttons->CursorFlag);

  // A click sends the button's command once.
  for (INT i = 0; i < kTableButtons; ++i) {
    target.Codes.clear();
    ButtonPoint(i, x, y);
    vtest::MousePress(win, x, y);
    vtest::MouseRelease(win, x, y);
    ASSERT_EQ(1u, target.Codes.size()) << i;
    EXPECT_EQ(kTableButtonCommands[i], target.Codes[0]);
  }

  // A held button repeats; released over it, it sends once more.
  target.Codes.clear();
  ButtonPoint(4, x, y);
  vtest::MousePress(win, x, y);
  EXPECT_TRUE(pane->Buttons->Buttons[4].Pressed);
  ASSERT_TRUE(vtest::PumpUntil([&] { return target.Codes.size() >= 2; }, 5000));
  vtest::MouseRelease(win, x, y);
  EXPECT_FALSE(pane->Buttons->Buttons[4].Pressed);
  for (DWORD c : target.Codes) EXPECT_EQ(cmBrowsePageNext, c);

  // Pressed, moved outside and released there: nothing is sent.
  target.Codes.clear();
  ButtonPoint(0, x, y);
  vtest::MousePress(win, x, y);
  vtest::MouseMove(win, x - 150, y, vcore::mbLeft);
  EXPECT_FALSE(pane->Buttons->Buttons[0].Pressed);
  vtest::MouseRelease(win, x - 150, y);
  EXPECT_TRUE(target.Codes.empty());
  EXPECT_EQ(-1, pane->Buttons->Held());

  // One button disabled alone stays deaf.
  pane->SetButtonState(3, false);
  ButtonPoint(3, x, y);
  vtest::MousePress(win, x, y);
  vtest::MouseRelease(win, x, y);
  EXPECT_TRUE(target.Codes.empty());
}

// A view after the pane in its window: it records the kinds and codes of
// the broadcasts and settings notifications that reach it.
class CPassedRecorder : public view::CView {
 public:
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event->Kind & (vcore::evBroadcast | vcore::evSettings)) Seen.emplace_back(event->Kind, event->Code);
  }
  std::vector<std::pair<DWORD, DWORD>> Seen;
};

// The filler takes only the pointer's events over it: the stop question
// (settings 800) and a broadcast for another view go by it.
TEST_F(TablePane, TheFillerPassesEveryBroadcast) {
  Make({10, 10, 300, 140}, true, true);
  Show();
  CPassedRecorder after;
  after.Init({0, 0, 1, 1});
  win->Register(&after);
  ASSERT_NE(nullptr, pane->Filler);
  ASSERT_GT(pane->Filler->Rect.h, 0);
  for (const DWORD kind : {DWORD(vcore::evSettings), DWORD(vcore::evBroadcast)}) {
    SCOPED_TRACE(kind);
    after.Seen.clear();
    vcore::TEvent e;
    e.Kind = kind;
    e.Code = vcore::cmEndSession;
    win->ReceiveEvent(&e);
    EXPECT_EQ(kind, e.Kind) << "taken on the way";
    ASSERT_EQ(1u, after.Seen.size());
    EXPECT_EQ(std::make_pair(kind, DWORD(vcore::cmEndSession)), after.Seen[0]);
  }
  win->Forget(&after);
}

TEST_F(TablePane, Picture) {
  vchart::LoadChartIcons(vchart::kTimeIconsVertical, vchart::kTimeIconCount, icons, grays);
  Make({10, 10, 240, 130}, true, true);
  pane->SetButtonIcons(icons, grays);
  pane->SetButtonsState(true);
  pane->SetButtonState(0, false);
  pane->SetButtonState(1, false);
  Show();
  ExpectGolden("table_pane", vtest::WindowImage(win));
}

}  // namespace
