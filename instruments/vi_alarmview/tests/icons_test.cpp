// The icon module: every picture of the plug-in in its normal and grey
// form after LoadIcons, the class pictures, nothing for numbers outside
// the set, and all of it released again.
#include <gtest/gtest.h>

#include "vi_alrm_/icons.h"
#include "views/view.h"

namespace vi_alarmview_test {
namespace {

TEST(AlarmIcons, LoadedInBothFormsAndReleased) {
  ::setenv("QK_HEADLESS", "1", 0);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ASSERT_TRUE(view::Init_());
  // The test program embeds the plug-in's icons: the program's module.
  vi_alrm_::SetIconModule(nullptr);
  vi_alrm_::LoadIcons();
  std::vector<qk::DWORD> ids;
  for (qk::DWORD id = vi_alrm_::kIconFirst; id <= vi_alrm_::kIconLast; ++id) ids.push_back(id);
  ids.push_back(vi_alrm_::kIconExtra);
  for (qk::DWORD id : ids) {
    EXPECT_NE(vi_alrm_::Icon(id), nullptr) << id;
    EXPECT_NE(vi_alrm_::GreyIcon(id), nullptr) << id;
    EXPECT_NE(vi_alrm_::Icon(id), vi_alrm_::GreyIcon(id)) << id;
  }
  EXPECT_EQ(vi_alrm_::Icon(vi_alrm_::kIconFirst - 1), nullptr);
  EXPECT_EQ(vi_alrm_::Icon(vi_alrm_::kIconLast + 1), nullptr);
  EXPECT_NE(vi_alrm_::PiconSmall, nullptr);
  EXPECT_NE(vi_alrm_::PiconLarge, nullptr);
  // Loading again releases what was held first.
  vi_alrm_::LoadIcons();
  EXPECT_NE(vi_alrm_::Icon(vi_alrm_::kRowActive), nullptr);
  vi_alrm_::ReleaseIcons();
  for (qk::DWORD id : ids) {
    EXPECT_EQ(vi_alrm_::Icon(id), nullptr) << id;
    EXPECT_EQ(vi_alrm_::GreyIcon(id), nullptr) << id;
  }
  EXPECT_EQ(vi_alrm_::PiconSmall, nullptr);
}

}  // namespace
}  // namespace vi_alarmview_test
