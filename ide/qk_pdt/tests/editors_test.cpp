// The cell editors of the number and string items, headless in a views
// owner: the count box limited to the range, the optional number's combo
// with the undefined entry, a typed value inside and outside the range, a
// refused variable store, and every editor destroyed with its area
// invalidated.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qk_pdt/containers.h"
#include "qk_pdt/items.h"
#include "qk_pdt/variables.h"
#include "rtbase/str.h"
#include "views/vcont.h"
#include "views/view.h"
#include "views/vview.h"
#include "recording_document.h"

namespace qk_pdt {
namespace editors_test {

// The editor's owner: remembers every area invalidated.
class COwner : public view::CNodeView {
 public:
  std::vector<vcore::TRect> invalidated;
  void InvalidateRect(const vcore::TRect& rect) override {
    invalidated.push_back(rect);
    view::CNodeView::InvalidateRect(rect);
  }
};

class Editors : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(view::Init_());
    owner_.Init(vcore::TRect{0, 0, 300, 100});
  }
  void TearDown() override { owner_.Done(); }

  // Opens the editor of value row 1, places it in the owner.
  view::CView* Open(CValueItem& item, CCellEditContext*& context) {
    DWORD index = 1;
    view::CView* editor = nullptr;
    item.CreateCellEditor(index, context, editor);
    EXPECT_EQ(0u, index);
    if (editor) {
      editor->NewRect(kCell);
      owner_.Register(editor);
    }
    return editor;
  }
  // Accepts the edit; the editor is gone and its area was invalidated.
  void Accept(CValueItem& item, CCellEditContext*& context) {
    owner_.invalidated.clear();
    item.AcceptCellEditor(context, true);
    EXPECT_EQ(nullptr, context->countBox);
    EXPECT_EQ(nullptr, context->comboBox);
    EXPECT_EQ(nullptr, context->editBox);
    // First by the item, before the editor is ended.
    ASSERT_GE(owner_.invalidated.size(), 1u);
    const vcore::TRect& r = owner_.invalidated[0];
    EXPECT_TRUE(r.x == kCell.x && r.y == kCell.y && r.w == kCell.w && r.h == kCell.h)
        << r.x << "," << r.y << " " << r.w << "x" << r.h;
    delete context;
    context = nullptr;
  }

  static constexpr vcore::TRect kCell{10, 20, 100, 20};
  COwner owner_;
};

CNumberItem* RangedNumber(const char* from, const char* to, DWORD value) {
  auto* n = new CNumberItem;
  n->SetAttribute(kwRangeFrom, vkNumber, DWORD(std::strlen(from)) - 1, from, nullptr);
  n->SetAttribute(kwRangeTo, vkNumber, DWORD(std::strlen(to)) - 1, to, nullptr);
  n->value = value;
  n->undefined = 0;
  return n;
}

TEST_F(Editors, CountBoxIsLimitedToTheRange) {
  CNumberItem* n = RangedNumber("5", "20", 7);
  CCellEditContext* context = nullptr;
  ASSERT_NE(nullptr, Open(*n, context));
  ASSERT_EQ(ekCountBox, context->editorKind);
  ASSERT_NE(nullptr, context->countBox);
  EXPECT_EQ(7, context->countBox->GetValue());
  EXPECT_EQ(5, context->countBox->Min);
  EXPECT_EQ(20, context->countBox->Max);
  context->countBox->SetValue(99);
  Accept(*n, context);
  EXPECT_EQ(20u, n->value);
  CValueItem* item = n;
  DisposeItem(item);
}

TEST_F(Editors, OptionalNumberComboWithTheUndefinedEntry) {
  CNumberItem* n = RangedNumber("1", "50", 0);
  n->SetAttribute(kwOptional, vkIdentifier, 7, "optional", nullptr);
  ASSERT_EQ(1, n->undefined);
  const std::string undefinedShown = n->undefinedText;

  // Shown undefined; choosing the entry again keeps it undefined.
  CCellEditContext* context = nullptr;
  ASSERT_NE(nullptr, Open(*n, context));
  ASSERT_EQ(ekComboBox, context->editorKind);
  ASSERT_EQ(1, context->comboBox->Count());
  EXPECT_EQ(undefinedShown, context->comboBox->GetText());
  context->comboBox->SetSel(0);
  Accept(*n, context);
  EXPECT_EQ(1, n->undefined);

  // Typing 17 within the range makes it 17.
  ASSERT_NE(nullptr, Open(*n, context));
  context->comboBox->SetText("17");
  Accept(*n, context);
  EXPECT_EQ(0, n->undefined);
  EXPECT_EQ(17u, n->value);

  // A value outside the range keeps the old one; the combo shows it.
  ASSERT_NE(nullptr, Open(*n, context));
  EXPECT_EQ("17", context->comboBox->GetText());
  context->comboBox->SetText("51");
  Accept(*n, context);
  EXPECT_EQ(17u, n->value);
  CValueItem* item = n;
  DisposeItem(item);
}

// The variable's document refuses the store once: the old value stays;
// the next store is accepted.
TEST_F(Editors, RefusedVariableStoreKeepsTheOldValue) {
  CRecordingDocument doc;
  CVarScope root;
  doc.root = &root;
  root.SetOwner(&doc);
  CNumberItem* n = RangedNumber("0", "100", 3);
  n->SetAttribute(kwId, vkIdentifier, 0, "v", &root);
  ASSERT_NE(nullptr, n->idBinding);
  doc.refuse = true;
  CCellEditContext* context = nullptr;
  ASSERT_NE(nullptr, Open(*n, context));
  context->countBox->SetValue(42);
  Accept(*n, context);
  EXPECT_EQ(3u, n->value);
  EXPECT_EQ(2, doc.announcements) << "the store and the rollback";
  ASSERT_NE(nullptr, Open(*n, context));
  context->countBox->SetValue(42);
  Accept(*n, context);
  EXPECT_EQ(42u, n->value);
  EXPECT_EQ(42u, root.FindVariable(0, "v")->value.Number());
  CValueItem* item = n;
  DisposeItem(item);
}

TEST_F(Editors, StringEditBoxKeepsItsText) {
  CStringItem s;
  rtbase::StrAssign(kTextHigh, s.value, 4, "first");
  s.undefined = 0;
  CCellEditContext* context = nullptr;
  ASSERT_NE(nullptr, Open(s, context));
  ASSERT_EQ(ekEditBox, context->editorKind);
  ASSERT_NE(nullptr, context->editBox);
  Accept(s, context);
  EXPECT_STREQ("first", s.value);
  s.Done();
}

}  // namespace editors_test
}  // namespace qk_pdt
