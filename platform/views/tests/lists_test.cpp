// Lists and combo boxes driven by synthetic clicks and keys: selection,
// confirmation, notifications as the box's own, the drop-down list, and
// list-only fields.
#include "control_fixtures.h"

#include <gtest/gtest.h>


#include <functional>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "views/vcont.h"
#include "views/vgr.h"
#include "views/vstock.h"
#include "views/vtest.h"
#include "views/vviewctl.h"
#include "views/view.h"

using namespace qk::literals;
using control_fixtures::Host;
using control_fixtures::NotifySink;
using vcore::TRect;

namespace lists_tests {

class Lists : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
};

TEST_F(Lists, APaneMovesItsSelectionByMouseAndKeysAndConfirmsIt) {
  Host h;
  vcont::CListPane pane;
  pane.Init(TRect{10, 10, 150, 60});
  NotifySink sink;
  pane.Receiver = &sink;
  h.body.Register(&pane);
  for (const char* t : {"jedna"_cz, "dvě"_cz, "tři"_cz, "čtyři"_cz, "pět"_cz, "šest"_cz, "sedm"_cz})
    pane.AddString(t);
  pane.EnableItem(2, false);
  const std::int32_t ih = pane.ItemHeight();
  ASSERT_GT(ih, 0);
  const std::int32_t rows = 60 / ih;

  h.Click(pane, 5, ih + 2);  // the second item
  EXPECT_EQ(1, pane.GetSel());
  h.Click(pane, 5, 2 * ih + 2);  // a disabled item stays unselected
  EXPECT_EQ(1, pane.GetSel());
  h.Key(vcore::VK_UP);
  EXPECT_EQ(0, pane.GetSel());
  h.Key(vcore::VK_END);  // the last item, scrolled into view
  EXPECT_EQ(6, pane.GetSel());
  EXPECT_EQ(7 - rows, pane.Top());
  h.Key(vcore::VK_RETURN, '\r');
  h.DoubleClick(pane, 5, 2);  // the top row: item Top()
  EXPECT_EQ(pane.Top(), pane.GetSel());
  const std::vector<std::uint32_t> want = {vcont::ncSelectionMoved, vcont::ncSelectionMoved, vcont::ncSelectionMoved,
                                           vcont::ncSelectionConfirmed, vcont::ncSelectionMoved,
                                           vcont::ncSelectionConfirmed};
  EXPECT_EQ(want, sink.Codes());
  for (const auto& [code, from] : sink.seen) EXPECT_EQ(&pane, from);
}

// A typed letter moves the selection to the next item that begins with
// it, in either case, Czech letters too, round from the end to the start;
// a letter no item begins with changes nothing.
TEST_F(Lists, ATypedLetterJumpsToTheNextItemBeginningWithIt) {
  Host h;
  vcont::CListPane pane;
  pane.Init(TRect{10, 10, 150, 60});
  h.body.Register(&pane);
  for (const char* t : {"ABS", "ACOS", "cos", "Count", "SUM", "čas"_cz}) pane.AddString(t);
  h.Click(pane, 5, 2);
  ASSERT_EQ(0, pane.GetSel());
  const struct {
    std::uint32_t vk;
    char typed;
    std::int32_t sel;
  } steps[] = {{'A', 'a', 1}, {'A', 'a', 0}, {'C', 'C', 2}, {'C', 'c', 3}, {'S', 's', 4}, {'X', 'x', 4},
               {0, '\xE8', 5}, {'C', 'c', 2}};
  for (const auto& s : steps) {
    h.Key(s.vk, static_cast<std::uint8_t>(s.typed));
    EXPECT_EQ(s.sel, pane.GetSel()) << s.typed;
  }
}

// A multiple-selection pane: a press selects its item alone, Ctrl adds or
// removes one, Shift takes the range from the current item (disabled ones
// left out); the marks follow their items when others are inserted or
// removed, and a single-selection pane answers its current item only.
TEST_F(Lists, AMultipleSelectionPaneAddsRangesAndTogglesItems) {
  Host h;
  vcont::CListPane pane;
  pane.Init(TRect{10, 10, 150, 200});
  pane.MultipleSelection = true;
  NotifySink sink;
  pane.Receiver = &sink;
  h.body.Register(&pane);
  for (const char* t : {"a", "b", "c", "d", "e", "f"}) pane.AddString(t);
  pane.EnableItem(3, false);
  const std::int32_t ih = pane.ItemHeight();
  const auto row = [&](std::int32_t i) { return i * ih + 2; };
  const auto at = [&](std::int32_t i, std::uint32_t mods) {
    std::int32_t x = 5, y = row(i);
    h.At(pane, x, y);
    vtest::Click(&h.win, x, y, vcore::mbLeft, mods);
  };
  using V = std::vector<std::int32_t>;
  at(1, 0);
  EXPECT_EQ(V({1}), pane.SelectedItems());
  at(4, vcore::kcShift);  // b to e without the disabled d
  EXPECT_EQ(V({1, 2, 4}), pane.SelectedItems());
  EXPECT_EQ(4, pane.GetSel());
  at(2, vcore::kcCtrl);  // c off
  EXPECT_EQ(V({1, 4}), pane.SelectedItems());
  at(5, vcore::kcCtrl);  // f on
  EXPECT_EQ(V({1, 4, 5}), pane.SelectedItems());
  pane.InsertString(0, "z");
  pane.DeleteIndex(3);  // the c that was item 2
  EXPECT_EQ(V({2, 4, 5}), pane.SelectedItems());
  h.Key(vcore::VK_UP);  // a key selects its item alone
  EXPECT_EQ(V({pane.GetSel()}), pane.SelectedItems());
  at(0, 0);
  EXPECT_EQ(V({0}), pane.SelectedItems());
  EXPECT_FALSE(sink.Codes().empty());
  for (std::uint32_t code : sink.Codes()) EXPECT_EQ(vcont::ncSelectionMoved, code);

  vcont::CListPane single;
  single.Init(TRect{0, 0, 100, 100});
  for (const char* t : {"a", "b"}) single.AddString(t);
  single.SetSel(1);
  single.SetItemSelected(0, true);  // no marks in a single-selection pane
  EXPECT_EQ(V({1}), single.SelectedItems());
  EXPECT_FALSE(single.IsItemSelected(0));
}

TEST_F(Lists, AListBoxReportsItsPanesChoicesAsItsOwn) {
  Host h;
  vcont::CListBox box;
  box.Init(TRect{10, 10, 150, 80});
  NotifySink sink;
  box.Receiver = &sink;
  h.body.Register(&box);
  ASSERT_NE(nullptr, box.Pane);
  box.AddString("a");
  box.AddString("b", nullptr, 42);
  // Selected as a whole (the focus keys do that), the box gives its pane the keys.
  box.Select();
  h.Key(vcore::VK_DOWN);
  EXPECT_EQ(0, box.GetSel());
  h.DoubleClick(*box.Pane, 5, box.Pane->ItemHeight() + 1);
  EXPECT_EQ(1, box.GetSel());
  EXPECT_EQ(42u, box.Item(1)->Data);
  const std::vector<std::uint32_t> want = {vcont::ncSelectionMoved, vcont::ncSelectionMoved,
                                           vcont::ncSelectionConfirmed};
  EXPECT_EQ(want, sink.Codes());
  for (const auto& [code, from] : sink.seen) EXPECT_EQ(&box, from);
}

// A subclass that makes its own pane before the box's CreateListBox, as the
// panel controls of instruments do: the box keeps it.
class OwnPaneBox : public vcont::CListBox {
 public:
  void CreateListBox() override {
    if (!Pane) {
      Pane = new vcont::CListPane;
      Pane->Init(TRect{});
      Pane->SetItemHeight(30);
      RegisterFirst(Pane);
    }
    vcont::CListBox::CreateListBox();
  }
};

TEST_F(Lists, ASubclassPaneMadeFirstIsKeptAndLaidInsideTheFrame) {
  OwnPaneBox box;
  box.Init(TRect{0, 0, 100, 90});
  ASSERT_NE(nullptr, box.Pane);
  EXPECT_EQ(30, box.Pane->ItemHeight());
  EXPECT_EQ(vcont::CListBox::kFrame, box.Pane->Rect.x);
  EXPECT_EQ(100 - 2 * vcont::CListBox::kFrame, box.Pane->Rect.w);
}

TEST_F(Lists, AnEditableComboTakesTypingStepsAndDropsItsList) {
  Host h;
  vcont::CComboBox combo;
  combo.Init(TRect{10, 10, 150, 20}, 0x10001);
  NotifySink sink;
  combo.Receiver = &sink;
  h.body.Register(&combo);
  for (const char* t : {"alfa", "beta", "gama"}) combo.AddString(t);
  combo.ListUpdated();
  ASSERT_TRUE(combo.Editable());

  h.Click(combo, 5, 5);  // into the field
  h.Type("ž"_cz);
  EXPECT_EQ("ž"_cz, combo.GetText());
  h.Key(vcore::VK_RETURN, '\r');
  h.Key(vcore::VK_DOWN);  // steps to the first item
  EXPECT_EQ(0, combo.GetSel());
  EXPECT_EQ("alfa", combo.GetText());

  // The button drops the list in front of the window's views; a click on
  // an item takes it and closes the list.
  h.Click(combo, 150 - 4, 5);
  ASSERT_TRUE(combo.Dropped());
  ASSERT_NE(nullptr, combo.List->Owner);
  EXPECT_EQ(combo.List, h.win.Children().front());
  h.Click(*combo.List->Pane, 5, 2 * combo.List->Pane->ItemHeight() + 2);
  EXPECT_FALSE(combo.Dropped());
  EXPECT_EQ(nullptr, combo.List->Owner);
  EXPECT_EQ(2, combo.GetSel());
  EXPECT_EQ("gama", combo.GetText());

  // A press outside the dropped list, and Escape, close it without a choice.
  h.Click(combo, 150 - 4, 5);
  ASSERT_TRUE(combo.Dropped());
  h.Click(h.body, 300, 200);
  EXPECT_FALSE(combo.Dropped());
  EXPECT_EQ(nullptr, view::MouseCapture());
  h.Click(combo, 150 - 4, 5);
  ASSERT_TRUE(combo.Dropped());
  h.Key(vcore::VK_ESCAPE, 0x1B);
  EXPECT_FALSE(combo.Dropped());
  EXPECT_EQ("gama", combo.GetText());

  const std::vector<std::uint32_t> want = {vcont::ncTextChanged, vcont::ncTextChanged, vcont::ncSelectionMoved,
                                           vcont::ncSelectionMoved, vcont::ncSelectionConfirmed};
  EXPECT_EQ(want, sink.Codes());
  for (const auto& [code, from] : sink.seen) EXPECT_EQ(&combo, from);
}

TEST_F(Lists, AListOnlyComboShowsTheChosenItemAndTakesNoTyping) {
  Host h;
  vcont::CComboBox combo;
  combo.Init(TRect{10, 10, 150, 20}, 0x70001);
  h.body.Register(&combo);
  EXPECT_FALSE(combo.Editable());
  EXPECT_EQ(nullptr, combo.Edit);
  combo.AddString("boolean");
  combo.AddString("string");
  combo.SetSel(1);
  EXPECT_EQ("string", combo.GetText());
  combo.Select();
  h.Type("x");
  EXPECT_EQ("string", combo.GetText());
  h.Key(vcore::VK_UP);
  EXPECT_EQ("boolean", combo.GetText());
  // An emptied list leaves nothing chosen and an empty field; an empty
  // list does not drop.
  combo.DeleteAll();
  EXPECT_EQ(-1, combo.GetSel());
  EXPECT_EQ("", combo.GetText());
  h.Click(combo, 5, 5);
  EXPECT_FALSE(combo.Dropped());
}

// A combo whose last item was chosen before its list ever had room (a
// sheet's true/false editor) drops its list with every item shown: a click
// on the first row takes the first item.
TEST_F(Lists, AListChosenBeforeItHadRoomDropsWithEveryItemShown) {
  Host h;
  vcont::CComboBox combo;
  combo.Init(TRect{10, 10, 150, 20}, 0x30001);
  h.body.Register(&combo);
  combo.InsertString(1, "true");
  combo.InsertString(2, "false");
  combo.ListUpdated();
  combo.SetSelIndex(2);
  h.Click(combo, 150 - 4, 5);
  ASSERT_TRUE(combo.Dropped());
  EXPECT_EQ(0, combo.List->Pane->Top());
  h.Click(*combo.List->Pane, 5, 2);
  EXPECT_FALSE(combo.Dropped());
  EXPECT_EQ("true", combo.GetText());
}

TEST_F(Lists, ADialogWithAComboAndAButtonGroupEndsWithOkAndTheValuesTyped) {
  Host h(300, 160);
  vcont::CComboBox combo;
  combo.Init(TRect{100, 10, 180, 20}, 1, 1);
  combo.AddString("předchozí"_cz);
  combo.ListUpdated();
  vcont::CSelectableText label;
  label.Init(TRect{8, 10, 80, 20}, "Nalézt text"_cz, &combo);
  vcont::CButtonGroup group;
  group.Init(TRect{8, 40, 170, 60}, "Volby");
  vcont::CCheckBox a, b;
  a.Init(TRect{5, 15, 160, 18}, "Rozlišovat velikost"_cz);
  b.Init(TRect{5, 35, 160, 18}, "Pouze celá slova"_cz);
  group.Register(&a);
  group.Register(&b);
  vcont::CButton ok, cancel;
  ok.Init(TRect{200, 40, 78, 24}, "OK", vcore::cmOK, true);
  cancel.Init(TRect{200, 70, 78, 24}, "Storno", vcore::cmCancel);
  for (view::CView* v : std::initializer_list<view::CView*>{&label, &combo, &group, &ok, &cancel}) h.body.Register(v);

  std::vector<std::function<void()>> steps = {
      [&] { h.Click(label, 3, 3); },  // the label selects its combo box's field
      [&] { h.Type("Měření"_cz); },
      [&] { h.Click(b, 3, 5); },
      [&] { h.Key(vcore::VK_TAB, '\t'); },
      [&] { h.Click(ok, 5, 5); },
  };
  std::uint32_t result = 0;
  EXPECT_EQ(steps.size(), vtest::RunWithSteps([&] { result = h.bg.RunModal(&h.win, view::rmCenterScreen); }, steps));
  EXPECT_EQ(vcore::cmOK, result);
  EXPECT_EQ("Měření"_cz, combo.GetText());
  EXPECT_EQ(0x2u, group.GetValue());
}

// A combo box whose drop-down button opens something of its own.
class OwnDropCombo : public vcont::CComboBox {
 public:
  void DoListBox() override { ++opened; }
  int opened = 0;
};

// A combo box that turns one text into an empty field, as a box with a
// "delete" entry does.
class ClearingCombo : public vcont::CComboBox {
 public:
  void SetTextString(const char* text) override {
    vcont::CComboBox::SetTextString(text && std::string(text) == "<x>" ? "" : text);
  }
};

TEST_F(Lists, TheComboFrameworkNamesCountItemsFromOne) {
  Host h;
  vcont::CComboBox combo;
  combo.Init(TRect{10, 10, 150, 20}, 0x10001);
  h.body.Register(&combo);
  EXPECT_EQ(1, combo.InsertString(0, "b"));   // outside the items: appended
  EXPECT_EQ(1, combo.InsertString(1, "a"));   // before item 1
  EXPECT_EQ(3, combo.InsertString(9, "d"));
  EXPECT_EQ(3, combo.InsertString(3, "c"));
  combo.ListUpdated();
  ASSERT_EQ(4, combo.Count());
  EXPECT_EQ("a", combo.GetString(1));
  EXPECT_EQ("d", combo.GetString(4));
  EXPECT_EQ("", combo.GetString(0));
  EXPECT_EQ("", combo.GetString(5));
  EXPECT_EQ(0, combo.GetSelIndex());  // none selected

  combo.SetSelIndex(3);
  EXPECT_EQ(3, combo.GetSelIndex());
  EXPECT_EQ(2, combo.GetSel());
  EXPECT_EQ("c", combo.GetTextString());
  combo.DeleteIndex(1);  // the selection stays on its item
  EXPECT_EQ(2, combo.GetSelIndex());
  combo.DeleteIndex(0);
  combo.DeleteIndex(4);
  EXPECT_EQ(3, combo.Count());
  combo.SetSelIndex(0);  // outside: nothing selected, the text stays
  EXPECT_EQ(0, combo.GetSelIndex());
  EXPECT_EQ("c", combo.GetText());

  combo.SetTextString("volný"_cz);
  combo.DisplayUpdate();
  EXPECT_EQ("volný"_cz, combo.GetTextString());
  combo.DeleteList();
  EXPECT_EQ(0, combo.Count());
  EXPECT_EQ("volný"_cz, combo.GetText());
}

TEST_F(Lists, TheDropDownButtonCallsDoListBoxAndTheListViewExistsOnlyWhileShown) {
  Host h;
  OwnDropCombo own;
  own.Init(TRect{10, 10, 150, 20}, 0x10001);
  h.body.Register(&own);
  own.AddString("a");
  h.Click(own, 150 - 4, 5);
  own.Select();
  h.Key(vcore::VK_F4);
  h.Key(vcore::VK_DOWN, 0, vcore::kcAlt);
  EXPECT_EQ(3, own.opened);
  EXPECT_FALSE(own.Dropped());
  h.Click(own, 5, 5);  // the field itself takes the press
  EXPECT_EQ(3, own.opened);

  vcont::CComboBox plain;
  plain.Init(TRect{10, 40, 150, 20}, 0x10001);
  h.body.Register(&plain);
  plain.AddString("a");
  EXPECT_EQ(nullptr, plain.DropDownList());
  h.Click(plain, 150 - 4, 5);
  ASSERT_NE(nullptr, plain.DropDownList());
  EXPECT_EQ(plain.List, plain.DropDownList());
  EXPECT_TRUE(plain.DropDownList()->IsShown());
  h.Key(vcore::VK_ESCAPE, 0x1B);
  EXPECT_EQ(nullptr, plain.DropDownList());
}

TEST_F(Lists, ChoosingAnItemSetsTheFieldThroughSetTextString) {
  Host h;
  ClearingCombo combo;
  combo.Init(TRect{10, 10, 150, 20}, 0x10001);
  h.body.Register(&combo);
  combo.AddString("a");
  combo.AddString("<x>");
  combo.ListUpdated();
  combo.SetSelIndex(1);
  EXPECT_EQ("a", combo.GetText());
  h.Click(combo, 150 - 4, 5);
  ASSERT_TRUE(combo.Dropped());
  h.Click(*combo.List->Pane, 5, combo.List->Pane->ItemHeight() + 2);
  EXPECT_EQ(2, combo.GetSelIndex());
  EXPECT_EQ("", combo.GetText());
}

TEST_F(Lists, AComboMadeNotEditableKeepsItsTextAndDropsOnAPressOnTheField) {
  Host h;
  vcont::CComboBox combo;
  combo.Init(TRect{10, 10, 150, 20}, 0x10001);
  NotifySink sink;
  combo.Receiver = &sink;
  h.body.Register(&combo);
  combo.AddString("alfa");
  combo.ListUpdated();
  combo.SetTextString("pevný"_cz);
  combo.SetEditable(false);
  EXPECT_FALSE(combo.Editable());
  combo.Select();
  h.Type("xy");
  h.Key(vcore::VK_BACK);
  h.Key(vcore::VK_DELETE);
  EXPECT_EQ("pevný"_cz, combo.GetText());
  h.Key(vcore::VK_RETURN, '\r');  // Enter still confirms the text
  EXPECT_EQ(std::vector<std::uint32_t>{vcont::ncTextChanged}, sink.Codes());
  h.Click(combo, 5, 5);
  EXPECT_TRUE(combo.Dropped());
  h.Key(vcore::VK_ESCAPE, 0x1B);
  combo.SetEditable(true);
  combo.Select();
  h.Key(vcore::VK_END);
  h.Type("!");
  EXPECT_EQ("pevný!"_cz, combo.GetText());
}

TEST_F(Lists, AFramelessButtonGroupStacksTheButtonsItAddsAndGrows) {
  Host h;
  vcont::CButtonGroup group;
  group.Init(TRect{10, 10, 120, 0});
  EXPECT_FALSE(group.Framed());
  h.body.Register(&group);
  vcont::CCheckBox* a = group.AddCheckBox(3, "první"_cz, 0);
  vcont::CRadioButton* b = group.AddRadioButton(80, "druhá"_cz, 1);
  vcont::CRadioButton* c = group.AddRadioButton(80, "třetí"_cz, 0);
  EXPECT_EQ("prv", a->Text());  // cut to high characters
  EXPECT_EQ(0, a->Rect.x);
  EXPECT_EQ(0, a->Rect.y);
  EXPECT_EQ(a->Rect.h, b->Rect.y);
  EXPECT_EQ(b->Rect.y + b->Rect.h, c->Rect.y);
  EXPECT_EQ(c->Rect.y + c->Rect.h, group.Rect.h);
  EXPECT_EQ(0x2u, group.GetValue());
  h.Click(*c, 3, 3);  // a radio button unchecks the other one
  EXPECT_EQ(0x4u, group.GetValue());
  h.Click(*a, 3, 3);
  EXPECT_EQ(0x5u, group.GetValue());

  vcont::CButtonGroup framed;
  framed.Init(TRect{10, 100, 120, 40}, "Volby");
  EXPECT_TRUE(framed.Framed());
  vcont::CCheckBox* f = framed.AddCheckBox(80, "x", 0);
  EXPECT_GT(f->Rect.x, 0);
  EXPECT_GT(f->Rect.y, 0);
}

}  // namespace lists_tests

namespace lists_tests {

// The framework's add methods and its names that count list items from 1,
// and a node-view control reporting as the controls do.
TEST_F(Lists, SortedAddKeepsTextOrderAndTheNamesFromOneMatchTheIndexesFromZero) {
  Host h;
  vcont::CListBox box;
  box.Init(TRect{10, 10, 150, 80});
  h.body.Register(&box);
  box.SetAddMethod(vcont::amSorted);
  for (const char* t : {"delta", "Alfa", "charlie", "bravo"}) box.AddString(t);
  box.SetAddMethod(vcont::amAppend);
  box.AddString("aaa");
  std::vector<std::string> texts;
  for (std::int32_t i = 1; i <= box.Count(); ++i) texts.push_back(box.GetString(i));
  EXPECT_EQ((std::vector<std::string>{"Alfa", "bravo", "charlie", "delta", "aaa"}), texts);
  EXPECT_EQ(1, box.InsertString(1, "first"));
  EXPECT_EQ(box.Count(), box.InsertString(0, "last"));
  box.SetSelIndex(3);
  EXPECT_EQ(2, box.GetSel());
  EXPECT_EQ(3, box.GetSelIndex());
  box.DeleteIndex(1);  // the selection stays on its item
  EXPECT_EQ(2, box.GetSelIndex());
  EXPECT_EQ("bravo", box.GetString(2));
  box.SetSelIndex(99);
  EXPECT_EQ(0, box.GetSelIndex());
  EXPECT_EQ("", box.GetString(0));
  h.body.Forget(&box);
}

class CProbeControl : public vcont::CNodeViewControl {
 public:
  void Changed() { Notify(vcont::ncTextChanged); }
};

TEST_F(Lists, ANodeViewControlNotifiesItsReceiverAsTheSender) {
  Host h;
  CProbeControl control;
  control.Init(TRect{0, 0, 40, 20});
  NotifySink sink;
  control.Receiver = &sink;
  h.body.Register(&control);
  control.Changed();
  ASSERT_EQ(1u, sink.seen.size());
  EXPECT_EQ(vcont::ncTextChanged, sink.seen[0].first);
  EXPECT_EQ(&control, sink.seen[0].second);
  h.body.Forget(&control);
}

// The framework's colour lines, counted from 1: inserted, appended, found
// and changed at the selection, with texts cut at their highest index.
TEST_F(Lists, ColourLinesAreInsertedFoundAndChangedAtTheSelection) {
  Host h;
  vcont::CListBox box;
  box.Init(TRect{10, 10, 200, 90});
  h.body.Register(&box);
  EXPECT_EQ(box.GetLastIndex(), 0);
  EXPECT_EQ(box.AddColorString(255, "druhý"_cz, nullptr, 0x0000FF), 1);
  EXPECT_EQ(box.InsertColorString(255, "první"_cz, nullptr, 0x00FF00, 1), 1);
  EXPECT_EQ(box.InsertColorString(3, "třetí řádek"_cz, nullptr, 0xFF0000, 99), 3) << "outside: at the end";
  ASSERT_EQ(box.GetLastIndex(), 3);
  EXPECT_EQ(box.GetString(3), "třet"_cz) << "cut after the highest index";
  EXPECT_EQ(box.Item(0)->Color, 0x00FF00u);
  EXPECT_TRUE(box.Item(0)->Colored);
  EXPECT_EQ(box.FindString(255, "druhý"_cz), 2);
  EXPECT_EQ(box.FindString(255, "druh"), 0) << "only the whole text";
  char text[8] = "x";
  box.GetSelString(7, text);
  EXPECT_STREQ(text, "") << "no selection";
  box.SetSelString(255, "nic");
  box.SetSelColor(1);
  EXPECT_EQ(box.GetString(1), "první"_cz) << "nothing changes without a selection";
  box.SetSelIndex(2);
  box.GetSelString(3, text);
  EXPECT_EQ(std::string(text), "dru");
  vgr::TIcon icon = vstock::siconOpen;
  box.SetSelString(255, "jiný"_cz);
  box.SetSelIcon(icon);
  box.SetSelColor(0x123456);
  EXPECT_EQ(box.GetString(2), "jiný"_cz);
  EXPECT_EQ(box.Item(1)->Icon, icon);
  EXPECT_EQ(box.Item(1)->Color, 0x123456u);
  box.DeleteList();
  EXPECT_EQ(box.GetLastIndex(), 0);
  EXPECT_EQ(box.GetSelIndex(), 0);
  h.body.Forget(&box);
}

// A line paints its text in its colour, the selected one in the
// selection's; with the horizontal scroll bar Right moves the lines left
// as far as the widest one needs.
TEST_F(Lists, ColourLinesPaintInTheirColourAndScrollSideways) {
  Host h;
  vcont::CListBox box;
  box.Init(TRect{10, 10, 120, 70});
  h.body.Register(&box);
  constexpr vgr::TColor kRed = 0x0000FF;  // 0x00BBGGRR
  box.AddColorString(255, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", nullptr, kRed);
  box.AddColorString(255, "WWWW", nullptr, kRed);
  const auto redPixels = [&](std::int32_t line) {
    QImage image = vtest::WindowImage(&h.win);
    std::int32_t x = 0, y = 0;
    h.At(*box.Pane, x, y);
    const std::int32_t ih = box.Pane->ItemHeight();
    int n = 0;
    for (std::int32_t py = y + line * ih; py < y + (line + 1) * ih; ++py)
      for (std::int32_t px = x; px < x + box.Pane->Rect.w; ++px)
        if (image.pixelColor(px, py) == QColor(255, 0, 0)) ++n;
    return n;
  };
  EXPECT_GT(redPixels(1), 0);
  box.SetSelIndex(2);
  EXPECT_EQ(redPixels(1), 0) << "the selected line takes the selection's colours";
  box.SetHScroller(true);
  box.Pane->Select();
  const std::int32_t most = box.Pane->ContentWidth() - box.Pane->Rect.w;
  ASSERT_GT(most, 0);
  h.Key(vcore::VK_RIGHT);
  EXPECT_EQ(box.Pane->Left(), vcont::CListPane::kHStep);
  for (int i = 0; i < 100; ++i) h.Key(vcore::VK_RIGHT);
  EXPECT_EQ(box.Pane->Left(), most);
  h.Key(vcore::VK_LEFT);
  EXPECT_EQ(box.Pane->Left(), most - vcont::CListPane::kHStep);
  EXPECT_EQ(box.GetSelIndex(), 2) << "the keys scroll, not select";
  h.body.Forget(&box);
}

}  // namespace lists_tests
