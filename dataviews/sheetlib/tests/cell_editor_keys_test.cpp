// Keys typed into a cell editor of a sheet in a real window: the value
// typed into an edit box, a count box or the field of an editable combo is
// taken on Enter and the editor opens on the next cell (Shift+Enter: the
// previous one); Enter in the last cell closes the editor with the value
// taken.
#include <cctype>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "test_sheet.h"
#include "views/vcont.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace sheetlib_test {
namespace {

// The kinds of editor, one per column.
enum EditorKind : DWORD { ekEditBox = 1, ekCountBox = 2, ekCombo = 3 };

// A sheet whose editors are real edit controls: an edit box in column 1, a
// count box in column 2 and an editable combo in column 3. A taken editor
// writes its text into the cell's text.
class EditingSheet : public TestSheet {
 public:
  qk::BOOLEAN DS_CreateCellEditor(DWORD t, DWORD r, DWORD c, view::CView*& editor) override {
    const std::string text = texts[{t, r, c}];
    const vcore::TRect rect{0, 0, 60, 18};
    if (c == ekEditBox) {
      auto* box = new vcont::CEditBox;
      box->Init(rect, 40, text.c_str());
      editor = box;
    } else if (c == ekCountBox) {
      auto* box = new vcont::CCountBox;
      box->Init(rect, 10, text.c_str());
      editor = box;
    } else {
      auto* combo = new vcont::CComboBox;
      combo->Init(rect);
      combo->AddString("one");
      combo->ListUpdated();
      combo->SetText(text.c_str());
      editor = combo;
    }
    return 1;
  }
  void DS_DoneCellEditor(DWORD t, DWORD r, DWORD c, view::CView*& editor, qk::BOOLEAN discard) override {
    doneEditors.push_back({r, discard});
    if (!discard) {
      if (auto* combo = dynamic_cast<vcont::CComboBox*>(editor)) texts[{t, r, c}] = combo->GetText();
      else if (auto* box = dynamic_cast<vcont::CEditBox*>(editor)) texts[{t, r, c}] = box->Text();
    }
    if (editor) {
      editor->Done();
      delete editor;
    }
    editor = nullptr;
  }
};

class SheetCellEditorKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    sheetlib::Init_();
    win_ = std::make_unique<vwin::CWindow>();
    win_->Init(vcore::TRect{10, 10, 420, 240}, vwin::wsTitle | vwin::wsFrame, "sheet");
    sheet_.reset(new EditingSheet);
    sheet_->Init(vcore::TRect{0, 0, 400, 200});
    sheet_->DescribeTable(kRoot, sheetlib::kNoHandle, sheetlib::tfDefault, sheetlib::kDefaultColor);
    for (const char* name : {"Text", "Count", "Choice"}) sheet_->Column(kRoot, name);
    sheet_->rows[kRoot] = 2;
    for (DWORD r = 1; r <= 2; ++r)
      for (DWORD c = 1; c <= 3; ++c) sheet_->Text(kRoot, r, c, "");
    sheet_->PrepareSheet();
    win_->Register(sheet_.get());
    bg_.RegisterFirst(win_.get());
    win_->Show();
    vtest::WindowImage(win_.get());  // what is pending is painted
  }
  void TearDown() override {
    sheet_.reset();  // the sheet ends first, with its editor
    win_->Done();
    win_.reset();
  }
  void Type(const std::string& text) {
    for (char ch : text)
      vtest::KeyPress(win_.get(), std::uint32_t(std::toupper(static_cast<unsigned char>(ch))),
                      static_cast<std::uint8_t>(ch));
  }
  void Enter(std::uint32_t modifiers = 0) { vtest::KeyPress(win_.get(), vcore::VK_RETURN, '\r', modifiers); }
  std::string Cell(DWORD r, DWORD c) { return sheet_->texts[{kRoot, r, c}]; }
  std::pair<DWORD, DWORD> Editing() const { return {sheet_->EditRow, sheet_->EditColumn}; }

  view::CBackground bg_;
  std::unique_ptr<vwin::CWindow> win_;
  std::unique_ptr<EditingSheet, SheetDeleter> sheet_;
};

TEST_F(SheetCellEditorKeys, EnterTakesTheTypedValueAndEditsTheNextCell) {
  sheet_->ShowCellEditor(kRoot, 1, 1);
  ASSERT_NE(sheet_->CellEditor, nullptr);
  // Through every kind of editor along the first row and into the second.
  struct Step {
    std::string typed;
    DWORD column;
    std::pair<DWORD, DWORD> next;
  };
  const Step steps[] = {{"abc", ekEditBox, {1, 2}}, {"42", ekCountBox, {1, 3}}, {"xy", ekCombo, {2, 1}}};
  // Each step's typing lands in the editor the step before opened.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.typed);
    ASSERT_EQ(Editing().second, s.column);
    Type(s.typed);
    Enter();
    EXPECT_EQ(Cell(1, s.column), s.typed);
    ASSERT_NE(sheet_->CellEditor, nullptr);
    EXPECT_EQ(Editing(), s.next);
    EXPECT_EQ(sheet_->GetSelRow(), s.next.first);
    EXPECT_EQ(sheet_->GetSelColumn(), s.next.second);
  }
  // Shift+Enter takes the value and goes back a cell.
  Type("back");
  Enter(vcore::kcShift);
  EXPECT_EQ(Cell(2, 1), "back");
  EXPECT_EQ(Editing(), (std::pair<DWORD, DWORD>{1, 3}));
  // None of the values was dropped.
  for (const auto& done : sheet_->doneEditors) EXPECT_EQ(done.second, 0u);
}

TEST_F(SheetCellEditorKeys, EnterInTheLastCellClosesTheEditorWithTheValueTaken) {
  sheet_->ShowCellEditor(kRoot, 2, 2);
  ASSERT_NE(sheet_->CellEditor, nullptr);
  sheet_->notEditable.insert({kRoot, 2, 3});
  Type("7");
  Enter();
  EXPECT_EQ(sheet_->CellEditor, nullptr);
  EXPECT_EQ(Cell(2, 2), "7");
  ASSERT_EQ(sheet_->doneEditors.size(), 1u);
  EXPECT_EQ(sheet_->doneEditors.back(), (std::pair<DWORD, DWORD>{2, 0}));
}

}  // namespace
}  // namespace sheetlib_test
