// The element browser of the expression editor: a sheet DataView whose
// tables list what an expression may use: the built-in functions and
// operators of the catalogue (qk_iex/catalogue.h), the application's
// constants, variables, channels and expressions (system, global and, with
// a stack frame, local ones), one table for each non-empty data section,
// and the attributes that elements of each kind have. The sheet answers
// its data-source callbacks from the compiler's identifier tree and from
// the stack frame's.
//
// Table identifiers: 0x10000 functions (0x11000 to 0x15000 by group),
// 0x20000 operators (0x21000 to 0x23000), 0x30000 constants (0x31000
// system, 0x32000 global, 0x33000 local), 0x40000 variables (0x41000,
// 0x42000, 0x43000), 0x50000 channels, 0x60000 expressions, 0x70000
// scheduled, 0x80000 archived, 0x90000 watched, 0xA0000 archived and
// watched; a section's table is its parent's identifier plus the running
// count of section tables; the attribute tables are 0x130000 to 0x1A0000.
//
// Rows are read in increasing order through one element cursor (a row out
// of order starts the search again). Counts are taken once in Init; the
// sheet does not follow later changes of the application's data.
//
// Ownership: the compiler and the stack frame stay their caller's and
// must outlive the sheet; the sheet owns its attribute and section trees
// (freed by Done). Threads: the GUI thread. Errors: a row or column that
// does not exist reads no text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dv_leaf/sheet.h"
#include "qk/types.h"
#include "qk_expr/idtree.h"
#include "utilkit/tree.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_expr {
class CStackFrame;
class CDataElement;
}  // namespace qk_expr

namespace qk_iex {

using qk::DWORD;

// Table identifiers and the masks that take them apart.
enum : DWORD {
  kFunctionsTable = 0x10000,
  kOperatorsTable = 0x20000,
  kConstantsTable = 0x30000,
  kSystemConstantsTable = 0x31000,
  kGlobalConstantsTable = 0x32000,
  kLocalConstantsTable = 0x33000,
  kVariablesTable = 0x40000,
  kSystemVariablesTable = 0x41000,
  kGlobalVariablesTable = 0x42000,
  kLocalVariablesTable = 0x43000,
  kChannelsTable = 0x50000,
  kExpressionsTable = 0x60000,
  kScheduledTable = 0x70000,
  kArchivedTable = 0x80000,
  kWatchedTable = 0x90000,
  kArchivedWatchedTable = 0xA0000,
  kFirstAttributeTable = 0x130000,
  kLastAttributeTable = 0x1A0000,
  kTableGroupMask = 0xF0000,
  kSubgroupMask = 0xFF000,
  kSectionNumberMask = 0xFFF,
  kSubgroupStep = 0x1000,
  kAttributeTableStep = 0x10000,
};
// The sheet's options, the table options of every table, the split bar.
inline constexpr DWORD kElementSheetOptions = 261;
inline constexpr DWORD kElementTableOptions = 70;
inline constexpr std::int32_t kElementSplitBarWidth = 10;
// The section search: element sections of the tree, by kind, no system ones.
inline constexpr DWORD kElementSectionClass = 0x40000022;
inline constexpr DWORD kSectionKindMask = 0xF00;
inline constexpr DWORD kSectionGroupMask = 0x780F00;
// Description flags of the attribute lists.
inline constexpr DWORD kAttributeDescribeFlags = 0x101060;
// Notifications and commands: the tree's double click, the commands the
// sheet sends its owner.
inline constexpr DWORD kSectionDoubleClick = dv_leaf::snTreeCommand1071;
inline constexpr DWORD cmInsertEntry = 1003;
inline constexpr DWORD cmInsertSectionName = 1004;
// The title of a section without a name.
extern const char* const _NamelessSection;  // "<bezejména>"
// The grey of a channel's type and direction.
inline constexpr DWORD kGreyText = 0x007F7F7F;
// Highest index of a cell text the sheet builds.
inline constexpr DWORD kElementTextHigh = dv_leaf::kCellTextHigh;

class CExpressionElementSheet : public dv_leaf::CSheetDataView {
 public:
  CExpressionElementSheet();
  ~CExpressionElementSheet() override;

  // Stores compiler and frame (frame may be null), initialises the sheet
  // DataView, takes the counts and sizes the attribute lists.
  void Init(const vcore::TRect& rect, qk_comp::CCompiler* compiler, qk_expr::CStackFrame* stackFrame);
  void Done() override;

  void DS_Notify(DWORD code, DWORD a, DWORD b, DWORD c) override;
  bool DS_GetTableInfo(DWORD index, DWORD maskHigh, const char* mask, DWORD& handle, DWORD& parentId, char* name,
                       vgr::TIcon& icon, vgr::TIcon& secondIcon, vgr::HFONT& font, DWORD& textColour,
                       DWORD& reserved, DWORD& tableFlags, DWORD& rowMode, std::int32_t& rowDepth) override;
  bool DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title, DWORD& widthMode, DWORD& contentFlags,
                        std::int32_t& width, std::int32_t& userWidth, DWORD& textJustify, DWORD& iconJustify,
                        DWORD& maxChars, vcom::TPoint& iconSize, vgr::HFONT& font, DWORD& colour) override;
  DWORD DS_ReadRowsCount(DWORD table) override;
  bool DS_PrepareForRead(DWORD table) override;
  bool DS_ReadRowData(DWORD table, DWORD row) override;
  void DS_FinishRead(DWORD table) override;
  bool DS_ReadDataString(DWORD table, DWORD row, DWORD column, DWORD high, char* text, DWORD& textColour) override;
  // Opens no editor: asks the owner to insert the selected entry (1003).
  bool DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) override;

  // The text to insert for the selected row: a function's name and "( ",
  // ":" and an attribute's name, else the first column; empty without a
  // selected row.
  void InsertText(DWORD high, char* buffer);
  // The title of the shown section table (empty for other tables and for
  // a section without a name).
  void SectionName(DWORD high, char* buffer);

  // One attribute of an attribute list.
  struct TAttribute {
    DWORD Number = 0;
    std::string Name;
    std::string Description;
    DWORD Type = 0;
  };
  // The attributes elements of an attribute table's kind have (rebuilt).
  std::vector<TAttribute> DescribeAttributes(DWORD table);

  qk_comp::CCompiler* Compiler = nullptr;
  qk_expr::CStackFrame* StackFrame = nullptr;

 private:
  struct TSectionNode;
  struct TAttributeNode;
  DWORD CountOf(DWORD table) const;
  bool IsSectionTable(DWORD table) const;
  qk_expr::CIdSection* SectionOf(DWORD table);
  // Places the element cursor on a row of a group or section table.
  bool PlaceElement(DWORD table, DWORD row);
  bool ElementText(DWORD group, DWORD column, DWORD high, char* text, DWORD& colour);
  void RebuildAttributes(DWORD table);
  void Send(DWORD command);

  static constexpr DWORD kCounts = 22;
  DWORD counts_[kCounts] = {};
  qk_expr::CIdTreeElem* element_ = nullptr;  // the element cursor
  const TAttributeNode* attribute_ = nullptr;  // the attribute cursor
  qk_expr::TDEParseData parse_{};  // keeps the tree it walks
  bool parseLocal_ = false;        // the walk reached the frame's tree
  DWORD cursorTable_ = dv_leaf::kNoHandle;
  DWORD cursorRow_ = 0;
  DWORD sectionCount_ = 0;
  DWORD attributeTable_ = 0;  // the next attribute table DS_GetTableInfo gives (0: sections first)
  bool moreSections_ = true;
  bool sectionSearchStarted_ = false;
  qk_expr::TSectionParseData sectionParse_{};
  DWORD listedTable_ = 0;  // the attribute table whose list the tree holds
  vtree::CAVLTree attributes_;  // TAttributeNode by row
  vtree::CAVLTree sections_;    // TSectionNode by table identifier
};

}  // namespace qk_iex
