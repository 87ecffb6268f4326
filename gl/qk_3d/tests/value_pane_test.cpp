// The axis value edit pane and the group descriptions: a pane loaded from
// each form of a compiled section, its table by mode, the row operations,
// the cell editors storing (and a cancel keeping) their edits, what it
// writes back with the places of its texts for compile errors; and the
// groups' items described to the source writer and read back the same.
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cube_section.h"
#include "pane_sheet.h"
#include "qk_3d/instrument.h"
#include "qk_3de/value_pane.h"
#include "qk_desc/enumerators.h"
#include "qk_expr/source_buffer.h"
#include "qk_sdiv/expression_box.h"
#include "section_compiler.h"
#include "test_host.h"
#include "testcube.h"
#include "sheetlib/sheetview.h"
#include "views/vcont.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace {

using qk3d_test::CTestCube;
using qk_3de::CValueEditPane;

using CKeptSource = qk3d_test::CKeptSource;

// An enumerator writing into a kept source; the inspector's purpose on
// request, with every pane row it is handed.
class CPaneEnumerator : public qk_desc::CPropertiesEnumerator {
 public:
  CKeptSource* Out = nullptr;
  bool Inspector = false;
  std::vector<view::CView*> Panes;
  std::vector<qk_desc::TSyntaxToken> Tokens;
  std::string Lines;
  qk::DWORD GetEnumeratorPurpose() override { return Inspector ? qk_desc::epInspector : 0; }
  void Rule(qk_desc::TSyntaxToken token, qk::DWORD, qk::DWORD, const char*, qk::DWORD, const char*, std::uint64_t,
            qk_desc::TExclusiveAttributes, qk::DWORD, const char*, view::CView* pane) override {
    Tokens.push_back(token);
    if (pane != nullptr) Panes.push_back(pane);
  }
  void AddText(const char* text, qk::DWORD length) override {
    Lines.append(text, length);
    if (Out != nullptr) Out->StoreTextBlock(text, length);
  }
};

class AxisPane : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(qk3d_test::StartCubeHost(host_, error)) << error;
  }
  void TearDown() override {
    for (CValueEditPane* p : panes_) {
      p->Done();
      delete p;
    }
    // The instruments go before their plug-in is unloaded.
    compilers_.clear();
    host_.Stop();
  }

  // The pane of the cube's x translation written "x = form;".
  CValueEditPane* PaneOf(const std::string& form) {
    compilers_.push_back(std::make_unique<vi_basic_test::CSectionCompiler>());
    vi_basic_test::CSectionCompiler& c_ = *compilers_.back();
    if (!c_.Compile(qk3d_test::CubeApp("    group item name = 'cube'; translate x = " + form +
                            "; end_translate; end_item; end_group;")) ||
        !c_.Errors.empty())
      return nullptr;
    cube_ = static_cast<CTestCube*>(c_.Instrument("scene"));
    if (cube_ == nullptr || cube_->ExprList.first == nullptr) return nullptr;
    CPaneEnumerator e;
    e.Inspector = true;
    qk_3de::DescribeAxisValue(&e, 0, "x", 0, "", cube_,
                              static_cast<qk_3d::CExprListElem*>(cube_->ExprList.first)->Values[0]);
    if (e.Panes.size() != 1 || e.Tokens != std::vector<qk_desc::TSyntaxToken>{qk_desc::stSheetPane}) return nullptr;
    auto* pane = dynamic_cast<CValueEditPane*>(e.Panes[0]);
    if (pane != nullptr) {
      panes_.push_back(pane);
      pane->TableHandle = 7;
    }
    return pane;
  }

  std::string Cell(CValueEditPane* p, qk::DWORD row, qk::DWORD column) {
    char text[256] = "";
    vgr::TIcon icon = nullptr;
    vgr::HFONT font = nullptr;
    vgr::TColor ink = 0, paper = 0;
    if (!p->DS_ReadCellData(p->TableHandle, row, column, sizeof text - 1, text, icon, font, ink, paper)) return "-";
    return text;
  }

  // What the pane writes, with its spans counted in the kept source.
  std::string Written(CValueEditPane* p, CKeptSource& out) {
    CPaneEnumerator e;
    e.Out = &out;
    vi_basic_test::CSectionCompiler& c_ = *compilers_.back();
    qk_expr::CSourceTextBuffer* was = c_.PSourceText;
    c_.PSourceText = &out;
    p->PrepareWriteSelf(0, &c_, &e, nullptr);
    p->WriteSelf(&e);
    c_.PSourceText = was;
    return e.Lines;
  }

  vi_basic_test::CTestHost host_;
  std::vector<std::unique_ptr<vi_basic_test::CSectionCompiler>> compilers_;
  CTestCube* cube_ = nullptr;
  std::vector<CValueEditPane*> panes_;
};

TEST_F(AxisPane, EachFormLoadsItsModeTextsAndRowsIntoItsTable) {
  CValueEditPane* e = PaneOf("2 * 3.5");
  ASSERT_NE(e, nullptr) << compilers_.back()->FirstMessage();
  EXPECT_EQ(e->Mode, qk_3de::pmExpression);
  EXPECT_EQ(e->EntryName, "x");
  EXPECT_EQ(e->DS_ReadRowsCount(e->TableHandle), 2u);
  EXPECT_EQ(Cell(e, 1, 2), "expression");
  EXPECT_EQ(Cell(e, 2, 1), "source");
  EXPECT_EQ(Cell(e, 2, 2), "2 * 3.5");
  EXPECT_EQ(Cell(e, 2, 3), "Výraz"_cz);

  CValueEditPane* l = PaneOf("limit_interpolator { source = 4; lowmap = 0, 10; highmap = 100, 20; }");
  ASSERT_NE(l, nullptr) << compilers_.back()->FirstMessage();
  EXPECT_EQ(l->Mode, qk_3de::pmLimitInterpolator);
  EXPECT_EQ(l->DS_ReadRowsCount(l->TableHandle), 4u);
  const std::vector<std::vector<std::string>> limitRows = {
      {"Způsob vyhodnocení"_cz, "limit_interpolator", "x x x", "Způsob vyhodnocení"_cz},
      {"source", "4", "x x x", "Výraz"_cz},
      {"lowmap", "0", "10", "Mapování dolního limitu"_cz},
      {"highmap", "100", "20", "Mapování horního limitu"_cz},
  };
  for (qk::DWORD r = 0; r < 4; ++r)
    for (qk::DWORD col = 0; col < 4; ++col) EXPECT_EQ(Cell(l, r + 1, col + 1), limitRows[r][col]) << r + 1 << col + 1;

  CValueEditPane* v = PaneOf("value_interpolator { source = 1.5; map = 0, 0; map = 1, 10.25; }");
  ASSERT_NE(v, nullptr) << compilers_.back()->FirstMessage();
  EXPECT_EQ(v->Mode, qk_3de::pmValueInterpolator);
  EXPECT_EQ(v->DS_ReadRowsCount(v->TableHandle), 4u);
  EXPECT_EQ(Cell(v, 4, 1), "map (2)");
  EXPECT_EQ(Cell(v, 4, 2), "1");
  EXPECT_EQ(Cell(v, 4, 3), "10.25");
  EXPECT_EQ(Cell(v, 4, 4), "Mapování hodnot"_cz);
  EXPECT_FALSE(v->IsModified());
  // Only the value cells take an editor.
  EXPECT_TRUE(v->DS_EditableCell(v->TableHandle, 1, 2));
  EXPECT_FALSE(v->DS_EditableCell(v->TableHandle, 1, 3));
  EXPECT_FALSE(v->DS_EditableCell(v->TableHandle, 2, 3));
  EXPECT_TRUE(v->DS_EditableCell(v->TableHandle, 3, 3));
  EXPECT_FALSE(v->DS_EditableCell(v->TableHandle, 5, 2));
}

TEST_F(AxisPane, AnInsertedRowComesFirstAndSwitchingModesKeepsTheOtherModesTextsAndRows) {
  CValueEditPane* p = PaneOf("value_interpolator { source = 1.5; map = 1, 10; map = 2, 20; }");
  ASSERT_NE(p, nullptr) << compilers_.back()->FirstMessage();
  EXPECT_FALSE(p->DS_InsertRowNumber(p->TableHandle, 2));
  EXPECT_FALSE(p->DS_InsertRowNumber(p->TableHandle, 6));
  EXPECT_FALSE(p->IsModified());
  ASSERT_TRUE(p->DS_InsertRowNumber(p->TableHandle, 3));
  EXPECT_TRUE(p->IsModified());
  ASSERT_EQ(p->MapRows.size(), 3u);
  EXPECT_EQ(Cell(p, 3, 2), "0");
  EXPECT_EQ(Cell(p, 4, 2), "1");
  EXPECT_TRUE(p->MapRows[0].Modified);
  EXPECT_FALSE(p->MapRows[1].Modified);

  // To the expression form and back: the rows come back with the mode.
  p->Mode = qk_3de::pmExpression;
  EXPECT_EQ(p->DS_ReadRowsCount(p->TableHandle), 2u);
  EXPECT_FALSE(p->DS_AppendRow(p->TableHandle));
  EXPECT_EQ(Cell(p, 3, 2), "-");
  p->Mode = qk_3de::pmLimitInterpolator;
  p->LowInText = "0";
  p->Mode = qk_3de::pmValueInterpolator;
  EXPECT_EQ(p->DS_ReadRowsCount(p->TableHandle), 5u);
  EXPECT_EQ(Cell(p, 5, 3), "20");
  p->Mode = qk_3de::pmLimitInterpolator;
  EXPECT_EQ(Cell(p, 3, 2), "0");
  EXPECT_EQ(Cell(p, 2, 2), "1.5");
}

TEST_F(AxisPane, DeletingARowIsAChangeWrittenBack) {
  CValueEditPane* p = PaneOf("value_interpolator { source = 1.5; map = 1, 10; map = 2, 20; }");
  ASSERT_NE(p, nullptr) << compilers_.back()->FirstMessage();
  EXPECT_FALSE(p->DS_DeleteRowNumber(p->TableHandle, 2));
  EXPECT_FALSE(p->DS_DeleteRowNumber(p->TableHandle, 5));
  EXPECT_FALSE(p->IsModified());
  ASSERT_TRUE(p->DS_DeleteRowNumber(p->TableHandle, 3));
  EXPECT_TRUE(p->IsModified());
  CKeptSource out;
  const std::string text = Written(p, out);
  EXPECT_EQ(text.find("map = 1,"), std::string::npos) << text;
  EXPECT_NE(text.find("map = 2, 20;"), std::string::npos) << text;
}

// The filler cells of the limit and table forms: a selected one takes
// the paper of the selection's context, by whether the sheet has the
// focus; the expression form paints none.
TEST_F(AxisPane, ASelectedFillerCellTakesThePaperOfTheSelectionContext) {
  CValueEditPane* p = PaneOf("limit_interpolator { source = 4; lowmap = 0, 10; highmap = 100, 20; }");
  ASSERT_NE(p, nullptr) << compilers_.back()->FirstMessage();
  sheetlib::CSheetView sheet;
  p->SheetView = &sheet;
  // The two stock contexts with papers of their own for the test.
  struct TPaper {
    vgr::TGContext* Context;
    vgr::TColor Was;
    ~TPaper() { Context->PaperColor = Was; }
  } focusedPaper{vcore::GCArray(13), vcore::GCArray(13)->PaperColor},
      unfocusedPaper{vcore::GCArray(18), vcore::GCArray(18)->PaperColor};
  focusedPaper.Context->PaperColor = 0x0000C0;
  unfocusedPaper.Context->PaperColor = 0xC00000;
  const vgr::TColor focused = p->GetPGContext(13)->PaperColor, unfocused = p->GetPGContext(18)->PaperColor;
  ASSERT_NE(focused, unfocused);
  auto paint = [&](bool selected, bool sheetFocused) {
    if (sheetFocused) sheet.State |= view::sfSelected;
    else sheet.State &= ~view::sfSelected;
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(0xFF00FF00u);
    vgr::InitDeviceGC(&image);
    vgr::GetPGraphicsContext()->PaperColor = 0x123456;
    const bool painted = p->DS_PaintCell(p->TableHandle, 1, 3, vcore::TRect{0, 0, 40, 20}, selected);
    vgr::DoneDeviceGC();
    EXPECT_TRUE(painted);
    return vgr::TColor(image.pixel(1, 1) & 0xFFFFFFu);
  };
  const auto rgb = [](vgr::TColor c) { return vgr::TColor(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF)); };
  EXPECT_EQ(paint(true, true), rgb(focused));
  EXPECT_EQ(paint(true, false), rgb(unfocused));
  EXPECT_EQ(paint(false, true), rgb(0x123456));
  p->SheetView = nullptr;
  p->Mode = qk_3de::pmExpression;
  QImage image(40, 20, QImage::Format_RGB32);
  vgr::InitDeviceGC(&image);
  EXPECT_FALSE(p->DS_PaintCell(p->TableHandle, 1, 3, vcore::TRect{0, 0, 40, 20}, true));
  vgr::DoneDeviceGC();
}

TEST_F(AxisPane, EditorsStoreTheirContentAndACancelKeepsWhatTheCellHeld) {
  CValueEditPane* p = PaneOf("value_interpolator { source = 1.5; map = 1, 10; }");
  ASSERT_NE(p, nullptr) << compilers_.back()->FirstMessage();
  const qk::DWORD t = p->TableHandle;

  // The source cell: an expression box with the text.
  view::CView* editor = nullptr;
  ASSERT_TRUE(p->DS_CreateCellEditor(t, 2, 2, editor));
  auto* box = dynamic_cast<qk_sdiv::CExpressionBox*>(editor);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Text(), "1.5");
  box->SetExpression(6, "2 + 2");
  p->DS_DoneCellEditor(t, 2, 2, editor, true);
  EXPECT_EQ(editor, nullptr);
  EXPECT_EQ(*p->SourceText, "1.5");
  EXPECT_FALSE(p->SourceModified);
  EXPECT_FALSE(p->IsModified());
  ASSERT_TRUE(p->DS_CreateCellEditor(t, 2, 2, editor));
  static_cast<qk_sdiv::CExpressionBox*>(editor)->SetExpression(6, "2 + 2");
  p->DS_DoneCellEditor(t, 2, 2, editor, false);
  EXPECT_EQ(*p->SourceText, "2 + 2");
  EXPECT_TRUE(p->SourceModified);
  EXPECT_TRUE(p->IsModified());

  // A map value: a real spin box.
  ASSERT_TRUE(p->DS_CreateCellEditor(t, 3, 3, editor));
  auto* spin = dynamic_cast<vcont::CRealCountBox*>(editor);
  ASSERT_NE(spin, nullptr);
  EXPECT_DOUBLE_EQ(spin->GetValue(), 10);
  spin->SetValue(12.5);
  p->DS_DoneCellEditor(t, 3, 3, editor, true);
  EXPECT_DOUBLE_EQ(p->MapRows[0].Value, 10);
  EXPECT_FALSE(p->MapRows[0].Modified);
  ASSERT_TRUE(p->DS_CreateCellEditor(t, 3, 3, editor));
  static_cast<vcont::CRealCountBox*>(editor)->SetValue(12.5);
  p->DS_DoneCellEditor(t, 3, 3, editor, false);
  EXPECT_DOUBLE_EQ(p->MapRows[0].Value, 12.5);
  EXPECT_TRUE(p->MapRows[0].Modified);

  // The mode: a combo box of the three forms.
  ASSERT_TRUE(p->DS_CreateCellEditor(t, 1, 2, editor));
  auto* combo = dynamic_cast<vcont::CComboBox*>(editor);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->Count(), 3);
  EXPECT_EQ(combo->GetSelIndex(), 3);
  combo->SetSelIndex(1);
  p->DS_DoneCellEditor(t, 1, 2, editor, true);
  EXPECT_EQ(p->Mode, qk_3de::pmValueInterpolator);
  ASSERT_TRUE(p->DS_CreateCellEditor(t, 1, 2, editor));
  static_cast<vcont::CComboBox*>(editor)->SetSelIndex(1);
  p->DS_DoneCellEditor(t, 1, 2, editor, false);
  EXPECT_EQ(p->Mode, qk_3de::pmExpression);
  EXPECT_TRUE(p->ModeModified);
}

TEST_F(AxisPane, DefinedByModeAndWrittenWithTheSpansThatPlaceCompileErrors) {
  CValueEditPane* p = PaneOf("limit_interpolator { source = 4; lowmap = 0, 10; highmap = 100, 20; }");
  ASSERT_NE(p, nullptr) << compilers_.back()->FirstMessage();
  CKeptSource out;
  std::string text = Written(p, out);
  // The enumerator is not human-readable: each whole line comes after an
  // empty one.
  for (std::size_t at; (at = text.find("\r\n\r\n")) != std::string::npos;) text.erase(at, 2);
  if (text.rfind("\r\n", 0) == 0) text.erase(0, 2);
  EXPECT_EQ(text, "x = limit_interpolator {\r\n  source = 4;\r\n  lowmap = 0, 10;\r\n  highmap = 100, 20;\r\n};\r\n")
      << text;
  // Each text's place in the source, then its cell.
  struct TPlace {
    const char* Text;
    qk::DWORD Row, Column;
  };
  const TPlace places[] = {{"4;", 2, 2}, {"0, ", 3, 2}, {"10;", 3, 3}, {"100, ", 4, 2}, {"20;", 4, 3}};
  for (const TPlace& k : places) {
    SCOPED_TRACE(k.Text);
    const qk::DWORD at = qk::DWORD(out.Text.find(k.Text));
    ASSERT_NE(at, qk::DWORD(std::string::npos));
    qk::DWORD table = 0, row = 0, column = 0;
    p->GetErrorCell(at, table, row, column);
    EXPECT_EQ(table, p->TableHandle);
    EXPECT_EQ(row, k.Row);
    EXPECT_EQ(column, k.Column);
  }
  qk::DWORD table = 0, row = 9, column = 9;
  p->GetErrorCell(0, table, row, column);
  EXPECT_EQ(table, qk_sdi::kNoTableHandle);
  EXPECT_EQ(row, 0u);
  // An error marks its cell; a warning marks nothing; clearing unmarks.
  p->AddError(qk::DWORD(out.Text.find("10;")), true);
  EXPECT_FALSE(p->LowOutError);
  p->AddError(qk::DWORD(out.Text.find("10;")), false);
  EXPECT_TRUE(p->LowOutError);
  EXPECT_FALSE(p->LowInError);
  p->ClearErrors();
  EXPECT_FALSE(p->LowOutError);

  // Defined: an expression with a text; limits with any text; a table
  // with a source (even empty) or a row.
  struct TDefined {
    qk::DWORD Mode;
    std::optional<std::string> Source, LowIn;
    bool Row, Defined;
  };
  const TDefined cases[] = {
      {qk_3de::pmExpression, "", std::nullopt, false, false},
      {qk_3de::pmExpression, "1", std::nullopt, false, true},
      {qk_3de::pmLimitInterpolator, std::nullopt, "2", false, true},
      {qk_3de::pmLimitInterpolator, "", "", false, false},
      {qk_3de::pmValueInterpolator, "", std::nullopt, false, true},
      {qk_3de::pmValueInterpolator, std::nullopt, std::nullopt, true, true},
      {qk_3de::pmValueInterpolator, std::nullopt, "2", false, false},
  };
  for (const TDefined& k : cases) {
    CValueEditPane q;
    q.Mode = k.Mode;
    q.SourceText = k.Source;
    q.LowInText = k.LowIn;
    if (k.Row) q.MapRows.push_back({});
    EXPECT_EQ(bool(q.IsDefined()), k.Defined) << k.Mode;
    CKeptSource none;
    EXPECT_EQ(Written(&q, none).empty(), !k.Defined) << k.Mode;
  }
}

TEST_F(AxisPane, ChoosingAnotherModeRebuildsTheTableAndKeepsTheEditorOnTheModeCell) {
  CValueEditPane* p = PaneOf("value_interpolator { source = 1.5; map = 1, 10; map = 2, 20; }");
  ASSERT_NE(p, nullptr) << compilers_.back()->FirstMessage();
  constexpr qk::DWORD kRoot = 1;
  vwin::CWindow win;
  auto* sheet = qk3d_test::ShowInSheet(win, vcore::TRect{10, 10, 520, 240}, p, kRoot);
  ASSERT_EQ(p->TableHandle, kRoot);
  // The value table: four columns and its append row.
  EXPECT_EQ(sheet->GetTableColumns(kRoot), 4u);
  EXPECT_EQ(sheet->GetTableRows(kRoot), 5u);

  ASSERT_TRUE(sheet->SelTableCell(kRoot, 1, 2));
  sheet->ShowCellEditor(kRoot, 1, 2);
  auto* combo = dynamic_cast<vcont::CComboBox*>(sheet->CellEditor);
  ASSERT_NE(combo, nullptr);
  combo->SetSelIndex(1);
  vcont::SendNotification(p, combo, vcont::ncSelectionConfirmed);
  // The rebuild waits for its message: the combo box is still running.
  EXPECT_EQ(sheet->CellEditor, combo);
  ASSERT_TRUE(vtest::PumpUntil([&] { return sheet->GetTableColumns(kRoot) == 3; }));
  EXPECT_EQ(p->Mode, qk_3de::pmExpression);
  EXPECT_TRUE(p->ModeModified);
  EXPECT_EQ(sheet->GetTableRows(kRoot), 2u);
  EXPECT_NE(sheet->CellEditor, nullptr);
  EXPECT_EQ(sheet->EditRow, 1u);

  // Back to the table: its rows are there again.
  combo = dynamic_cast<vcont::CComboBox*>(sheet->CellEditor);
  ASSERT_NE(combo, nullptr);
  combo->SetSelIndex(3);
  vcont::SendNotification(p, combo, vcont::ncSelectionConfirmed);
  ASSERT_TRUE(vtest::PumpUntil([&] { return sheet->GetTableColumns(kRoot) == 4; }));
  EXPECT_EQ(sheet->GetTableRows(kRoot), 5u);
  EXPECT_EQ(Cell(p, 4, 3), "20");
  sheet->HideCellEditor(true);
  p->DeletePeerWindow();
  win.Done();
}

// The group section as the inspector gets it: one item per scene group in
// the handle table's order, each with its alias text, defined only where
// a group item names the group; an axis row always carries a pane.
class CItemsEnumerator : public qk_desc::CPropertiesEnumerator {
 public:
  struct TItem {
    qk_desc::TSyntaxToken Token;
    qk::DWORD Part;
    std::string Text, Edit;
    std::uint64_t Attributes;
    bool Pane;
  };
  std::vector<TItem> Items;
  std::vector<view::CView*> Panes;
  qk::DWORD GetEnumeratorPurpose() override { return qk_desc::epInspector; }
  bool Undefined() override { return true; }
  void Rule(qk_desc::TSyntaxToken token, qk::DWORD part, qk::DWORD textHigh, const char* text, qk::DWORD,
            const char*, std::uint64_t attributes, qk_desc::TExclusiveAttributes, qk::DWORD editHigh,
            const char* edit, view::CView* pane) override {
    Items.push_back({token, part, std::string(text, ::strnlen(text, textHigh + 1)),
                     std::string(edit, ::strnlen(edit, editHigh + 1)), attributes, pane != nullptr});
    if (pane != nullptr) Panes.push_back(pane);
  }
};

TEST_F(AxisPane, TheGroupSectionListsEveryGroupAndItsItemUnderTheCursor) {
  compilers_.push_back(std::make_unique<vi_basic_test::CSectionCompiler>());
  vi_basic_test::CSectionCompiler& c = *compilers_.back();
  ASSERT_TRUE(c.Compile(qk3d_test::CubeApp("    boxes = 2;\n    group item name = 'box2';"
                                           " rotate angle_init = 5; end_rotate; end_item; end_group;")))
      << c.FirstMessage();
  auto* cube = static_cast<CTestCube*>(c.Instrument("scene"));
  ASSERT_NE(cube, nullptr);
  CItemsEnumerator e;
  cube->DescribeProperties(4098, &e);
  std::vector<std::string> edits;
  std::vector<bool> defined;
  for (const auto& i : e.Items) {
    EXPECT_EQ(i.Token, qk_desc::stBlock);
    EXPECT_EQ(i.Part, 4099u);
    EXPECT_EQ(i.Text, "item");
    EXPECT_TRUE(i.Attributes & qk_3d::kAttrAliasCaption);
    edits.push_back(i.Edit);
    defined.push_back(i.Attributes & qk_3d::kAttrDefined);
  }
  std::vector<std::string> expected;
  for (qk::DWORD h = 0; h <= cube->GroupMapper.LastHandle; ++h)
    expected.push_back(std::string("alias{") + cube->GroupMapper.GetGroupAddress(h, cube->PGroupNode)->Name.data() +
                       "}");
  EXPECT_EQ(edits, expected);
  ASSERT_EQ(edits.size(), 4u);  // the root, the cube and two boxes
  for (std::size_t i = 0; i < edits.size(); ++i) EXPECT_EQ(defined[i], edits[i] == "alias{box2}") << edits[i];

  // The item under the cursor: its rotate block, with only an initial
  // value, is marked defined and so written back (deliberately: a block
  // marked by its axes alone, as the description once was, would lose its
  // initial values at every save); its angle row has a pane like every
  // axis.
  cube->DescribedGroup = cube->Boxes[1];
  cube->DescribedItem = static_cast<qk_3d::CExprListElem*>(cube->ExprList.first);
  e.Items.clear();
  cube->DescribeProperties(4099, &e);
  bool rotate = false;
  for (const auto& i : e.Items)
    if (i.Token == qk_desc::stBlock && i.Text == "rotate") rotate = i.Attributes & qk_3d::kAttrDefined;
  EXPECT_TRUE(rotate);
  e.Items.clear();
  cube->DescribeProperties(4101, &e);
  std::vector<std::string> panes;
  for (const auto& i : e.Items)
    if (i.Pane) panes.push_back(i.Text);
  EXPECT_EQ(panes, (std::vector<std::string>{"x", "y", "z", "angle"}));
  for (view::CView* pane : e.Panes) {
    auto* p = dynamic_cast<CValueEditPane*>(pane);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->IsDefined());
    p->Done();
    delete p;
  }
  cube->DescribedGroup = nullptr;
  cube->DescribedItem = nullptr;
}

// A group item that gives its group nothing but its name is not written
// back (the inspector writes one for every group it lists), nor the group
// block when no item gives anything.
TEST(GroupDescriptions, ItemsOfANameAloneAreNotWrittenBack) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(qk3d_test::StartCubeHost(host, error)) << error;
  const struct {
    const char* group;
    bool written;  // the group block
  } cases[] = {
      {"    group item name = 'scene'; end_item; item name = 'cube'; end_item; end_group;", false},
      {"    group item name = 'scene'; end_item; item name = 'cube'; visibility = true; end_item; end_group;", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group);
    const vi_basic_test::TWrittenBack trip = vi_basic_test::WriteBack(qk3d_test::CubeApp(c.group));
    ASSERT_TRUE(trip.Ok) << trip.Message;
    EXPECT_EQ(trip.First, trip.Second);
    EXPECT_EQ(c.written, vi_basic_test::HasLineOf(trip.First, "group")) << trip.First;
    EXPECT_EQ(std::string::npos, trip.First.find("name = 'scene';")) << trip.First;
    EXPECT_EQ(c.written, trip.First.find("name = 'cube';") != std::string::npos) << trip.First;
  }
  host.Stop();
}

// The axis entries of group items written back by the source writer and
// read again: every form, initial values, names and modes.
TEST(GroupDescriptions, GroupItemsWrittenBackReadTheSame) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(qk3d_test::StartCubeHost(host, error)) << error;
  const std::string app = qk3d_test::CubeApp(
      "    group item name = 'cube'; group_selection_mode = skip; bounding_box_mode = oriented;\n"
      "      translate x = 1.5 * 2; y_init = 0.123456789; end_translate;\n"
      "      rotate angle = limit_interpolator { source = 4; lowmap = 0, 10; highmap = 100, 20; };"
      " angle_init = 30; end_rotate;\n"
      "      rotate_center x_init = 2; end_rotate_center;\n"
      "      scale z = value_interpolator { source = 1.5; map = 0, 1; map = 2, 3.25; }; end_scale;\n"
      "    end_item; end_group;");
  const vi_basic_test::TWrittenBack trip = vi_basic_test::WriteBack(app);
  ASSERT_TRUE(trip.Ok) << trip.Message;
  EXPECT_EQ(trip.First, trip.Second);
  for (const char* block : {"group", "item", "translate", "rotate", "rotate_center", "scale"})
    EXPECT_TRUE(vi_basic_test::HasLineOf(trip.First, block)) << block << "\n" << trip.First;
  // A block with only an initial value is written too (deliberately,
  // whereas only a block's axes once marked it: its initial values would
  // not survive a save otherwise).
  EXPECT_NE(trip.First.find("x_init = 2"), std::string::npos) << trip.First;
  // The instruments go before their plug-in is unloaded.
  auto a_ = std::make_unique<vi_basic_test::CSectionCompiler>();
  auto b_ = std::make_unique<vi_basic_test::CSectionCompiler>();
  struct TRelease {
    std::unique_ptr<vi_basic_test::CSectionCompiler>&a, &b;
    ~TRelease() { a.reset(), b.reset(); }
  } release{a_, b_};
  vi_basic_test::CSectionCompiler& a = *a_;
  vi_basic_test::CSectionCompiler& b = *b_;
  ASSERT_TRUE(a.Compile(app)) << a.FirstMessage();
  ASSERT_TRUE(b.Compile(trip.First)) << b.FirstMessage() << "\n" << trip.First;
  ASSERT_TRUE(b.Errors.empty()) << b.Errors[0];
  auto* ca = static_cast<CTestCube*>(a.Instrument("scene"));
  auto* cb = static_cast<CTestCube*>(b.Instrument("scene"));
  ASSERT_NE(ca, nullptr);
  ASSERT_NE(cb, nullptr);
  auto items = [](CTestCube* c) {
    std::vector<qk_3d::CExprListElem*> list;
    for (auto* i = static_cast<qk_3d::CExprListElem*>(c->ExprList.first); i != nullptr;
         i = static_cast<qk_3d::CExprListElem*>(i->next))
      list.push_back(i);
    return list;
  };
  const auto first = items(ca), second = items(cb);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u) << trip.First;
  {
    qk_3d::CExprListElem* x = first[0];
    qk_3d::CExprListElem* y = second[0];
    EXPECT_STREQ(y->Name, x->Name);
    EXPECT_EQ(y->GroupSelectionMode, x->GroupSelectionMode);
    EXPECT_EQ(y->BoundingBoxMode, x->BoundingBoxMode);
    for (qk::DWORD i = 0; i < qk_3d::kComponents; ++i) {
      SCOPED_TRACE(i);
      EXPECT_DOUBLE_EQ(y->InitValues[i], x->InitValues[i]);
      ASSERT_EQ(y->Values[i] == nullptr, x->Values[i] == nullptr);
      if (x->Values[i] == nullptr) continue;
      EXPECT_EQ(y->Values[i]->GetKind(), x->Values[i]->GetKind());
      EXPECT_DOUBLE_EQ(y->Values[i]->Evaluate(cb), x->Values[i]->Evaluate(ca));
    }
  }
  a_.reset();
  b_.reset();
  host.Stop();
}

}  // namespace
