// The local data sheet: an instrument's local constants, variables or
// static variables as rows of a sheet, one row per data element of one
// local section and one column per attribute that elements of that kind
// can have, edited cell by cell with the attribute editors of the property
// views. Constants have one table; variables and static variables three:
// the scalars, the arrays and the buffers. A last row "<přidat>" makes a
// new element with a generated name and default attributes; deleting a
// row deletes the element.
//
// The sheet tells its receiver (as commands of kind 0x2000) 5000 before an
// edited value is applied and 5002 when applying it failed.
//
// Ownership: the sheet owns its column and row records; the compiler, the
// stack frame (whose identifier tree holds the instrument's local
// sections), the receiver and the colour set are the caller's. Elements
// the sheet makes go into the stack frame's tree. Threads: the GUI thread.
// Errors: a value the element refuses is reported to the receiver (5002)
// and leaves the element as it was (a type change keeps the initial value
// it had); an element that cannot be added is freed and nothing changes.
#pragma once

#include <cstdint>
#include <string>

#include "dv_leaf/sheet.h"
#include "qk/types.h"
#include "qk_ild/attributes.h"
#include "utilkit/tree2.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_expr {
class CDataElement;
class CIdSection;
class CStackFrame;
}  // namespace qk_expr
namespace view {
class CEventHandler;
}

namespace qk_ild {

enum TDataElementKind : DWORD { dekNone = 0, dekConstants = 1, dekVariables = 2, dekStatics = 3 };
// The kind word of the elements of each data kind.
inline constexpr DWORD kConstantsMask = 0x100;
inline constexpr DWORD kVariablesMask = 0x80200;
inline constexpr DWORD kStaticsMask = 0x200;
DWORD DataKindMask(TDataElementKind kind);

// The sheet's tables: the constants, then the variables' scalars, arrays
// and buffers.
enum : DWORD { ltConstants = 1, ltScalars = 2, ltArrays = 3, ltBuffers = 4 };
// The sheet's notifications to its receiver.
inline constexpr std::uint32_t cmValueApplying = 5000;
inline constexpr std::uint32_t cmValueRefused = 5002;
// The attributes the sheet gives meaning to.
enum : DWORD {
  atType = 25,
  atInitialValue = 27,
  atLowIndex = 35,
  atHighIndex = 36,
  atBufferType = 38,
  atBufferLength = 39,
};
// Description flags of attributes: painted in colour 2, in colour 1, not
// editable (a grey cross), refreshing the row when set.
inline constexpr DWORD afColor2 = 1u << 10;
inline constexpr DWORD afColor1 = 1u << 24;
inline constexpr DWORD afNoEditor = 1u << 26;
inline constexpr DWORD afRefreshesRow = 1u << 30;

// Five colours of the sheet (0x00BBGGRR).
class CColorSet {
 public:
  CColorSet() { SetDefault(); }
  void SetDefault();
  // Kept for the callers; nothing is stored.
  void Load(DWORD high, const char* text) { (void)high, (void)text; }
  void Save(DWORD high, char* text) { (void)high, (void)text; }
  DWORD Colors[5] = {};
};

class CMultiAttributeSheet : public dv_leaf::CSheetDataView {
 public:
  CMultiAttributeSheet();
  ~CMultiAttributeSheet() override;
  // The sheet (options 36, 37 with flag: with the table tree), no table
  // tree height, its split bar twice the frame height + 6.
  void Init(const vcore::TRect& rect, bool flag, view::CEventHandler* receiver, CColorSet* colors);
  // Binds the sheet to a compiler and a frame and shows its first table
  // at cell (1, 1); nothing without a compiler.
  void InitData(qk_comp::CCompiler* compiler, qk_expr::CStackFrame* frame, DWORD value, TDataElementKind kind);
  void Deactivate() { Element = nullptr; }

  void Done() override;
  void SetSaved(bool saved) override;
  bool ShowTable(DWORD handle) override;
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

  // The columns of a table (the local section found or made first).
  void PrepareTableData(DWORD table);
  // The attribute of a column in the row read last; false when the column
  // or the row has none.
  bool GetColumnPAttr(DWORD column, CAttributeTreeElem*& attribute);
  // The element of a row (from 1) of a table; false past the elements.
  bool GetPDataElementOrder(DWORD table, DWORD row, qk_expr::CDataElement*& element);
  // The column record of a column number.
  CAttributeTreeElem* ColumnNode(DWORD column);

  TDataElementKind Kind = dekNone;
  view::CEventHandler* Receiver = nullptr;
  qk_comp::CCompiler* Compiler = nullptr;
  qk_expr::CStackFrame* Frame = nullptr;
  DWORD Value = 0;
  CColorSet* ColorSet = nullptr;
  qk_expr::CIdSection* Section = nullptr;
  qk_expr::CDataElement* Element = nullptr;
  vtree::CAVLTree2 Columns;  // of CAttributeTreeElem
  vtree::CAVLTree2 Row;      // of CAttributeTreeElem
  DWORD SheetOptions = 0;    // so... bits below

 private:
  void Notify(std::uint32_t command);
  bool AddElement(DWORD table, DWORD row);
  std::string CellText(DWORD column);
  DWORD rowRead_ = 0;
};
// Bits of SheetOptions.
enum : DWORD { soFlag = 1u << 0, soEditorOption = 1u << 1, soColumnsPrepared = 1u << 2 };

// Run-once: the modules the sheet uses, then its texts.
void Init_();

}  // namespace qk_ild
