// The channel table view: its table and columns, the blocks' cells and
// the type and direction pick lists.
#include "qk_pdt/chantable_view.h"

#include <string>

#include "qk/cp1250.h"
#include "qk_pdt/channels.h"
#include "qk_pdt/document.h"
#include "qk_pdt/window.h"
#include "rtbase/str.h"
#include "views/vcont.h"
#include "views/vgr.h"

namespace qk_pdt {

namespace {

const char* const kTypeChoices[] = {"string",  "boolean",  "shortcard", "cardinal",  "longcard",
                                    "shortint", "integer", "longint",   "shortreal", "real"};
const char* const kDirectionChoices[] = {"input", "output", "bidirectional"};

// The sheets library's column arguments after the mode: flags, minimal and
// user width, text and icon alignment, width in characters, icon size.
struct TLook {
  DWORD flags, minWidth, userWidth, align, iconAlign, maxChars, iconWidth, iconHeight;
};
constexpr TLook kChannelColumn = {160, 40, 146, 2, 2, 0, 0, 100};
constexpr TLook kPlaceholderColumn = {180, 500, 500, 2, 2, 0, 0, 100};

// The table's 0xRRGGBB colours as the sheet's 0x00BBGGRR; "none" stays the
// sheet's default.
vgr::TColor SheetColour(DWORD rgb) {
  if (rgb == kNoBackground) return sheetlib::kDefaultColor;
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

}  // namespace

void CChannelTableView::Init(const vcore::TRect&, CParDocument* doc, CChannelTable* table) {
  document = doc;
  channels = table;
  Options &= ~sheetlib::soEditorOverGrid;
  Options |= sheetlib::soNoTableMenu | sheetlib::soRefitOnExpand;
  DescribePlaceholder();
  PrepareSheet();
}

void CChannelTableView::DescribePlaceholder() {
  DescribeTable(kChannelTable, sheetlib::kNoHandle, kChannelTableFlags, sheetlib::kDefaultColor);
  const char* title = "Nedefinovány žádné kanály"_cz;
  const vgr::TColor colour = PGContext ? PGContext->TextColor : 0;
  const TLook& l = kPlaceholderColumn;
  DescribeColumn(kChannelTable, static_cast<DWORD>(std::char_traits<char>::length(title)) - 1, title,
                 sheetlib::cmUser, l.flags, l.minWidth, l.userWidth, l.align, l.iconAlign, l.maxChars, l.iconWidth,
                 l.iconHeight, vgr::DefaultFont(), colour);
}

void CChannelTableView::DescribeChannelColumns() {
  DescribeTable(kChannelTable, sheetlib::kNoHandle, kChannelTableFlags, sheetlib::kDefaultColor);
  const char* titles[] = {"Dolní index"_cz, "Horní index"_cz, "Datový typ"_cz, "Směr"_cz, "Popis"_cz};
  const vgr::TColor colour = PGContext ? PGContext->TextColor : 0;
  const TLook& l = kChannelColumn;
  for (const char* title : titles)
    DescribeColumn(kChannelTable, static_cast<DWORD>(std::char_traits<char>::length(title)) - 1, title,
                   sheetlib::cmOptimal, l.flags, l.minWidth, l.userWidth, l.align, l.iconAlign, l.maxChars,
                   l.iconWidth, l.iconHeight, vgr::DefaultFont(), colour);
}

void CChannelTableView::Refresh() {
  const DWORD count = channels ? channels->GetBlockCount() : 0;
  const DWORD shown = shownCount;
  // The rows are counted from shownCount, so it is set before the sheet
  // is laid out again.
  shownCount = count;
  if (shown == 0 && count != 0) {
    DeleteTable(kChannelTable, 0, 0);
    DescribeChannelColumns();
    PrepareSheet();
  } else if (shown != 0 && count == 0) {
    DeleteTable(kChannelTable, 0, 0);
    DescribePlaceholder();
    PrepareSheet();
  }
}

void CChannelTableView::SetMarkIncomplete(bool on) {
  markIncomplete = on ? 1 : 0;
  InvalidateView();
}

void CChannelTableView::SelectFirstIncomplete() {
  DWORD row = 0;
  if (channels && channels->FindFirstIncomplete(row)) SelTableCell(kChannelTable, row + 1, ccFirst);
}

DWORD CChannelTableView::DS_ReadRowsCount(DWORD table) {
  return Serves(table) && shownCount != 0 ? channels->GetBlockCount() : 0;
}

qk::BOOLEAN CChannelTableView::DS_ReadCellData(DWORD table, DWORD row, DWORD column, DWORD textHigh, char* text,
                                               vgr::TIcon&, vgr::HFONT&, vgr::TColor& textColor,
                                               vgr::TColor& paperColor) {
  if (!Serves(table) || row == 0) return 0;
  DWORD colour = 0, background = kNoBackground;
  if (!channels->GetCellText(row - 1, column, textHigh, text, colour, background, markIncomplete != 0)) return 0;
  textColor = SheetColour(colour);
  paperColor = SheetColour(background);
  return 1;
}

qk::BOOLEAN CChannelTableView::DS_EditableCell(DWORD table, DWORD row, DWORD column) {
  return Serves(table) && row != 0 && channels->IsCellEditable(row - 1, column);
}

qk::BOOLEAN CChannelTableView::DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) {
  editor = nullptr;
  if (!DS_EditableCell(table, row, column) || (column != ccType && column != ccDirection)) return 0;
  auto* combo = new vcont::CComboBox;
  // A list of the keywords only: nothing else can be typed into the cell,
  // and Enter confirms the choice. Its notifications come to the table
  // (ReceiveEvent), not to the window.
  combo->Init(vcore::TRect{}, vcont::CComboBox::kListOnly, 0);
  combo->Receiver = this;
  char current[kTextHigh + 1] = {};
  DWORD colour = 0, background = 0;
  channels->GetCellText(row - 1, column, kTextHigh, current, colour, background, false);
  std::int32_t index = 0, selected = 0;
  auto add = [&](const char* text) {
    combo->AddString(text);
    index++;
    if (std::string(text) == current) selected = index;
  };
  if (column == ccType)
    for (const char* t : kTypeChoices) add(t);
  else
    for (const char* t : kDirectionChoices) add(t);
  combo->ListUpdated();
  if (selected > 0) combo->SetSelIndex(selected);
  editor = combo;
  return 1;
}

void CChannelTableView::DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor,
                                          qk::BOOLEAN discard) {
  // The notice goes to the window, which marks the configuration modified
  // (an event made on the view itself would reach the view only).
  if (!discard && document && document->window) document->window->PostCommand(cmCellEdited, 0);
  if (editor == nullptr) return;
  if (auto* combo = dynamic_cast<vcont::CComboBox*>(editor); combo && Serves(table) && row != 0) {
    const std::int32_t index = combo->GetSelIndex();
    if (index > 0) {
      const std::string text = combo->GetString(index);
      channels->SetCellKeyword(row - 1, column, static_cast<DWORD>(text.size()), text.c_str());
    }
  }
  if (editor->Owner) editor->Owner->InvalidateRect(editor->Rect);
  editor->Done();
  delete editor;
  editor = nullptr;
}

void CChannelTableView::ReceiveEvent(vcore::TEvent* event) {
  // A list-only pick list answers Enter with this notification and keeps
  // the key from the sheet.
  if (event && event->Kind == vcore::evCommand && event->Code == vcont::ncSelectionConfirmed && CellEditor &&
      event->Data == CellEditor) {
    StopEvent(event);
    Send(this, vcore::evCommand, sheetlib::cmEditNextCell);
    return;
  }
  sheetlib::CSheetView::ReceiveEvent(event);
}

}  // namespace qk_pdt
