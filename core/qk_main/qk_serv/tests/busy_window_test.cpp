// The busy window: its place and size, its texts, its pictures and the
// pace of its animation; the calls without a window.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "../../../../platform/views/tests/golden_files.h"
#include "qk/cp1250.h"
#include "qk_main/logo.h"
#include "qk_serv/busy.h"
#include "qk_serv/busy_window.h"
#include "views/vcore.h"
#include "views/vicon_format.h"
#include "views/vscreen.h"
#include "views/vtest.h"
#include "views/vview.h"

namespace {

using qk::DWORD;

class BusyWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    view::Init_();
    saved_ = qk_serv::GetBusyDisplay();
    display_ = &qk_serv::UseBusyWindow();
  }
  void TearDown() override {
    qk_serv::DoneBusyInfo();
    qk_serv::SetBusyDisplay(saved_);
  }
  vcore::TRect Frame() {
    vcore::TRect r;
    display_->Window()->GetFrameRect(r);
    return r;
  }

  view::CBackground background_;
  qk_serv::IBusyDisplay* saved_ = nullptr;
  qk_serv::CBusyWindowDisplay* display_ = nullptr;
};

TEST(BusyWindowCalls, AreHarmlessWithoutAWindow) {
  qk_serv::IBusyDisplay* saved = qk_serv::GetBusyDisplay();
  qk_serv::CBusyWindowDisplay& display = qk_serv::UseBusyWindow();
  qk_serv::DoneBusyInfo();
  ASSERT_EQ(nullptr, display.Window());
  qk_serv::UpdateBusyInfo();
  qk_serv::UpdateNewTextBusyInfo("text");
  qk_serv::SetText2BusyInfo("text");
  qk_serv::DoneBusyInfo();
  EXPECT_EQ(nullptr, display.Window());
  qk_serv::SetBusyDisplay(nullptr);
  qk_serv::MakeBusyInfo("t", "x");  // no display at all
  qk_serv::UpdateBusyInfo();
  qk_serv::SetBusyDisplay(saved);
}

TEST_F(BusyWindow, ShortAndLongFirstLines) {
  qk_serv::MakeBusyInfo("Kontrola"_cz, "Kontrola virtuálních přístrojů..."_cz);
  qk_serv::SetText2BusyInfo("Nalezen gauge");
  ASSERT_NE(nullptr, display_->Window());
  std::int32_t cw = 0, ch = 0;
  display_->Window()->GetClientSize(cw, ch);
  EXPECT_EQ(qk_serv::kBusyWidth, cw);
  EXPECT_EQ(qk_serv::kBusyHeight, ch);
  const vcore::TRect shortRect = Frame();
  EXPECT_EQ(vcore::ScreenDepth / 2 - qk_serv::kBusyHeight / 2, shortRect.y);
  ExpectGolden("busy_short", vtest::WindowImage(display_->Window()), 48, 0.03);
  qk_serv::DoneBusyInfo();

  const std::string longLine = "Testován "_cz + std::string("a_rather_long_library_name_of_instruments.so");
  qk_serv::MakeBusyInfo("Kontrola"_cz, longLine.c_str());
  display_->Window()->GetClientSize(cw, ch);
  EXPECT_GT(cw, qk_serv::kBusyWidth);
  const vcore::TRect longRect = Frame();
  EXPECT_NEAR(shortRect.x - (cw - qk_serv::kBusyWidth) / 2, longRect.x, 1);
  ExpectGolden("busy_long", vtest::WindowImage(display_->Window()), 48, 0.03);
}

TEST_F(BusyWindow, StandsBelowTheLogo) {
  const vcore::TRect saved = qk_main::LogoRect;
  qk_main::LogoRect = vcore::TRect{100, 100, 300, 200};
  qk_serv::MakeBusyInfo("t", "x");
  EXPECT_EQ(310, Frame().y);
  qk_serv::DoneBusyInfo();
  qk_main::LogoRect = vcore::TRect{100, vcore::ScreenDepth - 150, 300, 100};
  qk_serv::MakeBusyInfo("t", "x");
  const std::int32_t frame = (vcore::NoZoomFrameWidth + 2 * vcore::HeightOfFrame) * 2;
  EXPECT_EQ(vcore::ScreenDepth - (frame + vcore::WinTitleSize + 2 * vcore::HeightOfTitle + 80), Frame().y);
  qk_main::LogoRect = saved;
}

TEST_F(BusyWindow, ASecondOpeningKeepsTheFirstTexts) {
  qk_serv::MakeBusyInfo("t", "first");
  qk_serv::CBusyInfoWindow* w = display_->Window();
  qk_serv::MakeBusyInfo("t", "second");
  EXPECT_EQ(w, display_->Window());
  EXPECT_STREQ("first", w->PView->Line1);
  qk_serv::UpdateNewTextBusyInfo("third");
  EXPECT_STREQ("third", w->PView->Line1);
  qk_serv::SetText2BusyInfo("two");
  EXPECT_STREQ("two", w->PView->Line2);
}

TEST_F(BusyWindow, FramesAdvanceAtMostEveryTwoHundredMilliseconds) {
  qk_serv::MakeBusyInfo("t", "x");
  qk_serv::CBusyInfoView* v = display_->Window()->PView;
  qk::DWORD steps = 0, last = v->Frame;
  const std::int64_t start = vtest::NowMs();
  while (vtest::NowMs() - start < 1000) {
    qk_serv::UpdateBusyInfo();
    if (v->Frame != last) ++steps, last = v->Frame;
    const std::int64_t wait = vtest::NowMs() + 10;
    while (vtest::NowMs() < wait) vtest::PumpOnce();
  }
  EXPECT_GE(steps, 1u);
  EXPECT_LE(steps, 5u);
}

// The module's icons: the frames in 256 colours on a display of at least
// 65536 colours and in the 16 standard colours on one of fewer, the black
// and white icon, and the user list editor's two button icons; made again,
// the icons before are freed; freed, every one is null.
TEST_F(BusyWindow, TheFramesFollowTheDisplaysColoursAndTheIconsAreFreedTogether) {
  const std::array<QRgb, 256> table = icf::StandardTable(4);
  const std::set<QRgb> standard(table.begin(), table.begin() + 16);
  // Whether every opaque pixel of the icon is one of the 16 standard colours.
  auto inStandardColours = [&](vgr::TIcon icon) {
    const QImage* image = vgr::IconImage(icon);
    if (image == nullptr) return false;
    for (int y = 0; y < image->height(); ++y)
      for (int x = 0; x < image->width(); ++x) {
        const QRgb p = image->pixel(x, y);
        if (qAlpha(p) >= 128 && standard.count(p | 0xFF000000u) == 0) return false;
      }
    return true;
  };
  const struct {
    std::uint32_t colours;
    bool standardFrames;
  } displays[] = {{16, true}, {65535, true}, {65536, false}, {0, false}};
  for (const auto& d : displays) {
    SCOPED_TRACE(d.colours);
    vgr::SetDisplayColors(d.colours);
    qk_serv::InitModuleIcons();
    for (DWORD i = 0; i < qk_serv::kBusyFrameCount; ++i) {
      ASSERT_NE(nullptr, vgr::IconImage(qk_serv::BusyFrameIcon(i))) << i;
      EXPECT_EQ(d.standardFrames, inStandardColours(qk_serv::BusyFrameIcon(i))) << i;
    }
  }
  vgr::SetDisplayColors(0);
  EXPECT_TRUE(inStandardColours(qk_serv::BusyIcon()));
  for (vgr::TIcon icon : {qk_serv::UserInsertRowIcon, qk_serv::UserDeleteRowIcon}) {
    std::int32_t w = 0, h = 0;
    vgr::GetIconSize(icon, w, h);
    EXPECT_EQ(16, w);
    EXPECT_EQ(16, h);
  }
  qk_serv::DoneModuleIcons();
  for (DWORD i = 0; i < qk_serv::kBusyFrameCount; ++i) EXPECT_EQ(nullptr, qk_serv::BusyFrameIcon(i));
  EXPECT_EQ(nullptr, qk_serv::BusyIcon());
  EXPECT_EQ(nullptr, qk_serv::UserInsertRowIcon);
  EXPECT_EQ(nullptr, qk_serv::UserDeleteRowIcon);
}

}  // namespace
