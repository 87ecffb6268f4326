// The history editor and the gravity box in a window of the editors' test
// host: the history string read and written (with texts of every shape),
// number-only fields, the pop-up's OK; gravity words and bits, the pane
// opened under or above its box, chosen and cancelled, and its picture.
#include <gtest/gtest.h>

#include <string>

#include "box_steps.h"
#include "golden_files.h"
#include "qk/cp1250.h"
#include "qk_sdiv/history_gravity.h"
#include "views/vscreen.h"

namespace {

using namespace qk::literals;
using qk_box_steps::CBoxesSuite;
using qk_sdiv::THistoryParts;
using vcore::TRect;

// Each row holds the input, the expected fields in the order Years, Months, Days, Hours, and the
// text rebuilt from those fields. "4h,3d,2m,1y" therefore comes back as "1y, 2m, 3d, 4h": the
// order of the input is not kept.
TEST(HistoryString, ReadsTheFourUnitsAndWritesThemYearsFirstJoinedByCommaBlank) {
  struct TCase {
    const char* text;
    THistoryParts parts;
    const char* back;
  };
  // Numbers stay text, so "2.5" keeps its fraction and only the blanks around it go. The unit is
  // case sensitive ("1Y" gives nothing), and a number without a unit ("5") is dropped. For ", , ,"
  // the very first part is empty, so nothing is read at all.
  const TCase cases[] = {
      {"1y, 5h", {"1", "", "", "5"}, "1y, 5h"},
      {"4h,3d,2m,1y", {"1", "2", "3", "4"}, "1y, 2m, 3d, 4h"},
      {" 2.5 y ,  10d", {"2.5", "", "10", ""}, "2.5y, 10d"},
      {"", {}, ""},
      {", , ,", {}, ""},
      {"3d, , 1y", {"", "", "3", ""}, "3d"},           // reading ends at the first empty part
      {"7x, 3d, week", {"", "", "3", ""}, "3d"},       // unknown units are left out
      {"5", {}, ""},
      {"1Y", {}, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    const THistoryParts got = qk_sdiv::ParseHistoryString(c.text);
    EXPECT_EQ(c.parts.Years, got.Years);
    EXPECT_EQ(c.parts.Months, got.Months);
    EXPECT_EQ(c.parts.Days, got.Days);
    EXPECT_EQ(c.parts.Hours, got.Hours);
    EXPECT_EQ(c.back, qk_sdiv::MakeHistoryString(got));
  }
  // The last 'y' is taken as the unit and the 1999 before it as the Years text. The parser neither
  // checks that this text is a number nor cuts it to a fixed length.
  const std::string longText(2000, 'y');
  EXPECT_EQ(std::string(1999, 'y') + "y", qk_sdiv::MakeHistoryString(qk_sdiv::ParseHistoryString(longText)));
}

TEST(Gravity, WordsAndBitsGoBothWaysAndOnlyTheFirstBitOfADirectionCounts) {
  struct TCase {
    std::uint32_t bits;
    const char* text;
  };
  // The horizontal word comes before the vertical one. With two bits of one direction set, left
  // wins over right and bottom over center_y, so at most two words are written.
  const TCase cases[] = {
      {0, ""},
      {qk_sdiv::gvLeft | qk_sdiv::gvRight, "left"},
      {qk_sdiv::gvRight | qk_sdiv::gvBottom, "right, bottom"},
      {qk_sdiv::gvCenterX | qk_sdiv::gvCenterY, "center_x, center_y"},
      {qk_sdiv::gvTop, "top"},
      {qk_sdiv::gvBottom | qk_sdiv::gvCenterY, "bottom"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.text, qk_sdiv::GravityString(c.bits));
  }
  // Reading looks for the known words wherever they stand: their order, the separators and other
  // words such as "and" do not matter. As with the bits, left beats right and top beats bottom
  // when both are named.
  EXPECT_EQ(qk_sdiv::gvRight | qk_sdiv::gvBottom, qk_sdiv::GravityFromText("bottom and right"));
  EXPECT_EQ(qk_sdiv::gvLeft | qk_sdiv::gvTop, qk_sdiv::GravityFromText("left right top bottom"));
  EXPECT_EQ(0u, qk_sdiv::GravityFromText("nowhere, at all"));
  EXPECT_EQ(0u, qk_sdiv::GravityFromText(std::string(2000, ',')));
}

class HistoryGravity : public CBoxesSuite {};

TEST_F(HistoryGravity, AHistoryLoadsItsFieldsRefusesLettersAndReadsBackOnOk) {
  qk_sdiv::CHistoryEditor box;
  qk_edit_host::CCommandRecorder receiver;
  box.Init(TRect{20, 20, 200, 20}, 20, "history", false);
  box.Receiver = &receiver;
  body.Register(&box);
  // The size passed is one less than the 80 bytes of the buffer read into below, which leaves room
  // for the closing zero.
  box.SetHistory(79, "1y, 5h");
  ASSERT_NE(nullptr, box.Years);
  EXPECT_EQ("1", box.Years->Text());
  EXPECT_EQ("5", box.Hours->Text());
  EXPECT_EQ("", box.Days->Text());
  // Only number characters go into a field.
  TypeTo(*box.Days, "a2x-e;,/ +.EdhŽ"_cz);
  // Of the typed characters the digit, the signs, the point and both cases of the exponent letter
  // get through. The comma, the slash, the blank and the unit letters d and h are refused.
  EXPECT_EQ("2-e+.E", box.Days->Text());
  char text[80] = {};
  // Days now holds typed characters, yet the history still reads "1y, 5h": edits in the fields do
  // not count until OK takes them over.
  box.GetHistory(79, text);
  EXPECT_STREQ("1y, 5h", text);
  // OK in the pop-up writes the fields back as the text.
  ASSERT_TRUE(Run([&] { Click(box, box.Rect.w - 4, 4); },
                  {[&] {
                     // Hours is left at "5" while Years is emptied, so the result "3d, 5h" shows
                     // that an empty field drops its unit from the text.
                     box.Days->SetText("3");
                     box.Years->SetText("");
                   },
                   [&] { box.Pane->MakeEvent(vcore::evCommand, qk_sdiv::cmPopUpOK); }}));
  box.GetHistory(79, text);
  EXPECT_STREQ("3d, 5h", text);
  ASSERT_FALSE(receiver.Commands.empty());
  EXPECT_EQ(qk_sdiv::ncValueChanged, receiver.Commands.back().Code);
  // The box is a local object, so it is taken out of body before it goes out of scope; otherwise
  // body would keep a pointer to a dead view.
  body.Forget(&box);
}

TEST_F(HistoryGravity, SetGravityShowsTheWordsOfTheBitsItSets) {
  qk_sdiv::CGravityCombo box;
  box.Init(TRect{20, 20, 200, 20});
  body.Register(&box);
  // The semicolon is accepted on reading, but the text read back has the editor's own comma and
  // blank.
  box.SetGravity(79, "right; bottom");
  EXPECT_EQ(qk_sdiv::gvRight | qk_sdiv::gvBottom, box.GetGravityData());
  char text[80] = {};
  box.GetGravity(79, text);
  EXPECT_STREQ("right, bottom", text);
  // Both bits are stored although only "left" is shown. The data must not be rebuilt from the
  // words, or the right bit would be lost here.
  box.SetGravityData(qk_sdiv::gvLeft | qk_sdiv::gvRight);
  box.GetGravity(79, text);
  EXPECT_STREQ("left", text);
  EXPECT_EQ(qk_sdiv::gvLeft | qk_sdiv::gvRight, box.GetGravityData());
  body.Forget(&box);
}

TEST_F(HistoryGravity, ThePaneOpensUnderTheBoxShowsTheBitsAndOkTakesTheButtonsChosen) {
  qk_sdiv::CGravityCombo box;
  box.Init(TRect{20, 20, 200, 20});
  body.Register(&box);
  box.SetGravityData(qk_sdiv::gvLeft | qk_sdiv::gvCenterY);
  // The point starts as the box's own corner (0, 0) and becomes absolute, since the pane's Rect is
  // compared in those coordinates below.
  std::int32_t bx = 0, by = 0;
  box.ConvertToAbs(bx, by);
  QImage picture;
  ASSERT_TRUE(Run([&] { box.DoListBox(); },
                  {[&] {
                     ASSERT_NE(nullptr, box.Pane);
                     qk_sdiv::CGravityPane& pane = *box.Pane;
                     EXPECT_EQ(bx, pane.Rect.x);
                     EXPECT_EQ(by + box.Rect.h, pane.Rect.y);
                     EXPECT_EQ(0u, pane.Options & qk_sdiv::kPaneAboveBox);
                     EXPECT_EQ(qk_sdiv::kGravityPaneWidth, pane.Rect.w);
                     // A group reports its chosen button as one bit at the button's position: left
                     // is button 1 and center_y is button 3. These are not the gv bits themselves.
                     EXPECT_EQ(1u << 1, pane.Horizontal->GetValue());
                     EXPECT_EQ(1u << 3, pane.Vertical->GetValue());
                     picture = vtest::WindowImage(&pane);
                   },
                   [&] {
                     // "Pravý okraj" and "Dolní okraj" by the mouse.
                     qk_sdiv::CGravityPane& pane = *box.Pane;
                     // Position 2 is right in the horizontal group and bottom in the vertical one,
                     // matching the bit positions checked in the step before.
                     Click(*pane.Horizontal->Children()[2], 4, 4, &pane);
                     Click(*pane.Vertical->Children()[2], 4, 4, &pane);
                   },
                   [&] { box.Pane->MakeEvent(vcore::evCommand, qk_sdiv::cmPopUpOK); }}));
  // The chosen buttons replace the old value as a whole; nothing of left and center_y remains.
  EXPECT_EQ(qk_sdiv::gvRight | qk_sdiv::gvBottom, box.GetGravityData());
  EXPECT_EQ("right, bottom", box.GetText());
  ExpectGolden("editors/gravity_pane", picture, 0, 0.02);
  body.Forget(&box);
}

TEST_F(HistoryGravity, NearTheScreensBottomThePaneOpensAboveAndCancelChangesNothing) {
  // The test moves the window it shares with its suite, so the old place is kept here and put back
  // at the end.
  const TRect saved = window->Rect;
  // The window's lower edge now lies on the last line of the screen. The box ends 20 above the
  // body's lower edge, which is too little room for the pane to open downwards.
  window->NewRect(TRect{saved.x, vcore::ScreenDepth - saved.h, saved.w, saved.h});
  qk_sdiv::CGravityCombo box;
  box.Init(TRect{20, body.Rect.h - 40, 200, 20});
  body.Register(&box);
  box.SetGravityData(qk_sdiv::gvTop);
  std::int32_t bx = 0, by = 0;
  box.ConvertToAbs(bx, by);
  ASSERT_TRUE(Run([&] { box.DoListBox(); },
                  {[&] {
                     qk_sdiv::CGravityPane& pane = *box.Pane;
                     EXPECT_NE(0u, pane.Options & qk_sdiv::kPaneAboveBox);
                     // When opened above, the pane's lower edge touches the box's upper edge, so
                     // its position depends on its height.
                     EXPECT_EQ(by, pane.Rect.y + pane.Rect.h);
                     // Right is chosen before the cancel, so the unchanged gvTop below proves that
                     // the choice was dropped and not merely that none was made.
                     Click(*pane.Horizontal->Children()[2], 4, 4, &pane);
                   },
                   [&] { box.Pane->MakeEvent(vcore::evCommand, qk_sdiv::cmPopUpCancel); }}));
  EXPECT_EQ(qk_sdiv::gvTop, box.GetGravityData());
  EXPECT_EQ("top", box.GetText());
  body.Forget(&box);
  window->NewRect(saved);
}

}  // namespace

// A program of its own: the host starts the core once for the process.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
