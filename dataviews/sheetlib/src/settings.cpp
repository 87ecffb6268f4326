// The sheet's stored settings: what the user changed in its look (options,
// colours, the cell effect, table fonts and expansion, column visibility,
// modes, alignments, colours and fonts) and the selection, written under a
// registry key of the caller's choice and read back after the sheet was
// described again.
//
// Only the local registry is used: a machine name answers false, as for a
// key that cannot be opened.
#include <cstdio>
#include <cstring>
#include <string>

#include "rtbase/str.h"
#include "settings_text.h"
#include "sheet_internal.h"
#include "sheetlib/sheetview.h"
#include "utilkit/regscan.h"

namespace sheetlib {

using sheetlib_::Col;
using sheetlib_::Table;

namespace {

// Saves what differs from the stock look of a sheet under a registry key and applies it later to a
// sheet with the same table handles and column names. Sheet-wide values lie in the key itself, a
// table's values in a section named by its handle, and column values in a section below that.
// Values equal to their default are not written, so the reader leaves a setting alone when its
// value is missing; tables and columns must be described before it runs. The reader fills in
// tables and columns first, then prepares the sheet, restores the selection and invalidates the
// view.
constexpr char kCellEffect[] = "cell effect";
constexpr char kOptions[] = "options";
constexpr char kStatus[] = "status";
constexpr char kTable[] = "table";
constexpr char kRow[] = "row";
constexpr char kColumn[] = "column";
constexpr char kLineColor[] = "line color";
constexpr char kPaperColor[] = "paper color";
constexpr char kBorderColor[] = "border color";
constexpr char kTShadowColor[] = "top shadow color";
constexpr char kBShadowColor[] = "bottom shadow color";
constexpr char kFont[] = "font";
constexpr char kFontColor[] = "font color";
constexpr char kExpanded[] = "expanded";
constexpr char kCellOptions[] = "cell options";
constexpr char kColumns[] = "columns";
constexpr qk::DWORD kSectionSize = 64;
// Stored texts: a font description and a column's value.
constexpr qk::DWORD kValueSize = 512;

// The scanner takes a name's last index instead of its length: "options" gives 6. An empty name
// would wrap round to the largest DWORD, which is why column names are tested for a first
// character before they get here.
qk::DWORD High(const char* name) { return qk::DWORD(std::strlen(name)) - 1; }

bool SetCard(vscan::CRegScannerA& s, const char* name, qk::DWORD value) {
  return s.SetKeyCard(High(name), name, value);
}
bool GetCard(vscan::CRegScannerA& s, const char* name, qk::DWORD& value) {
  return s.GetKeyCard(High(name), name, value);
}
bool SetText(vscan::CRegScannerA& s, const char* name, const std::string& text) {
  return s.SetKeyStr(High(name), name, qk::DWORD(text.size()), text.c_str());
}
// A stored text that fits the buffer; false for a missing or longer one.
bool GetText(vscan::CRegScannerA& s, const char* name, char (&text)[kValueSize], std::size_t& length) {
  // Zeroed first, so that a text stored without its terminator still ends at a zero byte; the size
  // passed on leaves the last two bytes of the buffer free.
  std::memset(text, 0, sizeof text);
  if (!s.GetKeyStr(High(name), name, kValueSize - 2, text)) return false;
  text[kValueSize - 1] = '\0';
  length = strnlen(text, kValueSize - 1);
  return true;
}

// Upper-case hexadecimal without leading zeros: handle 26 gives "1A". Writer and reader both name
// a table's section through here, so a change of format loses the settings already stored.
void SectionName(qk::DWORD handle, char (&out)[kSectionSize]) { std::snprintf(out, sizeof out, "%X", handle); }

bool OpenKey(vscan::CRegScannerA& s, bool create, qk::DWORD machineHigh, const char* machine, qk::DWORD keyHigh,
             const char* key, w32::HKEY root) {
  // Remote registries are not supported here.
  if (machine && rtbase::StrLength(machineHigh, machine) > 0) return false;
  return create ? s.Create(0, nullptr, keyHigh, key, root) : s.Init(0, nullptr, keyHigh, key, root);
}

// The table opens under an open node cell of its owner.
bool OpenedByNode(CSheetView* v, CTableTreeElem* t) {
  // The order of the tests matters: owner and cell are null until the lookup before them succeeds.
  // A table whose owner is not found counts as not opened.
  CTableTreeElem* owner = nullptr;
  CNodeCellTreeElem* cell = nullptr;
  return v->FindTableByHandle(t->Owner, owner) && owner->FindNodeCellByTable(t->Handle, cell) && cell->IsExpanded();
}

}  // namespace

qk::BOOLEAN CSheetView::RegistryWriteSettings(qk::DWORD machineHigh, const char* machine, qk::DWORD keyHigh,
                                              const char* key, w32::HKEY root) {
  vscan::CRegScannerA s;
  if (!OpenKey(s, true, machineHigh, machine, keyHigh, key, root)) return 0;
  // Must come before the writes: a setting that is back at its default is skipped below, and its
  // old value would otherwise stay and be read again.
  s.ClearSection(0, nullptr);
  const vgr::TGContext* gc = GetPGContext(GCKind);
  const vgr::TGContext* text = vcore::GCArray(sheetlib_::kViewContext);
  if (CellEffect != ceFlat) SetCard(s, kCellEffect, CellEffect);
  if (Options != soDefault) SetCard(s, kOptions, Options);
  if (SelTableElem) {
    // Masked to the selection bits, so that other status bits of the table do not reach the
    // registry.
    SetCard(s, kStatus, SelTableElem->Status & tsSelection);
    SetCard(s, kTable, SelTableElem->Handle);
    SetCard(s, kRow, SelRowNumber);
    SetCard(s, kColumn, SelColumnNumber);
  }
  if (gc->InkColor != text->TShadow) SetCard(s, kLineColor, gc->InkColor);
  if (gc->PaperColor != text->PaperColor) SetCard(s, kPaperColor, gc->PaperColor);
  if (BorderColor != vcore::GCArray(sheetlib_::kBorderContext)->PaperColor) SetCard(s, kBorderColor, BorderColor);
  if (gc->TShadow != text->TShadow) SetCard(s, kTShadowColor, gc->TShadow);
  if (gc->BShadow != text->BShadow) SetCard(s, kBShadowColor, gc->BShadow);

  vtree::CAVLTreeElem* e = nullptr;
  vtree::CAVLTreeElem* first = nullptr;
  // The first table in tree order is remembered because no expanded state is stored for it below.
  Tables.GetFirst(first);
  for (bool ok = Tables.GetFirst(e); ok; ok = Tables.GetNext(e, e)) {
    CTableTreeElem* t = Table(e);
    char section[kSectionSize];
    SectionName(t->Handle, section);
    bool made = false;
    // Makes the table's section on the first value that needs it. It stands last in each
    // condition, so a table with nothing changed leaves no section behind; after a failure the
    // next value tries again.
    auto enter = [&]() {
      if (!made) made = s.CreateSection(qk::DWORD(std::strlen(section)) - 1, section);
      return made;
    };
    if (t->TextGC.Font && t->TextGC.Font != text->Font && enter())
      SetText(s, kFont, sheetlib_::FontDescription(t->TextGC.Font));
    if (t->TextGC.TextColor != text->TextColor && enter()) SetCard(s, kFontColor, t->TextGC.TextColor);
    if (e != first && OpenedByNode(this, t) && enter()) SetCard(s, kExpanded, 1);
    bool columns = false;
    vlist::CBListElem* ce = nullptr;
    for (bool more = t->Columns.GetFirst(ce); more; more = t->Columns.GetNext(ce)) {
      CColumnListElem* c = Col(ce);
      if (!c->Modified()) continue;
      if (!columns) {
        // The path starts at the opened key, not at the table's section: handle 26 gives
        // "1A\columns". The table's own font, colour and expansion are written before this, while
        // its section is still the current one.
        const std::string path = std::string(section) + "\\" + kColumns;
        columns = s.CreateSection(qk::DWORD(path.size()) - 1, path.c_str());
        made = made || columns;
        if (!columns) continue;
      }
      if (c->Name[0]) SetText(s, c->Name, sheetlib_::ColumnValue(*c));
    }
  }
  s.Done();
  return 1;
}

// Answers 0 before touching the sheet when the key cannot be opened. The loop goes over the
// sheet's own tables, so stored sections for handles it does not have are ignored.
qk::BOOLEAN CSheetView::RegistryReadSettings(qk::DWORD machineHigh, const char* machine, qk::DWORD keyHigh,
                                             const char* key, w32::HKEY root) {
  vscan::CRegScannerA s;
  if (!OpenKey(s, false, machineHigh, machine, keyHigh, key, root)) return 0;
  vgr::TGContext* gc = GetPGContext(GCKind);
  qk::DWORD value = 0;
  // A number outside the known effects leaves the current effect in place.
  if (GetCard(s, kCellEffect, value) && value < kEffectCount) CellEffect = value;
  if (GetCard(s, kOptions, value)) Options = value;
  // Read here, before the loop moves the scanner into the tables' sections, but applied only after
  // the sheet is prepared.
  qk::DWORD selTable = kNoHandle, selRow = 1, selColumn = 1, selStatus = 0;
  const bool selection = GetCard(s, kTable, selTable);
  GetCard(s, kRow, selRow);
  GetCard(s, kColumn, selColumn);
  GetCard(s, kStatus, selStatus);
  if (GetCard(s, kLineColor, value)) gc->InkColor = value;
  if (GetCard(s, kPaperColor, value)) gc->PaperColor = value;
  if (GetCard(s, kBorderColor, value)) BorderColor = value;
  if (GetCard(s, kTShadowColor, value)) gc->TShadow = value;
  if (GetCard(s, kBShadowColor, value)) gc->BShadow = value;

  char text[kValueSize];
  std::size_t length = 0;
  vtree::CAVLTreeElem* e = nullptr;
  for (bool ok = Tables.GetFirst(e); ok; ok = Tables.GetNext(e, e)) {
    CTableTreeElem* t = Table(e);
    char section[kSectionSize];
    SectionName(t->Handle, section);
    if (!s.SetSection(qk::DWORD(std::strlen(section)) - 1, section)) continue;
    if (GetText(s, kFont, text, length)) {
      vgr::HFONT font = sheetlib_::FontFromDescription(text, length);
      // The reader hands over a reference to the font, which goes to KeepFont. The stored word
      // "default" gives null, and the table then takes the stock view font.
      KeepFont(font);
      t->TextGC.Font = font ? font : vcore::GCArray(sheetlib_::kViewContext)->Font;
    }
    if (GetCard(s, kFontColor, value)) t->TextGC.TextColor = value;
    if (GetCard(s, kCellOptions, value)) t->RowOptions = value;
    // Three cases: a missing value leaves the table as it was described, zero collapses it,
    // anything else expands it.
    if (GetCard(s, kExpanded, value)) {
      if (value)
        ExpandTable(t->Handle);
      else
        CollapseTable(t->Handle);
    }
    const std::string path = std::string(section) + "\\" + kColumns;
    if (!s.SetSection(qk::DWORD(path.size()) - 1, path.c_str())) continue;
    vlist::CBListElem* ce = nullptr;
    for (bool more = t->Columns.GetFirst(ce); more; more = t->Columns.GetNext(ce)) {
      CColumnListElem* c = Col(ce);
      if (c->Name[0] && GetText(s, c->Name, text, length)) KeepFont(sheetlib_::ReadColumnValue(*c, text, length));
    }
  }
  s.Done();

  // Comes after visibility, widths, fonts and expansion are in place and before a selection is
  // made on the result.
  PrepareSheet();
  if (selection) {
    // The first matching kind wins, cell before row before column. With no stored table handle
    // nothing is selected.
    if (selStatus & tsCell)
      SelTableCell(selTable, selRow, selColumn);
    else if (selStatus & tsRow)
      SelTableRow(selTable, selRow);
    else if (selStatus & tsColumn)
      SelTableColumn(selTable, selColumn);
  }
  InvalidateView();
  return 1;
}

}  // namespace sheetlib
