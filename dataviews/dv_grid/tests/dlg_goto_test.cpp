// The go-to box and its history (a pick confirmed unchanged moves its
// entry to the top, an edited pick and a new text are typed targets, a
// typed text equal to an entry moves that entry), rows given from 1 and
// returned from 0; the mark-block box keeping its first corner at or
// before its second; and their pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dlg_test.h"
#include "dv_grid/dlg_goto.h"
#include "utilkit/helpers.h"
#include "utilkit/storage_new.h"

namespace dlg_goto_tests {

using dlgtest::DialogTest;

std::string History(sw_dlg::CStack& s) {
  std::string out;
  vlist::CListElem* e = nullptr;
  for (bool ok = s.GetFirst(&e); ok; ok = s.GetNext(&e)) {
    if (!out.empty()) out += ",";
    out += static_cast<utilkit::CText80ListElem*>(e)->text;
  }
  return out;
}

void PushText(sw_dlg::CStack& s, const char* text) {
  auto* e = utilkit::StorageNew<utilkit::CText80ListElem>();
  std::strcpy(e->text, text);
  s.Push(e);
}

class GoTo : public DialogTest {
 protected:
  // Runs the box on row (from 1) and column with the steps; the result.
  std::uint32_t Run(std::int32_t& row, std::int32_t& column,
                    std::vector<std::function<void(sw_dlg::CGoToBox&)>> steps) {
    std::uint32_t result = 0;
    Drive<sw_dlg::CGoToBox>([&] { result = sw_dlg::RunBox<sw_dlg::CGoToBox>(&bg, &history, &row, &column, 0, 0); },
                            std::move(steps));
    return result;
  }
  void Select(sw_dlg::CGoToBox& box, std::int32_t entry) {
    box.List->SetSelIndex(entry);
    vcont::SendNotification(&box, box.List, vcont::ncSelectionMoved);
  }
  sw_dlg::CStack history;
};

TEST_F(GoTo, AnEmptyHistoryTakesTheFirstTargetAndRowsComeBackFromZero) {
  std::int32_t row = 3, column = 1;
  EXPECT_EQ(4u, Run(row, column, {[&](sw_dlg::CGoToBox& box) {
                  EXPECT_EQ(0, box.List->Count());
                  EXPECT_EQ(0u, box.Chosen());
                  EXPECT_EQ("B3", box.Item->Text());
                  TypeKeys(box, *box.Item, "c7");
                  EXPECT_EQ("C7", box.Item->Text());
                  Click(box, *box.OK);
                }}));
  EXPECT_EQ(6, row);
  EXPECT_EQ(2, column);
  EXPECT_EQ("C7", History(history));
  // A row typed as 0 is row 1, so row 0 comes back.
  row = 1, column = 0;
  Run(row, column, {[&](sw_dlg::CGoToBox& box) {
        box.Item->SetText("D0");
        Click(box, *box.OK);
      }});
  EXPECT_EQ(0, row);
  EXPECT_EQ(3, column);
  EXPECT_EQ("D1,C7", History(history));
}

TEST_F(GoTo, PickedTypedAndRepeatedTargetsInTheHistory) {
  for (const char* t : {"A1", "B2", "C3"}) PushText(history, t);
  ASSERT_EQ("C3,B2,A1", History(history));
  std::int32_t row = 1, column = 0;
  // Picked and confirmed unchanged: that entry moves to the top.
  Run(row, column, {[&](sw_dlg::CGoToBox& box) {
        EXPECT_EQ(3, box.List->Count());
        EXPECT_EQ(1u, box.Chosen());
        ExpectPicture("goto", box);
        Select(box, 3);
        EXPECT_EQ(3u, box.Chosen());
        EXPECT_EQ("A1", box.Item->Text());
        Click(box, *box.OK);
      }});
  EXPECT_EQ("A1,C3,B2", History(history));
  EXPECT_EQ(0, row);
  // Picked, then edited: a typed target, pushed as new.
  Run(row, column, {[&](sw_dlg::CGoToBox& box) {
        Select(box, 2);
        box.Item->SetText("C4");
        Click(box, *box.OK);
      }});
  EXPECT_EQ("C4,A1,C3,B2", History(history));
  EXPECT_EQ(3, row);
  EXPECT_EQ(2, column);
  // Typed equal to an entry: that entry moves, none is added.
  Run(row, column, {[&](sw_dlg::CGoToBox& box) {
        box.Item->SetText("B2");
        Click(box, *box.OK);
      }});
  EXPECT_EQ("B2,C4,A1,C3", History(history));
  // Cancel changes neither the history nor the cell.
  row = 9, column = 9;
  EXPECT_EQ(5u, Run(row, column, {[&](sw_dlg::CGoToBox& box) {
                  box.Item->SetText("Z9");
                  CloseBox(box);
                }}));
  EXPECT_EQ("B2,C4,A1,C3", History(history));
  EXPECT_EQ(9, row);
  EXPECT_EQ(9, column);
}

TEST_F(DialogTest, TheMarkBlockBoxKeepsItsCornersInOrder) {
  std::uint8_t add = 0;
  std::int32_t c1 = 1, r1 = 5, c2 = 2, r2 = 5;
  bool ok = false;
  Drive<sw_dlg::CMarkBlockBox>([&] { ok = sw_dlg::DoMarkBlockBox(&bg, &add, &c1, &r1, &c2, &r2); },
                               {[&](sw_dlg::CMarkBlockBox& box) {
                                  ExpectPicture("mark_block", box);
                                  // Counting the first corner past the second leaves both equal.
                                  for (int i = 0; i < 2; ++i) {
                                    box.First->StepUp();
                                    vcont::SendNotification(&box, box.First, vcont::ncStepUp);
                                  }
                                  EXPECT_EQ("C5", box.First->Text());
                                  // A second corner typed before the first moves onto the first.
                                  TypeInto(box, *box.Second, "A2");
                                  EXPECT_EQ("C5", box.Second->Text());
                                  box.Second->SetText("D9");
                                  Click(box, *box.AddBlock);
                                  Click(box, *box.OK);
                                }});
  EXPECT_TRUE(ok);
  EXPECT_EQ(1, add);
  EXPECT_EQ(2, c1);
  EXPECT_EQ(4, r1);
  EXPECT_EQ(3, c2);
  EXPECT_EQ(8, r2);
}

}  // namespace dlg_goto_tests
