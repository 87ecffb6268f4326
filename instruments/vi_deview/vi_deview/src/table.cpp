// The data viewer's table sheet and table pane (vi_deview/table.h): the
// sheet's columns and cells from the row buffer, its context menu and
// the commands it passes on; the pane's rows and values.
#include "vi_deview/table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dv_leaf/friends.h"
#include "dv_leaf/tables.h"
#include "qk/cp1250.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "vchtool/chtool.h"
#include "vi_deview/viewer.h"
#include "vi_deview_/icons.h"
#include "vi_dlg/readers.h"
#include "vi_dlg/texts.h"
#include "views/vmenu.h"
#include "views/vscreen.h"

namespace vi_deview {

namespace {

// The sheet draws its rows from a row buffer that the pane fills; both work on the same chart and
// buffer, which they do not own. Incoming values enter through AddValue, which finds the series'
// column, finds or makes the row for the time stamp and writes the formatted text into the cell.
// The sheet then reads the cells back by visible row. Buffer column 0 holds the row's time, and
// columns from 1 follow the visible series in list order. When the chart is neither running nor a
// print copy, the sheet shows an invented preview instead.
constexpr char kSheetCaption[] = "Data";
constexpr char kMenuSection[] = "data_viewer";
constexpr DWORD kSheetTextHigh = 255;
constexpr DWORD kMaskHigh = 63;
constexpr INT kPreviewRange = 100;
// Row counts are rounded up to a multiple of this, see DS_ReadRowsCount.
constexpr INT kRowsRound = 20;
constexpr INT kPrintRowsGrowth = 100;
// NewRow's answer for a stamp past a browse read's row limit.
constexpr INT kRowRefused = -2;
// Spare characters added to each column's width beside its longest expected text.
constexpr INT kColumnRoom = 2;
constexpr DWORD kPreviewSeriesChars = 12;
constexpr DWORD kColumnJustify = vgr::tjCenter;
// Index into a series' TableSettings, not a value.
constexpr DWORD kSeriesLengthSetting = 1;
constexpr DWORD kSeriesDecimalsSetting = 2;
// The kinds of a sheet column.
enum : DWORD { kcNone = 0, kcDate = 1, kcTime = 2, kcSeries = 3 };

const char* DateTitle() { return "Datum"; }
const char* TimeTitle() { return "Čas"_cz; }

// A menu entry: its text and hot-key position from the runtime texts.
struct TMenuEntry {
  DWORD Command;
  const char* Key;
  const char* Text;
  // Used when the runtime text brings no hot-key position of its own, that is, a negative one.
  std::int32_t HotDefault;
  const char* Shortcut;
};

void AddMenuEntry(view::CPopUpMenu& menu, const TMenuEntry& e) {
  vi_dlg::TRunText t = vi_dlg::RunText(kMenuSection, e.Key, e.Text);
  if (t.HotPos < 0) t.HotPos = e.HotDefault;
  menu.AddItem(t.Text.c_str(), e.Shortcut, t.HotPos, nullptr, nullptr, e.Command);
}

// A pseudo-random number of the preview in [0, 100), the same for a cell
// every time it is painted.
double PreviewNumber(DWORD row, DWORD column) {
  // Row and column are multiplied by different constants so that neighbouring cells get unrelated
  // numbers, and the shifts mix the high bits into the low ones that the remainder keeps. A
  // remainder of 1234 gives 12.34.
  std::uint32_t h = row * 2654435761u ^ (column + 1) * 40503u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return double(h % (kPreviewRange * 100)) / 100.0;
}

// The answer is null for a null chart or one without an instrument, so callers test it. The cast
// is unchecked: the instrument of a chart used here has to be a CViewer.
CViewer* ViewerOf(const ::CDataViewerChart* chart) {
  return chart != nullptr ? static_cast<CViewer*>(chart->Instrument) : nullptr;
}

}  // namespace

// --- The sheet ------------------------------------------------------------------------------------

void CViewerSheet::Init(const vcore::TRect& rect, ::CDataViewerChart* chart, CViewerRowBuffer* buffer) {
  Chart = chart;
  Buffer = buffer;
  dv_leaf::CSheetDataView::Init(rect, kViewerSheetOptions, dv_leaf::kCaptionHigh, kSheetCaption);
  Options |= vi_dlg::kEmbeddedDocumentOption;
  DVFlags |= vi_dlg::kScrollableSheet;
  if (chart != nullptr) {
    gc->PaperColor = chart->Table.PaperColor;
    // A chart without a table font keeps the sheet's own font and takes only the text colour.
    SetFont(chart->Table.Font != nullptr ? chart->Table.Font : SheetFont(), chart->Table.TextColor, true);
  }
  BuildMenu();
}

// Decides between real rows and the preview throughout the sheet. A print copy counts as live
// although it is not running.
bool CViewerSheet::Live() const {
  return Chart != nullptr && (Chart->Running != 0 || (Chart->FlagWord & csPrintCopy) != 0);
}

// The two show flags are added as numbers, so they must be 0 or 1. With both set and three visible
// series the count is 5.
DWORD CViewerSheet::GetColumnCount() {
  if (Chart == nullptr) return 0;
  DWORD n = Chart->ShowDateColumn + Chart->ShowTimeColumn;
  if (Chart->Series != nullptr)
    for (vlist::CListElem* e = Chart->Series->first; e != nullptr; e = e->next) n += vchart::SeriesOf(e)->Visible != 0;
  return n;
}

// Columns count from 1. The series is set only for a live series column; a preview column answers
// kcSeries with a null series, which callers must allow for.
DWORD CViewerSheet::ColumnKind(DWORD column, vchart::CSeries*& series) const {
  series = nullptr;
  if (column == 0 || Chart == nullptr) return kcNone;
  // The preview has a fixed layout that ignores the chart's show flags and its series.
  if (!Live()) {
    if (column == 1) return kcDate;
    if (column == 2) return kcTime;
    return column <= kPreviewColumns ? kcSeries : kcNone;
  }
  // The counter moves on only past shown columns, because && skips the increment for a hidden one.
  // With the date hidden and the time shown, column 2 fails against 1 at the time test, the
  // counter becomes 2, and the first visible series matches.
  DWORD at = 1;
  if (Chart->ShowDateColumn != 0 && column == at++) return kcDate;
  if (Chart->ShowTimeColumn != 0 && column == at++) return kcTime;
  if (Chart->Series == nullptr) return kcNone;
  for (vlist::CListElem* e = Chart->Series->first; e != nullptr; e = e->next) {
    vchart::CSeries* s = vchart::SeriesOf(e);
    if (s->Visible == 0) continue;
    if (column == at++) {
      series = s;
      return kcSeries;
    }
  }
  return kcNone;
}

// The wider of the two characters is taken, so a column sized by character count has room for
// either.
INT CViewerSheet::CharWidth() const {
  const vgr::HFONT f = gc->Font;
  return std::max(vgr::GetTextW(f, 0, "9"), vgr::GetTextW(f, 0, "*"));
}

// Never below 1, because the row counts divide by it.
INT CViewerSheet::RowHeight() const { return std::max(rowHeight, 1); }

// A partly shown last row does not count: a height of 205 with rows of 20 gives 10.
INT CViewerSheet::ShownRows() const { return std::max(1, Rect.h / RowHeight()); }

bool CViewerSheet::DS_GetTableInfo(DWORD index, DWORD maskHigh, const char* mask, DWORD& handle, DWORD& parentId,
                                   char* name, vgr::TIcon& icon, vgr::TIcon& secondIcon, vgr::HFONT& font,
                                   DWORD& textColour, DWORD& reserved, DWORD& tableFlags, DWORD& rowMode,
                                   std::int32_t& rowDepth) {
  // The base fills all the outputs first; for table 1 the handle, name and flags are then
  // replaced.
  const bool base = dv_leaf::CSheetDataView::DS_GetTableInfo(index, maskHigh, mask, handle, parentId, name, icon,
                                                             secondIcon, font, textColour, reserved, tableFlags,
                                                             rowMode, rowDepth);
  // A live chart without series offers no table at all.
  if (Live() && (Chart->Series == nullptr || Chart->Series->first == nullptr)) return false;
  if (index != 1) return base;
  handle = kViewerTable;
  std::strcpy(name, kSheetCaption);
  tableFlags = kViewerTableFlags;
  return true;
}

bool CViewerSheet::DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title, DWORD& widthMode,
                                    DWORD& contentFlags, std::int32_t& width, std::int32_t& userWidth,
                                    DWORD& textJustify, DWORD& iconJustify, DWORD& maxChars, vcom::TPoint& iconSize,
                                    vgr::HFONT& font, DWORD& colour) {
  dv_leaf::CSheetDataView::DS_GetColumnInfo(index, table, high, title, widthMode, contentFlags, width, userWidth,
                                            textJustify, iconJustify, maxChars, iconSize, font, colour);
  vchart::CSeries* series = nullptr;
  DWORD least = 0;
  const char* text = nullptr;
  char preview[32];
  switch (ColumnKind(index, series)) {
    case kcDate:
      text = DateTitle();
      least = kDateColumnChars;
      break;
    case kcTime:
      text = TimeTitle();
      least = kTimeColumnChars;
      break;
    case kcSeries:
      // A null series means the preview, whose columns are numbered after the date and time:
      // column 3 is "1. element".
      if (series != nullptr) {
        text = series->Name;
        least = static_cast<vi_deviewdl::CViewerSeries*>(series)->TableSettings[kSeriesLengthSetting];
      } else {
        std::snprintf(preview, sizeof preview, "%u. element", unsigned(index - 2));
        text = preview;
        least = kPreviewSeriesChars;
      }
      break;
    default: return false;
  }
  // strncpy leaves no terminator when the text fills the room, so it is set by hand; title
  // therefore needs high + 1 bytes.
  std::strncpy(title, text, high);
  title[high] = '\0';
  // The width follows the longer of title and expected content: a 5-character title with a least
  // of 10 gives 12 characters, 96 pixels at 8 each.
  const DWORD chars = std::max<DWORD>(least, DWORD(std::strlen(title))) + kColumnRoom;
  width = userWidth = INT(chars) * CharWidth();
  widthMode = dv_leaf::wmMinimum;
  textJustify = iconJustify = kColumnJustify;
  return true;
}

DWORD CViewerSheet::DS_ReadRowsCount(DWORD table) {
  // A print with a set interval has exactly the rows that were read; LastRow is an index, hence
  // the + 1.
  if ((State & view::sfPrinting) != 0 && Chart != nullptr && Chart->PrintSetup.IntervalType != 0)
    return Buffer != nullptr ? DWORD(Buffer->LastRow + 1) : 0;
  (void)table;
  const INT h = RowHeight();
  const INT r = std::max(Rect.h / h, vcore::ScreenWidth / h);
  // The count is rounded up past r and doubled: 25 rows give 45 / 20 = 2 blocks, 40 rows, then 80.
  // An exact 40 goes up to 60 and gives 120.
  return DWORD(2 * ((r + kRowsRound) / kRowsRound) * kRowsRound);
}

bool CViewerSheet::DS_ReadDataString(DWORD table, DWORD row, DWORD column, DWORD high, char* text,
                                     DWORD& textColour) {
  dv_leaf::CSheetDataView::DS_ReadDataString(table, row, column, high, text, textColour);
  // Whatever the base wrote is blanked, so each early return below leaves an empty cell.
  text[0] = '\0';
  if (Chart == nullptr || table != kViewerTable || row == 0) return false;
  textColour = Chart->Table.TextColor;
  vchart::CSeries* series = nullptr;
  const DWORD kind = ColumnKind(column, series);
  if (!Live()) {
    // The next midnight, and for the time column that midnight plus the
    // row's seconds, shown in the table's zone as the live rows are.
    const double midnight = std::floor(qk_def::GetCurrentJD() + 0.5) + 0.5;
    // Julian days start at noon, so midnights end in .5: a time of 2460000.7 gives 2460001.5. In
    // the time column, row 90 is 90 / 86400 of a day later, one and a half minutes, before the
    // zone shift.
    const double jd = kind == kcTime ? midnight + double(row) / 86400.0 - Chart->GetTimeZoneBias() : midnight;
    if (kind == kcDate || kind == kcTime) {
      vchtool::FormatDateTime(kind == kcDate ? Chart->Table.DateMask : Chart->Table.TimeMask, jd, kind == kcDate,
                              kind == kcTime, high, text);
    } else if (kind == kcSeries) {
      // Some cells stay empty so that the preview shows gaps: column 4 in rows 2, 5, 8 and column
      // 5 in rows 3, 6, 9.
      const DWORD phase = (row - 1) % 3;
      if ((phase == 1 && column == 4) || (phase == 2 && column == 5)) return true;
      bool ok = true;
      rtbase::FixLngRealToStr(INT(Chart->Table.Decimals), PreviewNumber(row, column), high, text, ok);
    }
    return true;
  }
  // Rows without data still answer true, with an empty text.
  if (Buffer == nullptr || Buffer->Empty() || INT(row) > Buffer->VisibleRows) return true;
  // Sheet rows count from 1 and buffer rows from 0: with FirstVisible 30, sheet row 4 is buffer
  // row 33.
  const INT at = Buffer->FirstVisible + INT(row) - 1;
  if (at > Buffer->LastRow) return true;
  if (kind == kcSeries) {
    // The buffer knows nothing of the date and time columns, so the cell's column is the series'
    // place among the visible ones, counted as FindColumn counts it.
    INT position = 0;
    for (vlist::CListElem* e = Chart->Series->first; e != nullptr; e = e->next) {
      vchart::CSeries* s = vchart::SeriesOf(e);
      if (s->Visible == 0) continue;
      ++position;
      if (s == series) break;
    }
    const TRowCell* cell = Buffer->Cell(at, position);
    // While sfRowsValid is off the values stay blank, but the dates and times are still shown.
    if ((SheetFlags & sfRowsValid) != 0 && cell != nullptr && cell->HasText()) {
      std::strncpy(text, cell->Text, high);
      text[high] = '\0';
    }
  } else if (kind == kcDate || kind == kcTime) {
    const TRowCell* cell = Buffer->Cell(at, 0);
    if (cell == nullptr) return true;
    // The zone shift is made only for display; the buffer keeps the stamp as it came, which
    // FindRow relies on.
    const double jd = cell->Time().JulianDate - Chart->GetTimeZoneBias();
    vchtool::FormatDateTime(kind == kcDate ? Chart->Table.DateMask : Chart->Table.TimeMask, jd, kind == kcDate,
                            kind == kcTime, high, text);
  }
  return true;
}

void CViewerSheet::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr) return;
  // The wheel is swallowed here and does not reach the base sheet.
  if ((event->Kind & vcore::evMouseWheel) != 0 && (event->Kind & vcore::evAnyCommand) == 0) {
    StopEvent(event);
    return;
  }
  CViewer* viewer = ViewerOf(Chart);
  if ((event->Kind & vcore::evKeyDown) != 0 && event->Code == kPrintKey && viewer != nullptr) {
    view::CEventHandler::Send(viewer, vcore::evBroadcast, cmPrint);
    StopEvent(event);
    return;
  }
  // These commands belong to the viewer and are passed on with their code unchanged. Without a
  // viewer they fall through to the base.
  if ((event->Kind & vcore::evAnyCommand) != 0 && viewer != nullptr) {
    switch (event->Code) {
      case cmAppearance:
      case cmGroupsOnly:
      case cmGroupsEdit:
      case cmTitlePage:
      case cmPrintPage:
      case cmSaveSettings:
      case cmLoadSettings:
      case cmSwitchMode:
      case cmStartTime:
      case cmBrowse:
      case cmPrint:
        view::CEventHandler::Send(viewer, vcore::evBroadcast, event->Code);
        StopEvent(event);
        return;
      default: break;
    }
  }
  dv_leaf::CSheetDataView::ReceiveEvent(event);
}

// Can be called again at any time, as the old items are removed first. A null chart or an empty
// ToolContent leaves the menu empty.
void CViewerSheet::BuildMenu() {
  if (Menu == nullptr) return;
  view::CPopUpMenu& m = *Menu;
  m.DeallocateItems();
  const DWORD tools = Chart != nullptr ? Chart->ToolContent : 0;
  if (tools != 0) {
    // These record what has been added so far, so that a line is drawn only between two groups of
    // entries that are both present.
    bool modeAdded = false, browseAdded = false, lineAfterTop = false;
    if ((tools & tcChangeMode) != 0) {
      AddMenuEntry(m, {cmSwitchMode, "_mSetModeChart", "Přepnout do módu \"Graf\""_cz, 0, "Alt + M"});
      modeAdded = true;
    }
    if ((tools & tcBrowse) != 0) {
      if (modeAdded) m.AddLine();
      AddMenuEntry(m, {cmBrowse, "_mPreviewOnOff", "Zapnout/vypnout prohlížení"_cz, 2, "Alt + B"});
      AddMenuEntry(m, {cmStartTime, "_mStartTime", "Nastavit čas"_cz, 0, "Alt + D"});
      browseAdded = true;
    }
    const bool dialogs = (tools & (tcEditLook | tcEditGroups | tcEditTitle | tcEditPrintPage)) != 0;
    const bool groups = (tools & (tcEditGroups | tcChangeGroup)) != 0;
    if ((groups || dialogs) && (modeAdded || browseAdded)) {
      m.AddLine();
      lineAfterTop = true;
    }
    // The right to edit groups wins over the right to change them; a single entry appears, with
    // the same text but a different command.
    if ((tools & tcEditGroups) != 0)
      AddMenuEntry(m, {cmGroupsEdit, "_mDoSeries", "Skupiny...", 1, nullptr});
    else if ((tools & tcChangeGroup) != 0)
      AddMenuEntry(m, {cmGroupsOnly, "_mDoSeries", "Skupiny...", 1, nullptr});
    if ((tools & tcEditLook) != 0)
      AddMenuEntry(m, {cmAppearance, "_mDoContent", "Vzhled přístroje..."_cz, 0, nullptr});
    if ((tools & tcEditTitle) != 0) AddMenuEntry(m, {cmTitlePage, "_mDoTabTitle", "Titulek...", 0, nullptr});
    if ((tools & tcEditPrintPage) != 0)
      AddMenuEntry(m, {cmPrintPage, "_mDoTabPrint", "Tisková strana..."_cz, 8, nullptr});
    // Covers the case where the top entries are followed directly by print or settings: with only
    // mode change and print allowed, no line has been drawn yet, so one goes before print.
    const bool topWithoutLine = (modeAdded || browseAdded) && !lineAfterTop;
    const bool lineBefore = dialogs || topWithoutLine;
    bool printAdded = false;
    if ((tools & tcPrint) != 0) {
      if (lineBefore) m.AddLine();
      AddMenuEntry(m, {cmPrint, "_mPrint", "Tisknout", 1, "Ctrl + P"});
      printAdded = true;
    }
    if ((tools & tcSettings) != 0) {
      if (printAdded || lineBefore) m.AddLine();
      AddMenuEntry(m, {cmSaveSettings, "_mSaveSettings", "Uložit nastavení"_cz, 0, nullptr});
      AddMenuEntry(m, {cmLoadSettings, "_mLoadSettings", "Načíst nastavení"_cz, 0, nullptr});
    }
  }
  // The start time entry is set after InitItems, on the new items, since rebuilding drops its
  // earlier state.
  m.InitItems();
  EnableStartTime();
}

// A start time can be chosen only in browse mode, so this has to be called again when the mode
// changes.
void CViewerSheet::EnableStartTime() {
  if (Menu == nullptr || Chart == nullptr) return;
  if (Chart->BrowseMode != 0) {
    Menu->Enable(cmStartTime);
  } else {
    Menu->Disable(cmStartTime);
  }
}

// Moves the picture already drawn, not the buffer. With n = 2 and rows of 20 the vertical offset
// is -40. The area ends at the last visible row, so anything below stays put.
void CViewerSheet::ScrollRows(INT n) {
  if (n == 0 || Buffer == nullptr) return;
  const INT h = RowHeight();
  const view::TRect area{0, 0, Rect.w, std::min(Rect.h, Buffer->VisibleRows * h)};
  ShiftRect(area, 0, -n * h);
}

// Takes row indexes from 0. With from 2, to 4, LastRow 3 and rows of 20 it repaints from 40 over a
// height of 60. Taking the larger of to and LastRow also covers rows the buffer no longer has.
void CViewerSheet::UpdateRows(INT from, INT to) {
  if (Buffer == nullptr) return;
  const INT h = RowHeight();
  const INT first = std::max(from, 0) + 1;
  const INT last = 1 + std::max(Buffer->LastRow, to);
  if (last < first) return;
  InvalidateRect(view::TRect{0, (first - 1) * h, Rect.w, (last - first + 1) * h});
}

void CViewerSheet::ClearRows() {
  // A suspended chart keeps its rows.
  if (Buffer == nullptr || Chart == nullptr || (Chart->FlagWord & csSuspended) != 0) return;
  Buffer->Clear();
}

// --- The pane ---------------------------------------------------------------------------------------

CViewerTablePane::~CViewerTablePane() { delete TableSheet; }

void CViewerTablePane::Init(const view::TRect& rect, view::CEventHandler* owner, ::CDataViewerChart* chart,
                            CViewerRowBuffer* buffer) {
  OwnerWindow = owner;
  Chart = chart;
  Buffer = buffer;
  // The pane owns the sheet. Done deletes it and sets null, so the destructor's delete then does
  // nothing.
  TableSheet = new CViewerSheet;
  TableSheet->Init(vcore::TRect{0, 0, rect.w, rect.h}, chart, buffer);
  for (INT i = 0; i < vi_dlg::kTableButtons; ++i) {
    ButtonIconSet[i] = vi_deview_::ToolIcon(vi_dlg::kTableButtonIcons[i]);
    GreyButtonIconSet[i] = vi_deview_::GreyToolIcon(vi_dlg::kTableButtonIcons[i]);
  }
  SetButtonIcons(ButtonIconSet, GreyButtonIconSet);
  vi_dlg::CTablePane::Init(rect, TableSheet, ViewerOf(chart), true, true);
  Refresh();
}

void CViewerTablePane::Done() {
  // The base pane ends first because it was given the sheet in Init; the sheet can be deleted only
  // afterwards.
  vi_dlg::CTablePane::Done();
  if (TableSheet != nullptr) {
    TableSheet->Done();
    delete TableSheet;
    TableSheet = nullptr;
  }
}

// With keep the rows read so far survive the new size, as on a change of rectangle; without it the
// buffer starts anew.
void CViewerTablePane::ResizeForSheet(bool keep) {
  if (Buffer == nullptr || TableSheet == nullptr) return;
  const INT rows = TableSheet->ShownRows();
  Buffer->Resize(rows, INT(Chart != nullptr && Chart->Series != nullptr ? TableSheet->GetColumnCount() : 0) -
                           INT(Chart != nullptr ? Chart->ShowDateColumn + Chart->ShowTimeColumn : 0),
                 keep, TableSheet->Rect.h, TableSheet->RowHeight());
}

void CViewerTablePane::Refresh() {
  if (TableSheet == nullptr) return;
  // The buffer is sized before the sheet asks for its tables and cells, so both agree on the
  // columns.
  ResizeForSheet(false);
  TableSheet->SetData();
  // The tables were made anew: the table is shown afresh, not as the one
  // shown before.
  TableSheet->currentHandle = dv_leaf::kNoHandle;
  TableSheet->ShowTable(kViewerTable);
  TableSheet->UpdateTable(kViewerTable);
}

void CViewerTablePane::Rebuild() {
  Refresh();
  // The flag comes after Refresh, which has fitted the buffer to the present columns; from here on
  // values are shown again until HideRows.
  if (TableSheet != nullptr) TableSheet->SheetFlags |= sfRowsValid;
}

void CViewerTablePane::HideRows() {
  if (TableSheet != nullptr) TableSheet->SheetFlags &= ~sfRowsValid;
}

void CViewerTablePane::ClearRows() {
  if (TableSheet != nullptr) TableSheet->ClearRows();
}

void CViewerTablePane::ScrollRows(INT n) {
  if (TableSheet != nullptr) TableSheet->ScrollRows(n);
}

void CViewerTablePane::NewRect(const view::TRect& rect) {
  vi_dlg::CTablePane::NewRect(rect);
  if (TableSheet == nullptr) return;
  ResizeForSheet(true);
  TableSheet->UpdateTable(kViewerTable);
}

void CViewerTablePane::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & vcore::evAnyCommand) != 0) {
    if (event->Code == cmTablePrinted) {
      // The flag is set before the owner is told, so the owner already finds it when it handles
      // the command.
      if (Chart != nullptr) Chart->FlagWord |= csPrintEndedByJob;
      if (OwnerWindow != nullptr) view::CEventHandler::Send(OwnerWindow, vcore::evCommand, cmTablePrinted);
      StopEvent(event);
      return;
    }
  }
  vi_dlg::CTablePane::ReceiveEvent(event);
}

// Sums the widths of the shown columns, the row number view and the frame. Without a sheet only
// the scroll bar and frame remain.
INT CViewerTablePane::GetPreferredWidth() {
  INT w = vcore::ScrollBarSize + 2 * vcore::HeightOfFrame;
  if (TableSheet == nullptr) return w;
  if (TableSheet->numberView != nullptr) w += TableSheet->numberView->Rect.w;
  if (TableSheet->currentTable != nullptr)
    for (dv_leaf::CColumnListElem* c : dv_leaf::Elems<dv_leaf::CColumnListElem>(TableSheet->currentTable->columns))
      if (!c->Hidden()) w += c->width;
  return w;
}

INT CViewerTablePane::GetPreferredHeight() {
  const INT rows = TableSheet != nullptr ? INT(TableSheet->DS_ReadRowsCount(kViewerTable)) : 0;
  const INT h = TableSheet != nullptr ? TableSheet->RowHeight() : 1;
  // Allows for one row beyond the count and one extra pixel per row: 40 rows of 19 give 41 * 20 =
  // 820 before the scroll bar and frame.
  return (rows + 1) * (h + 1) + vcore::ScrollBarSize + 2 * vcore::HeightOfFrame;
}

INT CViewerTablePane::FindRow(const qk_def::CUTC& time) const {
  return Buffer != nullptr ? Buffer->FindRow(time) : -1;
}

// Element and array index must both match, and the first visible series that fits wins. A hidden
// series is never found, so AddValue drops its values.
bool CViewerTablePane::FindColumn(const qk_expr::CDataElement* element, INT index, DWORD maskHigh, char* mask,
                                  INT& column) const {
  if (Chart == nullptr || Chart->Series == nullptr) return false;
  INT position = 0;
  for (vlist::CListElem* e = Chart->Series->first; e != nullptr; e = e->next) {
    auto* s = vi_deviewdl::ViewerSeriesOf(e);
    if (s->Visible == 0) continue;
    ++position;
    if (s->Element == element && s->ArrayIndex == index) {
      column = position;
      if (mask != nullptr) {
        rtbase::StrCopyCut(mask, std::size_t(maskHigh) + 1, s->Mask, sizeof s->Mask);
      }
      return true;
    }
  }
  return false;
}

// Answers the new row's index, -1 when there is no cell for it, or kRowRefused. Buffer and Chart
// must be set, which AddValue checks before the call.
INT CViewerTablePane::NewRow(const qk_def::CUTC& time) {
  CViewerRowBuffer& b = *Buffer;
  CViewer* viewer = ViewerOf(Chart);
  INT row = -1;
  if ((Chart->FlagWord & csPrintCopy) != 0) {
    // A print of a fixed or chosen interval takes every row, read forward;
    // the default print reads its rows back from the last data time, each
    // before the ones read.
    if (Chart->PrintSetup.IntervalType != vi_dlg::kPrintIntervalDefault) {
      // A full buffer grows here instead of dropping its front, because a print needs all of its
      // rows.
      if (b.Full()) b.Resize(b.Capacity + kPrintRowsGrowth, b.Columns, true, TableSheet->Rect.h, TableSheet->RowHeight());
      row = ++b.LastRow;
    } else {
      // Shifting frees row 0 for the new, earlier stamp.
      b.ShiftBack(1);
      row = 0;
    }
  } else if (Chart->BrowseMode != 0) {
    // A browse read that brought its rows refuses further stamps.
    if (viewer != nullptr && viewer->RowLimit != 0 && viewer->RowsRead >= viewer->RowLimit) return kRowRefused;
    if (viewer != nullptr && viewer->Direction == kReadBackward) {
      b.ShiftBack(1);
      row = 0;
    } else {
      // A full buffer loses its first row, so reading forward keeps the latest ones.
      if (b.Full()) b.DropFront(1);
      row = ++b.LastRow;
    }
  } else {
    // Live rows are placed by the buffer itself; the clearing and the RowsRead count below do not
    // apply to them.
    return b.LiveRow(time);
  }
  TRowCell* cells = b.Cell(row, 0);
  if (cells == nullptr) return -1;
  // A reused row may still hold old texts. The + 1 covers the time cell in column 0, which is why
  // the time is set after the clearing.
  std::memset(static_cast<void*>(cells), 0, sizeof(TRowCell) * std::size_t(b.Columns + 1));
  cells->SetTime(time);
  if (viewer != nullptr) ++viewer->RowsRead;
  return row;
}

// False means only that the read should bring no more rows. A value that has no column or cell is
// passed over with true.
bool CViewerTablePane::AddValue(const qk_data::CMergerValueInfo& value) {
  if (Buffer == nullptr || Chart == nullptr || Buffer->Cells == nullptr) return true;
  char mask[kMaskHigh + 1] = {};
  INT column = 0;
  // The column is compared with the buffer's own count, because the visible series may have
  // changed since the buffer was last sized.
  if (!FindColumn(value.PDataElement, value.Index, kMaskHigh, mask, column) || column > Buffer->Columns) return true;
  INT row = FindRow(value.UTC);
  if (row < 0) row = NewRow(value.UTC);
  if (row == kRowRefused) return false;
  TRowCell* cell = row >= 0 ? Buffer->Cell(row, column) : nullptr;
  if (cell == nullptr) return true;
  vdstr::TDStringA* noFormat = nullptr;
  // Binds to the element's own mask pointer, not to a copy of it; noFormat gives the reference
  // something to bind to when there is no element.
  vdstr::TDStringA*& format = value.PDataElement != nullptr ? value.PDataElement->Mask : noFormat;
  vi_dlg::FormatSampleCell(kMaskHigh, mask, format, value.Value, INT(Chart->Table.Decimals), cell->Filled, cell->Kind,
                           cell->Text);
  return true;
}

// When the row does not exist the time becomes the chart's last data time and the answer is false,
// so callers that ignore the answer still get a usable time. Without a chart it is left untouched.
bool CViewerTablePane::GetRowTime(INT index, qk_def::CUTC& time) const {
  const TRowCell* c = Buffer != nullptr ? Buffer->Cell(index, 0) : nullptr;
  if (c == nullptr) {
    if (Chart != nullptr) time = Chart->Browse.LastData;
    return false;
  }
  time = c->Time();
  return true;
}

bool CViewerTablePane::GetFirstRowTime(qk_def::CUTC& time) const { return GetRowTime(0, time); }

bool CViewerTablePane::GetLastRowTime(qk_def::CUTC& time) const {
  return GetRowTime(Buffer != nullptr ? Buffer->LastRow : -1, time);
}

bool CViewerTablePane::GetTopRowTime(qk_def::CUTC& time) const {
  // The index -1 stands for no row and leads to GetRowTime's substitute time.
  return GetRowTime(Buffer != nullptr && !Buffer->Empty() ? Buffer->FirstVisible : -1, time);
}

bool CViewerTablePane::TableTopTime(qk_def::CUTC& time) const {
  if (Buffer == nullptr || Buffer->Empty()) return GetRowTime(-1, time);
  // Takes the row after the first visible one, but not past the end: FirstVisible 4 gives row 5,
  // and FirstVisible 9 with LastRow 9 stays at 9. The check for an empty buffer keeps the upper
  // bound of the clamp from falling below 0.
  return GetRowTime(std::clamp(Buffer->FirstVisible + 1, INT(0), Buffer->LastRow), time);
}

bool CViewerTablePane::GetBottomRowTime(qk_def::CUTC& time) const {
  if (Buffer == nullptr || Buffer->Empty()) return GetRowTime(-1, time);
  // A buffer that ends inside the view gives its last row: FirstVisible 10, 20 visible rows and
  // LastRow 25 give min(25, 29) = 25.
  return GetRowTime(std::min(Buffer->LastRow, Buffer->FirstVisible + Buffer->VisibleRows - 1), time);
}

void CViewerTablePane::UpdateButtons() {
  if (Chart == nullptr || Buffer == nullptr) return;
  // The chart's time axis is updated here as well, not just the buttons. With an empty buffer both
  // ends become the last data time.
  GetFirstRowTime(Chart->TimeAxis.Start);
  GetLastRowTime(Chart->TimeAxis.End);
  // All buttons are enabled first, then those with nowhere to go are disabled, so no earlier state
  // carries over.
  SetButtonsState(true);
  const qk_def::CUTC& first = Chart->Browse.FirstData;
  const qk_def::CUTC& last = Chart->Browse.LastData;
  // The first three buttons go back in time. They are disabled only when the buffer starts at the
  // first data and its first row is at the top of the view.
  if (Chart->TimeAxis.Start.JulianDate == first.JulianDate && Buffer->FirstVisible == 0)
    for (INT i = 0; i < 3; ++i) SetButtonState(i, false);
  // The remaining buttons go forward. With LastRow 25 and 20 visible rows the end is in view from
  // FirstVisible 6 on.
  if (Chart->TimeAxis.End.JulianDate == last.JulianDate &&
      Buffer->FirstVisible >= Buffer->LastRow - Buffer->VisibleRows + 1)
    for (INT i = 3; i < vi_dlg::kTableButtons; ++i) SetButtonState(i, false);
  RepaintButtons();
}

}  // namespace vi_deview
