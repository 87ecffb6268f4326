// The column width, row height and show/hide boxes: lengths converted from
// and to the table's unit (2.54 cm is 96 pixels at 96 dpi, halves round
// up), the range kept in order while it is counted or typed, the hide form
// writing only the range, and the pictures after Init.
#include <gtest/gtest.h>

#include "dlg_test.h"
#include "dv_grid/dlg_size.h"

namespace dlg_size_tests {

using dlgtest::DialogTest;

// A notification of a control to its box, as an arrow or Enter sends it.
void Note(view::CView& box, view::CView& control, std::uint32_t code) {
  vcont::SendNotification(&box, &control, code);
}

TEST(SizeUnits, LengthsBecomeWholePixelsWithHalvesRoundedUp) {
  utilkit::SetDisplayPixelsPerInch(96, 96);
  struct TCase {
    double length;
    std::uint32_t unit;
    std::int32_t pixels;
  };
  for (const TCase& c : {TCase{2.54, sw_dlg::unCentimetres, 96}, TCase{1, sw_dlg::unInches, 96},
                         TCase{12.5, sw_dlg::unPixels, 13}, TCase{12.49, sw_dlg::unPixels, 12},
                         TCase{0.5, sw_dlg::unInches, 48}, TCase{0, sw_dlg::unCentimetres, 0}})
    EXPECT_EQ(c.pixels, sw_dlg::LengthToPixels(c.length, c.unit, true)) << c.length << " " << c.unit;
}

TEST_F(DialogTest, AColumnWidthInCentimetresIsStoredInPixels) {
  std::int32_t size = 64, first = 2, last = 4;
  Drive<sw_dlg::CColBox>([&] { sw_dlg::RunBox<sw_dlg::CColBox>(&bg, sw_dlg::smSize, sw_dlg::unCentimetres, &size,
                                                                &first, &last, 0, 0); },
                         {[&](sw_dlg::CColBox& box) {
                            // 64 pixels at 96 dpi shown in centimetres with three decimals.
                            EXPECT_EQ("1.693", box.Length->Text());
                            EXPECT_EQ(" C", box.FromColumn->Text());
                            ExpectPicture("col_width", box);
                            box.Length->SetText("2.54");
                            Click(box, *box.OK);
                          }});
  EXPECT_EQ(96, size);
  EXPECT_EQ(2, first);
  EXPECT_EQ(4, last);
}

TEST_F(DialogTest, TheColumnRangeStaysInOrderWhileCountedOrTyped) {
  std::int32_t size = 64, first = 3, last = 255;
  std::uint32_t result = 0;
  Drive<sw_dlg::CColBox>(
      [&] { result = sw_dlg::RunBox<sw_dlg::CColBox>(&bg, sw_dlg::smHide, sw_dlg::unPixels, &size, &first, &last, 2, 0); },
      {[&](sw_dlg::CColBox& box) {
         EXPECT_EQ(nullptr, box.Length);
         ExpectPicture("hide_cols", box);
         // "to" at IV counts up no further.
         box.ToColumn->StepUp();
         Note(box, *box.ToColumn, vcont::ncStepUp);
         EXPECT_EQ(255, box.ToColumn->Column());
         // "ZZ" typed into "to" is 256, the empty name.
         TypeInto(box, *box.ToColumn, "ZZ");
         EXPECT_EQ(256, box.ToColumn->Column());
         // A "to" typed below "from" gives "from".
         TypeInto(box, *box.ToColumn, "B");
         EXPECT_EQ(3, box.ToColumn->Column());
         // "from" counted up past "to" stops at "to"; down, at the lowest column.
         box.FromColumn->StepUp();
         Note(box, *box.FromColumn, vcont::ncStepUp);
         EXPECT_EQ(3, box.FromColumn->Column());
         box.FromColumn->SetColumn(2);
         box.FromColumn->StepDown();
         Note(box, *box.FromColumn, vcont::ncStepDown);
         EXPECT_EQ(2, box.FromColumn->Column());
         Click(box, *box.OK);
       }});
  EXPECT_EQ(4u, result);
  EXPECT_EQ(64, size);  // the hide form writes only the range
  EXPECT_EQ(2, first);
  EXPECT_EQ(3, last);
}

TEST_F(DialogTest, RowHeightsAndTheRowRange) {
  std::int32_t size = 20, first = 8, last = 5;
  Drive<sw_dlg::CRowBox>(
      [&] { sw_dlg::RunBox<sw_dlg::CRowBox>(&bg, sw_dlg::smSize, sw_dlg::unPixels, &size, &first, &last, 0, 0); },
      {[&](sw_dlg::CRowBox& box) {
         EXPECT_EQ("20", box.Length->Text());
         ExpectPicture("row_height", box);
         // The range is corrected on the box that was counted.
         Note(box, *box.FromRow, vcont::ncStepUp);
         EXPECT_EQ(5, box.FromRow->GetValue());
         box.ToRow->SetValue(3);
         Note(box, *box.ToRow, vcont::ncStepDown);
         EXPECT_EQ(5, box.ToRow->GetValue());
         box.Length->SetText("12.5");
         Click(box, *box.OK);
       }});
  EXPECT_EQ(13, size);
  EXPECT_EQ(5, first);
  EXPECT_EQ(5, last);
  // Cancel and the close box write nothing; the second layout likewise.
  Drive<sw_dlg::CDepthBox>([&] { sw_dlg::RunBox<sw_dlg::CDepthBox>(&bg, sw_dlg::unInches, &size, &first, &last, 0, 0); },
                           {[&](sw_dlg::CDepthBox& box) {
                              EXPECT_EQ("0.135", box.Length->Text());
                              ExpectPicture("depth", box);
                              box.Length->SetText("1");
                              CloseBox(box);
                            }});
  EXPECT_EQ(13, size);
}

}  // namespace dlg_size_tests
