// The inspector's small routines: texts fitted with "...", the bit tests
// and the place of a cell's pop-up near the screen's edges.
#include <gtest/gtest.h>

#include <string>

#include "vi_cnvsi/inspector_routines.h"
#include "views/view.h"

namespace {

using qk::INT;

class InspectorRoutines : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  static INT Width(const std::string& t) {
    return INT(vgr::GetTextW2(vgr::DefaultFont(), qk::DWORD(t.size()), t.c_str()));
  }
};

TEST_F(InspectorRoutines, TextsAreFittedWithAnEllipsis) {
  const std::string full = "Barva obrysu objektu";
  const INT whole = Width(full);
  ASSERT_GT(whole, Width("..."));
  std::string t = full;
  vi_cnvsi::FitTextToWidth(255, t, nullptr, whole);
  EXPECT_EQ(t, full);  // fits as it is
  // Just below its width: the longest prefix that fits with "...".
  t = full;
  vi_cnvsi::FitTextToWidth(255, t, nullptr, whole - 1);
  ASSERT_GT(t.size(), 3u);
  EXPECT_EQ(t.substr(t.size() - 3), "...");
  const std::string kept = t.substr(0, t.size() - 3);
  EXPECT_EQ(full.compare(0, kept.size(), kept), 0);
  EXPECT_LE(Width(t), whole - 1);
  EXPECT_GT(Width(full.substr(0, kept.size() + 1) + "..."), whole - 1);
  // Not one character fits; no room at all; nothing to fit.
  t = full;
  vi_cnvsi::FitTextToWidth(255, t, nullptr, Width("..."));
  EXPECT_EQ(t, "...");
  t = full;
  vi_cnvsi::FitTextToWidth(255, t, nullptr, 0);
  EXPECT_EQ(t, "");
  t = "";
  vi_cnvsi::FitTextToWidth(255, t, nullptr, 100);
  EXPECT_EQ(t, "");
}

TEST_F(InspectorRoutines, BitTests) {
  EXPECT_TRUE(vi_cnvsi::TestBit16(0, 1));
  EXPECT_TRUE(vi_cnvsi::TestBit16(15, 0x8000));
  for (qk::DWORD v : {0u, 0x10000u, 0x20000u, 0xFFFFFFFFu}) {
    EXPECT_FALSE(vi_cnvsi::TestBit16(16, v));
    EXPECT_FALSE(vi_cnvsi::TestBit16(17, v));
  }
  EXPECT_TRUE(vi_cnvsi::TestBit64(63, 1ull << 63));
  EXPECT_FALSE(vi_cnvsi::TestBit64(64, ~0ull));
  EXPECT_FLOAT_EQ(vi_cnvsi::Log10Single(1000.0f), 3.0f);
}

TEST_F(InspectorRoutines, ACellsPopUpStaysOnTheScreen) {
  const vcore::TRect cell{100, 200, 80, 18};
  const struct {
    INT screenW, screenH;
    vcore::TRect want;
  } cases[] = {
      {1024, 768, {100, 218, 150, 120}},  // below the cell
      {200, 768, {50, 218, 150, 120}},    // moved left to the edge
      {1024, 300, {100, 80, 150, 120}},   // above the cell near the bottom
  };
  for (const auto& c : cases) {
    const vcore::TRect r = vi_cnvsi::PlaceCellPopUp(cell, 150, 120, c.screenW, c.screenH);
    EXPECT_EQ(r.x, c.want.x);
    EXPECT_EQ(r.y, c.want.y);
    EXPECT_EQ(r.w, 150);
    EXPECT_EQ(r.h, 120);
  }
}

}  // namespace
