// The list editor of data sections and data elements (namespace qk_dide):
// a sheet with one row for every section of a data element kind (context
// 11) or every element of a section (15 all, 16 scalars, 17 arrays, 18
// buffers), one column for every attribute the core knows for that kind,
// and a last row "<přidat>" that stands for a new item. Rows are appended,
// inserted and deleted (commands 13007, 13008, 13009 of its menu and tool
// box) and any attribute is edited in place through CAttributeCells; every
// change goes at once into the compiler's identifier tree, and the
// inspector hears of new, removed and renamed items.
//
// The sheet reads its rows in order: it keeps the item and number of the
// row read last and continues from there, and it counts its rows once
// until the table is updated.
//
// Ownership: the editor owns its header, sheet, container, query and menu
// bar (the environment's table disposes the menu bar it was registered
// with); the environment, the inspector, the settings, the compiler and
// the identifier tree's objects are borrowed. Threads: the GUI thread.
// Errors: an item that cannot be made leaves the list as it was; items in
// use are kept with one warning box each.
#pragma once

#include <cstdint>
#include <vector>

#include "dv_leaf/sheet.h"
#include "qk_di/inspector_sheet.h"
#include "qk/types.h"
#include "qk_di/attributes.h"
#include "qk_di/editor.h"
#include "qk_di/kinds.h"
#include "qk_expr/idtree.h"
#include "qke_com/editor_ide.h"
#include "views/vdata.h"

namespace view {
class CMenuBar;
}

namespace qk_dide {

using qk::DWORD;

// The editor's commands.
enum : std::uint32_t { cmAppendItem = 13007, cmInsertItem = 13008, cmDeleteItem = 13009 };
// The sheet's one table and its options.
inline constexpr DWORD kElementsTable = 0xA0000;
inline constexpr DWORD kElementsTableIndex = 1;
inline constexpr DWORD kElementsTableOptions = 270;
inline constexpr DWORD kElementsColumnFlags = 64;
inline constexpr DWORD kElementsSheetOptions = 36;
// The stock context whose font the sheet takes.
inline constexpr DWORD kSheetFontContext = 27;
// No row read yet, rows not counted.
inline constexpr DWORD kNoRow = 0xFFFFFFFFu;
// The notifications to the inspector.
enum : std::uint32_t {
  ntRemoved = 13070,
  ntSectionAppended = 13081,
  ntElementAppended = 13082,
  ntSectionInserted = 13091,
  ntElementInserted = 13092,
  ntRenamed = 13101,
  ntIconChanged = 13103,
};

class CDataElementsEditor;

class CDataElementsSheet : public qk_dicom::CInspectorSheet {
 public:
  CDataElementsSheet() : cells(skList) {}

  CDataElementsEditor* owner = nullptr;
  qke_di::CdiIDE* ide = nullptr;
  DWORD listKind = 0;  // the editor's context
  CAttributeCells cells;
  qk_expr::CDataElementSection* shownSection = nullptr;  // element lists
  // The row read last and its item; the section walk's cursor.
  DWORD rowNumber = kNoRow;
  qk_expr::CDataElementSection* rowSection = nullptr;
  qk_expr::CDataElement* rowElement = nullptr;
  DWORD rowSlot = 0;  // the element's place in its section
  qk_expr::TSectionParseData cursor;
  DWORD rowsCount = kNoRow;
  // Rows read since the last count (a measure for tests: a row read in
  // order costs one step of the walk).
  DWORD walkSteps = 0;

  // The compiler's data: the sheet is cleared and its table rebuilt.
  void Bind(qk_comp::CCompiler* compiler);
  // Shows the sections of a kind (context 11) or the elements of a
  // section (15 to 18), with the display options.
  using view::CView::Show;
  void Show(DWORD kind, qk_expr::CDataElementSection* section, bool expert, bool network);
  // The table built again from the data source and shown, cell 1, 1
  // selected.
  void Rebuild();
  // Forgets the rows read and counted.
  void ForgetRows();
  bool IsNewItemRow(DWORD row) { return row != 0 && row == DS_ReadRowsCount(kElementsTable); }

  void SetSaved(bool saved) override;
  void UpdateTable(DWORD handle) override;
  void DS_Notify(DWORD code, DWORD a, DWORD b, DWORD c) override;
  bool DS_GetTableInfo(DWORD index, DWORD maskHigh, const char* mask, DWORD& handle, DWORD& parentId, char* name,
                       vgr::TIcon& icon, vgr::TIcon& secondIcon, vgr::HFONT& font, DWORD& textColour,
                       DWORD& reserved, DWORD& tableFlags, DWORD& rowMode, std::int32_t& rowDepth) override;
  bool DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title, DWORD& widthMode, DWORD& contentFlags,
                        std::int32_t& width, std::int32_t& userWidth, DWORD& textJustify, DWORD& iconJustify,
                        DWORD& maxChars, vcom::TPoint& iconSize, vgr::HFONT& font, DWORD& colour) override;
  DWORD DS_ReadRowsCount(DWORD table) override;
  bool DS_ReadRowData(DWORD table, DWORD row) override;
  void DS_PaintDataCell(DWORD table, DWORD row, DWORD column, const vcore::TRect& rect, bool focused) override;
  bool DS_ReadDataString(DWORD table, DWORD row, DWORD column, DWORD high, char* text, DWORD& textColour) override;
  bool DS_AppendRow(DWORD table) override;
  bool DS_InsertRowNumber(DWORD table, DWORD row) override;
  bool DS_DeleteRowNumber(DWORD table, DWORD row) override;
  bool DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) override;
  void DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor, bool discard) override;

 private:
  bool SectionList() const { return listKind == qk_dicom::tikKindSections; }
  // Whether an element belongs to the list.
  bool Listed(qk_expr::CDataElement* element) const;
  // The element listed in a slot of the shown section, null for none.
  qk_expr::CDataElement* ElementAt(DWORD slot) const;
  // Moves the cursor to a row (from 1); FALSE when no item stands there.
  bool Seek(DWORD row);
  // One step of the walk: the first (next) section of the kind, or the
  // first listed element from a slot on; FALSE at the end.
  bool StepSection(bool first);
  bool StepElement(DWORD from);
  // The row's item described into the values tree (the last row: none).
  bool ReadRow(DWORD row);
  // Every item of the list in row order.
  void Items(std::vector<qk_expr::CDataElementSection*>& sections, std::vector<qk_expr::CDataElement*>& elements);
  void Tell(std::uint32_t code, const void* p1, const void* p2 = nullptr);
  void Changed();
};

// The editor's tool box: a gap and its three buttons.
class CDataElementsQuery : public qke_di::CToolBoxViewQuery {
 public:
  DWORD context = 0;
  bool GetView(DWORD group, DWORD id, DWORD key, DWORD index, qke_di::TAnswer& answer) override;
};

class CDataElementsEditor : public qk_dicom::CAbstractDataEditor {
 public:
  CDataElementsEditor();
  ~CDataElementsEditor() override;
  // context: 11, 15, 16, 17 or 18; flag: not used.
  void Init(const vcore::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
            qk_dicom::CInspectorSettings* inspectorSettings, DWORD context, bool flag);
  void Done() override;
  void NewRect(const vcore::TRect& rect) override;

  void ReceiveEvent(vcore::TEvent* event) override;
  void InitData(qk_comp::CCompiler* newCompiler) override;
  bool DataModified() override;
  void SetModified(bool modified) override;
  void Activate(DWORD treeItemKind) override;
  bool Deactivate(DWORD high, char* message, bool keepModified) override;
  void GoToError(qk_dicom::CErrorItem* error) override;

  // Context 11: the sections of a kind.
  void ShowSections(DWORD kind, bool expert, bool network);
  // Contexts 15 to 18: the elements of a section.
  void ShowElements(DWORD kind, qk_expr::CDataElementSection* section, bool expert, bool network);

  qk_dicom::CCommentView header;
  CDataElementsSheet sheet;
  vdata::CDataContainer container;
  CDataElementsQuery query;
  view::CMenuBar* menu = nullptr;  // the environment's table owns it once registered

 private:
  void SetHeader(DWORD kind);
  void SaveLayout(bool write);
};

// The header of a data element kind (2 to 9; empty for any other): its
// title, description and icon.
void SetKindHeader(qk_dicom::CCommentView& header, DWORD kind);

// Registers the makers of the five list editors with the inspector.
void RegisterEditors();
// Run-once initialiser of the module: the modules it builds on, then the
// makers.
void Init_();

}  // namespace qk_dide
