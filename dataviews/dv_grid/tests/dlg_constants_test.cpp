// The constants and macros editor over a table view: lines added, changed
// and deleted go to the table's constants on OK (command 2505); a name
// already used, a changed name in "Opravit" and a macro with a bad token
// after its 80th character are refused with their messages; a string
// constant with an apostrophe comes back as the same text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "dv_grid/dlg_constants.h"
#include "dv_grid/dlg_functions.h"
#include "tableview_edit_fixture.h"

namespace dlg_constants_tests {

using TEditorStep = std::function<void(sw_dlg2::CAtomsEditor&)>;

class AtomsEditor : public dv_grid_edit::TableEdit {
 protected:
  // Opens the editor by the view's command and runs the steps in it; what
  // the message boxes said.
  std::string Edit(std::uint32_t command, std::vector<TEditorStep> steps) {
    testing::internal::CaptureStderr();
    const std::size_t ran =
        vtest::RunWithSteps<sw_dlg2::CAtomsEditor>([&] { CommandTo(*v_, command); }, std::move(steps));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_GT(ran, 0u);
    return said;
  }
  static void Fill(sw_dlg2::CAtomsEditor& e, const std::string& name, const std::string& value) {
    e.Name->SetText(name.c_str());
    e.Value->SetText(value.c_str());
  }
  static void Press(sw_dlg2::CAtomsEditor& e, vcont::CButton* b) { EXPECT_TRUE(vtest::ClickOn(e, *b)); }
  // The list's lines after the table's own constants (PI and E).
  static std::vector<std::string> Own(const sw_dlg2::CAtomsEditor& e) {
    std::vector<std::string> out;
    for (const std::string& l : e.Lines())
      if (l.rfind("PI =", 0) != 0 && l.rfind("E =", 0) != 0) out.push_back(l);
    return out;
  }
  static void SelectLine(sw_dlg2::CAtomsEditor& e, const std::string& start) {
    for (std::int32_t i = 1; i <= e.List->Count(); ++i)
      if (e.List->GetString(i).rfind(start, 0) == 0) e.List->SetSelIndex(i);
  }
  // A constant's value as the function list shows it.
  std::string Constant(const char* name) {
    const std::int32_t atom = v_->Expression.ownFrame.atoms.GetAtom(std::uint32_t(std::strlen(name) - 1), name);
    vtree::CAVLTreeElem* x = nullptr;
    vtree::CAVLTree& tree = v_->Expression.ownFrame.consts;
    for (bool ok = tree.GetFirst(x); ok && x != nullptr; ok = tree.GetNext(x, x)) {
      const auto& c = *static_cast<sw_expr::CConstTreeElem*>(x);
      if (atom < 0 || c.atom != std::uint32_t(atom)) continue;
      char text[256] = {}, err[81] = {};
      return sw_dlg2::SetTypeValue(80, err, 255, text, c.value) ? text : "(bad)";
    }
    return "(none)";
  }
};

TEST_F(AtomsEditor, LinesAddedChangedAndDeletedBecomeTheTablesConstants) {
  setenv("QK_MSGBOX_ANSWERS", "ok\nok\n", 1);
  const std::string said = Edit(dv_grid::cmConstants, {[&](sw_dlg2::CAtomsEditor& e) {
    Fill(e, "pi2", "3.5");
    Press(e, e.Add);
    Fill(e, "s", "'it''s'");
    Press(e, e.Add);
    // A name used already (upper case counts) and a changed name in place.
    Fill(e, "PI2", "1");
    Press(e, e.Add);
    SelectLine(e, "pi2 ");
    Fill(e, "x", "4");
    Press(e, e.Modify);
    EXPECT_EQ(Own(e), (std::vector<std::string>{"pi2 = 3.5", "s = 'it''s'"}));
    Fill(e, "pi2", "4");
    Press(e, e.Modify);
    EXPECT_EQ(Own(e), (std::vector<std::string>{"pi2 = 4", "s = 'it''s'"}));
    Press(e, e.OK);
  }});
  unsetenv("QK_MSGBOX_ANSWERS");
  // The log speaks UTF-8.
  EXPECT_NE(said.find("PI2\nJméno konstanty již existuje!"), std::string::npos) << said;
  EXPECT_NE(said.find("X\nNesouhlasí jméno konstanty!"), std::string::npos) << said;
  EXPECT_EQ(Constant("PI2"), "4");
  EXPECT_EQ(Constant("S"), "it's");
  // Opened again, the string reads back as the same line; deleting it
  // (the selected line, nothing marked) leaves PI2 alone.
  setenv("QK_MSGBOX_ANSWERS", "yes\n", 1);
  Edit(dv_grid::cmConstants, {[&](sw_dlg2::CAtomsEditor& e) {
    EXPECT_EQ(Own(e), (std::vector<std::string>{"PI2 = 4", "S = 'it''s'"}));
    SelectLine(e, "S ");
    Press(e, e.Delete);
    EXPECT_EQ(Own(e), (std::vector<std::string>{"PI2 = 4"}));
    Press(e, e.OK);
  }});
  unsetenv("QK_MSGBOX_ANSWERS");
  EXPECT_EQ(Constant("PI2"), "4");
  EXPECT_EQ(Constant("S"), "(none)");
  // Closing changes nothing.
  Edit(dv_grid::cmConstants, {[&](sw_dlg2::CAtomsEditor& e) {
    Fill(e, "q", "1");
    Press(e, e.Add);
    Press(e, e.Cancel);
  }});
  EXPECT_EQ(Constant("Q"), "(none)");
}

TEST_F(AtomsEditor, AMacroIsCheckedOverItsWholeTextNotItsFirstEightyCharacters) {
  // Eighty characters that make a good formula, then a bad token.
  std::string tail;
  for (int i = 0; i < 39; ++i) tail += "1+";
  tail += "11";
  ASSERT_EQ(tail.size(), 80u);
  setenv("QK_MSGBOX_ANSWERS", "ok\nok\n", 1);
  const std::string said = Edit(dv_grid::cmMacros, {[&](sw_dlg2::CAtomsEditor& e) {
    // Opened for the cursor cell, the value starts with its absolute name.
    EXPECT_EQ(e.Value->Text(), "$A$1");
    // (M1 would be a cell's name.)
    Fill(e, "jedna", "A1+1");
    Press(e, e.Add);
    Fill(e, "dve", tail + ")");
    Press(e, e.Add);
    Fill(e, "", "1");
    Press(e, e.Add);
    EXPECT_EQ(e.Lines().size(), 1u);
    Press(e, e.OK);
  }});
  unsetenv("QK_MSGBOX_ANSWERS");
  EXPECT_NE(said.find("Chybně zadané makro!"), std::string::npos) << said;
  EXPECT_NE(said.find("Není zadáno jméno makra!"), std::string::npos) << said;
  EXPECT_GE(v_->Expression.ownFrame.atoms.GetAtom(4, "JEDNA"), 0);
  EXPECT_LT(v_->Expression.ownFrame.atoms.GetAtom(2, "DVE"), 0);
}

// OK hands the owner a message event 2505 whose sender is the list box;
// its lines are the owner's to read while the editor is still open.
TEST_F(AtomsEditor, OKSendsTheOwnerMessage2505FromItsListBox) {
  struct TOwner : view::CEventHandler {
    std::vector<std::uint32_t> kinds, codes;
    std::vector<void*> senders;
    std::vector<std::string> lines;
    void ReceiveEvent(vcore::TEvent* e) override {
      kinds.push_back(e->Kind);
      codes.push_back(e->Code);
      senders.push_back(e->Data);
      if (e->Code == sw_dlg2::cmAtomsApply && e->Data != nullptr)
        lines = sw_dlg2::AtomLines(*static_cast<const vcont::CListBox*>(e->Data));
    }
  } owner;
  vcont::CListBox* list = nullptr;
  vtest::RunWithSteps<sw_dlg2::CAtomsEditor>(
      [&] {
        sw_dlg2::DoAtomsEditor(v_, &owner, &v_->Expression.ownFrame.consts, &v_->Expression,
                               sw_dlg2::amConstants, 1, 0, 0, 0, 0);
      },
      {[&](sw_dlg2::CAtomsEditor& e) {
        list = e.List;
        Fill(e, "q", "'a''b'");
        Press(e, e.Add);
        Press(e, e.OK);
      }});
  ASSERT_EQ(owner.codes, (std::vector<std::uint32_t>{sw_dlg2::cmAtomsApply}));
  EXPECT_EQ(owner.kinds[0], std::uint32_t(vcore::evBroadcast));
  EXPECT_EQ(owner.senders[0], static_cast<void*>(list));
  ASSERT_FALSE(owner.lines.empty());
  EXPECT_EQ(owner.lines.back(), "q = 'a''b'");
  // Closing sends nothing.
  owner.codes.clear();
  vtest::RunWithSteps<sw_dlg2::CAtomsEditor>(
      [&] {
        sw_dlg2::DoAtomsEditor(v_, &owner, &v_->Expression.ownFrame.consts, &v_->Expression,
                               sw_dlg2::amConstants, 1, 0, 0, 0, 0);
      },
      {[&](sw_dlg2::CAtomsEditor& e) { Press(e, e.Cancel); }});
  EXPECT_TRUE(owner.codes.empty());
}

}  // namespace dlg_constants_tests
