// The sql instrument's results sheet (vi_query/sql_sheet.h): its tree
// from the catalogue, columns, rows and cells from the connection, the
// select notices turned into events, and the recordsets it holds.
#include <cstring>
#include <string>

#include "qk_serv/run_messages.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "vi_odbc/odbc.h"
#include "vi_query/sql_instrument.h"
#include "vi_query/sql_sheet.h"
#include "vi_query_/texts.h"

namespace vi_query {

namespace {

constexpr char kMessageSection[] = "sql";

// The section is selected again on each call because the scanner is a global one and may stand in
// another section. The fallback is the built-in text for the key.
const char* NodeText(const char* key, const char* fallback) {
  qk_serv::CRuntimeMessageScanner& scanner = qk_main::RunMsgScanner;
  scanner.Scanner.SetSection(sizeof kMessageSection - 1, kMessageSection);
  return scanner.GetKeyPMsg(DWORD(std::strlen(key)), key, DWORD(std::strlen(fallback)), fallback);
}

const char* TablesText() { return NodeText("_Tables", vi_query_::_NodeTables); }
const char* ViewsText() { return NodeText("_Queries", vi_query_::_NodeViews); }
const char* RecordsetsText() { return NodeText("_Recordsets", vi_query_::_NodeRecordsets); }

// Counts from 1, so position 0 and a position past the end both give null. Table and view handles
// carry this position in their low bits, which ties them to the order of the list.
vi_odbc::CRecordset* ElementAt(vlist::CBList& list, DWORD position) {
  DWORD n = 1;
  for (vlist::CBListElem* e = list.first; e != nullptr; e = e->next, ++n)
    if (n == position) return static_cast<vi_odbc::CRecordset*>(e);
  return nullptr;
}

// The name is measured within its limit, and the result is cut to kSectionNameHigh. Saving and
// restoring both build the section name here, so a long name is cut the same way on both sides.
std::string SectionName(DWORD high, const char* name) {
  std::string s = std::string(kSheetSectionPrefix) + std::string(name, rtbase::StrLength(high, name));
  if (s.size() > kSectionNameHigh) s.resize(kSectionNameHigh);
  return s;
}

}  // namespace

// Copies one table's settings between two different scanners. If the section is missing or has no
// keys, it returns false before touching the target.
bool CopySheetSection(vscan::CTextScanner& from, vscan::CTextScanner& to, DWORD nameHigh, const char* name) {
  const std::string section = SectionName(nameHigh, name);
  if (!from.SetSection(DWORD(section.size()), section.c_str())) return false;
  char key[81] = {}, value[257] = {};
  if (!from.GetFirstKey(80, key, 256, value)) return false;
  to.CreateSection(DWORD(section.size()), section.c_str());
  // Clearing removes keys the target may hold from an earlier copy; otherwise those absent from
  // the source would survive. The section is then selected so that AddKeyStr writes into it.
  to.ClearSection(DWORD(section.size()), section.c_str());
  to.SetSection(DWORD(section.size()), section.c_str());
  do {
    to.AddKeyStr(DWORD(std::strlen(key)), key, DWORD(std::strlen(value)), value);
  } while (from.GetNextKey(80, key, 256, value));
  return true;
}

// Recordsets made here come from the storage allocator and must go back through FreeRecordset, not
// through delete.
vi_odbc::CRecordset* NewRecordset() { return utilkit::StorageNew<vi_odbc::CRecordset>(); }

// Finishes the statement, releases the contents, then the storage, and sets the caller's pointer
// to null. The recordset must already be out of its list, or the list would keep a dangling
// element. Null is accepted.
void FreeRecordset(vi_odbc::CODBC* connection, vi_odbc::CRecordset*& r) {
  if (r == nullptr) return;
  if (connection != nullptr) connection->Finish(r->Statement);
  r->Done();
  vlist::CBListElem* e = r;
  rtbase::StorageFree(e);
  r = nullptr;
}

// Copies the SQL text and then the parameter values, which are numbered from 1. The text goes
// first because SetParameterText addresses the parameters of the command that InitCommand has set
// up.
void CopyCommand(const vi_odbc::CCommand& from, vi_odbc::CCommand& to) {
  to.InitCommand(from.SQLText);
  DWORD n = 1;
  for (vlist::CListElem* e = from.Parameters.first; e != nullptr; e = e->next, ++n)
    to.SetParameterText(n, static_cast<const vi_odbc::CParameterListElem*>(e)->Value);
}

// BoundText gives the text to run and fills values, which go to Execute alongside it. Columns,
// statement and record count land directly in r. The temporary string is released whether or not
// the execution succeeds.
bool ExecuteRecordset(vi_odbc::CODBC& connection, vi_odbc::CRecordset& r) {
  std::vector<std::string> values;
  const std::string text = r.BoundText(values);
  utilkit::TDStringA* bound = nullptr;
  utilkit::DStrAssignChars(bound, text.data(), DWORD(text.size()));
  const bool ok = connection.Execute(bound, &r.Columns, true, true, r.Statement, r.RecordCount, values);
  utilkit::DStrAssign(bound, nullptr);
  return ok;
}

// This may run after Done, in which case the lists are released a second time, so DoneLists has to
// cope with lists that are already empty.
CSQLSheet::~CSQLSheet() { DoneLists(); }

// Takes the connection from the instrument and keeps the pointer. The lists are released through
// it, so the connection has to outlive them. The Look bits and the menu option are turned into
// sheet options once, here; changing them later doesn't alter the sheet.
void CSQLSheet::Setup(const vcore::TRect& rect, DWORD captionHigh, const char* caption, CSQLInstrument* instrument) {
  Instrument = instrument;
  Connection = instrument->Connection;
  DWORD options = 0;
  if (instrument->Look & lkTreeView) options |= dv_leaf::soTableTree;
  if (instrument->Look & lkNumberView) options |= dv_leaf::soRowNumbers;
  if (instrument->Look & lkColumnView) options |= dv_leaf::soColumnHeader;
  if ((instrument->QueryOptions & opRButtonMenu) == 0) options |= dv_leaf::soNoMenu | dv_leaf::soNoContextMenu;
  Init(rect, options, captionHigh, caption);
}

void CSQLSheet::Done() {
  // The lists go first, while the base sheet is still whole.
  DoneLists();
  dv_leaf::CSheetDataView::Done();
}

void CSQLSheet::DoneLists() {
  // The lists are filled through the connection, so without one there is nothing to release.
  if (Connection == nullptr) return;
  // ReadItem points into one of the lists and would dangle after they are freed. A zero
  // openHandle_ means that no table is open, which makes the next ShowTable open its table again.
  ReadItem = nullptr;
  ReadRow = -1;
  openHandle_ = 0;
  Connection->DoneRecordsetList(Tables);
  Connection->DoneRecordsetList(Views);
  Connection->DoneRecordsetList(Recordsets);
}

// Tells whether the sheet may use the connection now. It may not while the instrument runs a job,
// and the reading methods and ShowTable ask here first. A sheet without an instrument needs only
// the connection.
bool CSQLSheet::Fetching() const {
  return Connection != nullptr && (Instrument == nullptr || (Instrument->Busy & bsJobRunning) == 0);
}

// The flags given to catalogue tables and named recordsets alike, so the selection options behave
// the same for both.
DWORD CSQLSheet::ItemFlags() const {
  const DWORD o = Instrument != nullptr ? Instrument->QueryOptions : 0;
  DWORD flags = kItemTableFlags;
  if (o & opRowSelect) flags |= kItemRowSelect;
  if (o & opColumnSelect) flags |= kItemColumnSelect;
  if (o & opCellSelect) flags |= kItemCellSelect;
  return flags;
}

void CSQLSheet::Clear() {
  DoneLists();
  dv_leaf::CSheetDataView::Clear();
  if (Instrument != nullptr) {
    // The effect is taken from the instrument again at each clearing. The colours are replaced
    // only for raised or sunken cells; a flat sheet keeps those already in its graphics context.
    cellEffect = DWORD(Instrument->CellEffect);
    if (cellEffect != dv_leaf::ceFlat && gc != nullptr) {
      gc->InkColor = kEffectLine;
      gc->PaperColor = kRaisedPaper;
      gc->TShadow = kEffectTopShadow;
      gc->BShadow = kEffectBottomShadow;
    }
  }
  SetTableTreeHeight(0);
}

void CSQLSheet::SetData() {
  dv_leaf::CSheetDataView::SetData();
  // The tree can be expanded only after the base call has set the data.
  if (Instrument != nullptr && (Instrument->QueryOptions & opExpandTree)) ExpandTree(kRootNode);
}

// Tables have a non-zero number in the low bits of the handle, while the tables and views nodes
// have zero there. Numbering from 1 is what keeps the first table apart from its own node.
bool CSQLSheet::DS_TerminalTreeItem(DWORD id) { return (id & kHandleNumberMask) != 0; }

bool CSQLSheet::DS_GetNodeTreeItemAttr(DWORD index, DWORD& id, DWORD& parentId, char* name, vgr::TIcon& icon,
                                       vgr::TIcon& secondIcon, vgr::HFONT& font, DWORD& textColour, DWORD& reserved) {
  dv_leaf::CSheetDataView::DS_GetNodeTreeItemAttr(index, id, parentId, name, icon, secondIcon, font, textColour,
                                                  reserved);
  // There is a single node of this kind, the root. It starts with a placeholder name and the grey
  // icon as its second one; DS_GetTableInfo later replaces the name with that of the database.
  if (index != 1) return false;
  rtbase::StrAssign(dv_leaf::kNameHigh, name, dv_leaf::kNameHigh, NodeText("_none ", "<none>"));
  id = kRootNode;
  icon = vi_query_::PairIcons[vi_query_::idDataSource - vi_query_::kFirstPair];
  secondIcon = vi_query_::PairGrayIcons[vi_query_::idDataSource - vi_query_::kFirstPair];
  return true;
}

// Called with index 1, 2, 3 and so on, it returns one tree item per call until false. BuildStep,
// BuildGroup and NextNumber carry the state between calls, so the calls must run in order from 1.
// First come the group nodes, then the tables, then the views.
bool CSQLSheet::DS_GetTableInfo(DWORD index, DWORD maskHigh, const char* mask, DWORD& handle, DWORD& parentId,
                                char* name, vgr::TIcon& icon, vgr::TIcon& secondIcon, vgr::HFONT& font,
                                DWORD& textColour, DWORD& reserved, DWORD& tableFlags, DWORD& rowMode,
                                std::int32_t& rowDepth) {
  dv_leaf::CSheetDataView::DS_GetTableInfo(index, maskHigh, mask, handle, parentId, name, icon, secondIcon, font,
                                           textColour, reserved, tableFlags, rowMode, rowDepth);
  if (Connection == nullptr || Instrument == nullptr) return false;
  const DWORD o = Instrument->QueryOptions;
  // With views hidden, the extra step skips their node, so the same call goes on to return the
  // recordsets node.
  const auto viewsStep = [&] {
    if (o & opShowView) Connection->CreateRecordsetList(vi_odbc::rkView, maskHigh, mask, Views);
    else ++BuildStep;
  };
  if (index == 1) {
    // Index 1 starts the tree afresh: the old lists go and the counters are reset. This also drops
    // the open recordsets and forgets which table was open.
    DoneLists();
    BuildStep = 1;
    NextNumber = 1;
    BuildGroup = std::int32_t(kTablesNode);
    char database[dv_leaf::kNameHigh + 1] = {};
    Connection->GetDatabaseName(dv_leaf::kNameHigh, database);
    ChangeTreeNode(kRootNode, database, vi_query_::PairIcon(vi_query_::idDataSource), nullptr, nullptr,
                   dv_leaf::kDefaultColour, 0);
    if (o & opShowTable) {
      Connection->CreateRecordsetList(vi_odbc::rkTable, maskHigh, mask, Tables);
    } else {
      // With tables hidden, the views node becomes the first item. If views are hidden too,
      // viewsStep raises the step to 3 and the recordsets node comes first.
      BuildStep = 2;
      viewsStep();
    }
  } else if (index == 2 && (o & opShowTable)) {
    viewsStep();
  }
  const auto node = [&](DWORD id, const char* text) {
    handle = id;
    parentId = kRootNode;
    rtbase::StrAssign(dv_leaf::kNameHigh, name, dv_leaf::kNameHigh, text);
    icon = vi_query_::PairIcon(vi_query_::idFolderClosed);
    secondIcon = vi_query_::PairIcon(vi_query_::idFolderOpen);
  };
  switch (BuildStep) {
    case 1: node(kTablesNode, TablesText()); break;
    case 2: node(kViewsNode, ViewsText()); break;
    case 3: node(kRecordsetsNode, RecordsetsText()); break;
    default: {
      vi_odbc::CRecordset* r = nullptr;
      for (;;) {
        // Runs through the tables, then switches once to the views and restarts at 1, since the
        // number is the position within its own list. Two tables and one view give kTablesNode +
        // 1, kTablesNode + 2 and kViewsNode + 1. An empty or hidden group is passed over.
        r = ElementAt(DWORD(BuildGroup) == kTablesNode ? Tables : Views, DWORD(NextNumber));
        if (r != nullptr || DWORD(BuildGroup) == kViewsNode) break;
        BuildGroup = std::int32_t(kViewsNode);
        NextNumber = 1;
      }
      if (r == nullptr) {
        // The counter is left at the first recordset number, so AddRecordsetTable continues from
        // there.
        NextNumber = std::int32_t(kFirstRecordsetNumber);
        return false;
      }
      rtbase::StrAssign(dv_leaf::kNameHigh, name, vi_odbc::kNameHigh, r->Name);
      handle = DWORD(BuildGroup + NextNumber);
      r->TableHandle = handle;
      parentId = DWORD(BuildGroup);
      icon = vi_query_::PairIcon(vi_query_::idTable);
      secondIcon = nullptr;
      tableFlags = ItemFlags();
      ++NextNumber;
      break;
    }
  }
  // Above 3 the value no longer matters: every later call falls into the default branch.
  ++BuildStep;
  return true;
}

// Tables and views are found by the position in their handle. Recordsets are searched by the
// stored handle, because closing one shifts the positions of those behind it. The tables and views
// nodes themselves have number 0 and give false.
bool CSQLSheet::FindItemById(DWORD handle, vi_odbc::CRecordset*& out) {
  out = nullptr;
  const DWORD group = handle & ~kHandleNumberMask;
  if (group == kTablesNode) out = ElementAt(Tables, handle & kHandleNumberMask);
  else if (group == kViewsNode) out = ElementAt(Views, handle & kHandleNumberMask);
  else if (group >= kRecordsetsNode)
    for (vlist::CBListElem* e = Recordsets.first; e != nullptr && out == nullptr; e = e->next)
      if (static_cast<vi_odbc::CRecordset*>(e)->TableHandle == handle) out = static_cast<vi_odbc::CRecordset*>(e);
  return out != nullptr;
}

bool CSQLSheet::DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title, DWORD& widthMode,
                                 DWORD& contentFlags, std::int32_t& width, std::int32_t& userWidth,
                                 DWORD& textJustify, DWORD& iconJustify, DWORD& maxChars, vcom::TPoint& iconSize,
                                 vgr::HFONT& font, DWORD& colour) {
  (void)widthMode, (void)width, (void)userWidth, (void)iconJustify, (void)iconSize, (void)font, (void)colour;
  vi_odbc::CRecordset* r = nullptr;
  if (!FindItemById(table, r)) return false;
  // The first call for a table sets the cursor and later calls only advance it, so the columns of
  // one table must be asked for in order, without another table in between. Catalogue columns are
  // fetched on first need and then kept; a recordset got its own from Execute.
  if (index == 1) {
    if (table < kRecordsetsNode && r->Columns.IsEmpty() && Fetching())
      Connection->CreateColumnList(vi_odbc::kNameHigh, r->Name, r->Columns);
    nextColumn_ = r->Columns.first;
  }
  if (nextColumn_ == nullptr) return false;
  auto* c = static_cast<vi_odbc::CColumnListElem*>(nextColumn_);
  nextColumn_ = nextColumn_->next;
  rtbase::StrAssign(high, title, vi_odbc::kNameHigh, c->Name);
  contentFlags = (Instrument != nullptr && (Instrument->QueryOptions & opRButtonMenu) == 0) ? kColumnNoMenu : 0;
  textJustify = kColumnJustify;
  maxChars = c->Length;
  return true;
}

DWORD CSQLSheet::DS_ReadRowsCount(DWORD table) {
  vi_odbc::CRecordset* r = nullptr;
  if (!FindItemById(table, r)) return 0;
  // Catalogue tables are counted again at each call. While a job runs, the last known count is
  // returned; a recordset uses the count from its execution.
  if (table < kRecordsetsNode && Fetching())
    Connection->ReadRecordsTableCount(vi_odbc::kNameHigh, r->Name, r->RecordCount);
  return r->RecordCount;
}

// Opens a run of reads: DS_ReadRowData and DS_ReadDataString work on the ReadItem chosen here, and
// DS_FinishRead ends the run. If fetching isn't allowed, ReadItem stays null and both of them
// return false.
bool CSQLSheet::DS_PrepareForRead(DWORD table) {
  ReadRow = -1;
  ReadItem = nullptr;
  return Fetching() && FindItemById(table, ReadItem);
}

bool CSQLSheet::DS_ReadRowData(DWORD table, DWORD row) {
  (void)table;
  if (ReadItem == nullptr || !Fetching()) return false;
  ReadItem->ClearColumnData();
  // A row directly after the last one is read with the next-record call; anything else is
  // positioned by number. Rows 5, 6, 9 are read by number, next, by number. The -1 test is needed
  // because row 0 would otherwise pass as the successor of -1.
  const bool ok = (ReadRow == -1 || std::int32_t(row) != ReadRow + 1)
                      ? Connection->ReadRecordNumber(ReadItem->Statement, std::int32_t(row))
                      : Connection->ReadNextRecord(ReadItem->Statement);
  if (!ok) {
    // After a failure the position of the statement is unknown, so the next row must be read by
    // number.
    ReadRow = -1;
    return false;
  }
  ReadItem->ReadLongData(*Connection);
  ReadRow = std::int32_t(row);
  return true;
}

void CSQLSheet::DS_FinishRead(DWORD table) {
  (void)table;
  if (ReadItem != nullptr && Fetching()) {
    // Painting has moved the statement, so it is put back on the record that was current before,
    // and that record's data is loaded again. kLastRecord is a marker and not a row number, so it
    // is replaced by the record count.
    const std::int32_t back =
        ReadItem->CurrentRecord == vi_odbc::kLastRecord ? std::int32_t(ReadItem->RecordCount) : ReadItem->CurrentRecord;
    ReadItem->ClearColumnData();
    if (Connection->ReadRecordNumber(ReadItem->Statement, back)) ReadItem->ReadLongData(*Connection);
  }
  ReadItem = nullptr;
  ReadRow = -1;
}

bool CSQLSheet::DS_ReadDataString(DWORD table, DWORD row, DWORD column, DWORD high, char* text, DWORD& textColour) {
  dv_leaf::CSheetDataView::DS_ReadDataString(table, row, column, high, text, textColour);
  vi_odbc::CColumnListElem* c = nullptr;
  // The value comes from the row read last; the row argument isn't checked against it.
  // DS_ReadRowData therefore has to succeed for the wanted row first.
  if (ReadItem == nullptr || !ReadItem->FindColumnByIndex(column, c)) return false;
  c->Value.GetString(true, high, text);
  return true;
}

bool CSQLSheet::DS_CreateCellEditor(DWORD, DWORD, DWORD, view::CView*&) { return false; }

bool CSQLSheet::ShowTable(DWORD handle) {
  // The selected table is noted before the base call, which changes the selection.
  DWORD shown = dv_leaf::kNoHandle;
  GetSelTableHandle(shown);
  if (!dv_leaf::CSheetDataView::ShowTable(handle)) return false;
  // Being selected is not enough: the table must also have been opened. After a showing during a
  // job, or after DoneLists, openHandle_ differs and the same table is opened now.
  if (shown == handle && openHandle_ == handle) return true;
  // While a job runs nothing is opened; the next showing opens it.
  if (!Fetching()) return true;
  vi_odbc::CRecordset* previous = nullptr;
  // Only the statement of a catalogue table is finished when another is shown. A recordset keeps
  // its statement, because its current record must stay usable while it is hidden.
  if (openHandle_ != 0 && openHandle_ < kRecordsetsNode && FindItemById(openHandle_, previous))
    Connection->Finish(previous->Statement);
  openHandle_ = handle;
  vi_odbc::CRecordset* r = nullptr;
  // A recordset needs no opening here, since its statement was opened when it was executed.
  if (handle < kRecordsetsNode && FindItemById(handle, r)) {
    vgr::SetStockMouse(kWaitMouse);
    Connection->OpenTable(vi_odbc::kNameHigh, r->Name, &r->Columns, r->Statement);
    vgr::SetStockMouse(0);
    // The rows are read now that the statement is open.
    UpdateTable(handle);
  }
  return true;
}

// Turns the sheet's notices into the instrument's events. For cells, a is the row and b the
// column; a row notice uses a, a column notice b. A handle with no record behind it is reported
// with an empty name.
void CSQLSheet::DS_Notify(DWORD code, DWORD handle, DWORD a, DWORD b) {
  if (Instrument == nullptr) return;
  vi_odbc::CRecordset* r = nullptr;
  const char* name = FindItemById(handle, r) ? r->Name : "";
  const DWORD high = vi_odbc::kNameHigh;
  switch (code) {
    case dv_leaf::snTableShown: {
      const DWORD group = handle & ~kHandleNumberMask;
      if (group == kTablesNode) Instrument->CallOnTableSelect(high, name);
      else if (group == kViewsNode) Instrument->CallOnQuerySelect(high, name);
      else if (group >= kRecordsetsNode) Instrument->CallOnRecordsetSelect(high, name);
      break;
    }
    case dv_leaf::snCellSelected: Instrument->CallOnCellSelect(high, name, a, b); break;
    case dv_leaf::snRowSelected: Instrument->CallOnRowSelect(high, name, a); break;
    case dv_leaf::snColumnSelected: {
      dv_leaf::CColumnListElem* column = nullptr;
      // The title is taken from the column of the sheet's current table; if the column isn't found
      // there, no event is raised.
      if (currentTable != nullptr && currentTable->FindColumnNumber(b, column))
        Instrument->CallOnColumnSelect(high, name, dv_leaf::kNameHigh, column->title, b);
      break;
    }
    default: break;
  }
}

// --- Recordsets --------------------------------------------------------------------------------

bool CSQLSheet::FindRecordset(DWORD nameHigh, const char* name, vi_odbc::CRecordset*& out) {
  out = nullptr;
  for (vlist::CBListElem* e = Recordsets.first; e != nullptr; e = e->next) {
    auto* r = static_cast<vi_odbc::CRecordset*>(e);
    if (rtbase::StrCompare(vi_odbc::kNameHigh, r->Name, nameHigh, name) == 0) {
      out = r;
      return true;
    }
  }
  return false;
}

void CSQLSheet::AddRecordsetTable(vi_odbc::CRecordset* r) {
  // An unnamed recordset gets no table in the sheet; it stays in the list and can be reached only
  // from code.
  if (r->Kind != vi_odbc::rkNamed) return;
  // Needed when the tree hasn't been walked to its end and NextNumber still counts tables or
  // views. Here the number is the whole handle, whereas for those two it is added to the group.
  if (DWORD(NextNumber) < kFirstRecordsetNumber) NextNumber = std::int32_t(kFirstRecordsetNumber);
  r->TableHandle = DWORD(NextNumber);
  AddTable(r->TableHandle, kRecordsetsNode, r->Name, vi_query_::PairIcon(vi_query_::idTable), nullptr, nullptr,
           dv_leaf::kDefaultColour, 0, ItemFlags(), 0, 0);
  ++NextNumber;
}

bool CSQLSheet::OpenRecordset(DWORD nameHigh, char* name, const utilkit::TDStringA* sql,
                              const vi_odbc::CCommand* source) {
  rtbase::StrTrim(nameHigh, name);
  // The old recordset of this name is closed before the new one is appended, or the search by name
  // could find the new one. It is gone even if the new statement then fails.
  CloseRecordset(nameHigh, name);
  vi_odbc::CRecordset* r = NewRecordset();
  if (name[0] != 0) r->Kind = vi_odbc::rkNamed;
  rtbase::StrAssign(vi_odbc::kNameHigh, r->Name, nameHigh, name);
  // A given source command wins over the sql text, and brings its parameter values along.
  if (source != nullptr) CopyCommand(*source, *r);
  else r->InitCommand(sql);
  Recordsets.Append(r);
  if (!ExecuteRecordset(*Connection, *r)) {
    // The recordset must leave the list before it is freed; Locate makes it the current element,
    // which Remove then takes out.
    Recordsets.Locate(r);
    Recordsets.Remove();
    FreeRecordset(Connection, r);
    return false;
  }
  // An empty result is no failure: the recordset stays open, and CurrentRecord keeps its initial
  // value.
  if (Connection->ReadFirstRecord(r->Statement)) {
    r->ReadLongData(*Connection);
    r->CurrentRecord = 1;
  }
  AddRecordsetTable(r);
  return true;
}

// Takes over a recordset that has already been executed; from here on the sheet owns and frees it.
// As in OpenRecordset, the namesake is closed before r joins the list, otherwise r itself could be
// the one closed.
void CSQLSheet::AdoptRecordset(vi_odbc::CRecordset* r) {
  rtbase::StrTrim(vi_odbc::kNameHigh, r->Name);
  CloseRecordset(vi_odbc::kNameHigh, r->Name);
  if (r->Name[0] != 0) r->Kind = vi_odbc::rkNamed;
  Recordsets.Append(r);
  if (Connection->ReadFirstRecord(r->Statement)) {
    r->ReadLongData(*Connection);
    r->CurrentRecord = 1;
  }
  AddRecordsetTable(r);
}

// Returns false if no recordset has this name. The name is trimmed in the caller's buffer.
bool CSQLSheet::CloseRecordset(DWORD nameHigh, char* name) {
  rtbase::StrTrim(nameHigh, name);
  vi_odbc::CRecordset* r = nullptr;
  if (!FindRecordset(nameHigh, name, r)) return false;
  Recordsets.Locate(r);
  Recordsets.Remove();
  // The record is already out of the list here, so FindItemById no longer finds the handle while
  // the table is being removed. The record itself is freed last, because its handle is still
  // needed for both steps.
  if (r->TableHandle != 0xFFFFFFFFu && r->Kind == vi_odbc::rkNamed) RemoveTable(r->TableHandle);
  if (openHandle_ == r->TableHandle) openHandle_ = 0;
  FreeRecordset(Connection, r);
  return true;
}

// Runs the recordset again under the same name and handle, with a new command if source is given
// and with its own otherwise. If the execution fails, the recordset is closed and its table
// disappears.
bool CSQLSheet::Requery(DWORD nameHigh, char* name, const vi_odbc::CCommand* source) {
  rtbase::StrTrim(nameHigh, name);
  vi_odbc::CRecordset* r = nullptr;
  if (!FindRecordset(nameHigh, name, r)) return false;
  vscan::CTextScanner holder;
  holder.Create(0, "", 0, "");
  // The table's settings are saved while its old columns still exist, and restored once
  // CreateTableColumnsList has built the new ones; the rows are refreshed last.
  SaveTableSettings(holder, nameHigh, name);
  Connection->Finish(r->Statement);
  r->DoneColumnsList();
  if (source != nullptr) CopyCommand(*source, *r);
  if (!ExecuteRecordset(*Connection, *r)) {
    CloseRecordset(nameHigh, name);
    return false;
  }
  if (r->Kind == vi_odbc::rkNamed) {
    CreateTableColumnsList(r->TableHandle);
    RestoreTableSettings(holder, nameHigh, name);
    UpdateTable(r->TableHandle);
  }
  return true;
}

// A recordset is shown by its stored handle and only if it is named. For the catalogue the handle
// is worked out as in DS_GetTableInfo: the third view is kViewsNode + 3. Any group other than
// tables and recordsets is searched as views.
bool CSQLSheet::ShowTableByName(DWORD group, DWORD nameHigh, const char* name) {
  if (group == kRecordsetsNode) {
    vi_odbc::CRecordset* r = nullptr;
    return FindRecordset(nameHigh, name, r) && r->Kind == vi_odbc::rkNamed && ShowTable(r->TableHandle);
  }
  vlist::CBList& list = group == kTablesNode ? Tables : Views;
  DWORD n = 1;
  for (vlist::CBListElem* e = list.first; e != nullptr; e = e->next, ++n)
    if (rtbase::StrCompare(vi_odbc::kNameHigh, static_cast<vi_odbc::CRecordset*>(e)->Name, nameHigh, name) == 0)
      return ShowTable(group + n);
  return false;
}

// WriteSettings writes the settings of the whole sheet, so they go into a temporary scanner and
// only this table's section is copied to holder. The result is false if the table has no settings
// there.
bool CSQLSheet::SaveTableSettings(vscan::CTextScanner& holder, DWORD nameHigh, const char* name) {
  vscan::CTextScanner fresh;
  fresh.Create(0, "", 0, "");
  char message[kSettingsMessageHigh + 1] = {};
  WriteSettings(fresh, kSettingsMessageHigh, message);
  return CopySheetSection(fresh, holder, nameHigh, name);
}

// The reverse path: the temporary scanner receives this one section, so ReadSettings sees nothing
// about other tables. Without a saved section nothing is read and the result is false.
bool CSQLSheet::RestoreTableSettings(vscan::CTextScanner& holder, DWORD nameHigh, const char* name) {
  vscan::CTextScanner fresh;
  fresh.Create(0, "", 0, "");
  if (!CopySheetSection(holder, fresh, nameHigh, name)) return false;
  char message[kSettingsMessageHigh + 1] = {};
  return ReadSettings(fresh, kSettingsMessageHigh, message);
}

}  // namespace vi_query
