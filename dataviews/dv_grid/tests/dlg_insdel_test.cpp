// The insert and delete boxes (the count kept within the sheet at its last
// column and row, the position not below the lowest, the second choice in
// the flag byte), the clear box in both forms and the paste-special box,
// with their pictures.
#include <gtest/gtest.h>

#include "dlg_test.h"
#include "dv_grid/dlg_insdel.h"

namespace dlg_insdel_tests {

using dlgtest::DialogTest;

// Columns count from 0 and the sheet has 256, so the largest count the box may return is 256 minus
// the column. The position itself must come back as it went in; only the count gives way.
TEST_F(DialogTest, InsertingColumnsKeepsTheCountWithinTheSheet) {
  struct TCase {
    std::int32_t column, count;
    std::int32_t countAfter;
  };
  // Column 255 leaves room for one, so 5 becomes 1; column 256 lies just past the last and leaves
  // 0; column 0 takes all 256; column 250 has room for 6, so 3 stays.
  for (const TCase& c : {TCase{255, 5, 1}, TCase{256, 1, 0}, TCase{0, 256, 256}, TCase{250, 3, 3}}) {
    // Starts at 1 so that the 0 expected below proves OK wrote the flag, with no choice clicked.
    std::uint8_t flag = 1;
    std::int32_t column = c.column, count = c.count;
    Drive<sw_dlg::CInsertColumn>(
        [&] { sw_dlg::RunBox<sw_dlg::CInsertColumn>(&bg, &flag, &column, &count, 0, 0); },
        {[&](sw_dlg::CInsertColumn& box) { Click(box, *box.OK); }});
    EXPECT_EQ(c.countAfter, count) << c.column;
    EXPECT_EQ(c.column, column);
    EXPECT_EQ(0, flag);  // whole columns
  }
}

TEST_F(DialogTest, TheColumnPositionStopsAtTheLowestAndTheShiftChoiceIsTold) {
  std::uint8_t flag = 0;
  std::int32_t column = 3, count = 1;
  Drive<sw_dlg::CInsertColumn>([&] { sw_dlg::RunBox<sw_dlg::CInsertColumn>(&bg, &flag, &column, &count, 3, 0); },
                               {[&](sw_dlg::CInsertColumn& box) {
                                  ExpectPicture("delete_column", box);
                                  // The step is made on the control directly, so the test sends
                                  // the box the notification itself. The column already stands at
                                  // 3, the lowest passed to RunBox, and must not become 2.
                                  box.Column->StepDown();
                                  vcont::SendNotification(&box, box.Column, vcont::ncStepDown);
                                  EXPECT_EQ(3, box.Column->Column());
                                  Click(box, *box.Choice->Children()[1]);
                                  Click(box, *box.OK);
                                }});
  EXPECT_EQ(1, flag);
  EXPECT_EQ(3, column);
}

TEST_F(DialogTest, InsertingRowsKeepsTheCountWithinTheSheet) {
  struct TCase {
    std::int32_t row, count, countAfter;
  };
  // Rows count from 1 up to 8192, so the limit is 8193 minus the row: row 8192 leaves 1, and row
  // 8000 cuts 500 to 193.
  for (const TCase& c : {TCase{8192, 4, 1}, TCase{1, 8192, 8192}, TCase{8000, 500, 193}}) {
    std::uint8_t flag = 1;
    std::int32_t row = c.row, count = c.count;
    Drive<sw_dlg::CInsertLine>([&] { sw_dlg::RunBox<sw_dlg::CInsertLine>(&bg, &flag, &row, &count, 1, 0); },
                               {[&](sw_dlg::CInsertLine& box) {
                                  // One stored picture fits one set of values, so only the row 1
                                  // case is compared.
                                  if (c.row == 1) ExpectPicture("insert_line", box);
                                  Click(box, *box.OK);
                                }});
    EXPECT_EQ(c.countAfter, count) << c.row;
    EXPECT_EQ(c.row, row);
  }
}

TEST_F(DialogTest, TheClearAndPasteBoxesWriteTheirChoiceWordsOnOkOnly) {
  // The delete form has no "Velikost buněk": its bit is not set.
  std::uint32_t choice = sw_dlg::ccAll | sw_dlg::ccSizes;
  Drive<sw_dlg::CClearBox>([&] { sw_dlg::RunBox<sw_dlg::CClearBox>(&bg, &choice, sw_dlg::cfDelete); },
                           {[&](sw_dlg::CClearBox& box) {
                              EXPECT_EQ(2u, box.Choice->Children().size());
                              ExpectPicture("clear", box);
                              Click(box, *box.Choice->Children()[1]);
                              Click(box, *box.OK);
                            }});
  // The second choice replaces ccAll, and the ccSizes bit passed in is gone as well.
  EXPECT_EQ(sw_dlg::ccValue, choice);
  // The paste form takes the sizes too; Cancel writes nothing.
  Drive<sw_dlg::CClearBox>([&] { sw_dlg::RunBox<sw_dlg::CClearBox>(&bg, &choice, sw_dlg::cfPaste); },
                           {[&](sw_dlg::CClearBox& box) {
                              // The third choice exists in this form only; the delete form above
                              // has two.
                              Click(box, *box.Choice->Children()[2]);
                              Click(box, *box.Cancel);
                            }});
  EXPECT_EQ(sw_dlg::ccValue, choice);
  // Both bits start set and each click turns one off, so OK must write 0 rather than keep the old
  // word.
  std::uint32_t paste = sw_dlg::pcValues | sw_dlg::pcAttributes;
  Drive<sw_dlg::CCopyBox>([&] { sw_dlg::RunBox<sw_dlg::CCopyBox>(&bg, &paste); },
                          {[&](sw_dlg::CCopyBox& box) {
                             ExpectPicture("paste_special", box);
                             Click(box, *box.Choice->Children()[0]);
                             Click(box, *box.Choice->Children()[1]);
                             Click(box, *box.OK);
                           }});
  EXPECT_EQ(0u, paste);
}

}  // namespace dlg_insdel_tests
