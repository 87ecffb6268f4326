// The appearance table, the panel parameter table and the colour pop-up
// of the HTTP wizard (tables.h).
#include "qkw_http/tables.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_sdi_/sdi_.h"
#include "qk_tool/colors.h"
#include "qkw_http/page_document.h"
#include "qkw_http/check_views.h"
#include "qkw_http/texts.h"
#include "rtbase/str.h"
#include "utilkit/rect.h"
#include "views/vcore.h"
#include "views/vdlg.h"
#include "views/vkeys.h"

using namespace qk::literals;

namespace qkw_http {

namespace {

// Provides two editable sheets and a colour pop-up for setting how the generated pages look.
// InitTable describes a sheet's columns; after that the DS_ methods answer for row counts, cell
// texts and editors, and DS_DoneCellEditor takes the value out of an editor and frees it. The
// appearance table keeps its values in its own fields, while the panel table writes straight into
// the documents of the chosen panels. Colours bypass the cell editors: EditColor runs the pop-up
// and stores the result itself. Rows, columns and choices count from one, the arrays behind them
// from zero.
constexpr char kEllipsis[] = "...";
// The sheet's table flags and the columns' look (the sheet library's
// numbers): user widths, then flags, minimum and user width, alignment of
// text and icon, most characters and the icon's size.
constexpr DWORD kTableFlags = 76;
// Filled by position: in 132, 100, 210, 2, 2 the 100 is the minimum width and the 210 the user
// width.
struct TColumnLook {
  const char* Title;
  DWORD Flags;
  std::int32_t MinWidth;
  std::int32_t Width;
  DWORD Align;
  DWORD IconAlign;
};
constexpr DWORD kMaxChars = 0;
constexpr std::int32_t kIconWidth = 0, kIconHeight = 100;
// The stock contexts of a selected cell: with the sheet selected, and
// without.
constexpr std::uint32_t kSelectedCellContext = 13, kInactiveCellContext = 18;
constexpr vgr::TColor kSwatchOutline = 0x000000;

// The tables' rectangles before scaling.
constexpr vcore::TRect kAppearanceRect{0, 0, 357, 260};
constexpr vcore::TRect kPanelTableRect{0, 0, 350, 265};

// Yes comes first, so a set flag reads index 0 for the cell text but selects item 1 in the editor.
const char* const kYesNo[] = {"Ano"_cz, "Ne"_cz};
// The order is the meaning of Position: 1 is the first text and 4 the last. Reordering the texts
// would change what stored values mean.
const char* const kPositions[] = {"Vlevo"_cz, "Vpravo"_cz, "Nahoře"_cz, "Dole"_cz};
// In the order of ShowMode from smShow to smAsApplication, shifted by one.
const char* const kShowModes[] = {"Zobrazit"_cz, "Skrýt"_cz, "Dle aplikace"_cz};
// One name per row, from arToolPanel to arChangeAccess, read with row - 1.
const char* const kAppearanceNames[] = {"Generovat aplikaci s ovládacím panelem"_cz,
                                        "Poloha ovládacího panelu:"_cz,
                                        "Velikost ovládacího panelu"_cz,
                                        "Barva podkladu hlavní stránky"_cz,
                                        "Barva podkladu ovládacího panelu"_cz,
                                        "Úrovně přístupu pro vizualizaci"_cz,
                                        "Úrovně přístupu pro změnu parametrů"_cz};
constexpr char kDefaultText[] = "Default";
constexpr char kNoRefreshText[] = "Neobnovovat";
constexpr char kPercent[] = " %";

// Answers 1 so that a caller can return it directly as its own answer. A null text is passed over
// and still gives 1.
BOOLEAN PutCell(DWORD high, char* text, const std::string& value) {
  if (text != nullptr) rtbase::StrAssign(high, text, DWORD(value.size()), value.c_str());
  return 1;
}

// Reads the text colour from the sheet's context, so the sheet has to be initialised first;
// without a context the colour is 0. A title must not be empty, since its length less one would
// wrap round.
void DescribeColumns(sheetlib::CSheetView& sheet, DWORD table, const TColumnLook* looks, std::size_t count) {
  const vgr::TColor colour = sheet.PGContext != nullptr ? sheet.PGContext->TextColor : 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char* title = looks[i].Title;
    sheet.DescribeColumn(table, DWORD(std::strlen(title)) - 1, title, sheetlib::cmUser, looks[i].Flags,
                         looks[i].MinWidth, looks[i].Width, looks[i].Align, looks[i].IconAlign, kMaxChars,
                         kIconWidth, kIconHeight, vgr::DefaultFont(), colour);
  }
}

// The chosen item counts from one. The caller takes over the new combo box, which DisposeEditor
// later frees.
vcont::CComboBox* ChoiceEditor(const char* const* items, std::size_t count, std::int32_t chosen) {
  auto* combo = new vcont::CComboBox;
  combo->Init(vcore::TRect{}, 0, 0);
  for (std::size_t i = 0; i < count; ++i)
    combo->AddString(items[i]);
  // Comes after the strings and before the selection, so that the item is selected in a complete
  // list.
  combo->ListUpdated();
  combo->SetSelIndex(chosen);
  return combo;
}

// Accepts numbers from 0 to max. As with ChoiceEditor, the box belongs to the caller.
vcont::CIntegerCountBox* CountEditor(std::int32_t value, std::int32_t max) {
  auto* box = new vcont::CIntegerCountBox;
  box->Init(vcore::TRect{}, value, 0, max, 1);
  return box;
}

// Invalidates the editor's place in its owner, ends and frees it.
void DisposeEditor(view::CView*& editor) {
  if (editor == nullptr) return;
  // Has to happen before Done and delete, while the editor's owner and rectangle can still be
  // read.
  if (editor->Owner != nullptr) editor->Owner->InvalidateRect(editor->Rect);
  editor->Done();
  delete editor;
  // Clears the caller's own pointer, which is passed by reference, so nothing goes on pointing at
  // the freed editor.
  editor = nullptr;
}

}  // namespace

// Tries ever shorter cuts from the right, measuring each with the dots: Blue becomes Blu..., then
// Bl..., then B... until one fits. If none does, the dots come back alone, even where they are
// wider than the room.
std::string ShortenText(vgr::HFONT font, const std::string& text, std::int32_t width) {
  // Besides the case of no room, this keeps text.size() - 1 below from wrapping round for an empty
  // text.
  if (text.empty() || width <= 0) return std::string();
  const auto w = [&](const std::string& s) { return vgr::GetTextW2(font, std::uint32_t(s.size()), s.data()); };
  if (w(text) <= width) return text;
  for (std::size_t n = text.size() - 1; n >= 1; --n) {
    const std::string cut = text.substr(0, n) + kEllipsis;
    if (w(cut) <= width) return cut;
  }
  return kEllipsis;
}

// --- The colour pop-up ------------------------------------------------------------------------

void CColorPopUp::Init(std::int32_t x, std::int32_t y) {
  // Starts with no size, because the pop-up is measured from the colour box, which knows its own
  // size only after its Init.
  CNodeView::Init(vcore::TRect{x, y, 0, 0});
  Options |= view::ofSelectable;
  ColorBox = new vcolor::CColorBoxWin;
  ColorBox->Init(vcore::TRect{2, 25, 0, 0}, 1);
  // Leaves 2 at either side, and 25 above plus 4 below. A colour box of 100 by 80 gives 104 by
  // 109, with the OK button at 64 and the cancel button at 84.
  const std::int32_t w = ColorBox->Rect.w + 4, h = ColorBox->Rect.h + 29;
  NewRect(vcore::TRect{x, y, w, h});
  DefaultBox = new vcont::CCheckBox;
  DefaultBox->Init(vcore::TRect{6, 6, 0, 0}, kDefaultText);
  OKButton = new vcont::CIconButton;
  OKButton->Init(vcore::TRect{w - 40, 6, 16, 16}, qk_sdi_::PiconPopUpOK, qk_sdi_::GiconPopUpOK, nullptr, kCmOK);
  CancelButton = new vcont::CIconButton;
  CancelButton->Init(vcore::TRect{w - 20, 6, 16, 16}, qk_sdi_::PiconPopUpCancel, qk_sdi_::GiconPopUpCancel, nullptr,
                     kCmCancel);
  // The controls report to the pop-up, not to the window it runs in.
  DefaultBox->Receiver = this;
  ColorBox->Receiver = this;
  OKButton->Receiver = this;
  CancelButton->Receiver = this;
  Register(DefaultBox);
  Register(ColorBox);
  Register(OKButton);
  Register(CancelButton);
}

// Runs again after any other result, so the caller has just two answers to tell apart.
std::uint32_t CColorPopUp::Exec() {
  std::uint32_t result = kCmCancel;
  do {
    result = CNodeView::Exec();
  } while (result != kCmOK && result != kCmCancel);
  return result;
}

void CColorPopUp::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if (event->Kind == vcore::evKeyDown && (Options & view::ofSelectable) != 0) {
    const std::uint32_t vk = vcore::KeyVirtual(event->Code);
    if (vk == vcore::VK_RETURN) {
      // Return accepts the selected colour, so it takes the tick off the default box first. The OK
      // button leaves the tick alone.
      SetDefault(0);
      StopEvent(event);
      view::EndModalRun(this, kCmOK);
      return;
    }
    if (vk == vcore::VK_ESCAPE) {
      StopEvent(event);
      view::EndModalRun(this, kCmCancel);
      return;
    }
  }
  if ((event->Kind & vcore::evAnyCommand) != 0) {
    // Choosing a colour means the default is no longer wanted. The event is not stopped here and
    // goes on to the base class.
    if (event->Code == vcont::ncColorChosen) SetDefault(0);
    if (event->Code == kCmOK || event->Code == kCmCancel) {
      // Taken out before StopEvent, which works on the event itself and may change its code.
      const std::uint32_t code = event->Code;
      StopEvent(event);
      // A command can also arrive while the pop-up is not running, and then there is no modal run
      // to end.
      if ((State & view::sfModal) != 0) view::EndModalRun(this, code);
      return;
    }
  }
  CNodeView::ReceiveEvent(event);
}

void CColorPopUp::PaintView() {
  // The look is this painting's own: the context painted with before
  // comes back (the focus frame is painted with it after).
  vgr::TGContext* const before = vgr::GetPGraphicsContext();
  // Paints with a copy, so the colours set below do not spread to others that use the stock
  // context. The copy lives on the stack, so the earlier context must be back in place before this
  // method returns.
  vgr::TGContext look = *vcore::GCArray(vcont::gckList);
  look.Flags &= std::uint8_t(~vgr::gcOwned);
  vgr::SetGContext(&look);
  vgr::SetGCPaperColor(vcore::WindowsColor[vcore::wcBtnFace]);
  vgr::SetGCInkColor(vcore::WindowsColor[vcore::wcGrayText]);
  vgr::Box(0, 0, Rect.w, Rect.h);
  vgr::SetGContext(before);
}

vgr::TColor CColorPopUp::GetColor() {
  // A missing colour box and a box without a selection give the same fallback, so kNoColor does
  // not reach the caller.
  if (ColorBox == nullptr) return 16777215;
  const vgr::TColor c = ColorBox->GetSelColor();
  return c == vcolor::CColorBoxWin::kNoColor ? 16777215 : c;
}

void CColorPopUp::SetColor(vgr::TColor color) {
  if (ColorBox != nullptr) ColorBox->SetColorSelect(color);
}

BOOLEAN CColorPopUp::IsDefault() { return DefaultBox != nullptr && DefaultBox->Checked() ? 1 : 0; }

void CColorPopUp::SetDefault(BOOLEAN on) {
  if (DefaultBox != nullptr) DefaultBox->SetChecked(on != 0);
}

// --- The appearance table ---------------------------------------------------------------------

void CAppearanceTable::InitTable() {
  // Init comes first, since the columns take their colour from the sheet's context, and
  // PrepareSheet last, once table and columns are described.
  Init(ScaledToDisplay(kAppearanceRect));
  DescribeTable(kAppearanceTable, sheetlib::kNoHandle, kTableFlags, sheetlib::kDefaultColor);
  const TColumnLook looks[] = {{"Parametr"_cz, 132, 100, 210, 2, 2}, {"Hodnota"_cz, 160, 40, 146, 2, 2}};
  DescribeColumns(*this, kAppearanceTable, looks, 2);
  PrepareSheet();
}

DWORD CAppearanceTable::DS_ReadRowsCount(DWORD table) { return table == kAppearanceTable ? kAppearanceRows : 0; }

BOOLEAN CAppearanceTable::DS_ReadCellData(DWORD table, DWORD row, DWORD column, DWORD textHigh, char* text,
                                          vgr::TIcon&, vgr::HFONT&, vgr::TColor&, vgr::TColor&) {
  if (table != kAppearanceTable) return 1;
  // Guards the index into kAppearanceNames, which holds just these rows.
  if (row < arToolPanel || row > arChangeAccess) return 0;
  if (column == 1) return PutCell(textHigh, text, kAppearanceNames[row - 1]);
  if (column != 2) return 0;
  switch (row) {
    case arToolPanel: return PutCell(textHigh, text, kYesNo[ToolPanel ? 0 : 1]);
    case arPosition:
      // Position indexes the text table, so a value outside 1 to 4 is answered without writing a
      // text.
      if (Position < 1 || Position > 4) return 1;
      return PutCell(textHigh, text, kPositions[Position - 1]);
    case arSize: return PutCell(textHigh, text, std::to_string(Size) + kPercent);
    // Answers 0 for a colour that is not the default: that cell has no text, and PaintCell draws a
    // swatch instead.
    case arMainColor: return MainColorDefault ? PutCell(textHigh, text, kDefaultText) : 0;
    case arToolColor: return ToolColorDefault ? PutCell(textHigh, text, kDefaultText) : 0;
    case arViewAccess: return PutCell(textHigh, text, ViewAccess);
    default: return PutCell(textHigh, text, ChangeAccess);
  }
}

BOOLEAN CAppearanceTable::DS_EditableCell(DWORD table, DWORD, DWORD column) {
  return table == kAppearanceTable && column == 2 ? 1 : 0;
}

BOOLEAN CAppearanceTable::DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) {
  editor = nullptr;
  if (table != kAppearanceTable || column != 2) return 0;
  switch (row) {
    // Turns the flag into the item number: 1 for yes, 2 for no. DS_DoneCellEditor turns it back.
    case arToolPanel: editor = ChoiceEditor(kYesNo, 2, ToolPanel ? 1 : 2); return 1;
    case arPosition: editor = ChoiceEditor(kPositions, 4, Position); return 1;
    case arSize: editor = CountEditor(Size, kMaxToolSize); return 1;
    case arMainColor:
    case arToolColor:
      // The whole choice runs inside this call and is already stored on return, so the answer is 0
      // with no editor for the sheet to place.
      EditColor(row);
      return 0;
    default:
      // The access rows are never shown.
      return 0;
  }
}

void CAppearanceTable::DS_DoneCellEditor(DWORD, DWORD row, DWORD, view::CView*& editor, BOOLEAN) {
  if (editor == nullptr) return;
  if (row == arToolPanel || row == arPosition) {
    if (auto* combo = dynamic_cast<vcont::CComboBox*>(editor)) {
      const std::int32_t item = combo->GetSelIndex();
      // Position changes only for an item of 1 or more, so an empty selection keeps the earlier
      // place.
      if (row == arToolPanel) ToolPanel = item == 1 ? 1 : 0;
      else if (item >= 1) Position = item;
    }
  } else if (row == arSize) {
    if (auto* box = dynamic_cast<vcont::CIntegerCountBox*>(editor)) Size = box->GetValue();
  }
  // Reached also when a cast above failed, so the editor is freed whether or not a value was taken
  // from it.
  DisposeEditor(editor);
}

BOOLEAN CAppearanceTable::EditColor(DWORD row) {
  // References to one colour and its flag let the rest serve both rows and write the result
  // straight into the table. A row other than arMainColor counts as the tool panel's.
  vgr::TColor& colour = row == arMainColor ? MainColor : ToolColor;
  BYTE& isDefault = row == arMainColor ? MainColorDefault : ToolColorDefault;
  vcom::CRect cell;
  GetTableCellRect(kAppearanceTable, row, 2, cell);
  // The cell in the screen's coordinates (the background's): the pop-up
  // runs there.
  view::CNodeView* top = nullptr;
  // Starts at the lower edge of the cell, so the pop-up opens right beneath it.
  std::int32_t x = cell.x, y = cell.y + cell.height;
  // Adds up the offsets of the views on the way to the outermost owner, whose own position is not
  // added. A cell at 10 in a table at 5 within a window at 100 gives 115.
  for (view::CView* v = this; v != nullptr && v->Owner != nullptr; v = v->Owner) {
    x += v->Rect.x;
    y += v->Rect.y;
    top = v->Owner;
  }
  // A table without an owner has nowhere to run the pop-up. Leaving here, before it is created,
  // means there is nothing to free.
  if (top == nullptr) return 0;
  auto* popUp = new CColorPopUp;
  popUp->Init(x, y);
  popUp->SetDefault(isDefault);
  popUp->SetColor(colour);
  // Kept on the screen: left so that it ends at the right edge, up by its
  // own height when it would pass the bottom.
  vcore::TRect r = popUp->Rect;
  // In an area 800 wide a pop-up of 200 at 700 moves to 600. One wider than the area starts at 0.
  if (r.x + r.w > top->Rect.w) r.x = std::max(0, top->Rect.w - r.w);
  if (r.y + r.h > top->Rect.h) r.y = std::max(0, r.y - r.h);
  popUp->NewRect(r);
  // Set only while the pop-up runs, and cleared before it is deleted, so the field does not point
  // at a freed view.
  RunningPopUp = popUp;
  const std::uint32_t result = top->RunModal(popUp, view::rmAsIs);
  RunningPopUp = nullptr;
  const bool ok = result == CColorPopUp::kCmOK;
  // Without OK the old colour and flag stay. The values are read here because the pop-up is gone a
  // few lines on.
  if (ok) {
    colour = popUp->GetColor();
    isDefault = popUp->IsDefault();
  }
  popUp->Done();
  delete popUp;
  InvalidateView();
  return ok ? 1 : 0;
}

void CAppearanceTable::PaintCell(DWORD table, DWORD row, DWORD column, const vcom::CRect& rect, BOOLEAN selected) {
  // Draws only the cells whose colour was chosen; a default colour shows its text and goes to the
  // sheet's own painting.
  const bool colourCell = table == kAppearanceTable && column == 2 &&
                          ((row == arMainColor && !MainColorDefault) || (row == arToolColor && !ToolColorDefault));
  if (!colourCell) {
    CSheetView::PaintCell(table, row, column, rect, selected);
    return;
  }
  const vgr::TColor colour = row == arMainColor ? MainColor : ToolColor;
  vgr::TGContext* base = GetPGContext(GCKind);
  // A selected cell takes the stock look that fits whether the sheet itself is selected, so the
  // swatch cell matches its neighbours.
  if (selected) base = vcore::GCArray(IsSelected() ? kSelectedCellContext : kInactiveCellContext);
  // This and the two contexts derived from it are copies, so font and colours set here leave the
  // stock contexts alone.
  vgr::TGContext gc = *base;
  gc.Flags = 0;
  gc.PaperMode = vgr::pmSolid;
  vgr::SetGContext(&gc);
  const std::int32_t x = rect.x, y = rect.y, w = rect.width, h = rect.height;
  vgr::Rectangle(x, y, w, h);
  // In a narrow cell the swatch takes the width between the insets, and max keeps it from going
  // negative in a very small one.
  const std::int32_t swatch = w < kNarrowCell ? std::max(0, w - 2 * kSwatchInset) : kSwatchWidth;
  vgr::TGContext fill = gc;
  fill.PaperColor = colour;
  fill.InkColor = kSwatchOutline;
  vgr::SetGContext(&fill);
  vgr::Box(x + kSwatchInset, y + kSwatchInset, swatch, h - 2 * kSwatchInset);
  const std::int32_t room = w - swatch - kNameGap;
  if (room > 0) {
    char name[kColorNameHigh + 1] = {};
    qk_tool::CreateColorString(colour, false, kColorNameHigh, name);
    const vgr::HFONT font = vgr::DefaultFont();
    // The name starts after inset, swatch and gap. Taking inset and a second gap off the room
    // leaves one gap free at the right edge. If nothing remains, ShortenText returns an empty
    // text.
    const std::string shown = ShortenText(font, name, room - kSwatchInset - kNameGap);
    vgr::TGContext text = gc;
    text.Font = font;
    text.TextJustify = vgr::tjLeft | vgr::tjTop;
    vgr::SetGContext(&text);
    vgr::OutTextXY2(x + kSwatchInset + swatch + kNameGap, y + (h - vgr::GetTextD(font)) / 2,
                    std::uint32_t(shown.size()), shown.data());
  }
  // Puts the sheet's context back, since the three used above are locals that end with this
  // method.
  vgr::SetGContext(GetPGContext(GCKind));
}

// --- The panel parameter table ----------------------------------------------------------------

void CPanelParameterTable::InitTable(vlist::CList* chosenPanels) {
  // The list is borrowed: it is not freed here and has to outlive the table's use of it. It is
  // stored before the sheet is prepared, so the row count can be answered from then on.
  ChosenPanels = chosenPanels;
  Init(ScaledToDisplay(kPanelTableRect));
  DescribeTable(kPanelTable, sheetlib::kNoHandle, kTableFlags, sheetlib::kDefaultColor);
  const TColumnLook looks[] = {{"Jméno přístroje"_cz, 132, 50, 130, 2, 2},
                               {"Obnovovat [s]"_cz, 128, 50, 85, 8, 2},
                               {"Události"_cz, 128, 50, 44, 2, 2},
                               {"Zobrazit"_cz, 128, 50, 90, 2, 2}};
  DescribeColumns(*this, kPanelTable, looks, 4);
  PrepareSheet();
}

// Walks the list from the start and counts from one, so a row number means the current order of
// the panels. Gives null for row 0, a row past the end, or no list, and the callers test for that.
CPageDocument* CPanelParameterTable::Row(DWORD row) const {
  if (ChosenPanels == nullptr || row == 0) return nullptr;
  DWORD i = 1;
  for (vlist::CListElem* e = ChosenPanels->first; e != nullptr; e = e->next, ++i)
    if (i == row) return static_cast<CPageDocumentElem*>(e)->Document;
  return nullptr;
}

DWORD CPanelParameterTable::DS_ReadRowsCount(DWORD table) {
  return table == kPanelTable && ChosenPanels != nullptr ? ChosenPanels->count : 0;
}

BOOLEAN CPanelParameterTable::DS_ReadCellData(DWORD table, DWORD row, DWORD column, DWORD textHigh, char* text,
                                              vgr::TIcon&, vgr::HFONT&, vgr::TColor&, vgr::TColor&) {
  if (table != kPanelTable) return 0;
  CPageDocument* d = Row(row);
  if (d == nullptr) return 0;
  switch (column) {
    case pcName: return PutCell(textHigh, text, d->Title);
    // A period of 0 means no refresh and is shown as a text, but the editor offers it as the plain
    // number 0.
    case pcRefresh: return PutCell(textHigh, text, d->RefreshPeriod == 0 ? kNoRefreshText : std::to_string(d->RefreshPeriod));
    case pcEvents: return PutCell(textHigh, text, kYesNo[d->RefreshAfterEvents ? 0 : 1]);
    case pcShow:
      // Keeps a value outside the three modes from indexing past kShowModes.
      if (d->ShowMode < smShow || d->ShowMode > smAsApplication) return 1;
      return PutCell(textHigh, text, kShowModes[d->ShowMode - 1]);
    default: return 0;
  }
}

BOOLEAN CPanelParameterTable::DS_EditableCell(DWORD table, DWORD, DWORD column) {
  // The name is for reading only. The range test relies on pcEvents lying between pcRefresh and
  // pcShow.
  return table == kPanelTable && column >= pcRefresh && column <= pcShow ? 1 : 0;
}

BOOLEAN CPanelParameterTable::DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) {
  editor = nullptr;
  CPageDocument* d = table == kPanelTable ? Row(row) : nullptr;
  if (d == nullptr) return 0;
  switch (column) {
    case pcRefresh: editor = CountEditor(d->RefreshPeriod, kMaxRefreshPeriod); return 1;
    case pcEvents: editor = ChoiceEditor(kYesNo, 2, d->RefreshAfterEvents ? 1 : 2); return 1;
    // ShowMode counts from one like the items, so it is the selection without conversion.
    case pcShow: editor = ChoiceEditor(kShowModes, 3, std::int32_t(d->ShowMode)); return 1;
    default: return 0;
  }
}

void CPanelParameterTable::DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor, BOOLEAN) {
  if (editor == nullptr) return;
  // The document is looked up again by row and not kept from the opening of the editor. If the row
  // no longer exists, the value is dropped and the editor is still freed.
  CPageDocument* d = table == kPanelTable ? Row(row) : nullptr;
  if (d != nullptr) {
    if (column == pcRefresh) {
      if (auto* box = dynamic_cast<vcont::CIntegerCountBox*>(editor)) d->RefreshPeriod = box->GetValue();
    } else if (auto* combo = dynamic_cast<vcont::CComboBox*>(editor)) {
      const std::int32_t item = combo->GetSelIndex();
      // Item 1 is yes, matching the selection made when the editor was created. For the show mode,
      // an empty selection leaves the old value.
      if (column == pcEvents) d->RefreshAfterEvents = item == 1 ? 1 : 0;
      else if (column == pcShow && item >= 1) d->ShowMode = DWORD(item);
    }
  }
  DisposeEditor(editor);
}

}  // namespace qkw_http
