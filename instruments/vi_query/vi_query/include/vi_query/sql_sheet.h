// The sql instrument's results sheet: a sheet DataView whose tree holds
// the data source (root 0x10000) with three groups, the tables (0x20000),
// the views (0x30000) and the recordsets the application opened
// (0x100000). A table or view is 0x20000 + n or 0x30000 + n, n its place
// (from 1) in its sorted list; a named recordset 0x100000 + n, n counting
// up over the openings since the last tree build. A handle whose low 16
// bits are 0 is a node, not a table. The sheet answers its data-source
// callbacks from the instrument's connection: the tree from the
// catalogue, the columns from the catalogue or the recordset's execution,
// the rows by moving the table's cursor (the next record after the
// previous row, else absolutely), the cells as texts with "<NULL>".
//
// Ownership: the sheet owns its three lists and their recordsets with
// their statements; the view tree owns the sheet. Threads: the GUI thread
// only; while the instrument's job runs (which may use the connection)
// the callbacks answer from what the sheet holds and fetch nothing. Errors: callbacks answer false and leave the connection's error
// text; the recordset operations answer false to the procedures, which
// report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dv_leaf/sheet.h"
#include "qk/types.h"
#include "utilkit/dstring.h"
#include "utilkit/list.h"
#include "utilkit/textscan.h"
#include "vi_odbc/command.h"

namespace vi_odbc {
class CODBC;
}

namespace vi_query {

using qk::DWORD;

class CSQLInstrument;

// Table handles.
inline constexpr DWORD kRootNode = 0x10000;
inline constexpr DWORD kTablesNode = 0x20000;
inline constexpr DWORD kViewsNode = 0x30000;
inline constexpr DWORD kRecordsetsNode = 0x100000;
inline constexpr DWORD kHandleNumberMask = 0xFFFF;
inline constexpr DWORD kFirstRecordsetNumber = 0x100001;
// Table flags of an item.
inline constexpr DWORD kItemTableFlags = 2;
inline constexpr DWORD kItemRowSelect = 8, kItemColumnSelect = 16, kItemCellSelect = 4;
// The column flag without the column menu, and the first alignment word.
inline constexpr DWORD kColumnNoMenu = 1u << 5;
inline constexpr DWORD kColumnJustify = 2;
// The mouse cursor shown while a table opens.
inline constexpr std::uint32_t kWaitMouse = 10;
// The non-flat cell colours of Clear and of the sheet's "effect".
inline constexpr DWORD kFlatPaper = 0xFFFFFF, kRaisedPaper = 0xBFBFBF, kEffectLine = 0x000000;
inline constexpr DWORD kEffectTopShadow = 0xFFFFFF, kEffectBottomShadow = 0x7F7F7F;

class CSQLSheet : public dv_leaf::CSheetDataView {
 public:
  CSQLInstrument* Instrument = nullptr;
  vi_odbc::CODBC* Connection = nullptr;
  vlist::CBList Tables;      // of vi_odbc::CRecordset, kind 1, sorted
  vlist::CBList Views;       // kind 2, sorted
  vlist::CBList Recordsets;  // in opening order
  std::int32_t BuildStep = 0;
  std::int32_t BuildGroup = 0;
  std::int32_t NextNumber = 0;
  std::int32_t ReadRow = -1;
  vi_odbc::CRecordset* ReadItem = nullptr;

  CSQLSheet() = default;
  ~CSQLSheet() override;

  // The sheet's options from the instrument's look and options; Init.
  void Setup(const vcore::TRect& rect, DWORD captionHigh, const char* caption, CSQLInstrument* instrument);

  // --- The base's operations, in its order ---------------------------------------------------
  void Done() override;
  void Clear() override;
  void SetData() override;
  bool ShowTable(DWORD handle) override;
  void DS_Notify(DWORD code, DWORD handle, DWORD a, DWORD b) override;
  bool DS_TerminalTreeItem(DWORD id) override;
  bool DS_GetNodeTreeItemAttr(DWORD index, DWORD& id, DWORD& parentId, char* name, vgr::TIcon& icon,
                              vgr::TIcon& secondIcon, vgr::HFONT& font, DWORD& textColour, DWORD& reserved) override;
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
  bool DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) override;

  // --- Recordsets -------------------------------------------------------------------------------
  // The name is trimmed in place; an open one of the name is closed
  // first. The SQL keeps its marks, each bound to a parameter whose text
  // is the source's (a predefined recordset) or empty.
  bool OpenRecordset(DWORD nameHigh, char* name, const utilkit::TDStringA* sql,
                     const vi_odbc::CCommand* source = nullptr);
  // A recordset a job executed, adopted under its name (trimmed).
  void AdoptRecordset(vi_odbc::CRecordset* recordset);
  bool CloseRecordset(DWORD nameHigh, char* name);
  // source: the predefined recordset whose command and parameters run;
  // null: the recordset's own command, its parameters bound again.
  bool Requery(DWORD nameHigh, char* name, const vi_odbc::CCommand* source);
  bool ShowTableByName(DWORD group, DWORD nameHigh, const char* name);
  bool FindRecordset(DWORD nameHigh, const char* name, vi_odbc::CRecordset*& out);
  bool FindItemById(DWORD handle, vi_odbc::CRecordset*& out);
  // A recordset's look between the sheet and a settings text (the section
  // "sheet " + name).
  bool SaveTableSettings(vscan::CTextScanner& holder, DWORD nameHigh, const char* name);
  bool RestoreTableSettings(vscan::CTextScanner& holder, DWORD nameHigh, const char* name);
  void DoneLists();

 private:
  DWORD ItemFlags() const;
  // The connection may be asked (no job of the instrument running).
  bool Fetching() const;
  void AddRecordsetTable(vi_odbc::CRecordset* r);
  // The handle of the table whose statement is open for showing.
  DWORD openHandle_ = 0;
  // The column that DS_GetColumnInfo gives next.
  vlist::CBListElem* nextColumn_ = nullptr;
};

// A recordset made for a list (its storage from the storage service, as
// the lists release it); and one taken out of its list ended: its
// statement finished (with a connection), its Done, its storage freed.
vi_odbc::CRecordset* NewRecordset();
void FreeRecordset(vi_odbc::CODBC* connection, vi_odbc::CRecordset*& r);

// The command's text and parameter texts into another command.
void CopyCommand(const vi_odbc::CCommand& from, vi_odbc::CCommand& to);
// Executes the recordset's command into it, each mark bound (describing
// and counting).
bool ExecuteRecordset(vi_odbc::CODBC& connection, vi_odbc::CRecordset& r);

// Copies the section "sheet " + name with its keys from one settings text
// into another (created, emptied, filled in order); false when the source
// has no such section or it holds no key.
bool CopySheetSection(vscan::CTextScanner& from, vscan::CTextScanner& to, DWORD nameHigh, const char* name);

}  // namespace vi_query
