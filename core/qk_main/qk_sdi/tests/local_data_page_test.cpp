// The inspector's local data page and its sheets on the compiled fixture
// of the editors' test host: the frame made, pushed and released, "Smazat"
// on the active tab, the state of the tabs and sheets, the empty nameless
// section, new elements with their defaults, type changes and the initial
// value (a refused type keeps it), a long initial value kept whole by an
// unchanged edit, a column without an editor, and a constant added and
// applied.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden_files.h"
#include "inspector_suite.h"
#include "qk_comp/compiler.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/idtree.h"
#include "qk_ild/sheet.h"
#include "qk_ild_/ild_.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi/local_data_page.h"
#include "qk_sdiv/expression_box.h"
#include "utilkit/regscan.h"
#include "utilkit/storage_new.h"
#include "views/vcont.h"
#include "views/vtab.h"
#include "views/vtest.h"
#include "w32/codepage.h"
#include "w32/registry.h"

namespace {

using qk::DWORD;
using qk_ild::CAttributeTreeElem;
using qk_ild::CMultiAttributeSheet;
using qk_sdi::CInstrumentInspector;
using qk_sdi::CLocalDataEditor;

// The value type codes the tests look at.
constexpr DWORD kRealType = 10;

std::string Name(const qk_expr::CIdTreeElem* e) {
  return e && e->Id ? std::string(e->Id->Chars(), e->Id->length) : std::string();
}

// The column of an attribute in the sheet's table shown last (0: none).
DWORD ColumnOf(CMultiAttributeSheet* s, DWORD attribute) {
  vtree::CAVLTreeElem2* e = nullptr;
  for (bool ok = s->Columns.GetFirst1(e); ok && e; ok = s->Columns.GetNext1(e, e))
    if (static_cast<CAttributeTreeElem*>(e)->attribute == attribute) return static_cast<CAttributeTreeElem*>(e)->column;
  return 0;
}

// The text of a cell as the sheet shows it.
std::string Cell(CMultiAttributeSheet* s, DWORD table, DWORD row, DWORD attribute) {
  char text[8192] = "";
  DWORD colour = 0;
  s->DS_ReadRowData(table, row);
  s->DS_ReadDataString(table, row, ColumnOf(s, attribute), 8191, text, colour);
  return text;
}

void SetEditorText(view::CView* v, const std::string& text) {
  if (auto* box = dynamic_cast<qk_sdiv::CExpressionBox*>(v)) box->SetExpression(DWORD(text.size()), text.c_str());
  else if (auto* combo = dynamic_cast<vcont::CComboBox*>(v)) combo->SetText(text.c_str());
  else if (auto* edit = dynamic_cast<vcont::CEditBox*>(v)) edit->SetText(text.c_str());
  else ADD_FAILURE() << "no editor to type into";
}

// Edits a cell as the sheet's user does: the editor opened, the text
// typed (none: left as it was), the editor closed keeping the edit.
void Edit(CMultiAttributeSheet* s, DWORD table, DWORD row, DWORD attribute, const std::string* text) {
  view::CView* editor = nullptr;
  const DWORD column = ColumnOf(s, attribute);
  ASSERT_NE(0u, column);
  ASSERT_TRUE(s->DS_CreateCellEditor(table, row, column, editor));
  ASSERT_NE(nullptr, editor);
  if (text) SetEditorText(editor, *text);
  s->DS_DoneCellEditor(table, row, column, editor, false);
  EXPECT_EQ(nullptr, editor);
}

void Type(CMultiAttributeSheet* s, DWORD table, DWORD row, DWORD attribute, const std::string& text) {
  Edit(s, table, row, attribute, &text);
}

class LocalDataPage : public qk_edit_host::CInspectorSuite {
 protected:
  CLocalDataEditor* Enter(CInstrumentInspector* i) {
    if (!i || !i->ShowEditor(qk_sdi::ekLocalData)) return nullptr;
    return dynamic_cast<CLocalDataEditor*>(i->CurrentEditor);
  }
  static CMultiAttributeSheet* Sheet(CLocalDataEditor* page, qk_ild::TDataElementKind kind) {
    return page->Sheets[kind - 1];
  }
};

TEST_F(LocalDataPage, AnInstrumentWithoutLocalDataLeavesNoFrameAndGetsAnEmptyNamelessVarSection) {
  CInstrumentInspector* i = Open({"third"});
  CLocalDataEditor* page = Enter(i);
  ASSERT_NE(nullptr, page);
  ASSERT_NE(nullptr, i->LocalFrame);
  EXPECT_TRUE(i->InspectorState & qk_sdi::isFramePushed);
  EXPECT_EQ(i->LocalFrame, i->PCompiler->TopFrame());
  CMultiAttributeSheet* vars = Sheet(page, qk_ild::dekVariables);
  ASSERT_NE(nullptr, vars->Section);
  EXPECT_EQ("", Name(vars->Section));
  EXPECT_EQ(0u, vars->Section->Elements.count);
  EXPECT_EQ(1u, vars->DS_ReadRowsCount(qk_ild::ltScalars));
  EXPECT_EQ(qk_ild_::_AddNewRow, Cell(vars, qk_ild::ltScalars, 1, qk_ild::atType));
  qk_expr::CStackFrame* frame = i->LocalFrame;
  ASSERT_TRUE(i->ShowEditor(qk_sdi::ekProperties));
  EXPECT_EQ(nullptr, i->LocalFrame);
  EXPECT_FALSE(i->InspectorState & qk_sdi::isFramePushed);
  EXPECT_NE(frame, i->PCompiler->TopFrame());
}

TEST_F(LocalDataPage, DeleteActsOnTheActiveTabAndTheTabComesBack) {
  CInstrumentInspector* i = Open({"first"});
  CLocalDataEditor* page = Enter(i);
  ASSERT_NE(nullptr, page);
  CMultiAttributeSheet* constants = Sheet(page, qk_ild::dekConstants);
  CMultiAttributeSheet* vars = Sheet(page, qk_ild::dekVariables);
  EXPECT_EQ("step", Cell(constants, qk_ild::ltConstants, 1, 23));
  EXPECT_EQ("local_sum", Cell(vars, qk_ild::ltScalars, 1, 23));
  EXPECT_EQ(kRealType, static_cast<qk_expr::CDataElement*>(vars->Section->Slot(0))->Type);
  page->SelectTab(2);
  vars->SelCellNumber(1, 1);
  constants->SelCellNumber(1, 1);
  vcore::TEvent remove{vcore::evBroadcast, qk_sdi::cmDeleteLocalRow};
  page->ReceiveEvent(&remove);
  EXPECT_EQ(1u, vars->DS_ReadRowsCount(qk_ild::ltScalars));
  EXPECT_EQ(2u, constants->DS_ReadRowsCount(qk_ild::ltConstants));
  EXPECT_TRUE(page->IsEditorModified());
  // Left and entered again, the variables are the active tab, and every
  // sheet's settings were stored under the page's key.
  page->SelectTab(3);
  ASSERT_TRUE(i->ShowEditor(qk_sdi::ekProperties));
  page = Enter(i);
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(2, page->Tab->GetSelected());
  char key[qk_sdi::kRegistryPathHigh + 1] = "", classKey[qk_sdi::kRegistryPathHigh + 1] = "";
  i->GetRegistryPath(qk_sdi::kRegistryPathHigh, key, qk_sdi::kRegistryPathHigh, classKey);
  for (const char* sub : {"\\local data\\const", "\\local data\\var", "\\local data\\static"}) {
    const std::string k = std::string(key) + sub;
    vscan::CRegScannerA s;
    EXPECT_TRUE(s.Init(0, "", DWORD(k.size()), k.c_str(), w32::HKEY_CURRENT_USER)) << k;
    s.Done();
  }
}

// The sheets' applying and refusal reach the inspector's errors: applying
// clears them, the show command lists them, and a refusal has the
// inspector show them.
TEST_F(LocalDataPage, TheSheetsCommandsResetAndShowTheInspectorsErrors) {
  CInstrumentInspector* i = Open({"first"});
  CLocalDataEditor* page = Enter(i);
  ASSERT_NE(nullptr, page);
  ASSERT_NE(nullptr, i->ErrorList);
  const auto send = [&](std::uint32_t code) {
    vcore::TEvent e{vcore::evCommand, code};
    page->ReceiveEvent(&e);
    EXPECT_EQ(0u, e.Kind) << code << " is handled";
  };
  i->AddUpdateError(false, 0, 4, "step", 9, "Chyba dat");
  send(qk_sdi::cmShowErrors);
  EXPECT_GE(i->ErrorList->Count(), 1);
  send(qk_ild::cmValueApplying);
  EXPECT_EQ(nullptr, i->SourceMarks.Errors.first);
  EXPECT_EQ(0, i->ErrorList->Count());
  i->AddUpdateError(false, 0, 4, "step", 9, "Chyba dat");
  send(qk_ild::cmValueRefused);
  EXPECT_GE(i->ErrorList->Count(), 1);
}

TEST_F(LocalDataPage, TheArraysAddRowMakesANewArrayWithItsDefaults) {
  CInstrumentInspector* i = Open({"first"});
  CLocalDataEditor* page = Enter(i);
  ASSERT_NE(nullptr, page);
  CMultiAttributeSheet* vars = Sheet(page, qk_ild::dekVariables);
  page->SelectTab(2);
  ASSERT_TRUE(vars->ShowTable(qk_ild::ltArrays));
  ASSERT_EQ(1u, vars->DS_ReadRowsCount(qk_ild::ltArrays));
  view::CView* editor = nullptr;
  ASSERT_TRUE(vars->DS_CreateCellEditor(qk_ild::ltArrays, 1, ColumnOf(vars, qk_ild::atType), editor));
  vars->DS_DoneCellEditor(qk_ild::ltArrays, 1, ColumnOf(vars, qk_ild::atType), editor, true);
  ASSERT_EQ(2u, vars->DS_ReadRowsCount(qk_ild::ltArrays));
  qk_expr::CDataElement* made = nullptr;
  ASSERT_TRUE(vars->GetPDataElementOrder(qk_ild::ltArrays, 1, made));
  EXPECT_EQ("nová_1", w32::Cp1250ToUtf8(Cell(vars, qk_ild::ltArrays, 1, 23)));
  EXPECT_EQ("real", Cell(vars, qk_ild::ltArrays, 1, qk_ild::atType));
  EXPECT_EQ("0", Cell(vars, qk_ild::ltArrays, 1, qk_ild::atInitialValue));
  EXPECT_EQ("0", Cell(vars, qk_ild::ltArrays, 1, qk_ild::atLowIndex));
  EXPECT_EQ("0", Cell(vars, qk_ild::ltArrays, 1, qk_ild::atHighIndex));
  EXPECT_FALSE(vars->DataSaved());
  // The next one takes the next number.
  ASSERT_TRUE(vars->DS_AppendRow(qk_ild::ltArrays));
  ASSERT_TRUE(vars->GetPDataElementOrder(qk_ild::ltArrays, 2, made));
  EXPECT_EQ("nová_2", w32::Cp1250ToUtf8(Cell(vars, qk_ild::ltArrays, 2, 23)));
}

TEST_F(LocalDataPage, ATypeChangeKeepsOrResetsTheInitialValueAndARefusedTypeKeepsIt) {
  CInstrumentInspector* i = Open({"first"});
  CLocalDataEditor* page = Enter(i);
  ASSERT_NE(nullptr, page);
  CMultiAttributeSheet* vars = Sheet(page, qk_ild::dekVariables);
  const DWORD t = qk_ild::ltScalars;
  Type(vars, t, 1, qk_ild::atInitialValue, "5");
  ASSERT_EQ("5", Cell(vars, t, 1, qk_ild::atInitialValue));
  // real -> integer: the value fits the new type and stays.
  Type(vars, t, 1, qk_ild::atType, "integer");
  EXPECT_EQ("integer", Cell(vars, t, 1, qk_ild::atType));
  EXPECT_EQ("5", Cell(vars, t, 1, qk_ild::atInitialValue));
  // A type the element refuses: the type and the initial value stay.
  Type(vars, t, 1, qk_ild::atType, "no_such_type");
  EXPECT_EQ("integer", Cell(vars, t, 1, qk_ild::atType));
  EXPECT_EQ("5", Cell(vars, t, 1, qk_ild::atInitialValue));
  // -> string: the number does not fit and goes.
  Type(vars, t, 1, qk_ild::atType, "string");
  EXPECT_EQ("string", Cell(vars, t, 1, qk_ild::atType));
  EXPECT_EQ("", Cell(vars, t, 1, qk_ild::atInitialValue));
}

TEST_F(LocalDataPage, ALongInitialValueLeftUnchangedInTheEditorStaysWhole) {
  CInstrumentInspector* i = Open({"first"});
  CLocalDataEditor* page = Enter(i);
  ASSERT_NE(nullptr, page);
  CMultiAttributeSheet* vars = Sheet(page, qk_ild::dekVariables);
  const DWORD t = qk_ild::ltScalars;
  std::string expression = "1";
  while (expression.size() < 600) expression += " + 1";
  Type(vars, t, 1, qk_ild::atInitialValue, expression);
  ASSERT_EQ(expression, Cell(vars, t, 1, qk_ild::atInitialValue));
  vars->SetSaved(true);
  Edit(vars, t, 1, qk_ild::atInitialValue, nullptr);
  EXPECT_EQ(expression, Cell(vars, t, 1, qk_ild::atInitialValue));
  EXPECT_TRUE(vars->DataSaved());
}

TEST_F(LocalDataPage, AColumnWithoutAnEditorOpensNothing) {
  CInstrumentInspector* i = Open({"first"});
  CLocalDataEditor* page = Enter(i);
  ASSERT_NE(nullptr, page);
  CMultiAttributeSheet* constants = Sheet(page, qk_ild::dekConstants);
  // The comment column made one that takes no edit.
  const DWORD column = ColumnOf(constants, 28);
  ASSERT_NE(0u, column);
  constants->ColumnNode(column)->flags |= qk_ild::afNoEditor;
  view::CView* editor = nullptr;
  EXPECT_FALSE(constants->DS_CreateCellEditor(qk_ild::ltConstants, 1, column, editor));
  EXPECT_EQ(nullptr, editor);
  // Its cells show the grey cross (the row of "step"; the adding row none).
  page->SelectTab(1);
  ASSERT_TRUE(constants->CreateTableColumnsList(qk_ild::ltConstants));
  const vcore::TRect was = i->Rect;
  i->NewRect(vcore::TRect{was.x, was.y, 640, 300});
  i->InvalidateView();
  ExpectGolden("editors/local_data_cross", vtest::WindowImage(i), 0, 0.03);
  i->NewRect(was);
  constants->ColumnNode(column)->flags &= ~qk_ild::afNoEditor;
  EXPECT_TRUE(constants->DS_CreateCellEditor(qk_ild::ltConstants, 1, column, editor));
  constants->DS_DoneCellEditor(qk_ild::ltConstants, 1, column, editor, true);
}

TEST_F(LocalDataPage, AConstantAddedAndAppliedReachesTheModule) {
  CInstrumentInspector* i = Open({"first"});
  CLocalDataEditor* page = Enter(i);
  ASSERT_NE(nullptr, page);
  CMultiAttributeSheet* constants = Sheet(page, qk_ild::dekConstants);
  ASSERT_TRUE(constants->DS_AppendRow(qk_ild::ltConstants));
  Type(constants, qk_ild::ltConstants, 2, qk_ild::atInitialValue, "42");
  vcore::TEvent f12{vcore::evKeyDown, vcore::MakeKeyCode(vcore::VK_F12, 0)};
  i->ReceiveEvent(&f12);
  ASSERT_TRUE(i->ErrorList);
  EXPECT_EQ(0, i->ErrorList->Count()) << w32::Cp1250ToUtf8(i->ErrorList->GetString(1).c_str());
  ASSERT_TRUE(i->ShowEditor(qk_sdi::ekProperties));
  std::string section, why;
  std::vector<qk_edit_host::TMessage> messages;
  ASSERT_TRUE(qk_edit_host::WrittenBackSection(*host, "first", section, messages, why)) << why;
  EXPECT_TRUE(messages.empty());
  const std::string text = w32::Cp1250ToUtf8(section);
  EXPECT_NE(std::string::npos, text.find("nová_1 = 42;")) << text;
  EXPECT_NE(std::string::npos, text.find("step = 2;")) << text;
}

}  // namespace

// A program of its own: the host starts the core once for the process.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
