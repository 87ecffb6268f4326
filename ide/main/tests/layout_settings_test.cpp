// Option words, the run-once initialisers of the dialogs' modules, and the
// layout editor's settings read and written through the environment's
// settings store under a private QK_HOME.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ide_host.h"
#include "qk_tool/ide_settings.h"
#include "qke_dlg/options.h"
#include "qke_dlg_/module.h"
#include "qke_lay/settings.h"
#include "qke_pal/module.h"
#include "testkit/own_process.h"

using qk_tool::CIDERegistryScanner;

namespace layout_settings_tests {

// A member number picks bit n mod 32 of the word: 33 picks bit 1 (0x2), 63 the top bit, and 36
// sets 0x10, which excluding member 4 clears again because both land on bit 4.
TEST(OptionWords, MembersAreTakenModulo32AndBytesHoldEight) {
  EXPECT_TRUE(qke_dlg::WordTest(33, 0x2));
  EXPECT_FALSE(qke_dlg::WordTest(33, 0x1));
  EXPECT_EQ(1u, qke_dlg::WordMask(32));
  EXPECT_EQ(0x80000000u, qke_dlg::WordMask(63));
  std::uint32_t w = 0;
  qke_dlg::WordIncl(w, 36);
  EXPECT_EQ(0x10u, w);
  qke_dlg::WordExcl(w, 4);
  EXPECT_EQ(0u, w);
  // Byte sets don't wrap as words do. Member 8 would be bit 0 if taken modulo 8, and 40 becomes 8
  // modulo 32, so trying every byte value shows that neither aliases to a bit that exists.
  for (int b = 0; b < 256; ++b) {
    EXPECT_FALSE(qke_dlg::ByteTest(8, std::uint8_t(b)));
    EXPECT_FALSE(qke_dlg::ByteTest(40, std::uint8_t(b)));
  }
  EXPECT_TRUE(qke_dlg::ByteTest(7, 0x80));
}

// The counts belong to the process, so the expected 0 holds only where nothing has called Init_
// yet. The body therefore goes on only when RunInOwnProcess returns true.
TEST(OptionWords, TheInitialiserStartsThePaletteModuleAmongItsList) {
  if (!testkit::RunInOwnProcess()) return;
  EXPECT_EQ(0, qke_pal::InitCount());
  qke_dlg::Init_();
  EXPECT_EQ(1, qke_pal::InitCount());
  EXPECT_EQ(1, qke_dlg_::InitCount());
}

// InitCount of qke_dlg rises on the repeated call too, while the module behind it isn't reached
// again. The counts are compared with values read after the first call, since an earlier test in
// the same process may already have run Init_.
TEST(OptionWords, ASecondInitialiserCallDoesNothing) {
  qke_dlg::Init_();
  const int dlg = qke_dlg::InitCount(), second = qke_dlg_::InitCount();
  qke_dlg::Init_();
  EXPECT_EQ(dlg + 1, qke_dlg::InitCount());
  // The second module was reached by the first call only.
  EXPECT_EQ(second, qke_dlg_::InitCount());
}

// Gives each test an open store under the private environment, which is set up before Init. The
// numbers passed with section and key names are their lengths in characters, 13 for "layout
// editor" and 11 for "guide lines", and must change with the names.
class LayoutSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    ide_test::PrivateEnvironment();
    ASSERT_TRUE(store.Init());
    // Every test starts from empty sections.
    store.DeleteSection(13, "layout editor");
    store.DeleteSection(11, "guide lines");
  }
  // GoogleTest calls TearDown even after a failed ASSERT in SetUp, so Done also runs on a store
  // whose Init returned false.
  void TearDown() override { store.Done(); }
  // Leaves the given section selected in the store, so a direct key call that follows writes
  // there. A failed ASSERT leaves only this helper, and the calling test goes on.
  void Put(const char* key, const std::string& text, const char* section = "layout editor") {
    ASSERT_TRUE(store.ISetSection(qk::DWORD(std::strlen(section)), section));
    ASSERT_TRUE(store.ISetKeyStr(qk::DWORD(std::strlen(key)), key, qk::DWORD(text.size()), text.c_str()));
  }
  void PutInt(const char* key, std::int32_t v) {
    ASSERT_TRUE(store.ISetSection(13, "layout editor"));
    ASSERT_TRUE(store.ISetKeyInt(qk::DWORD(std::strlen(key)), key, v));
  }
  // Writes each guide line as a short code with a space after it, in list order: "eh40 " is an
  // enabled horizontal line at 40, "tv-1 " a vertical one that isn't enabled, at -1. The expected
  // strings need that last space.
  std::string Lines(const qke_lay::TLayoutSettings& s) {
    std::string out;
    for (const qke_lay::CGuideLine* l : s.Lines())
      out += std::string(l->Enabled ? "e" : "t") + (l->Horizontal ? "h" : "v") + std::to_string(l->Position) + " ";
    return out;
  }
  CIDERegistryScanner store;
};

TEST_F(LayoutSettings, TheInitialRecord) {
  qke_lay::TLayoutSettings s;
  EXPECT_EQ(7, s.CornerWidth);
  EXPECT_EQ(1, s.LineWidth);
  EXPECT_EQ(10, s.DuplicateX);
  EXPECT_EQ(0x30076u, s.Flags);
  EXPECT_EQ(6u, s.PaneSelection);
  EXPECT_EQ(1024, s.ScreenWidth);
  EXPECT_EQ(768, s.ScreenDepth);
  EXPECT_EQ(5, s.GridStepX);
  EXPECT_EQ(5, s.GridStepY);
  EXPECT_EQ(0xFFFFFFu, s.GridColor);
  EXPECT_EQ(16, s.GuideSensitivity);
  EXPECT_EQ(0xFF0000u, s.GuideColor);
  EXPECT_EQ("th-1 tv-1 ", Lines(s));
  // The initial background depends on the system colour table, so the expected value is computed
  // from the same entry and not written as a constant.
  EXPECT_EQ(qke_lay::InitialBackground(vcore::WindowsColor[1]), s.Background);
  // A white entry gives 0xBFBFBF; channels of 0 and 1 go by 5 / 4.
  EXPECT_EQ(0xBFBFBFu, qke_lay::InitialBackground(vgr::MakeRGB(255, 255, 255)));
  EXPECT_EQ(vgr::MakeRGB(0, 1, 3), qke_lay::InitialBackground(vgr::MakeRGB(0, 1, 4)));
}

// Each case stores its keys, reads them into fresh records and checks only the fields concerned.
// The corner width comes back odd: 4 gives 5, 8 gives 9, and 11 stays.
TEST_F(LayoutSettings, ReadingFollowsItsRulesForEachKey) {
  struct Case {
    const char* what;
    std::function<void()> put;
    std::function<void(const qke_lay::TLayoutSettings&, const qke_dlg::TAlignSettings&)> check;
  } cases[] = {
      {"show both", [&] { Put("show", "grid, guide_lines"); },
       [](auto& s, auto&) { EXPECT_EQ(0x11u, s.Flags & 0x11u); }},
      {"show empty", [&] { Put("show", ""); }, [](auto& s, auto&) { EXPECT_EQ(0u, s.Flags & 0x11u); }},
      {"show absent", [] {}, [](auto& s, auto&) { EXPECT_EQ(0x10u, s.Flags & 0x11u); }},
      {"snap to grid", [&] { Put("snap to", "grid"); }, [](auto& s, auto&) { EXPECT_EQ(0x2u, s.Flags & 0x22u); }},
      {"corner 4", [&] { PutInt("zoom corner width", 4); }, [](auto& s, auto&) { EXPECT_EQ(5, s.CornerWidth); }},
      {"corner 8", [&] { PutInt("zoom corner width", 8); }, [](auto& s, auto&) { EXPECT_EQ(9, s.CornerWidth); }},
      {"corner 11", [&] { PutInt("zoom corner width", 11); }, [](auto& s, auto&) { EXPECT_EQ(11, s.CornerWidth); }},
      {"line 4 at corner 5",
       [&] {
         PutInt("zoom corner width", 5);
         // Beside a corner width of 5, a stored line width of 4 is read as 3.
         PutInt("zoom line width", 4);
       },
       [](auto& s, auto&) { EXPECT_EQ(3, s.LineWidth); }},
      {"grid step 10;20", [&] { Put("grid step", "10;20"); },
       [](auto& s, auto&) {
         EXPECT_EQ(10, s.GridStepX);
         EXPECT_EQ(20, s.GridStepY);
       }},
      {"grid step x;7", [&] { Put("grid step", "x;7"); },
       [](auto& s, auto&) {
         // The halves are read independently: "x" is no number, so X keeps its initial 5, while
         // the 7 after it is still taken.
         EXPECT_EQ(5, s.GridStepX);
         EXPECT_EQ(7, s.GridStepY);
       }},
      {"grid step 0, 5", [&] { Put("grid step", "0, 8"); },
       [](auto& s, auto&) {
         // A step of 0 is refused and X stays 5. The comma separates the halves as the semicolon
         // does.
         EXPECT_EQ(5, s.GridStepX);
         EXPECT_EQ(8, s.GridStepY);
       }},
      {"grid offset -3", [&] { Put("grid offset", "-3"); },
       [](auto& s, auto&) {
         // Offsets, unlike steps, may be negative, and a missing second number leaves Y at 0.
         EXPECT_EQ(-3, s.GridOffsetX);
         EXPECT_EQ(0, s.GridOffsetY);
       }},
      {"guide lines",
       [&] {
         Put("show", "grid");
         // "over there" still yields a line, vertical at 50. There is no line_2, and reading ends
         // at that gap: line_3 isn't taken although count says 5.
         Put("line_0", "120, horizontal", "guide lines");
         Put("line_1", "over there", "guide lines");
         Put("line_3", "7, horizontal", "guide lines");
         // Goes into "guide lines" because the last Put selected that section; a Put for another
         // section just before it would misplace the key.
         ASSERT_TRUE(store.ISetKeyCard(5, "count", 5));
       },
       [&](auto& s, auto&) { EXPECT_EQ("th-1 tv-1 eh120 ev50 ", Lines(s)); }},
      {"a stored distance", [&] { PutInt("align h-distances", 12); PutInt("align v-distances", -4); },
       [](auto&, auto& a) {
         EXPECT_EQ(12, a.HDistance);
         EXPECT_EQ(-4, a.VDistance);
       }},
  };
  for (const Case& c : cases) {
    // Keys left by the case before would otherwise be read in this one.
    store.DeleteSection(13, "layout editor");
    store.DeleteSection(11, "guide lines");
    c.put();
    qke_lay::TLayoutSettings s;
    qke_dlg::TAlignSettings a;
    // The "show absent" case rests on this value: with no key stored, the 0x10 bit must survive
    // the reading.
    s.Flags = qke_lay::kInitialFlags;
    qke_lay::ReadSettings(&store, s, a);
    SCOPED_TRACE(c.what);
    c.check(s, a);
  }
}

// Follows the settings through the store and back, looking at the stored text in between so that
// matching errors in writer and reader can't cancel out.
TEST_F(LayoutSettings, WrittenSettingsComeBackAndReadingTwiceAppendsTheLinesTwice) {
  qke_lay::TLayoutSettings s;
  qke_dlg::TAlignSettings a;
  s.AddLine(new qke_lay::CGuideLine(true, true, 40));
  s.AddLine(new qke_lay::CGuideLine(true, false, 300));
  s.Flags |= 1u << qke_lay::lfShowGrid;
  s.GridStepX = 8;
  a.HDistance = 12;
  a.AlignTo = 1u << qke_dlg::alHGivenSpacing;
  a.X = 77;
  a.StayOnTop = 1;
  qke_lay::WriteSettings(&store, s, a);

  // The store's own reader: two lines under keys 0 and 1, count 2.
  ASSERT_TRUE(store.SetSection(11, "guide lines"));
  // One byte more than the 259 passed to the reads, which leaves room for the terminating zero.
  char text[260] = {};
  ASSERT_TRUE(store.IGetKeyStr(6, "line_0", 259, text));
  EXPECT_STREQ("40, horizontal", text);
  ASSERT_TRUE(store.IGetKeyStr(6, "line_1", 259, text));
  EXPECT_STREQ("300, vertical", text);
  // The record's two initial lines, which aren't enabled, are not stored, so the keys number just
  // the two added ones.
  EXPECT_FALSE(store.IGetKeyStr(6, "line_2", 259, text));
  std::uint32_t count = 0;
  ASSERT_TRUE(store.IGetKeyCard(5, "count", count));
  EXPECT_EQ(2u, count);
  ASSERT_TRUE(store.SetSection(13, "layout editor"));
  ASSERT_TRUE(store.IGetKeyStr(9, "grid step", 259, text));
  EXPECT_STREQ("8, 5", text);
  ASSERT_TRUE(store.IGetKeyStr(4, "show", 259, text));
  EXPECT_STREQ("grid, guide_lines", text);

  qke_lay::TLayoutSettings back;
  qke_dlg::TAlignSettings backAlign;
  qke_lay::ReadSettings(&store, back, backAlign);
  qke_lay::ReadSettings(&store, back, backAlign);
  // ReadSettings appends to the list without emptying it, so a caller that reads again into the
  // same record must remove the lines first.
  EXPECT_EQ("th-1 tv-1 eh40 ev300 eh40 ev300 ", Lines(back));
  EXPECT_EQ(8, back.GridStepX);
  EXPECT_EQ(12, backAlign.HDistance);
  EXPECT_EQ(a.AlignTo, backAlign.AlignTo);
  EXPECT_EQ(77, backAlign.X);
  EXPECT_EQ(1, backAlign.StayOnTop);
  // Written again with one line less: the section is emptied first.
  back.RemoveLines(true);
  back.AddLine(new qke_lay::CGuideLine(true, false, 9));
  qke_lay::WriteSettings(&store, back, backAlign);
  ASSERT_TRUE(store.SetSection(11, "guide lines"));
  // A line_1 left from the first writing would come back as an extra guide at the next reading,
  // which follows the keys until one is missing.
  EXPECT_FALSE(store.IGetKeyStr(6, "line_1", 259, text));
  // A null store does nothing.
  qke_lay::ReadSettings(nullptr, back, backAlign);
  // Nothing is checked after the null calls; the test passes if both return.
  qke_lay::WriteSettings(nullptr, back, backAlign);
}

}  // namespace layout_settings_tests
