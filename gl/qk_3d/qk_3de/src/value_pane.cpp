// The axis value edit pane of the inspector and the description of a value
// object: loading the pane from an object, its sheet (layout by mode, cell
// texts and colours, cell editors and what they store, rows of the value
// table), the mode change, and writing the entry back with the places of
// its expression texts for the compile errors.
#include "qk_3de/value_pane.h"

#include <cstring>

#include "qk/cp1250.h"
#include "qk_3d_/keywords.h"
#include "qk_desc/enumerators.h"
#include "qk_sdi_/sdi_.h"
#include "qk_sdiv/expression_box.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "sheetlib/sheetview.h"
#include "views/vcont.h"
#include "views/vgr.h"
#include "w32/message.h"

namespace qk_3de {

namespace {

// The description item of a row edited by a sheet pane.
constexpr std::uint64_t kAttrLoneValue = 1;
// Table attributes, and the append row of the value table.
constexpr DWORD kTableAttributes = 0x1D;
// The same flag in two forms: as a mask (1 << 7 = 0x80) for DescribeTable when the table is
// created, and as a bit number for the element's Flags when the mode changes later. The two
// constants must be changed together.
constexpr DWORD kAppendRowAttribute = 0x80;
constexpr DWORD kAppendRowBit = 7;
// Column attributes and text limits.
constexpr DWORD kNameColumnFlags = 0xC0;
constexpr DWORD kColumnFlags = 0x80;
constexpr DWORD kNameLimit = 128;
constexpr DWORD kValueLimit = 1024;
constexpr DWORD kDescriptionLimit = 0x7FFF;
constexpr std::int32_t kColumnWidth = 120;
// The shown digits of the table's numbers.
constexpr qk::INT kShownDigits = 15;
// Bounds and step of the map cells' spin box.
constexpr double kFloatMax = 3.4028234663852886e38;
constexpr double kSpinStep = 1.0;
constexpr std::uint32_t kMapDecimals = 10;
// The filler of the cells of column 3 in rows 1 and 2.
constexpr char kFiller[] = "x x x";
// The contexts whose paper a selected filler cell takes: while the sheet
// has the focus, and while it has not.
constexpr std::uint32_t kSelectedFocusedContext = sheetlib::kSelectedCellContext;
constexpr std::uint32_t kSelectedContext = sheetlib::kUnfocusedSelectionContext;
// Data-state colour entries.
constexpr DWORD kColorPlain = 0, kColorDefined = 1, kColorModified = 2, kColorError = 4;

// The order must follow the pm mode constants: Mode indexes this array directly, and the combo
// box's items, filled from it, are numbered Mode + 1.
const char* const kModeWords[] = {qk_3d_::kwEXPRESSION, qk_3d_::kwLIMIT_INTERPOLATOR, qk_3d_::kwVALUE_INTERPOLATOR};
constexpr DWORD kModeCount = 3;

const char* const kModeCaption = "Způsob vyhodnocení"_cz;
const char* const kSourceCaption = "Výraz"_cz;
const char* const kLowMapCaption = "Mapování dolního limitu"_cz;
const char* const kHighMapCaption = "Mapování horního limitu"_cz;
const char* const kMapCaption = "Mapování hodnot"_cz;

// Here, as in the calls below, "high" is the highest index of the target buffer, not its size; a
// 64-character buffer is passed as 63.
void Put(DWORD high, char* text, const std::string& value) {
  rtbase::StrAssign(high, text, DWORD(value.size()), value.c_str());
}

// kPaneTextHigh is a highest index too, so the longest text kept has kPaneTextHigh + 1 characters.
std::string Cut(std::string text) {
  if (text.size() > kPaneTextHigh + 1) text.resize(kPaneTextHigh + 1);
  return text;
}

// A number that cannot be converted is shown as 0.0, so a map cell is never blank.
std::string Shown(double x) {
  char s[64] = "";
  bool ok = false;
  rtbase::LngRealToStr(kShownDigits, false, x, sizeof s - 1, s, ok);
  return ok ? s : "0.0";
}

// An empty and an absent text are the same.
bool SameText(const std::optional<std::string>& a, const std::string& b) {
  const std::string none;
  return (a ? *a : none) == b;
}

bool NonEmpty(const std::optional<std::string>& t) { return t && !t->empty(); }

}  // namespace

// --- Describing ---------------------------------------------------------------------------------

void CValueObject::Describe(qk_vinst::CInstrument* instrument, qk_desc::CPropertiesEnumerator* out, DWORD nameHigh,
                            const char* name, DWORD hintHigh, const char* hint) {
  if (out == nullptr || instrument == nullptr) return;
  if (out->ForInspector()) {
    // The inspector gets a row even for an undefined object, so that the user can fill it in. The
    // pane works on copies of the texts; the name set here is the one WriteSelf later puts before
    // the "=".
    auto* pane = new CValueEditPane;
    pane->Load(this, instrument);
    pane->SetEntryName(nameHigh, name);
    instrument->Rule(qk_desc::stSheetPane, 0, nameHigh, name, hintHigh, hint, kAttrLoneValue, qk_desc::eaNone, 0, "",
                     pane, out);
    return;
  }
  if (IsDefined()) Write(instrument, out, nameHigh, name);
}

void DescribeAxisValue(qk_desc::CPropertiesEnumerator* out, DWORD nameHigh, const char* name, DWORD hintHigh,
                       const char* hint, qk_vinst::CInstrument* instrument, CValueObject* value) {
  if (instrument == nullptr) return;
  if (value != nullptr) {
    value->Describe(instrument, out, nameHigh, name, hintHigh, hint);
    return;
  }
  // An axis without a value still gets an inspector row, in expression mode with no source. A
  // temporary is enough because Load copies what it needs and keeps no pointer to the object. For
  // other enumerators the empty object is undefined and nothing is written.
  CExpressionValue empty;
  empty.Describe(instrument, out, nameHigh, name, hintHigh, hint);
}

// --- Loading ------------------------------------------------------------------------------------

void CValueEditPane::Load(CValueObject* object, qk_vinst::CInstrument* instrument) {
  if (object == nullptr) return;
  Instrument = instrument;
  // No expression stays an absent text rather than an empty one. The difference matters for a
  // value interpolator, where IsDefined and WriteSelf ask whether the source text is present, not
  // whether it has characters.
  auto text = [&](qk_expr::TExprTreeRecord* tree) -> std::optional<std::string> {
    if (tree == nullptr) return std::nullopt;
    return Cut(RebuiltText(instrument, tree));
  };
  // Both interpolators derive from CExpressionValue, so this one cast loads the source for all
  // three forms and the switch adds only what is special to each.
  if (auto* e = dynamic_cast<CExpressionValue*>(object)) SourceText = text(e->Source);
  switch (object->GetKind()) {
    case vkExpression: Mode = pmExpression; break;
    case vkLimitInterpolator: {
      // The static casts here and below rely on GetKind naming the real class; a new class must
      // not reuse an existing kind.
      auto* l = static_cast<CLimitInterpolator*>(object);
      Mode = pmLimitInterpolator;
      LowInText = text(l->LowIn);
      HighInText = text(l->HighIn);
      LowOutText = text(l->LowOut);
      HighOutText = text(l->HighOut);
      break;
    }
    case vkValueInterpolator: {
      auto* v = static_cast<CValueInterpolator*>(object);
      Mode = pmValueInterpolator;
      // Rows are appended, so Load expects a pane whose MapRows is still empty. MapCount is the
      // bound, and both vectors must hold at least that many numbers. Loaded rows start as
      // unmodified.
      for (DWORD i = 0; i < v->MapCount; ++i) MapRows.push_back({v->MapKeys[i], v->MapValues[i], false});
      break;
    }
    default: break;
  }
}

void CValueEditPane::SetEntryName(DWORD high, const char* name) {
  // The length is clipped to kEntryNameHigh before the name is measured, and the copy is made by
  // length, not up to a terminator.
  const DWORD n = rtbase::StrLength(high < kEntryNameHigh ? high : kEntryNameHigh, name);
  EntryName.assign(name, n);
}

void CValueEditPane::Done() {
  SourceText.reset();
  LowInText.reset();
  HighInText.reset();
  LowOutText.reset();
  HighOutText.reset();
  MapRows.clear();
  CSheetEditPane::Done();
}

// --- The table ----------------------------------------------------------------------------------

DWORD CValueEditPane::RowCount() const {
  // Mode, source, lowmap and highmap. A value interpolator has the fixed rows before kFirstMapRow
  // and then one row for each table entry, so an empty table gives kFirstMapRow - 1.
  switch (Mode) {
    case pmLimitInterpolator: return 4;
    case pmValueInterpolator: return kFirstMapRow - 1 + DWORD(MapRows.size());
    default: return 2;
  }
}

void CValueEditPane::DescribeSheet(view::CView* sheet) {
  // A view of another class leaves SheetView null, and BuildTable then does nothing.
  SheetView = dynamic_cast<sheetlib::CSheetView*>(sheet);
  BuildTable();
}

// Serves both the first layout and each later mode change. The table is described once, while the
// handle is still kNoTableHandle; afterwards only its columns and the append-row flag are renewed.
void CValueEditPane::BuildTable() {
  if (SheetView == nullptr) return;
  const bool table = Mode == pmValueInterpolator;
  if (TableHandle == qk_sdi::kNoTableHandle) {
    TableHandle = GetRootTableHandle();
    SheetView->DescribeTable(TableHandle, GetRootOwnerTableHandle(),
                             kTableAttributes | (table ? kAppendRowAttribute : 0), vgr::GetGCPaperColor());
  } else {
    // Deleting position 1 repeatedly counts on the remaining columns moving forward. Four is the
    // widest layout made below: property, two values and description.
    for (int i = 0; i < 4; ++i) SheetView->DeleteColumn(TableHandle, 1);
    sheetlib::CTableTreeElem* elem = nullptr;
    // The table itself is not described again, so its append row has to be switched by hand to
    // suit the new mode.
    if (SheetView->FindTableByHandle(TableHandle, elem) && elem != nullptr) {
      if (table) elem->Flags |= 1u << kAppendRowBit;
      else elem->Flags &= ~(1u << kAppendRowBit);
    }
  }
  auto column = [&](const char* title, DWORD flags, DWORD limit) {
    SheetView->DescribeColumn(TableHandle, DWORD(std::strlen(title)), title, sheetlib::TColumnMode(0), flags,
                              kColumnWidth, kColumnWidth, 2, 34, limit, 16, 16, vgr::DefaultFont(),
                              vgr::GetGCTextColor());
  };
  column(qk_sdi_::_Property, kNameColumnFlags, kNameLimit);
  column(qk_sdi_::_Value, kColumnFlags, kValueLimit);
  // The second value column holds the output side of an interpolator. It puts the description in
  // column 4, while in expression mode the description is column 3; code that handles column 3
  // must therefore look at the mode or at LastColumn.
  if (Mode != pmExpression) column(qk_sdi_::_Value, kColumnFlags, kValueLimit);
  column(qk_sdi_::_Description, kColumnFlags, kDescriptionLimit);
}

DWORD CValueEditPane::DS_ReadRowsCount(DWORD table) { return table == TableHandle ? RowCount() : 0; }

// Maps a cell to the pane's own text and its two flags, by pointer, so that callers can change
// them in place. Column 2 is the input limit and column 3 the output limit: for "lowmap = 0, 10"
// they hold 0 and 10. Cells that are no expression give null pointers, which callers must test.
CValueEditPane::TTextCell CValueEditPane::TextCell(DWORD row, DWORD column) {
  if (row == kSourceRow && column == 2) return {&SourceText, &SourceModified, &SourceError};
  if (Mode == pmLimitInterpolator) {
    if (row == kLowMapRow && column == 2) return {&LowInText, &LowInModified, &LowInError};
    if (row == kLowMapRow && column == 3) return {&LowOutText, &LowOutModified, &LowOutError};
    if (row == kHighMapRow && column == 2) return {&HighInText, &HighInModified, &HighInError};
    if (row == kHighMapRow && column == 3) return {&HighOutText, &HighOutModified, &HighOutError};
  }
  return {nullptr, nullptr, nullptr};
}

CMapRowElem* CValueEditPane::MapRowAt(DWORD row) {
  // The test against kFirstMapRow must come before the subtraction, which is unsigned and would
  // wrap for the fixed rows. The pointer returned goes into the vector and is valid only until a
  // row is added, inserted or deleted.
  if (Mode != pmValueInterpolator || row < kFirstMapRow) return nullptr;
  const std::size_t i = row - kFirstMapRow;
  return i < MapRows.size() ? &MapRows[i] : nullptr;
}

qk::BOOLEAN CValueEditPane::DS_ReadCellData(DWORD table, DWORD row, DWORD column, DWORD textHigh, char* text,
                                            vgr::TIcon& icon, vgr::HFONT& font, vgr::TColor& textColor,
                                            vgr::TColor& paperColor) {
  (void)font;
  icon = nullptr;
  // The branches below rely on this range: once the mode and source rows are ruled out in a limit
  // interpolator, the row can only be lowmap or highmap.
  if (table != TableHandle || row < 1 || row > RowCount()) return false;
  const DWORD last = LastColumn();
  auto colour = [&](DWORD state) {
    // Without a colour table the caller's colours stay as they were.
    if (DSColors == nullptr) return;
    textColor = DSColors->Text[state];
    paperColor = DSColors->Background[state];
  };
  std::string shown;
  if (column == 1) {
    // Map rows are numbered from 1 within the table: row kFirstMapRow shows "(1)", the next one
    // "(2)".
    if (row == kModeRow) shown = kModeCaption;
    else if (row == kSourceRow) shown = qk_3d_::kwSOURCE;
    else if (Mode == pmLimitInterpolator) shown = row == kLowMapRow ? qk_3d_::kwLOWMAP : qk_3d_::kwHIGHMAP;
    else shown = std::string(qk_3d_::kwMAP) + " (" + std::to_string(row - kFirstMapRow + 1) + ")";
  } else if (column == last) {
    if (row == kModeRow) shown = kModeCaption;
    else if (row == kSourceRow) shown = kSourceCaption;
    else if (Mode == pmLimitInterpolator) shown = row == kLowMapRow ? kLowMapCaption : kHighMapCaption;
    else shown = kMapCaption;
  } else if (row == kModeRow && column == 2) {
    shown = kModeWords[Mode < kModeCount ? Mode : 0];
    // A change of mode made in the pane outranks the mode that was loaded; an unchanged plain
    // expression counts as the default and gets the plain colour.
    colour(ModeModified ? kColorModified : Mode != pmExpression ? kColorDefined : kColorPlain);
  } else if (row <= kSourceRow && column == 3) {
    // Reached only when column 3 is not the description, because the last column was dealt with
    // above. The mode and source rows have no second value, so their cell carries the filler.
    shown = kFiller;
  } else if (CMapRowElem* r = MapRowAt(row)) {
    shown = Shown(column == 2 ? r->Key : r->Value);
    colour(r->Modified ? kColorModified : kColorDefined);
  } else {
    TTextCell cell = TextCell(row, column);
    if (cell.Text == nullptr) return false;
    if (*cell.Text) shown = **cell.Text;
    // An error outranks a modification, so a cell that was edited and then failed to compile shows
    // the error colour.
    colour(*cell.Error ? kColorError : *cell.Changed ? kColorModified : kColorDefined);
  }
  Put(textHigh, text, shown);
  return true;
}

qk::BOOLEAN CValueEditPane::DS_PaintCell(DWORD table, DWORD row, DWORD column, const vcore::TRect& rect,
                                         qk::BOOLEAN selected) {
  // Only the filler cells are drawn here. In expression mode column 3 is the description, so
  // nothing in it is taken over.
  if (table != TableHandle || Mode == pmExpression || column != 3 || row < kModeRow || row > kSourceRow) return false;
  // A selected cell takes the paper of the selection's context: the
  // focused sheet's, or the unfocused one's.
  if (selected) {
    const std::uint32_t kind =
        SheetView != nullptr && (SheetView->State & view::sfSelected) ? kSelectedFocusedContext : kSelectedContext;
    // The paper has to be set before the rectangle and the text are drawn, since both follow it in
    // the same graphics context.
    if (vgr::TGContext* selection = GetPGContext(kind)) vgr::GetPGraphicsContext()->PaperColor = selection->PaperColor;
  }
  vgr::Rectangle(rect.x, rect.y, rect.w, rect.h);
  vgr::SetGCFont(vgr::DefaultFont());
  // The text functions take the highest index: kFiller occupies 6 bytes with its terminator, so
  // sizeof - 2 gives 4, the index of the last "x".
  const std::int32_t w = vgr::GetTextW(vgr::DefaultFont(), sizeof kFiller - 2, kFiller);
  const std::int32_t h = vgr::GetTextD(vgr::DefaultFont());
  // Centres the text: in a cell 120 wide, a text 30 wide starts 45 from the left edge.
  vgr::OutTextXY(rect.x + (rect.w - w) / 2, rect.y + (rect.h - h) / 2, sizeof kFiller - 2, kFiller);
  return true;
}

void CValueEditPane::RepaintRow(DWORD table, DWORD row) {
  if (SheetView == nullptr) return;
  vcom::CRect cell;
  SheetView->GetTableCellRect(table, row, 1, cell);
  // The strip runs from the left edge of column 1 to the right edge of the sheet, so one cell's
  // rectangle is enough for the whole row: with the cell at x = 10 in a sheet 400 wide, the width
  // is 390.
  const vcore::TRect r{cell.x, cell.y, SheetView->Rect.w - cell.x, cell.height};
  SheetView->InvalidateRect(r);
}

// --- Rows ---------------------------------------------------------------------------------------

qk::BOOLEAN CValueEditPane::DS_AppendRow(DWORD table) {
  if (table != TableHandle || Mode != pmValueInterpolator) return false;
  // A new row starts as 0, 0 and already counts as modified, so it has the modified colour before
  // either number is edited.
  MapRows.push_back({0, 0, true});
  Modified = true;
  return true;
}

qk::BOOLEAN CValueEditPane::DS_InsertRowNumber(DWORD table, DWORD row) {
  if (table != TableHandle || Mode != pmValueInterpolator || row < kFirstMapRow) return false;
  if (MapRows.empty()) DS_AppendRow(table);
  const std::size_t i = row - kFirstMapRow;
  if (i >= MapRows.size()) return false;
  // The new row takes the place of the given one, which moves down with all that follow: inserting
  // at kFirstMapRow + 1 gives i = 1, between the first and the second entry.
  MapRows.insert(MapRows.begin() + std::ptrdiff_t(i), CMapRowElem{0, 0, true});
  Modified = true;
  return true;
}

qk::BOOLEAN CValueEditPane::DS_DeleteRowNumber(DWORD table, DWORD row) {
  // MapRowAt also checks the mode and both ends of the range, so the iterator passed to erase
  // points at an existing row.
  if (table != TableHandle || MapRowAt(row) == nullptr) return false;
  MapRows.erase(MapRows.begin() + std::ptrdiff_t(row - kFirstMapRow));
  // A deleted row is a change to write back.
  Modified = true;
  return true;
}

// --- Cell editors -------------------------------------------------------------------------------

qk::BOOLEAN CValueEditPane::DS_EditableCell(DWORD table, DWORD row, DWORD column) {
  if (table != TableHandle) return false;
  if (row == kModeRow) return column == 2;
  if (MapRowAt(row) != nullptr) return column == 2 || column == 3;
  // What remains is editable exactly where TextCell finds a text; captions, descriptions and
  // filler cells have none.
  return TextCell(row, column).Text != nullptr;
}

qk::BOOLEAN CValueEditPane::DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) {
  // Cleared first, so that the caller holds no stale editor when the answer is false.
  editor = nullptr;
  if (Instrument == nullptr || !DS_EditableCell(table, row, column)) return false;
  const vcore::TRect rect{0, 0, 100, 0};
  if (row == kModeRow) {
    auto* box = new vcont::CComboBox;
    box->Init(rect);
    for (const char* word : kModeWords) box->AddString(word);
    // The box counts its items from 1: mode 0 selects item 1. StoreCellEditorData subtracts the 1
    // again.
    box->SetSelIndex(std::int32_t(Mode) + 1);
    // The mode box alone reports to the pane, because choosing a mode changes the rows and columns
    // of the table; ReceiveEvent picks this up.
    box->Receiver = this;
    editor = box;
    return true;
  }
  if (CMapRowElem* r = MapRowAt(row)) {
    auto* box = new vcont::CRealCountBox;
    box->Init(rect, column == 2 ? r->Key : r->Value, -kFloatMax, kFloatMax, kSpinStep, kMapDecimals);
    editor = box;
    return true;
  }
  // The text pointer cannot be null here: DS_EditableCell has accepted the cell, and the mode and
  // map rows have returned above. The text itself may be absent and is then edited as an empty
  // one.
  TTextCell cell = TextCell(row, column);
  auto* box = new qk_sdiv::CExpressionBox;
  const std::string text = *cell.Text ? **cell.Text : std::string();
  box->Init(rect, DWORD(text.size()), text.c_str(), Instrument->PCompiler, Instrument->PStackFrame, false);
  editor = box;
  return true;
}

void CValueEditPane::DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor,
                                       qk::BOOLEAN cancel) {
  // The store must come first, as it reads the value out of the editor that is destroyed next.
  StoreCellEditorData(table, row, column, editor, cancel);
  if (editor != nullptr) {
    editor->Done();
    delete editor;
  }
  editor = nullptr;
}

// Answers whether the editor's content was taken over, not whether it differed: closing an
// unchanged cell gives true, a cancelled edit false.
qk::BOOLEAN CValueEditPane::StoreCellEditorData(DWORD table, DWORD row, DWORD column, view::CView* editor,
                                                qk::BOOLEAN cancel) {
  if (table != TableHandle || editor == nullptr || cancel) return false;
  bool changed = false;
  if (row == kModeRow && column == 2) {
    auto* box = dynamic_cast<vcont::CComboBox*>(editor);
    if (box == nullptr) return false;
    const std::int32_t item = box->GetSelIndex();
    // Items 1 to 3 become modes 0 to 2. Anything else, such as no selection, falls back to the
    // plain expression.
    const DWORD mode = item >= 1 && item <= std::int32_t(kModeCount) ? DWORD(item - 1) : pmExpression;
    changed = mode != Mode;
    ModeModified = ModeModified || changed;
    // The texts and map rows of the previous mode are kept, so switching back brings them up
    // again; WriteSelf writes only what belongs to the current mode.
    Mode = mode;
  } else if (CMapRowElem* r = MapRowAt(row)) {
    auto* box = dynamic_cast<vcont::CRealCountBox*>(editor);
    if (box == nullptr) return false;
    // A reference into the row, so the assignment below changes the table itself.
    double& number = column == 2 ? r->Key : r->Value;
    const double value = box->GetValue();
    changed = value != number;
    number = value;
    r->Modified = r->Modified || changed;
  } else {
    TTextCell cell = TextCell(row, column);
    auto* box = dynamic_cast<qk_sdiv::CExpressionBox*>(editor);
    if (cell.Text == nullptr || box == nullptr) return false;
    char text[kPaneTextHigh + 1] = "";
    box->GetExpression(kPaneTextHigh, text);
    // Must be compared before the assignment below replaces the old text. An absent text counts as
    // equal to an empty one, so opening and leaving an empty cell marks no change, although the
    // text is present afterwards.
    changed = !SameText(*cell.Text, text);
    *cell.Changed = *cell.Changed || changed;
    *cell.Text = std::string(text);
  }
  // The flags only accumulate here: typing the old value back in does not clear them.
  Modified = Modified || changed;
  return true;
}

// --- The mode change ----------------------------------------------------------------------------

void CValueEditPane::ReceiveEvent(vcore::TEvent* event) {
  // The mode box reports a typed text as changed and a choice from its
  // list as confirmed.
  const bool changed = event->Code == vcont::ncTextChanged || event->Code == vcont::ncSelectionConfirmed;
  // Only the editor now open in the sheet counts; an event from any other sender goes on to the
  // base class.
  if (event->Kind == vcore::evCommand && changed && SheetView != nullptr && SheetView->CellEditor != nullptr &&
      event->Data == SheetView->CellEditor) {
    // The combo box is still dispatching: rebuild once it has returned.
    if (GetHWnd() == nullptr) CreatePeerWindow();
    // The message needs this pane's own window, which is why one is created on demand: posted to a
    // null handle it would go to the thread's queue and never reach ReceiveMsg.
    w32::PostMessageW(GetHWnd(), kRebuildMessage, 0, 0);
    StopEvent(event);
    return;
  }
  CSheetEditPane::ReceiveEvent(event);
}

qk::BOOL CValueEditPane::ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) {
  if (msg != kRebuildMessage) return CSheetEditPane::ReceiveMsg(msg, wParam, lParam, result);
  result = 0;
  // The message arrives later, when the selection may already have moved to another cell. Then
  // nothing is rebuilt, but the message still counts as handled.
  if (SheetView != nullptr && SheetView->GetSelTable() == TableHandle && SheetView->GetSelRow() == kModeRow &&
      SheetView->GetSelColumn() == 2) {
    // The order matters: an open editor's choice reaches Mode only through StoreCellEditorData,
    // and BuildTable lays the table out by Mode. The editor is opened again last, once the new
    // cells exist, so the user stays on the mode cell.
    SheetView->HideCellEditor(false);
    BuildTable();
    SheetView->PrepareSheet();
    SheetView->ShowCellEditor(TableHandle, kModeRow, 2);
  }
  return true;
}

// --- Writing and compile errors -----------------------------------------------------------------

qk::BOOLEAN CValueEditPane::IsDefined() {
  switch (Mode) {
    case pmExpression: return NonEmpty(SourceText);
    case pmLimitInterpolator:
      // One filled field is enough. The form is then written with its other fields blank, so that
      // the compiler can report them in their cells.
      return NonEmpty(SourceText) || NonEmpty(LowInText) || NonEmpty(HighInText) || NonEmpty(LowOutText) ||
             NonEmpty(HighOutText);
    // Differs from the other modes: a source that is present but empty also counts as defined.
    default: return SourceText.has_value() || !MapRows.empty();
  }
}

void CValueEditPane::WriteSpannedText(const std::optional<std::string>& text, const char* separator, TSpan& span) {
  // The span takes in the separator, so an empty text still has a place where an error can fall.
  // With offset 20, "a+b" and ";" the length is 4, covering 20 to 23; without a text it is 1.
  span.Offset = GetCurrentStoreOffset();
  if (text) WriteString(DWORD(text->size()), text->c_str());
  WriteString(DWORD(std::strlen(separator)), separator);
  span.Length = GetCurrentStoreOffset() - span.Offset;
}

void CValueEditPane::WriteSelf(qk_desc::CPropertiesEnumerator* enumerator) {
  // An undefined entry is written only for an enumerator that asks for undefined ones too.
  if (!IsDefined() && (enumerator == nullptr || !enumerator->Undefined())) return;
  auto line = [&](const std::string& text) { WriteLine(DWORD(text.size()), text.c_str()); };
  auto open = [&](const char* head) {
    WriteIndentation();
    const std::string text = head;
    WriteString(DWORD(text.size()), text.c_str());
  };
  if (Mode == pmExpression) {
    open((EntryName + " = ").c_str());
    WriteSpannedText(SourceText, ";", SourceSpan);
    WriteEOL();
    return;
  }
  const char* form = Mode == pmLimitInterpolator ? qk_3d_::kwLIMIT_INTERPOLATOR : qk_3d_::kwVALUE_INTERPOLATOR;
  line(EntryName + " = " + form + " {");
  if (Mode == pmValueInterpolator && !SourceText) {
    // An absent source gets no line. Its span must be emptied, or the place from an earlier write
    // would attract errors that belong to other text.
    SourceSpan = {};
  } else {
    open((std::string("  ") + qk_3d_::kwSOURCE + " = ").c_str());
    WriteSpannedText(SourceText, ";", SourceSpan);
    WriteEOL();
  }
  if (Mode == pmLimitInterpolator) {
    open((std::string("  ") + qk_3d_::kwLOWMAP + " = ").c_str());
    // Input limit first, then output limit, as in the source form. The second span starts right
    // where the first ends, behind the ", ".
    WriteSpannedText(LowInText, ", ", LowInSpan);
    WriteSpannedText(LowOutText, ";", LowOutSpan);
    WriteEOL();
    open((std::string("  ") + qk_3d_::kwHIGHMAP + " = ").c_str());
    WriteSpannedText(HighInText, ", ", HighInSpan);
    WriteSpannedText(HighOutText, ";", HighOutSpan);
    WriteEOL();
  } else {
    // Map rows hold plain numbers and get no spans, so an error on one of these lines marks no
    // cell.
    for (const CMapRowElem& r : MapRows)
      line(std::string("  ") + qk_3d_::kwMAP + " = " + WrittenNumber(r.Key) + ", " + WrittenNumber(r.Value) + ";");
  }
  line("};");
}

void CValueEditPane::ClearErrors() {
  SourceError = LowInError = HighInError = LowOutError = HighOutError = false;
}

void CValueEditPane::AddError(DWORD position, qk::BOOLEAN warning) {
  // Warnings leave the cells unmarked.
  if (warning) return;
  if (SourceSpan.Contains(position)) SourceError = true;
  // The limit spans are set only when that form is written. In the other modes they may still hold
  // places from an earlier write, so they must not be consulted.
  if (Mode != pmLimitInterpolator) return;
  if (LowInSpan.Contains(position)) LowInError = true;
  if (LowOutSpan.Contains(position)) LowOutError = true;
  if (HighInSpan.Contains(position)) HighInError = true;
  if (HighOutSpan.Contains(position)) HighOutError = true;
}

// Uses the spans of the last WriteSelf, as AddError does, so the position must refer to that
// written text.
void CValueEditPane::GetErrorCell(DWORD position, DWORD& table, DWORD& row, DWORD& column) {
  struct TPlace {
    const TSpan* Span;
    DWORD Row, Column;
  };
  const TPlace places[] = {{&SourceSpan, kSourceRow, 2}, {&LowInSpan, kLowMapRow, 2}, {&LowOutSpan, kLowMapRow, 3},
                           {&HighInSpan, kHighMapRow, 2}, {&HighOutSpan, kHighMapRow, 3}};
  // Only the source, first in the list, applies to all modes; the four limit places count for the
  // limit interpolator alone.
  const std::size_t count = Mode == pmLimitInterpolator ? std::size(places) : 1;
  for (std::size_t i = 0; i < count; ++i) {
    if (!places[i].Span->Contains(position)) continue;
    table = TableHandle;
    row = places[i].Row;
    column = places[i].Column;
    return;
  }
  // A position outside the spans, such as one in a keyword or a map line, is answered with no
  // table and cell 0, 0.
  table = qk_sdi::kNoTableHandle;
  row = 0;
  column = 0;
}

}  // namespace qk_3de
