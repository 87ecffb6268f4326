// The find and replace box: the histories (17 texts keep the newest 16, a
// repeated text keeps its place, an empty one is not taken), the options
// word written from the three groups with the find form clearing bits 3
// and 4, Cancel and the close box changing nothing, and the pictures of
// both forms.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dlg_test.h"
#include "dv_grid/dlg_find.h"

namespace dlg_find_tests {

using dlgtest::DialogTest;

// Joins the texts from the first element to the last, so the newest comes first. The cast holds
// because these lists are filled only through AddToHistory, here or by the box.
std::string Texts(const vlist::CBList& list) {
  std::string out;
  for (vlist::CBListElem* p = list.first; p; p = p->next) {
    if (!out.empty()) out += ",";
    out += static_cast<sw_dlg::CTextListElem*>(p)->text;
  }
  return out;
}

class Find : public DialogTest {
 protected:
  void TearDown() override {
    // The lists are members and outlive each box, so their elements are released here.
    finds.DisposeList();
    replaces.DisposeList();
    DialogTest::TearDown();
  }
  std::uint32_t Run(bool replace, std::vector<std::function<void(sw_dlg::CFindDialog&)>> steps) {
    std::uint32_t result = 0;
    Drive<sw_dlg::CFindDialog>(
        [&] {
          // RunBox returns only when the box closes, so the result is set after a step has pressed
          // a button or closed the frame. The steps work on the open box in between.
          result = sw_dlg::RunBox<sw_dlg::CFindDialog>(&bg, sw_dlg::kFindTextHigh, findText, sw_dlg::kFindTextHigh,
                                                        replaceText, &options, &finds, &replaces, replace);
        },
        std::move(steps));
    return result;
  }
  char findText[256] = "abc";
  char replaceText[256] = "xyz";
  // Bits 1, 3, 5 and 8: two options, a range and the forward direction. Bit 3 is one that the find
  // form would clear, so a word written back after Cancel would show.
  std::uint32_t options = 0x12A;
  vlist::CBList finds, replaces;
};

TEST_F(Find, TheHistoryKeepsTheNewestSixteenAndARepeatedTextInPlace) {
  // The seventeenth text pushes out t1, which leaves t17 first and t2 last.
  for (int i = 1; i <= 17; ++i) sw_dlg::AddToHistory(finds, ("t" + std::to_string(i)).c_str());
  EXPECT_EQ(16u, finds.count);
  EXPECT_STREQ("t17", static_cast<sw_dlg::CTextListElem*>(finds.first)->text);
  EXPECT_STREQ("t2", static_cast<sw_dlg::CTextListElem*>(finds.last)->text);
  const std::string before = Texts(finds);
  // Already in the list, so it is neither added twice nor moved to the front.
  sw_dlg::AddToHistory(finds, "t9");
  sw_dlg::AddToHistory(finds, "");
  EXPECT_EQ(before, Texts(finds));
  sw_dlg::AddToHistory(finds, "T9");  // letter case counts
  EXPECT_STREQ("T9", static_cast<sw_dlg::CTextListElem*>(finds.first)->text);
  EXPECT_EQ(16u, finds.count);
}

TEST_F(Find, TheFindFormClearsTheReplaceBitsAndAddsTheText) {
  // The bits 5 to 7 of the range and bit 8 for forward are set as well. After OK the word is
  // 0x2E7: 0x007 of the options, 0xE0 of the range and 0x200 for backwards.
  options = 0x1FF;  // bits 3 and 4 set from an earlier replace
  sw_dlg::AddToHistory(finds, "old");
  EXPECT_EQ(4u, Run(false, {[&](sw_dlg::CFindDialog& box) {
                  EXPECT_EQ(nullptr, box.ReplaceWith);
                  EXPECT_EQ(3u, box.Options->Children().size());
                  EXPECT_EQ("abc", box.Find->GetText());
                  EXPECT_EQ(1, box.Find->Count());
                  box.Find->SetText("needle");
                  Click(box, *box.Direction->Children()[1]);  // backwards
                  Click(box, *box.OK);
                }}));
  EXPECT_STREQ("needle", findText);
  EXPECT_EQ("needle,old", Texts(finds));
  // Bits 0 to 2 kept, 3 and 4 cleared, the range as it was, backwards.
  EXPECT_EQ(0x007u | (0x7u << 5 & 0xE0u) | (2u << 8), options & 0x3FFu);
  EXPECT_EQ(0u, options & ~0x3FFu);
  EXPECT_EQ(0u, options & (sw_dlg::foAsk | sw_dlg::foReplaceAll));
  // The find form has no field for the replacement, so the caller's text must stay as it was.
  EXPECT_STREQ("xyz", replaceText);
}

TEST_F(Find, TheReplaceFormWritesBothTextsAndEveryOption) {
  options = sw_dlg::foData | sw_dlg::foFromCursor | sw_dlg::foForward;
  EXPECT_EQ(4u, Run(true, {[&](sw_dlg::CFindDialog& box) {
                  ASSERT_NE(nullptr, box.ReplaceWith);
                  EXPECT_EQ(5u, box.Options->Children().size());
                  ExpectPicture("replace", box);
                  box.ReplaceWith->SetText("new");
                  Click(box, *box.Options->Children()[4]);  // replace all
                  Click(box, *box.Scope->Children()[2]);    // the whole table
                  Click(box, *box.OK);
                }}));
  EXPECT_STREQ("new", replaceText);
  EXPECT_EQ("new", Texts(replaces));
  // The find text was not touched, yet OK adds it to its history too.
  EXPECT_EQ("abc", Texts(finds));
  // Scope and direction hold one choice each, so the whole table replaces "from the cursor";
  // replace all is added to the data option that was already set.
  EXPECT_EQ(sw_dlg::foData | sw_dlg::foReplaceAll | sw_dlg::foWhole | sw_dlg::foForward, options);
}

TEST_F(Find, CancelAndTheCloseBoxChangeNothing) {
  sw_dlg::AddToHistory(finds, "kept");
  // The first pass closes the find form by its frame, the second presses Cancel in the replace
  // form.
  for (int way = 0; way < 2; ++way) {
    EXPECT_EQ(5u, Run(way == 1, {[&](sw_dlg::CFindDialog& box) {
                    if (way == 0) ExpectPicture("find", box);
                    box.Find->SetText("other");
                    // Changes an option too, so that the unchanged word below shows a dropped
                    // edit.
                    Click(box, *box.Options->Children()[0]);
                    if (way == 0) CloseBox(box);
                    else Click(box, *box.Cancel);
                  }}));
    EXPECT_STREQ("abc", findText);
    EXPECT_STREQ("xyz", replaceText);
    EXPECT_EQ(0x12Au, options);
    // The typed "other" must not enter the history when the box is not confirmed.
    EXPECT_EQ("kept", Texts(finds));
    EXPECT_EQ("", Texts(replaces));
  }
}

}  // namespace dlg_find_tests
