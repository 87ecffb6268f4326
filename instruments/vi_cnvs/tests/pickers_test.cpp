// The drawing tab's colour pop-up with an instrument's named colours: a
// named colour closes it at once, a colour picked in the grid switches
// back to the individual colour, near the screen's bottom it opens above
// its anchor; without named colours the plain pop-up answers and gives no
// entry.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "control_fixtures.h"
#include "draw_host_fixture.h"
#include "qk/cp1250.h"
#include "vi_cnvs/draw_host.h"
#include "vi_cnvsi/pickers.h"
#include "vi_cnvsi/tool_palette.h"
#include "views/vcolor.h"
#include "views/vscreen.h"
#include "views/vtest.h"

namespace {

using qk::DWORD;
using qk::INT;
using vcore::TRect;

class Pickers : public vi_cnvs_test::DrawFixture {
 protected:
  std::unique_ptr<control_fixtures::Host> host;
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  void SetUp() override {
    DrawFixture::SetUp();
    host = std::make_unique<control_fixtures::Host>(420, 320);
  }
  void TearDown() override {
    host.reset();
    DrawFixture::TearDown();
  }
  void TwoColours() {
    draw.AddColorEntry(5, "alarm")->Record.Design = 0x0000FF;
    draw.AddColorEntry(4, "calm")->Record.Design = 0x00FF00;
  }
};

// Without named colours: the plain pop-up's answer, never an entry.
TEST_F(Pickers, PlainPopUpWithoutNamedColours) {
  vi_cnvs::CDrawColorEntry* entry = reinterpret_cast<vi_cnvs::CDrawColorEntry*>(&draw);
  vgr::TColor colour = 0;
  {
    control_fixtures::ScriptFile answers("#FF0000\n");
    EXPECT_EQ(vi_cnvsi::DoTableColorPopUp(&host->body, &draw, {10, 10, 20, 15, 15}, colour, entry), vcore::cmOK);
  }
  EXPECT_EQ(colour, 0x0000FFu);
  EXPECT_EQ(entry, nullptr);
  entry = reinterpret_cast<vi_cnvs::CDrawColorEntry*>(&draw);
  {
    control_fixtures::ScriptFile answers("cancel\n");
    EXPECT_EQ(vi_cnvsi::DoTableColorPopUp(&host->body, &draw, {10, 10, 20, 15, 15}, colour, entry), vcore::cmCancel);
  }
  EXPECT_EQ(entry, nullptr);
  EXPECT_EQ(colour, 0x0000FFu);
  EXPECT_EQ(vi_cnvsi::DoTableColorPopUp(nullptr, &draw, {}, colour, entry), vcore::cmCancel);
}

// Named colours: the list, a named colour chosen by keys closes the pop-up
// with it; near the bottom of the screen it opens above the anchor.
TEST_F(Pickers, NamedColourClosesThePopUp) {
  TwoColours();
  vgr::TColor colour = 0x123456;
  vi_cnvs::CDrawColorEntry* entry = nullptr;
  INT ax = 10, ay = 0;
  host->body.ConvertToAbs(ax, ay);
  const INT anchorY = vcore::ScreenDepth - 40 - ay;
  std::vector<std::string> items;
  INT shownY = 0;
  const std::vector<std::function<void()>> steps = {[&] {
    auto* p = vtest::OpenWindow<vi_cnvsi::CTableColorPopUp>(&host->body);
    ASSERT_NE(p, nullptr);
    for (INT i = 1; i <= p->Combo->Count(); ++i) items.push_back(p->Combo->GetString(i));
    INT x = 0, y = 0;
    p->ConvertToAbs(x, y);
    shownY = y;
    EXPECT_EQ(p->Combo->GetSelIndex(), vi_cnvsi::kIndividualItem);
    p->Combo->Select();
    vtest::KeyPress(&host->win, vcore::VK_DOWN, 0);
    vtest::KeyPress(&host->win, vcore::VK_DOWN, 0);
    vtest::KeyPress(&host->win, vcore::VK_DOWN, 0);
  }};
  DWORD result = 0;
  const std::size_t ran = vtest::RunWithSteps(
      [&] { result = vi_cnvsi::DoTableColorPopUp(&host->body, &draw, {10, anchorY, 20, 15, 15}, colour, entry); },
      steps, [&] { return vtest::OpenWindow<vi_cnvsi::CTableColorPopUp>(&host->body) != nullptr; });
  ASSERT_EQ(ran, 1u);
  EXPECT_EQ(result, vcore::cmOK);
  const std::vector<std::string> want = {"<Individuální barva>"_cz, "", "alarm", "calm"};
  EXPECT_EQ(items, want);
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(entry->Name, "calm");
  EXPECT_EQ(colour, 0x00FF00u);
  EXPECT_LT(shownY, vcore::ScreenDepth - 40 - 15);
}

// A colour picked in the grid makes the choice individual again.
TEST_F(Pickers, GridPickSwitchesToTheIndividualColour) {
  TwoColours();
  auto* p = new vi_cnvsi::CTableColorPopUp;
  auto* alarm = static_cast<vi_cnvs::CDrawColorEntry*>(draw.ColorTable->first);
  p->Layout(20, 20, 0x0000FF, alarm, &draw);
  host->body.Register(p);
  EXPECT_EQ(p->Combo->GetSelIndex(), vi_cnvsi::kFirstNamedItem);
  EXPECT_EQ(p->Combo->Rect.w, p->ColorBox->Rect.w);
  vgr::TColor colour = 0;
  vi_cnvs::CDrawColorEntry* entry = nullptr;
  p->GetResult(colour, entry);
  EXPECT_EQ(entry, alarm);
  // The grid's cell of column 3, row 0.
  host->Click(*p->ColorBox, 3 * vcolor::CColorBoxWin::kCellPitchX + 5, 8);
  EXPECT_EQ(p->Combo->GetSelIndex(), vi_cnvsi::kIndividualItem);
  p->GetResult(colour, entry);
  EXPECT_EQ(entry, nullptr);
  EXPECT_EQ(colour, vcolor::ColorGridTable[6]);
  host->body.Forget(p);
  p->Done();
  delete p;
}

}  // namespace
