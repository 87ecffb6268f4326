// The properties page and its sheet, with the inspector opened on the
// compiled fixture of the editors' test host: the numbering of a probe's
// cells against a golden dump, the handles of tables and sub-sheets, the
// items of a repeated table (the add row, appending with and without
// copying, inserting before the first item, deleting the only one) and of
// the probe's own lists, a cell pane edited on the sheet, the page's
// commands, its state and column widths kept between two openings, its
// pictures, and the values edited on the page applied with F12 (and texts
// that break the source refused by the apply).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "inspector_suite.h"
#include "pane_probe.h"
#include "golden_files.h"
#include "qk_comp/compiler.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi/properties_sheet.h"
#include "qk_sdi/syntax_cells.h"
#include "qk_sdi_/sdi_.h"
#include "qk_sdiv/choice_boxes.h"
#include "qk_sdiv/expression_box.h"
#include "views/vcore.h"
#include "views/vtest.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"
#include "utilkit/regscan.h"
#include "w32/registry.h"
#include "qk_vinst/inspector.h"
#include "utilkit/storage_new.h"
#include "w32/codepage.h"

namespace {

using qk::DWORD;
using qk_sdi::CInstrumentInspector;
using qk_sdi::CPropertiesEditor;
using qk_edit_host::ValueCell;
using qk_sdi::CSyntaxListElem;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ExpectDump(const std::string& name, const std::string& dump) {
  const std::string path = std::string(QK_TEST_DATA_DIR) + "/golden/editors/" + name + ".txt";
  if (UpdateGoldens()) {
    std::ofstream(path, std::ios::binary) << dump;
    return;
  }
  EXPECT_EQ(ReadText(path), dump) << name;
}


// The number of an item of a repeated list ("x = n"): its keyword's first
// part after the equal sign.
CSyntaxListElem* ItemNumber(CSyntaxListElem* item) {
  CSyntaxListElem* keyword = item ? qk_sdi::FirstCell(item->Children) : nullptr;
  CSyntaxListElem* c = keyword ? qk_sdi::FirstCell(keyword->Children) : nullptr;
  while (c && c->Token == qk_desc::stEqual) c = qk_sdi::NextCell(c);
  return c;
}

// A named block anywhere in a tree of cells.
CSyntaxListElem* BlockCell(vlist::CBList* list, const std::string& name) {
  for (CSyntaxListElem* c = qk_sdi::FirstCell(list); c; c = qk_sdi::NextCell(c)) {
    if (c->Token == qk_desc::stBlock && c->Text == name) return c;
    if (c->Children)
      if (CSyntaxListElem* inner = BlockCell(c->Children, name)) return inner;
  }
  return nullptr;
}

// The numbers of a repeated list's items.
std::vector<std::string> ItemNumbers(CSyntaxListElem* block) {
  std::vector<std::string> out;
  for (CSyntaxListElem* item = block ? qk_sdi::FirstCell(block->Children) : nullptr; item; item = qk_sdi::NextCell(item))
    if (CSyntaxListElem* n = ItemNumber(item)) out.push_back(n->Text);
  return out;
}

// The text a cell of the sheet shows.
std::string CellText(qk_sdi::CPropertiesSheet& sheet, DWORD table, DWORD row, DWORD column) {
  char text[256] = "";
  vgr::TIcon icon = nullptr;
  vgr::HFONT font = nullptr;
  vgr::TColor color = 0, paper = 0;
  sheet.DS_ReadCellData(table, row, column, sizeof text - 1, text, icon, font, color, paper);
  return text;
}

// Records the replaced instruments of the 803 notices.
class CReplacements : public view::CEventHandler {
 public:
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event->Code == qk_sdi::cmInstrumentReplaced && event->Data)
      Seen.push_back(*static_cast<qk_sdi::TInstrumentReplaced*>(event->Data));
  }
  std::vector<qk_sdi::TInstrumentReplaced> Seen;
};


// Edits a property's value cell on the sheet as the user does: the
// sheet's editor is made, the change is made in the cell's view, and the
// editor is closed accepting it.
template <typename Change>
void EditOnSheet(qk_sdi::CPropertiesSheet& sheet, CSyntaxListElem* value, Change change) {
  ASSERT_NE(nullptr, value);
  const DWORD table = value->SheetTable, row = value->SheetRow, column = value->SheetColumn;
  view::CView* editor = nullptr;
  ASSERT_TRUE(sheet.DS_CreateCellEditor(table, row, column, editor)) << value->Text;
  ASSERT_NE(nullptr, value->PView);
  change(value->PView);
  // A value shown in a pop-up box: its pane is confirmed.
  if (auto* control = dynamic_cast<qk_sdi::CPropertyCellControl*>(editor); control && control->PopUp) {
    vdstr::TDStringA* text = nullptr;
    control->PopUp->GetPropertyString(text);
    control->PopUp->SetTextString(text ? std::string(text->Chars(), text->length).c_str() : "");
    void* block = text;
    rtbase::StorageFree(block);
  }
  // Closing may rebuild the inspector's cells: value is not used after it.
  sheet.DS_DoneCellEditor(table, row, column, editor, false);
  EXPECT_EQ(nullptr, editor);
}

class PropertiesPage : public qk_edit_host::CInspectorSuite {
 protected:
  // The window large enough for the probe's own parameters, the common
  // tables closed and the first cell selected.
  void ShowTop(CInstrumentInspector* i, CPropertiesEditor* page) {
    i->NewRect(vcore::TRect{i->Rect.x, i->Rect.y, 480, 460});
    page->Sheet.CollapseTable(qk_sdi::kStandardTableState);
    page->Sheet.CollapseTable(qk_sdi::kStartupTableState);
    page->Sheet.PrepareSheet();
    page->Sheet.SelTableCell(page->RootTable, 1, 1);
    i->InvalidateView();
  }
  CPropertiesEditor* PageOf(CInstrumentInspector* i) {
    qk_sdi::CInspectorEditor* e = nullptr;
    return i && i->GetIndexPEditor(1, e) ? dynamic_cast<CPropertiesEditor*>(e) : nullptr;
  }
};

TEST_F(PropertiesPage, TheProbesCellsAreNumberedAsTheGoldenDump) {
  CInstrumentInspector* i = Open({"first"});
  CPropertiesEditor* page = PageOf(i);
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(qk_sdi::ekProperties, page->GetEditorKind());
  EXPECT_EQ(0x10000001u, page->RootTable);
  const std::string dump = page->Sheet.DumpIndex();
  ExpectDump("sheet_first", w32::Cp1250ToUtf8(dump));
  // The root table counts one row per parameter; the common block's table
  // is the first described after it.
  qk_sdi::CCellIndexEntry* top = page->Sheet.FindEntry(page->RootTable, 1, 1);
  ASSERT_NE(nullptr, top);
  EXPECT_GT(top->RowCount, 10u);
  EXPECT_EQ(page->RootTable, page->Sheet.RootTable);
  EXPECT_NE(nullptr, page->Sheet.FindEntry(qk_sdi::kStandardTableState, 1, 1));
  // The cells' texts: the name, the value without its apostrophes' pair
  // when empty, the description.
  CSyntaxListElem* caption = nullptr;
  for (DWORD row = 1; row <= top->RowCount; ++row)
    if (CSyntaxListElem* e = page->Sheet.ElementAt(page->RootTable, row, 1); e && e->Text == "caption") caption = e;
  ASSERT_NE(nullptr, caption);
  char text[256] = "";
  vgr::TIcon icon = nullptr;
  vgr::HFONT font = nullptr;
  vgr::TColor color = 0, paper = 0;
  ASSERT_TRUE(page->Sheet.DS_ReadCellData(page->RootTable, caption->SheetRow, 2, sizeof text - 1, text, icon, font,
                                          color, paper));
  EXPECT_EQ(w32::Utf8ToCp1250("'první'"), text);
  EXPECT_EQ(i->Colors.Text[qk_sdi::dsDefined], color);
  EXPECT_TRUE(page->Sheet.DS_EditableCell(page->RootTable, caption->SheetRow, 2));
  EXPECT_FALSE(page->Sheet.DS_EditableCell(page->RootTable, caption->SheetRow, 3));
  // A fixed table refuses new rows.
  EXPECT_FALSE(page->Sheet.DS_AppendRow(page->RootTable));
}

TEST_F(PropertiesPage, HandlesOfTablesAndSubSheets) {
  CInstrumentInspector* i = Open({"first"});
  CPropertiesEditor* page = PageOf(i);
  ASSERT_NE(nullptr, page);
  page->ClearEditorData();
  EXPECT_EQ(0x10000001u, page->NewTableHandle(qk_sdi::tkStandard));
  EXPECT_EQ(0x30000002u, page->NewTableHandle(qk_sdi::tkItemColumns));
  const DWORD root = page->NewSubSheetRoot();
  EXPECT_EQ(0x50030000u, root);
  EXPECT_GE(page->NewSubSheetRoot(), root + 0x10000);
  page->FillPropertiesSheet();
}

// A block holding a repeated list of one item with the keyword and a
// number, as a small tree of cells.
CSyntaxListElem* RepeatedList(const char* name, const char* key) {
  auto* block = new CSyntaxListElem;
  block->Token = qk_desc::stBlock;
  block->Text = name;
  auto* item = new CSyntaxListElem;
  item->Token = qk_desc::stRepeatBlock;
  item->Attributes = qk_sdi::afFirstItem;
  item->State = qk_sdi::csBlockList;
  item->Block = block;
  block->AddChild(item);
  auto* keyword = new CSyntaxListElem;
  keyword->Token = qk_desc::stKeyword;
  keyword->Text = key;
  keyword->Block = item;
  item->AddChild(keyword);
  auto* equal = new CSyntaxListElem;
  equal->Token = qk_desc::stEqual;
  equal->Text = " = ";
  equal->Block = item;
  keyword->AddChild(equal);
  auto* number = new CSyntaxListElem;
  number->Token = qk_desc::stNumber;
  number->Text = "0";
  number->Attributes = qk_sdi::abLast;  // the whole value
  number->Block = item;
  keyword->AddChild(number);
  return block;
}

// The list "items" of one item with the number x, as the tree.
struct TRepeated {
  vlist::CBList* Tree = new vlist::CBList;
  CSyntaxListElem* Block = nullptr;
  CSyntaxListElem* Number(CSyntaxListElem* item) { return ItemNumber(item); }
  static CSyntaxListElem* FirstCell(vlist::CBList* l) { return qk_sdi::FirstCell(l); }
  static CSyntaxListElem* NextCell(CSyntaxListElem* c) { return qk_sdi::NextCell(c); }
  TRepeated() {
    Block = RepeatedList("items", "x");
    Tree->Append(Block);
    Block->OwnerList = Tree;
  }
  std::vector<CSyntaxListElem*> Items() {
    std::vector<CSyntaxListElem*> out;
    for (CSyntaxListElem* c = FirstCell(Block->Children); c; c = NextCell(c)) out.push_back(c);
    return out;
  }
};

TEST_F(PropertiesPage, ItemsOfARepeatedTable) {
  for (bool copyRows : {false, true}) {
    CInstrumentInspector* i = Open({"first"});
    CPropertiesEditor* page = PageOf(i);
    ASSERT_NE(nullptr, page);
    // Copying switched on with its command (4006).
    i->Value &= ~qk_sdi::ioCopyRows;
    if (copyRows) {
      vcore::TEvent command;
      command.Kind = vcore::evBroadcast;
      command.Code = qk_sdi::cmCopyRows;
      page->ReceiveEvent(&command);
      ASSERT_TRUE(i->Value & qk_sdi::ioCopyRows);
    }
    TRepeated r;
    vlist::CBList* own = i->CellTree;
    i->CellTree = r.Tree;
    page->FillPropertiesSheet();
    auto& sheet = page->Sheet;
    const DWORD table = r.Block->ChildTable;
    ASSERT_EQ(qk_sdi::tkItemColumns, table & qk_sdi::kTableKindMask) << std::hex << table;
    // One undefined item: only the add row.
    EXPECT_EQ(0u, sheet.DS_ReadRowsCount(table));
    EXPECT_EQ(qk_sdi_::_AddRepeatItem, CellText(sheet, table, 1, 1));
    // Editing the add row makes the item real.
    view::CView* editor = nullptr;
    ASSERT_TRUE(sheet.DS_CreateCellEditor(table, 1, 1, editor));
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(1u, sheet.DS_ReadRowsCount(table));
    CSyntaxListElem* first = r.Items()[0];
    auto* box = dynamic_cast<vcont::CComboBox*>(r.Number(first)->PView);
    ASSERT_NE(nullptr, box);
    box->SetTextString("12");
    sheet.DS_DoneCellEditor(table, 1, 1, editor, false);
    EXPECT_EQ(nullptr, editor);
    EXPECT_EQ("12", r.Number(first)->Text);
    EXPECT_TRUE(i->InspectorState & qk_sdi::isModified);

    // Appending: empty without copying, the neighbour's value with it.
    ASSERT_TRUE(sheet.DS_AppendRow(table));
    ASSERT_EQ(2u, r.Items().size());
    EXPECT_EQ(2u, sheet.DS_ReadRowsCount(table));
    EXPECT_EQ(copyRows ? "12" : "0", r.Number(r.Items()[1])->Text) << copyRows;
    EXPECT_TRUE(r.Items()[1]->Attributes & qk_sdi::afItemRow);
    EXPECT_FALSE(r.Items()[1]->Attributes & qk_sdi::afFirstItem);

    // Inserting before the first item keeps exactly one first item.
    ASSERT_TRUE(sheet.DS_InsertRowNumber(table, 1));
    int firsts = 0;
    for (CSyntaxListElem* item : r.Items()) firsts += (item->Attributes & qk_sdi::afFirstItem) ? 1 : 0;
    EXPECT_EQ(1, firsts);
    EXPECT_TRUE(r.Items()[0]->Attributes & qk_sdi::afFirstItem);
    EXPECT_EQ(3u, sheet.DS_ReadRowsCount(table));

    // Deleting down to the only item, which is emptied instead.
    EXPECT_TRUE(sheet.DS_DeleteRowNumber(table, 1));
    EXPECT_TRUE(r.Items()[0]->Attributes & qk_sdi::afFirstItem);
    EXPECT_TRUE(sheet.DS_DeleteRowNumber(table, 2));
    ASSERT_EQ(1u, r.Items().size());
    EXPECT_FALSE(sheet.DS_DeleteRowNumber(table, 1));
    ASSERT_EQ(1u, r.Items().size());
    EXPECT_FALSE(r.Items()[0]->IsDefined());
    EXPECT_EQ(0u, sheet.DS_ReadRowsCount(table));

    i->CellTree = own;
    page->FillPropertiesSheet();
    qk_sdi::DisposeTree(r.Tree);
  }
}

// An item whose own repeated list has a table of its own: deleting the
// item's row takes that table from the sheet, and the other item keeps
// its own.
TEST_F(PropertiesPage, ADeletedItemTakesTheTableOfItsOwnListWithIt) {
  CInstrumentInspector* i = Open({"first"});
  CPropertiesEditor* page = PageOf(i);
  ASSERT_NE(nullptr, page);
  i->Value &= ~qk_sdi::ioCopyRows;
  TRepeated r;
  // The item's own list "inner" of one item with the number y.
  CSyntaxListElem* item = r.Items()[0];
  CSyntaxListElem* inner = RepeatedList("inner", "y");
  inner->Block = item;
  item->AddChild(inner);
  // The inspector's cells know their inspector, as its collection makes them.
  std::function<void(vlist::CBList*)> own = [&](vlist::CBList* list) {
    for (CSyntaxListElem* c = qk_sdi::FirstCell(list); c; c = qk_sdi::NextCell(c)) {
      c->Inspector = i;
      if (c->Children) own(c->Children);
    }
  };
  own(r.Tree);
  vlist::CBList* shown = i->CellTree;
  i->CellTree = r.Tree;
  page->FillPropertiesSheet();
  auto& sheet = page->Sheet;
  const DWORD table = r.Block->ChildTable;
  view::CView* editor = nullptr;
  ASSERT_TRUE(sheet.DS_CreateCellEditor(table, 1, 1, editor));
  sheet.DS_DoneCellEditor(table, 1, 1, editor, false);
  ASSERT_TRUE(sheet.DS_AppendRow(table));
  ASSERT_EQ(2u, r.Items().size());
  std::vector<DWORD> innerTables;
  for (CSyntaxListElem* it : r.Items())
    for (CSyntaxListElem* c = qk_sdi::FirstCell(it->Children); c; c = qk_sdi::NextCell(c))
      if (c->Text == "inner") innerTables.push_back(c->ChildTable);
  ASSERT_EQ(2u, innerTables.size());
  sheetlib::CTableTreeElem* found = nullptr;
  for (DWORD t : innerTables) {
    ASSERT_NE(qk_sdi::kNoTableHandle, t);
    ASSERT_TRUE(sheet.FindTableByHandle(t, found)) << std::hex << t;
  }
  EXPECT_NE(innerTables[0], innerTables[1]);
  ASSERT_TRUE(sheet.DS_DeleteRowNumber(table, 2)) << "the second item sits in the second row";
  EXPECT_FALSE(sheet.FindTableByHandle(innerTables[1], found)) << "the deleted item's list";
  EXPECT_TRUE(sheet.FindTableByHandle(innerTables[0], found));
  i->CellTree = shown;
  page->FillPropertiesSheet();
  qk_sdi::DisposeTree(r.Tree);
}

// A cell pane that hands its source text and says whether it was
// changed; it counts its activations and deactivations.
class CSourcePane : public qk_sdi::CCellEditPane {
 public:
  std::string Source = "'old'";
  bool Changed = false;
  int Activations = 0, Deactivations = 0;
  qk::BOOLEAN IsDefined() override { return !Source.empty(); }
  qk::BOOLEAN IsModified() override { return Changed; }
  qk::BOOLEAN Activate(qk_vinst::CInstrument* instrument, DWORD high, char* message) override {
    ++Activations;
    return qk_sdi::CCellEditPane::Activate(instrument, high, message);
  }
  qk::BOOLEAN Deactivate(DWORD high, char* message) override {
    ++Deactivations;
    return qk_sdi::CCellEditPane::Deactivate(high, message);
  }
  void GetSourceText(DWORD high, char* text) override {
    rtbase::StrAssign(high, text, DWORD(Source.size()), Source.c_str());
  }
};

// A property edited by a cell pane on the sheet: the value column opens
// the pane; closing the editor asks the pane whether it changed and
// deactivates it; a changed pane's source text becomes the cell's value,
// modified, and the inspector is modified; an unchanged one leaves both.
TEST_F(PropertiesPage, ACellPaneEditsItsPropertyOnTheSheet) {
  CInstrumentInspector* i = Open({"first"});
  CPropertiesEditor* page = PageOf(i);
  ASSERT_NE(nullptr, page);
  for (bool changed : {false, true}) {
    SCOPED_TRACE(changed);
    auto* pane = new CSourcePane;
    auto* tree = new vlist::CBList;
    auto* cell = new CSyntaxListElem;
    cell->Token = qk_desc::stCellPane;
    cell->Text = pane->Source;
    cell->Attributes = qk_sdi::abLast | qk_sdi::abDefined;
    cell->EditPane = pane;
    cell->PaneOwned = true;
    cell->Head = cell;
    tree->Append(cell);
    cell->OwnerList = tree;
    vlist::CBList* own = i->CellTree;
    i->CellTree = tree;
    i->InspectorState &= ~qk_sdi::isModified;
    page->FillPropertiesSheet();
    auto& sheet = page->Sheet;
    const DWORD table = cell->SheetTable, row = cell->SheetRow;
    EXPECT_TRUE(sheet.DS_EditableCell(table, row, 2));
    view::CView* editor = nullptr;
    ASSERT_TRUE(sheet.DS_CreateCellEditor(table, row, 2, editor));
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(1, pane->Activations);
    EXPECT_EQ(pane, cell->PView);
    if (changed) {
      pane->Source = "'new'";
      pane->Changed = true;
    }
    sheet.DS_DoneCellEditor(table, row, 2, editor, false);
    EXPECT_EQ(nullptr, editor);
    EXPECT_EQ(1, pane->Deactivations);
    EXPECT_EQ(nullptr, cell->PView);
    EXPECT_EQ(pane, cell->EditPane);  // still the cell's
    EXPECT_EQ(changed ? "'new'" : "'old'", cell->Text);
    EXPECT_EQ(changed, (cell->State & qk_sdi::csModified) != 0);
    EXPECT_EQ(changed, (i->InspectorState & qk_sdi::isModified) != 0);
    i->CellTree = own;
    page->FillPropertiesSheet();
    qk_sdi::DisposeTree(tree);
  }
}

TEST_F(PropertiesPage, CommandsFollowTheOptions) {
  CInstrumentInspector* i = Open({"first"});
  CPropertiesEditor* page = PageOf(i);
  ASSERT_NE(nullptr, page);
  vtool::CToolBox* box = page->GetEditorToolBox();
  ASSERT_NE(nullptr, box);
  const bool before = (i->Value & qk_sdi::ioCopyRows) != 0;
  vcore::TEvent event;
  event.Kind = vcore::evBroadcast;
  event.Code = qk_sdi::cmCopyRows;
  page->ReceiveEvent(&event);
  EXPECT_NE(before, (i->Value & qk_sdi::ioCopyRows) != 0);
  EXPECT_EQ(!before, box->IsChecked(qk_sdi::cmCopyRows));
  page->ReceiveEvent(&event);
  EXPECT_EQ(before, (i->Value & qk_sdi::ioCopyRows) != 0);
  // The sheet's flags follow the options 5, 7 and 8.
  i->Value = (i->Value | qk_sdi::io3DEffect) & ~(qk_sdi::ioOneSubTable | qk_sdi::ioAlignColumns);
  page->ApplyEditorSettings();
  EXPECT_TRUE(page->Sheet.Options & sheetlib::soEditorOverGrid);
  EXPECT_FALSE(page->Sheet.Options & sheetlib::soOneSubTable);
  EXPECT_FALSE(page->Sheet.Options & sheetlib::soRefitOnExpand);
  i->Value = qk_sdi::kInitialInspectorOptions;
  page->ApplyEditorSettings();
  EXPECT_FALSE(page->Sheet.Options & sheetlib::soEditorOverGrid);
  EXPECT_TRUE(page->Sheet.Options & sheetlib::soOneSubTable);
  EXPECT_TRUE(page->Sheet.Options & sheetlib::soRefitOnExpand);
  // Selecting a cell of a fixed table disables the item commands.
  page->Sheet.DS_Notify(sheetlib::nkCell, page->RootTable, 1, 1);
  EXPECT_FALSE(box->IsEnabled(qk_sdi::cmAppendItem));
}

TEST_F(PropertiesPage, ExpandedTablesSurviveReopening) {
  CInstrumentInspector* i = Open({"first"});
  CPropertiesEditor* page = PageOf(i);
  ASSERT_NE(nullptr, page);
  page->Sheet.ExpandTable(qk_sdi::kStandardTableState);
  page->Sheet.CollapseTable(qk_sdi::kStartupTableState);
  ASSERT_TRUE(page->DeactivateEditor());
  page->Sheet.CollapseTable(qk_sdi::kStandardTableState);
  page->Sheet.ExpandTable(qk_sdi::kStartupTableState);
  ASSERT_TRUE(page->ActivateEditor());
  EXPECT_TRUE(page->Sheet.IsTableExpanded(qk_sdi::kStandardTableState));
  EXPECT_FALSE(page->Sheet.IsTableExpanded(qk_sdi::kStartupTableState));
  // The inspector closed and opened again, the other way round.
  for (bool standard : {false, true}) {
    page->Sheet.ExpandTable(standard ? qk_sdi::kStandardTableState : qk_sdi::kStartupTableState);
    page->Sheet.CollapseTable(standard ? qk_sdi::kStartupTableState : qk_sdi::kStandardTableState);
    i = Open({"first"});
    page = PageOf(i);
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(standard, page->Sheet.IsTableExpanded(qk_sdi::kStandardTableState)) << standard;
    EXPECT_EQ(!standard, page->Sheet.IsTableExpanded(qk_sdi::kStartupTableState)) << standard;
  }
}


TEST_F(PropertiesPage, ValuesEditedOnThePageAreAppliedWithF12) {
  CInstrumentInspector* i = Open({"second"});
  CPropertiesEditor* page = PageOf(i);
  ASSERT_NE(nullptr, page);
  CReplacements replacements;
  i->SetReceiver(&replacements);
  auto& sheet = page->Sheet;
  EditOnSheet(sheet, ValueCell(i->CellTree, "count"),
              [](view::CView* v) { static_cast<vcont::CComboBox*>(v)->SetTextString("9"); });
  EditOnSheet(sheet, ValueCell(i->CellTree, "caption"),
              [](view::CView* v) { static_cast<vcont::CComboBox*>(v)->SetTextString("it's"); });
  EditOnSheet(sheet, ValueCell(i->CellTree, "win_disable"),
              [](view::CView* v) { dynamic_cast<vcont::CButtonGroup*>(v)->SetValue(1 | 4); });
  EditOnSheet(sheet, ValueCell(i->CellTree, "flag"),
              [](view::CView* v) { static_cast<vcont::CComboBox*>(v)->SetTextString("false"); });
  EditOnSheet(sheet, ValueCell(i->CellTree, "color"),
              [](view::CView* v) { dynamic_cast<qk_sdiv::CColorPopUpBox*>(v)->SetColorValue(0x302010); });
  // An item appended to the list of points (empty: copying is off) and
  // its number typed.
  i->Value &= ~qk_sdi::ioCopyRows;
  CSyntaxListElem* points = BlockCell(i->CellTree, "points");
  ASSERT_NE(nullptr, points);
  const DWORD table = points->ChildTable;
  ASSERT_EQ(qk_sdi::tkItemColumns, table & qk_sdi::kTableKindMask) << std::hex << table;
  EXPECT_EQ(1u, sheet.DS_ReadRowsCount(table));
  ASSERT_TRUE(sheet.DS_AppendRow(table));
  EXPECT_EQ(2u, sheet.DS_ReadRowsCount(table));
  EXPECT_EQ((std::vector<std::string>{"1", "0"}), ItemNumbers(points));
  CSyntaxListElem* added = ItemNumber(qk_sdi::NextCell(qk_sdi::FirstCell(points->Children)));
  ASSERT_NE(nullptr, added);
  EXPECT_EQ(table, added->SheetTable);
  EXPECT_EQ(2u, added->SheetRow);
  EditOnSheet(sheet, added, [](view::CView* v) { static_cast<vcont::CComboBox*>(v)->SetTextString("7"); });
  EXPECT_EQ((std::vector<std::string>{"1", "7"}), ItemNumbers(BlockCell(i->CellTree, "points")));
  EXPECT_EQ("'it's'", ValueCell(i->CellTree, "caption")->Text);
  EXPECT_EQ("move, minimize", ValueCell(i->CellTree, "win_disable")->Text);
  bool autoAccept = false;
  EXPECT_TRUE(i->Modified(autoAccept));
  vcore::TEvent f12{vcore::evKeyDown, vcore::MakeKeyCode(vcore::VK_F12, 0)};
  i->ReceiveEvent(&f12);
  ASSERT_EQ(1u, replacements.Seen.size());
  ASSERT_NE(nullptr, replacements.Seen[0].New);
  EXPECT_EQ(replacements.Seen[0].New, host->Instrument("second"));
  std::string first, second;
  std::vector<qk_edit_host::TMessage> messages;
  ASSERT_TRUE(host->WrittenBack(first, second, messages)) << host->Error;
  EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages[0].Text) << first;
  EXPECT_EQ(first, second);
  const std::size_t at = first.find("probe second;");
  ASSERT_NE(std::string::npos, at);
  const std::string section = first.substr(at, first.find("end_probe;", at) - at);
  for (const char* line : {"count = 9;", "caption = 'it''s';", "win_disable = move, minimize;",
                           "colors\r\n      color = 16, 32, 48;\r\n    end_colors;",
                           "points\r\n      x = 1;\r\n      x = 7;\r\n    end_points;"})
    EXPECT_NE(std::string::npos, section.find(line)) << line << "\n" << section;
  EXPECT_EQ(std::string::npos, section.find("flag;")) << section;
  // The new instrument describes every value.
  qk_sdi::CSyntaxTreeBuilder builder;
  vlist::CBList* tree = builder.Collect(replacements.Seen[0].New);
  EXPECT_EQ("9", ValueCell(tree, "count")->Text);
  EXPECT_EQ("'it's'", ValueCell(tree, "caption")->Text);
  EXPECT_EQ("false", ValueCell(tree, "flag")->Text);
  EXPECT_EQ("move, minimize", ValueCell(tree, "win_disable")->Text);
  EXPECT_EQ("16, 32, 48", ValueCell(tree, "color")->Text);
  EXPECT_EQ((std::vector<std::string>{"1", "7"}), ItemNumbers(BlockCell(tree, "points")));
  qk_sdi::DisposeTree(tree);
  i->SetReceiver(&ide->Receiver);
}

// The probe's own empty list: its one undefined item shows only the add
// row; editing it makes the item real, and it is written back; deleting
// it again leaves the add row.
TEST_F(PropertiesPage, AnEmptyListShowsTheAddRowAndItsFirstItemIsApplied) {
  CInstrumentInspector* i = Open({"third"});
  CPropertiesEditor* page = PageOf(i);
  ASSERT_NE(nullptr, page);
  CReplacements replacements;
  i->SetReceiver(&replacements);
  auto& sheet = page->Sheet;
  CSyntaxListElem* points = BlockCell(i->CellTree, "points");
  ASSERT_NE(nullptr, points);
  DWORD table = points->ChildTable;
  ASSERT_EQ(qk_sdi::tkItemColumns, table & qk_sdi::kTableKindMask) << std::hex << table;
  EXPECT_EQ(0u, sheet.DS_ReadRowsCount(table));
  EXPECT_EQ(qk_sdi_::_AddRepeatItem, CellText(sheet, table, 1, 1));
  // Deleting the only item refuses and leaves it empty.
  EXPECT_FALSE(sheet.DS_DeleteRowNumber(table, 1));
  EXPECT_EQ(0u, sheet.DS_ReadRowsCount(table));
  CSyntaxListElem* first = ItemNumber(qk_sdi::FirstCell(points->Children));
  ASSERT_NE(nullptr, first);
  EditOnSheet(sheet, first, [](view::CView* v) { static_cast<vcont::CComboBox*>(v)->SetTextString("5"); });
  points = BlockCell(i->CellTree, "points");
  ASSERT_NE(nullptr, points);
  EXPECT_EQ(1u, sheet.DS_ReadRowsCount(points->ChildTable));
  EXPECT_EQ((std::vector<std::string>{"5"}), ItemNumbers(points));
  vcore::TEvent f12{vcore::evKeyDown, vcore::MakeKeyCode(vcore::VK_F12, 0)};
  i->ReceiveEvent(&f12);
  ASSERT_EQ(1u, replacements.Seen.size());
  std::string section, why;
  std::vector<qk_edit_host::TMessage> messages;
  ASSERT_TRUE(qk_edit_host::WrittenBackSection(*host, "third", section, messages, why)) << why;
  EXPECT_TRUE(messages.empty()) << section;
  EXPECT_NE(std::string::npos, section.find("points\r\n      x = 5;\r\n    end_points;")) << section;
  i->SetReceiver(&ide->Receiver);
}

// The heading's row shows the instrument's name as its value, and its
// editor holds the name, so that what is typed there edits it.
TEST_F(PropertiesPage, TheHeadingsRowShowsAndEditsTheName) {
  CInstrumentInspector* i = Open({"first"});
  CPropertiesEditor* page = PageOf(i);
  ASSERT_NE(nullptr, page);
  CSyntaxListElem* heading = qk_sdi::FirstCell(i->CellTree);
  ASSERT_TRUE(heading && heading->Children);
  CSyntaxListElem* name = static_cast<CSyntaxListElem*>(heading->Children->last);
  EXPECT_EQ("first", CellText(page->Sheet, heading->SheetTable, heading->SheetRow, 2));
  // Other rows without an equal sign (a block's) show no value.
  CSyntaxListElem* common = qk_sdi::NextCell(heading);
  ASSERT_TRUE(common && common->IsBlock());
  EXPECT_EQ("", CellText(page->Sheet, common->SheetTable, common->SheetRow, 2));
  // Edited in an edit box of its own that holds the name and takes a
  // letter of code page 1250.
  EditOnSheet(page->Sheet, name, [](view::CView* v) {
    auto* box = dynamic_cast<vcont::CEditBox*>(v);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ("first", box->Text());
    box->SetText("first\xe8");
  });
  heading = qk_sdi::FirstCell(i->CellTree);
  EXPECT_EQ("first\xe8", qk_sdi::GetInstrumentName(i->CellTree));
  EXPECT_EQ("first\xe8", CellText(page->Sheet, heading->SheetTable, heading->SheetRow, 2));
}

TEST_F(PropertiesPage, LeavingThePageClosesTheOpenEditor) {
  CInstrumentInspector* i = Open({"first"});
  CPropertiesEditor* page = PageOf(i);
  ASSERT_NE(nullptr, page);
  CSyntaxListElem* count = ValueCell(i->CellTree, "count");
  ASSERT_NE(nullptr, count);
  page->Sheet.ShowCellEditor(count->SheetTable, count->SheetRow, count->SheetColumn);
  ASSERT_NE(nullptr, count->PView);
  static_cast<vcont::CComboBox*>(count->PView)->SetTextString("x;");
  EXPECT_TRUE(page->DeactivateEditor());
  EXPECT_EQ(nullptr, count->PView);
  EXPECT_EQ("x;", count->Text);
}

// A renewed description keeps an open cell editor open at the selected
// cell; without one open none is opened.
TEST_F(PropertiesPage, ARenewedDescriptionReopensAnOpenCellEditor) {
  CInstrumentInspector* i = Open({"first"});
  CPropertiesEditor* page = PageOf(i);
  ASSERT_NE(nullptr, page);
  ASSERT_TRUE(i->ShowEditor(qk_sdi::ekProperties));
  CSyntaxListElem* count = ValueCell(i->CellTree, "count");
  ASSERT_NE(nullptr, count);
  page->Sheet.ShowCellEditor(count->SheetTable, count->SheetRow, count->SheetColumn);
  ASSERT_NE(nullptr, page->Sheet.CellEditor);
  vcore::TEvent renew{vcore::evBroadcast, qk_sdi::cmInternalUpdate};
  i->ReceiveEvent(&renew);
  count = ValueCell(i->CellTree, "count");
  ASSERT_NE(nullptr, count);
  EXPECT_NE(nullptr, page->Sheet.CellEditor);
  EXPECT_NE(nullptr, count->PView) << "the editor stands at the count cell again";
  EXPECT_EQ(count->SheetRow, page->Sheet.EditRow);
  page->Sheet.HideCellEditor(true);
  i->InternalUpdate();
  EXPECT_EQ(nullptr, page->Sheet.CellEditor);
}

TEST_F(PropertiesPage, PicturesOfThePageWithItsDataStatesAndOfAGroup) {
  CInstrumentInspector* i = Open({"first"});
  CPropertiesEditor* page = PageOf(i);
  ASSERT_NE(nullptr, page);
  // count modified, caption with a warning, limit in error.
  qk_sdi::CErrorListElem warning, error;
  warning.Warning = 1;
  CSyntaxListElem* count = ValueCell(i->CellTree, "count");
  CSyntaxListElem* caption = ValueCell(i->CellTree, "caption");
  CSyntaxListElem* limit = ValueCell(i->CellTree, "limit");
  ASSERT_TRUE(count && caption && limit);
  count->SetModified(true);
  caption->Mark.Error = &warning;
  limit->Mark.Error = &error;
  EXPECT_EQ(qk_sdi::dsModified, page->Sheet.DataStateOf(count));
  EXPECT_EQ(qk_sdi::dsWarning, page->Sheet.DataStateOf(caption));
  EXPECT_EQ(qk_sdi::dsError, page->Sheet.DataStateOf(limit));
  ShowTop(i, page);
  ExpectGolden("editors/properties_page_states", vtest::WindowImage(i), 0, 0.03);
  caption->Mark.Error = nullptr;
  limit->Mark.Error = nullptr;
  // Two probes whose captions differ show "*".
  i = Open({"first", "second"});
  page = PageOf(i);
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(qk_sdi::kDiffering, ValueCell(i->CellTree, "caption")->Text);
  ShowTop(i, page);
  ExpectGolden("editors/properties_page_group", vtest::WindowImage(i), 0, 0.03);
}

TEST_F(PropertiesPage, EditingAPropertyMarkedToRebuildRebuildsTheData) {
  CInstrumentInspector* i = Open({"first"});
  CPropertiesEditor* page = PageOf(i);
  ASSERT_NE(nullptr, page);
  for (bool rebuild : {false, true}) {
    CSyntaxListElem* count = ValueCell(i->CellTree, "count");
    ASSERT_NE(nullptr, count);
    // A mark only the old cells carry.
    count->Description = "old cell";
    if (rebuild) count->Attributes |= qk_sdi::afRebuild;
    const char* typed = rebuild ? "12" : "11";
    EditOnSheet(page->Sheet, count, [typed](view::CView* v) { static_cast<vcont::CComboBox*>(v)->SetTextString(typed); });
    CSyntaxListElem* now = ValueCell(i->CellTree, "count");
    ASSERT_NE(nullptr, now);
    EXPECT_EQ(typed, now->Text);
    EXPECT_EQ(rebuild, now->Description != "old cell") << rebuild;
    // The sheet shows the cells the inspector holds now.
    EXPECT_EQ(now, page->Sheet.ElementAt(now->SheetTable, now->SheetRow, now->SheetColumn));
  }
}

TEST_F(PropertiesPage, AColourChosenInTheColourPopUpIsStored) {
  CInstrumentInspector* i = Open({"first"});
  CPropertiesEditor* page = PageOf(i);
  ASSERT_NE(nullptr, page);
  CSyntaxListElem* color = ValueCell(i->CellTree, "color");
  EditOnSheet(page->Sheet, color,
              [](view::CView* v) { dynamic_cast<qk_sdiv::CColorPopUpBox*>(v)->SetColorValue(0x302010); });
  EXPECT_EQ("16, 32, 48", color->Text);
  EXPECT_TRUE(color->State & qk_sdi::csModified);
  EXPECT_EQ(qk_sdi::dsModified, page->Sheet.DataStateOf(color));
}

TEST_F(PropertiesPage, AValueOfSeveralPartsIsEditedInItsPopUpBox) {
  CInstrumentInspector* i = Open({"first"});
  CPropertiesEditor* page = PageOf(i);
  ASSERT_NE(nullptr, page);
  CSyntaxListElem* x = ValueCell(i->CellTree, "position");  // 10, 10, 80, 40
  ASSERT_NE(nullptr, x);
  view::CView* editor = nullptr;
  ASSERT_TRUE(page->Sheet.DS_CreateCellEditor(x->SheetTable, x->SheetRow, x->SheetColumn, editor));
  auto* control = dynamic_cast<qk_sdi::CPropertyCellControl*>(editor);
  ASSERT_NE(nullptr, control);
  ASSERT_NE(nullptr, control->PopUp);
  EXPECT_EQ("10,10,80,40", control->PopUp->GetText());
  // Typed into the box: split among the parts, each trimmed.
  control->PopUp->SetTextString("5 , 6,70,  ");
  page->Sheet.DS_DoneCellEditor(x->SheetTable, x->SheetRow, x->SheetColumn, editor, false);
  std::vector<std::string> parts;
  for (CSyntaxListElem* c = x; c && c->Token != qk_desc::stEqual; c = qk_sdi::NextCell(c))
    if (c->Token != qk_desc::stSeparator) parts.push_back(c->Text);
  EXPECT_EQ((std::vector<std::string>{"5", "6", "70", ""}), parts);
  EXPECT_EQ("5,6,70", qk_sdi::JoinParts(x));
  EXPECT_TRUE(i->InspectorState & qk_sdi::isModified);
}

TEST_F(PropertiesPage, ColumnWidthsAreKeptPerClassOnlyWithPerClassSettings) {
  CInstrumentInspector* i = Open({"first"});
  CPropertiesEditor* page = PageOf(i);
  ASSERT_NE(nullptr, page);
  char key[qk_sdi::kRegistryPathHigh + 1] = "", classKey[qk_sdi::kRegistryPathHigh + 1] = "";
  i->GetRegistryPath(qk_sdi::kRegistryPathHigh, key, qk_sdi::kRegistryPathHigh, classKey);
  ASSERT_NE('\0', classKey[0]);
  const std::string properties = std::string(classKey) + "\\properties";
  auto stored = [&] {
    w32::HKEY k = nullptr;
    const bool found = w32::RegOpenKeyExA(w32::HKEY_CURRENT_USER, properties.c_str(), 0, w32::KEY_READ, &k) == 0;
    if (found) w32::RegCloseKey(k);
    return found;
  };
  auto forget = [&] {
    vscan::CRegScannerA scanner;
    if (!scanner.Init(0, "", DWORD(std::strlen(classKey)), classKey, w32::HKEY_CURRENT_USER)) return;
    scanner.DeleteSection(DWORD(std::strlen("properties")), "properties");
    scanner.Done();
  };
  constexpr std::int32_t kWide = 217, kNarrow = 90;
  auto width = [&](CPropertiesEditor* p) {
    std::int32_t w = 0;
    EXPECT_TRUE(p->Sheet.GetColumnWidth(p->RootTable, 2, w));
    return w;
  };
  forget();
  ASSERT_FALSE(stored());
  const DWORD options = i->Value;
  // Widths of their own (automatic alignment would fit them to the texts).
  i->Value &= ~(qk_sdi::ioPerClass | qk_sdi::ioApplying | qk_sdi::ioAlignColumns);
  page->ApplyEditorSettings();
  ASSERT_TRUE(page->Sheet.SetColumnWidth(page->RootTable, 2, kWide));
  EXPECT_TRUE(page->SaveEditorState(DWORD(std::strlen(key)), key, DWORD(std::strlen(classKey)), classKey));
  EXPECT_FALSE(stored());
  i->Value |= qk_sdi::ioPerClass;
  EXPECT_TRUE(page->SaveEditorState(DWORD(std::strlen(key)), key, DWORD(std::strlen(classKey)), classKey));
  EXPECT_TRUE(stored());
  // Read back when the page is entered again, only with per-class
  // settings: without them a width stored for the class is not taken.
  for (bool perClass : {false, true}) {
    if (perClass) i->Value |= qk_sdi::ioPerClass;
    else i->Value &= ~qk_sdi::ioPerClass;
    ASSERT_TRUE(page->Sheet.SetColumnWidth(page->RootTable, 2, kNarrow));
    EXPECT_TRUE(page->LoadEditorState(DWORD(std::strlen(key)), key, DWORD(std::strlen(classKey)), classKey));
    EXPECT_EQ(perClass ? kWide : kNarrow, width(page)) << perClass;
  }
  // Closing and opening the inspector again with per-class settings.
  ASSERT_TRUE(page->Sheet.SetColumnWidth(page->RootTable, 2, kWide + 11));
  i = Open({"first"}, i->Value);
  page = PageOf(i);
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(kWide + 11, width(page));
  i->Value = options;
  page->ApplyEditorSettings();
  forget();
}

TEST_F(PropertiesPage, ASheetPaneGetsASubSheetRootAndItsTablesFollowIt) {
  qk_vinst::CInstrument* probe = qk_edit_host::ReadPaneProbe(host->Compiler());
  ASSERT_NE(nullptr, probe);
  auto* list = new vlist::CList;
  auto* edited = utilkit::StorageNew<qk_vinst::CEditedElem>();
  edited->Instrument = probe;
  list->Append(edited);
  host->Compiler()->ActivateInspector(list, &ide->Receiver, false, qk_sdi::kInitialInspectorOptions);
  auto* i = dynamic_cast<CInstrumentInspector*>(host->Compiler()->PInstrumentInspector);
  CPropertiesEditor* page = PageOf(i);
  ASSERT_NE(nullptr, page);
  CSyntaxListElem* grid = nullptr;
  std::function<void(vlist::CBList*)> find = [&](vlist::CBList* l) {
    for (CSyntaxListElem* c = qk_sdi::FirstCell(l); c && !grid; c = qk_sdi::NextCell(c)) {
      if (c->Token == qk_desc::stSheetPane) grid = c;
      else if (c->Children) find(c->Children);
    }
  };
  find(i->CellTree);
  ASSERT_NE(nullptr, grid);
  auto* pane = dynamic_cast<qk_sdi::CSheetEditPane*>(grid->EditPane);
  ASSERT_NE(nullptr, pane);
  const DWORD root = grid->ChildTable;
  EXPECT_EQ(qk_sdi::tkPaneSheet, root & qk_sdi::kTableKindMask) << std::hex << root;
  EXPECT_EQ(0u, root & 0xFFFF);
  EXPECT_GE(root, 0x50010000u);
  EXPECT_EQ(root, pane->GetRootTableHandle());
  EXPECT_EQ(grid->SheetTable, pane->GetRootOwnerTableHandle());
  EXPECT_EQ(grid, page->Sheet.ElementAt(grid->SheetTable, grid->SheetRow, grid->SheetColumn));
  EXPECT_EQ(root + 1, pane->CreateNewTableHandle());
  EXPECT_EQ(root + 2, pane->CreateNewTableHandle());
  // The next pane's root lies above every table of this one.
  EXPECT_GE(page->NewSubSheetRoot(), root + qk_sdi::kSubSheetStride);
  Open({"first"});  // the probe goes with the next list
  qk_vinst::DestroyInstrument(probe);
}

TEST_F(PropertiesPage, AnErrorOfAnApplySelectsItsCellOnThePage) {
  CInstrumentInspector* i = Open({"third"});
  CPropertiesEditor* page = PageOf(i);
  ASSERT_NE(nullptr, page);
  CReplacements replacements;
  i->SetReceiver(&replacements);
  page->Sheet.SelTableCell(page->RootTable, 1, 1);
  CSyntaxListElem* level = ValueCell(i->CellTree, "level");
  ASSERT_NE(nullptr, level);
  EditOnSheet(page->Sheet, level,
              [](view::CView* v) { dynamic_cast<qk_sdiv::CExpressionBox*>(v)->SetExpression(8, "missing+"); });
  EXPECT_FALSE(i->Update());
  EXPECT_TRUE(replacements.Seen.empty());
  auto* e = static_cast<qk_sdi::CErrorListElem*>(i->SourceMarks.Errors.first);
  ASSERT_NE(nullptr, e);
  ASSERT_NE(nullptr, e->Element);
  DWORD table = 0, row = 0, column = 0;
  page->Sheet.GetSelInfo(table, row, column);
  EXPECT_EQ(e->Element->SheetTable, table);
  EXPECT_EQ(e->Element->SheetRow, row);
  EXPECT_EQ(e->Element->SheetColumn, column);
  EXPECT_NE(1u, row);  // moved from the first cell
  // The row's value shows the error's colours.
  CSyntaxListElem* keyword = page->Sheet.ElementAt(e->Element->SheetTable, e->Element->SheetRow, 1);
  ASSERT_NE(nullptr, keyword);
  EXPECT_EQ(qk_sdi::dsError, page->Sheet.DataStateOf(keyword));
  i->SetReceiver(&ide->Receiver);
}

// Texts that break the source they become, typed into a number cell and
// an expression: the apply fails with its error listed, the module keeps
// its instrument, and the other cells keep their values.
TEST_F(PropertiesPage, TextsThatBreakTheSourceFailTheApplyAndLoseNoOtherValue) {
  struct TCase {
    const char* Keyword;
    const char* Typed;
  };
  for (const TCase& c : {TCase{"count", "'"}, TCase{"count", "end_probe;"}, TCase{"count", "3;;end_probe"},
                         TCase{"level", "("}, TCase{"level", "pressure'"}}) {
    SCOPED_TRACE(::testing::Message() << c.Keyword << " " << c.Typed);
    qk_vinst::CInstrument* before = host->Instrument("third");
    CInstrumentInspector* i = Open({"third"});
    CPropertiesEditor* page = PageOf(i);
    ASSERT_NE(nullptr, page);
    CReplacements replacements;
    i->SetReceiver(&replacements);
    CSyntaxListElem* cell = ValueCell(i->CellTree, c.Keyword);
    ASSERT_NE(nullptr, cell);
    const std::string typed = c.Typed;
    EditOnSheet(page->Sheet, cell, [&typed](view::CView* v) {
      if (auto* box = dynamic_cast<qk_sdiv::CExpressionBox*>(v)) box->SetExpression(DWORD(typed.size()), typed.c_str());
      else static_cast<vcont::CComboBox*>(v)->SetTextString(typed.c_str());
    });
    EXPECT_EQ(typed, ValueCell(i->CellTree, c.Keyword)->Text);
    EXPECT_FALSE(i->Update());
    EXPECT_TRUE(replacements.Seen.empty());
    EXPECT_NE(nullptr, i->SourceMarks.Errors.first);
    EXPECT_EQ(before, host->Instrument("third"));
    EXPECT_EQ(w32::Utf8ToCp1250("'třetí'"), ValueCell(i->CellTree, "caption")->Text);
    if (std::string(c.Keyword) != "level") {
      EXPECT_EQ("pressure", ValueCell(i->CellTree, "level")->Text);
    }
    if (std::string(c.Keyword) != "count") {
      EXPECT_EQ("3", ValueCell(i->CellTree, "count")->Text);
    }
    i->SetReceiver(&ide->Receiver);
  }
}

}  // namespace

// A program of its own: the host starts the core once for the process.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
