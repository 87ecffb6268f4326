// The bounded stack (the oldest dropped past the maximum, also a maximum of
// one, MoveToTop, the walk past the end), the fixed-decimal count box, and
// the column, cell and layer count boxes: counting at their bounds, typed
// names and references, and the commands sent to them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dlg_test.h"
#include "dv_grid/dlg_counts.h"
#include "utilkit/storage_new.h"

namespace dlg_counts_tests {

using dlgtest::DialogTest;

// An element that carries one letter, so that a stack's order can be compared as a plain string.
// Names casts whatever it walks to this type, so a stack read by Names may hold only elements made
// by Named.
class CNamedElem : public vlist::CListElem {
 public:
  char name = 0;
};

// The tests never release the element; they leave that to the stack it is pushed on.
vlist::CListElem* Named(char c) {
  auto* e = utilkit::StorageNew<CNamedElem>();
  e->name = c;
  return e;
}

// Walks from the top, so the last letter pushed comes first: pushing D, C, B, A reads "ABCD". An
// empty stack fails at GetFirst and gives an empty string.
std::string Names(sw_dlg::CStack& s) {
  std::string out;
  vlist::CListElem* e = nullptr;
  for (bool ok = s.GetFirst(&e); ok; ok = s.GetNext(&e)) out += static_cast<CNamedElem*>(e)->name;
  return out;
}

TEST(Stack, TheMaximumDropsTheOldestAndMoveToTopKeepsTheOrder) {
  struct TCase {
    std::int32_t maximum;
    std::string pushed, expected;
  };
  const std::vector<TCase> cases = {
      {10, "ABCDEFGHIJK", "KJIHGFEDCB"},  // the eleventh push frees A
      {sw_dlg::kUnbounded, "ABCDEFGHIJKLMNOP", "PONMLKJIHGFEDCBA"},
      {1, "ABC", "C"},  // the one element held is replaced
      {2, "ABC", "CB"},
  };
  for (const TCase& c : cases) {
    sw_dlg::CStack s;
    // The maximum is set before the first push, so it acts while the stack fills. With 2 and
    // "ABC", the push of C drops A and leaves "CB".
    s.SetMaxItems(c.maximum);
    for (char ch : c.pushed) s.Push(Named(ch));
    EXPECT_EQ(c.expected, Names(s)) << c.maximum;
    // Checked apart from the walk: a dropped element has to leave the counter as well as the
    // chain.
    EXPECT_EQ(static_cast<std::int32_t>(c.expected.size()), s.Count()) << c.maximum;
  }
  sw_dlg::CStack s;
  for (char ch : std::string("DCBA")) s.Push(Named(ch));
  ASSERT_EQ("ABCD", Names(s));
  // Positions count from 1 at the top: the third of "ABCD" is C, which moves up while A, B and D
  // keep their order.
  s.MoveToTop(3);
  EXPECT_EQ("CABD", Names(s));
  // Position 1 is already the top, so this changes nothing either.
  s.MoveToTop(1);
  s.MoveToTop(5);  // beyond the count: nothing
  EXPECT_EQ("CABD", Names(s));
  s.MoveToTop(4);
  EXPECT_EQ("DCAB", Names(s));
  s.Pop();
  EXPECT_EQ("CAB", Names(s));
  s.ClearStack();
  EXPECT_TRUE(s.Empty());
  EXPECT_EQ(0, s.Count());
  s.Pop();  // nothing on an empty stack
  EXPECT_TRUE(s.Empty());
}

TEST(Stack, GetNextPastTheEndStaysFalseAndLeavesTheArgument) {
  sw_dlg::CStack s;
  vlist::CListElem* e = nullptr;
  EXPECT_FALSE(s.GetFirst(&e));
  s.Push(Named('B'));
  s.Push(Named('A'));
  ASSERT_TRUE(s.GetFirst(&e));
  ASSERT_TRUE(s.GetNext(&e));
  // Kept to compare the pointer itself: a failed GetNext must neither clear the argument nor start
  // the walk again, however often it is called.
  vlist::CListElem* last = e;
  EXPECT_EQ('B', static_cast<CNamedElem*>(last)->name);
  EXPECT_FALSE(s.GetNext(&e));
  EXPECT_EQ(last, e);
  EXPECT_FALSE(s.GetNext(&e));
  EXPECT_EQ(last, e);
}

// A column name as it reads, without the blanks of its two places.
std::string Trimmed(const std::string& s) {
  // A text of blanks only gives npos and returns early. Past that check a last non-blank exists
  // too: for " A" both positions are 1 and the length is 1.
  const std::size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// A command of kind 0x1000 sent to a count box.
void Send(view::CView& box, std::uint32_t code) {
  // Only the kind and the code are filled in, so the box has to work from its own text and value.
  vcore::TEvent e;
  e.Kind = vcore::evCommand;
  e.Code = code;
  box.ReceiveEvent(&e);
}

TEST_F(DialogTest, TheRealBoxShowsItsFixedDecimals) {
  sw_dlg::CRealCountBox2 box;
  // Starts at 1.5 in the range 0 to 100, with a step of 0.25 and two decimals.
  box.Init(sw_dlg::Scaled(0, 0, 80, 0), 1.5, 0, 100, 0.25, 2);
  EXPECT_EQ("1.50", box.Text());
  box.StepUp();
  EXPECT_EQ("1.75", box.Text());
  box.SetValue(3);
  EXPECT_EQ("3.00", box.Text());
  // More decimals than the box shows: GetValue reads the typed text in full and does not round it
  // to two places.
  box.SetText("12.125");
  EXPECT_DOUBLE_EQ(12.125, box.GetValue());
  box.SetValue(1000);  // kept within the range
  EXPECT_EQ("100.00", box.Text());
  sw_dlg::CRealCountBox2 whole;
  whole.Init(sw_dlg::Scaled(0, 0, 80, 0), 12.0, 0, 1e9, 1, 0);
  EXPECT_EQ("12", whole.Text());
  box.Done();
  whole.Done();
}

TEST_F(DialogTest, TheColumnBoxCountsWithinItsBoundsAndReadsTypedNames) {
  // The box writes its result through this pointer, so the checks read the variable. Columns count
  // from 0, which makes 255 the name IV; 256 is the bound, one past it, and shows as blank.
  std::int32_t column = 255;
  sw_dlg::CColumnCountBox box;
  box.Init(sw_dlg::Scaled(0, 0, 80, 0), &column, 256);
  EXPECT_EQ("IV", box.Text());
  Send(box, vcont::ncStepUp);
  EXPECT_EQ(256, column);
  EXPECT_EQ("", Trimmed(box.Text()));
  Send(box, vcont::ncStepUp);
  EXPECT_EQ(256, column);
  // Puts the box on the lower bound, where a step down must stay at 0.
  box.SetColumn(0);
  Send(box, vcont::ncStepDown);
  EXPECT_EQ(0, column);
  EXPECT_EQ("A", Trimmed(box.Text()));
  struct TTyped {
    const char* text;
    std::int32_t column;
    const char* shown;
  };
  // ZZ would be column 701 and is held at 256, which shows no name. An empty text gives 256 as
  // well, and small letters come back as capitals.
  for (const TTyped& t : {TTyped{"b", 1, "B"}, TTyped{"ZZ", 256, ""}, TTyped{"aa", 26, "AA"}, TTyped{"iv", 255, "IV"},
                        TTyped{"", 256, ""}}) {
    box.SetText(t.text);
    Send(box, vcont::ncTextChanged);
    EXPECT_EQ(t.column, column) << t.text;
    EXPECT_EQ(t.shown, Trimmed(box.Text())) << t.text;
    // No column has the value -1, so a GetColumn that left its argument alone would be noticed.
    std::int32_t read = -1;
    box.GetColumn(&read);
    EXPECT_EQ(t.column, read) << t.text;
  }
  box.Done();
}

TEST_F(DialogTest, TheCellBoxCarriesOverRowsAndKeepsTheOldReferenceForATextWithoutDigits) {
  struct TStep {
    std::int32_t row, column;
    std::uint32_t code;
    std::int32_t rowAfter, columnAfter;
    const char* shown;
  };
  // A step up runs through the columns, then through 256, which shows the row alone, and only then
  // to column 0 of the next row: 5,256 becomes 6,0. A step down from column 0 goes one row up in
  // the same column, A5 to A4. Both ends hold: A1 stays, and so does 8192,256.
  const std::vector<TStep> steps = {
      {5, 256, vcont::ncStepUp, 6, 0, "A6"},
      {5, 255, vcont::ncStepUp, 5, 256, "5"},
      {8192, 256, vcont::ncStepUp, 8192, 256, "8192"},
      {5, 0, vcont::ncStepDown, 4, 0, "A4"},
      {1, 0, vcont::ncStepDown, 1, 0, "A1"},
      {3, 2, vcont::ncStepDown, 3, 1, "B3"},
  };
  for (const TStep& s : steps) {
    // Copies, because the box writes to the variables it is given and the table of steps is
    // constant.
    std::int32_t row = s.row, column = s.column;
    sw_dlg::CItemCountBox box;
    box.Init(sw_dlg::Scaled(0, 0, 80, 0), &row, &column, 8192, 256);
    Send(box, s.code);
    EXPECT_EQ(s.rowAfter, row) << s.row << "," << s.column;
    EXPECT_EQ(s.columnAfter, column) << s.row << "," << s.column;
    EXPECT_EQ(s.shown, box.Text()) << s.row << "," << s.column;
    box.Done();
  }
  struct TTyped {
    const char* text;
    std::int32_t row, column;
    const char* shown;
  };
  std::int32_t row = 7, column = 2;
  sw_dlg::CItemCountBox box;
  box.Init(sw_dlg::Scaled(0, 0, 80, 0), &row, &column, 8192, 256);
  EXPECT_EQ("C7", box.Text());
  // One box takes all the texts in turn, so the order matters: the empty text keeps 3,256 left by
  // "ZZ3". Numbers out of range are pulled in, row 0 to 1 and 99999 to 8192.
  for (const TTyped& t : {TTyped{"C", 7, 2, "C7"}, TTyped{"d12", 12, 3, "D12"}, TTyped{"B0", 1, 1, "B1"},
                          TTyped{"A99999", 8192, 0, "A8192"}, TTyped{"ZZ3", 3, 256, "3"}, TTyped{"", 3, 256, "3"}}) {
    box.SetText(t.text);
    Send(box, vcont::ncTextChanged);
    EXPECT_EQ(t.row, row) << t.text;
    EXPECT_EQ(t.column, column) << t.text;
    EXPECT_EQ(t.shown, box.Text()) << t.text;
  }
  box.Done();
}

TEST_F(DialogTest, TheLayerBoxFindsNamesCaseBlindAndStaysWithinItsRange) {
  sw_dta::CLayerList layers;
  // The list already has a layer 1 to be named; the two appended ones become 2 and 3.
  ASSERT_TRUE(layers.SetName(1, 31, "Prvni"));
  ASSERT_TRUE(layers.AppendLayer(31, "Druha"));
  ASSERT_TRUE(layers.AppendLayer(31, "Treti"));
  sw_dlg::CLayerCountBox box;
  // Starts at layer 2 in the range 1 to 3, so the second step up below meets the bound.
  box.Init(sw_dlg::Scaled(0, 0, 120, 0), 2, 1, 3, &layers);
  EXPECT_EQ("Druha", box.Text());
  Send(box, vcont::ncStepUp);
  Send(box, vcont::ncStepUp);
  EXPECT_EQ(3, box.Value());
  EXPECT_EQ("Treti", box.Text());
  box.SetText("PRVNI");
  Send(box, vcont::ncTextChanged);
  EXPECT_EQ(1, box.Value());
  Send(box, vcont::ncStepDown);
  EXPECT_EQ(1, box.Value());
  // A name that no layer has leaves the value at 1.
  box.SetText("Nikde");
  Send(box, vcont::ncTextChanged);
  EXPECT_EQ(1, box.Value());
  // GetItem reads the typed text itself, with no ncTextChanged before it. The 2 differs from the
  // box's value 1 and from the expected 3, so neither could pass for the answer.
  std::int32_t index = 2;
  box.SetText("treti");
  box.GetItem(&index);
  EXPECT_EQ(3, index);
  box.Done();
}

}  // namespace dlg_counts_tests
