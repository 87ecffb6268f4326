// The print page setup with its font buttons working on copies, and the
// print box with its range of layers.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "dv_grid/dlg_fonts.h"
#include "dv_grid/dlg_print.h"
#include "dv_grid/dlg_struct_texts.h"
#include "dv_grid/dlg_texts.h"
#include "views/vgr.h"

namespace sw_dlg {

namespace {

// Client sizes of the two boxes before scaling, as are the positions below.
constexpr std::int32_t kSetupW = 460, kSetupH = 270;
constexpr std::int32_t kPrintW = 320, kPrintH = 215;
// Tops of the two groups. The index is the line number used all through the page setup: 0 for the
// header, 1 for the footer.
constexpr std::int32_t kLineY[2] = {10, 115};
constexpr std::int32_t kLineX = 10;
// The line group's bits: printed, then left, centred, right.
constexpr std::uint32_t kShownBit = 1, kLeftBit = 2, kCentreBit = 4, kRightBit = 8;
// The bits follow the order in which Init adds the radio buttons to the group, so the two must
// change together.
constexpr std::uint32_t kRangeAll = 1, kRangeCurrent = 2, kRangeFromTo = 4;
constexpr std::int32_t kRangeX = 5, kRangeY = 8;

// Pointers into the caller's page, so that one loop can serve header and footer; writing through
// them changes the page itself.
struct TLineFields {
  std::uint8_t* shown;
  char* text;
  std::uint32_t* font;
  std::uint32_t* colour;
  std::uint32_t* justify;
};

TLineFields FieldsOf(TPrintPage& p, int line) {
  if (line == 0) return {&p.headerShown, p.header, &p.headerFont, &p.headerReserved, &p.headerJustify};
  return {&p.footerShown, p.footer, &p.footerFont, &p.footerReserved, &p.footerJustify};
}

// Turns the page's justify flags into the group's bits. A shown, centred line gives 1 | 4 = 5 as
// the group's value in Init.
std::uint32_t AlignBits(std::uint32_t justify) {
  return (justify & paLeft ? kLeftBit : 0) | (justify & paCentre ? kCentreBit : 0) |
         (justify & paRight ? kRightBit : 0);
}

}  // namespace

// --- Page setup ------------------------------------------------------------------------------------

void CPrintPageSetup::Init(const vcom::CRect& rect, view::CNodeView*, gr_dta::CFontList* fonts, TPrintPage* page,
                           std::uint8_t* printGrid) {
  // The page is used without a check, so it must not be null; SetPrintPage sees to that. The font
  // list and the grid flag may be null.
  fonts_ = fonts, page_ = page, printGrid_ = printGrid;
  InitBody(rect, kSetupW, kSetupH, dv_grid_::_PrintPageSetup);
  const char* const titles[2] = {dv_grid_::_Header, dv_grid_::_Footer};
  for (int line = 0; line < 2; ++line) {
    const TLineFields f = FieldsOf(*page_, line);
    // Font and colour are edited as copies; the page keeps its own until Accept.
    font_[line] = *f.font;
    colour_[line] = *f.colour;
    const std::int32_t y = kLineY[line];
    Line[line] = Make<vcont::CButtonGroup>();
    Line[line]->Init(Scaled(kLineX, y, 360, 92), titles[line]);
    // The order of these four calls must match kShownBit to kRightBit, since the group's value is
    // read by bit.
    AddButton(Line[line], false, 5, 5, 120, dv_grid_::_PrintTitle);
    AddButton(Line[line], true, 5, 54, 120, dv_grid_::_LeftJustify);
    AddButton(Line[line], true, 135, 54, 120, dv_grid_::_HCenterJustify);
    AddButton(Line[line], true, 265, 54, 90, dv_grid_::_RightJustify);
    Line[line]->SetValue((*f.shown ? kShownBit : 0) | AlignBits(*f.justify));
    Font[line] = Make<vcont::CButton>();
    Font[line]->Init(Scaled(kLineX + 140, y + kGroupTop, 70, 0), dv_grid_::_FontButton,
                     line == 0 ? cmHeaderFont : cmFooterFont);
    Font[line]->Receiver = this;
    Text[line] = Make<vcont::CEditBox>();
    // The length is limited by strnlen, so a text that fills the field without a closing zero is
    // not read past kPrintTextHigh.
    Text[line]->Init(Scaled(kLineX + 5, y + kGroupTop + 32, 350, 0, kComboHeight), kPrintTextHigh,
                     std::string(f.text, strnlen(f.text, kPrintTextHigh)).c_str());
    Body->Register(Font[line]);
    Body->Register(Text[line]);
    Body->Register(Line[line]);
  }
  FirstPage = Make<vcont::CIntegerCountBox>();
  // A stored first page of 0 or less is shown as 1, the lowest value the box takes.
  FirstPage->Init(Scaled(140, 215, 100, 0, kComboHeight), std::max(page_->firstPage, 1), 1,
                  std::numeric_limits<std::int32_t>::max(), 1);
  Label(10, 215, 120, dv_grid_::_FirstPageNum, FirstPage);
  Body->Register(FirstPage);
  Grid = Make<vcont::CCheckBox>();
  // Without a grid flag the check box starts off, and Accept leaves out its value.
  Grid->Init(Scaled(5, 245, 140, 0, kCheckHeight), dv_grid_::_PrintGrid, printGrid && *printGrid != 0);
  Body->Register(Grid);
  AddButtons(Body, 375, 10, 40, 80);
}

// Lets the font box change the copies of one line and records which entry was taken for which.
// Exec settles the uses later, when it is known whether the box ended with OK. Without a font list
// the button does nothing.
void CPrintPageSetup::ChooseFont(int line) {
  if (!fonts_) return;
  const std::uint32_t before = font_[line];
  // A use of the entry replaced is kept until the box closes, so that the
  // font box giving it back cannot drop it from the list.
  fonts_->IncFont(before);
  vgr::TPaper white;
  // Both colours are white, so the pattern makes no difference to the background.
  white.Style = 0;
  white.Color = white.FColor = 0xFFFFFF;
  DoSetFont(this, fonts_, &colour_[line], white, &font_[line]);
  // With the font unchanged the extra use goes back at once. Otherwise the pair waits for Exec:
  // after a change from 3 to 5, OK gives back 3 and Cancel gives back 5. Changing back to 3 adds a
  // second pair, and either end then gives back one use of each.
  if (font_[line] == before) fonts_->DecFont(before);
  else changes_.push_back({font_[line], before});
}

void CPrintPageSetup::ReceiveEvent(vcore::TEvent* event) {
  if (event && (event->Kind & vcore::evAnyCommand) && (event->Code == cmHeaderFont || event->Code == cmFooterFont)) {
    const int line = event->Code == cmHeaderFont ? 0 : 1;
    // Stopped before the font box opens, as that box runs its own modal loop inside this call.
    StopEvent(event);
    ChooseFont(line);
    return;
  }
  CDialogBox::ReceiveEvent(event);
}

std::uint32_t CPrintPageSetup::Exec() {
  // The uses are settled only after the loop has ended; on OK, Accept has by then put the new
  // entries into the page.
  const std::uint32_t result = CDialogBox::Exec();
  if (fonts_) {
    // OK: the replaced entries give back the use kept; otherwise the
    // entries taken give theirs back.
    for (const TFontChange& c : changes_) fonts_->DecFont(result == vcore::cmOK ? c.replaced : c.taken);
  }
  // Emptied so that another Exec cannot give the same uses back twice.
  changes_.clear();
  return result;
}

// The only place where the setup writes to the page and the grid flag, so a cancelled box leaves
// both as they were.
bool CPrintPageSetup::Accept() {
  for (int line = 0; line < 2; ++line) {
    const TLineFields f = FieldsOf(*page_, line);
    const std::uint32_t v = Line[line]->GetValue();
    *f.shown = (v & kShownBit) ? 1 : 0;
    // The first bit found wins, and with none set the page keeps its old justification.
    if (v & kLeftBit) *f.justify = paLeft;
    else if (v & kCentreBit) *f.justify = paCentre;
    else if (v & kRightBit) *f.justify = paRight;
    // At most kPrintTextHigh characters are copied and the zero follows them, so each text field
    // of the page needs kPrintTextHigh + 1 characters.
    const std::string text = Text[line]->Text().substr(0, kPrintTextHigh);
    std::memcpy(f.text, text.data(), text.size());
    f.text[text.size()] = '\0';
    *f.font = font_[line];
    *f.colour = colour_[line];
  }
  page_->firstPage = FirstPage->GetValue();
  if (printGrid_) *printGrid_ = Grid->Checked() ? 1 : 0;
  return true;
}

void SetPrintPage(view::CNodeView* owner, gr_dta::CFontList* fonts, TPrintPage* page, std::uint8_t* printGrid) {
  if (!page) return;
  // The owner goes in twice: once for RunBox and once for the parameter that Init takes but does
  // not use.
  RunBox<CPrintPageSetup>(owner, owner, fonts, page, printGrid);
}

// --- Print -----------------------------------------------------------------------------------------------

std::int32_t CPrintBox::LastLayer() const { return layers_ ? std::max(layers_->GetLastIndex(), 1) : 1; }

void CPrintBox::Init(const vcom::CRect& rect, std::int32_t current, std::int32_t* first, std::int32_t* last,
                     TPrintPage* page, std::uint8_t* printGrid, gr_dta::CFontList* fonts,
                     sw_dta::CLayerList* layers) {
  // The pointers are kept for the whole run of the box: Accept writes the range through first_ and
  // last_, and the setup button passes on page_ and printGrid_.
  current_ = current, first_ = first, last_ = last, page_ = page, printGrid_ = printGrid;
  fonts_ = fonts, layers_ = layers;
  InitBody(rect, kPrintW, kPrintH, dv_grid_::_PrintTitle);
  Range = Make<vcont::CButtonGroup>();
  Range->Init(Scaled(kRangeX, kRangeY, 225, 170), dv_grid_::_PrintTitle);
  const char* const ranges[] = {dv_grid_::_AllDocument, dv_grid_::_ActPage, dv_grid_::_FromPageToPage};
  // Added in the order of kRangeAll, kRangeCurrent and kRangeFromTo. With the box as receiver, a
  // change of choice arrives in ReceiveEvent.
  for (int i = 0; i < 3; ++i) AddButton(Range, true, 7, 2 + 20 * i, 210, ranges[i])->Receiver = this;
  Range->SetValue(kRangeAll);
  First = Make<CLayerCountBox>();
  First->Init(Scaled(kRangeX + 7, kRangeY + kGroupTop + 85, 210, 0, kComboHeight), 1, 1, LastLayer(), layers);
  Last = Make<CLayerCountBox>();
  // LastLayer gives at least 1, even without a layer list, so the limits from 1 to LastLayer are
  // never empty.
  Last->Init(Scaled(kRangeX + 7, kRangeY + kGroupTop + 125, 210, 0, kComboHeight), LastLayer(), 1, LastLayer(), layers);
  Label(kRangeX + 7, kRangeY + kGroupTop + 65, 210, dv_grid_::_FirstPage, First);
  Body->Register(First);
  Label(kRangeX + 7, kRangeY + kGroupTop + 105, 210, dv_grid_::_LastPage, Last);
  Body->Register(Last);
  for (CLayerCountBox* b : {First, Last}) b->Receiver = this;
  Body->Register(Range);
  PageSetup = Make<vcont::CButton>();
  PageSetup->Init(Scaled(5, 185, 225, 0), dv_grid_::_PrintOptions, cmPrintPageSetup);
  PageSetup->Receiver = this;
  Body->Register(PageSetup);
  // Needs both count boxes made; it sets the range that fits the choice of all layers above.
  SetRange(1, LastLayer());
  AddButtons(Body, 235, 15, 50, 80);
  // Only the caption changes; the button still sends cmOK, which Exec and DoPrintBox rely on.
  OK->SetText(dv_grid_::_Print);
  OK->Select();
}

void CPrintBox::SetRange(std::int32_t first, std::int32_t last) {
  // Each end limited by the other, so that counting one stops at the other.
  last = std::clamp(last, 1, LastLayer());
  // The last layer is limited first, so the upper limit here is never below 1. If the ends cross,
  // the first gives way: with 5 layers, 4 to 2 becomes 2 to 2, and 7 to 7 becomes 5 to 5.
  first = std::clamp(first, 1, last);
  First->SetValue(first, 1, last);
  Last->SetValue(last, first, LastLayer());
}

void CPrintBox::ReceiveEvent(vcore::TEvent* event) {
  if (event && event->Kind == vcore::evCommand && event->Data) {
    // Data is taken to be the view that sent the notice, so a command with other data must not be
    // sent to this box.
    const auto* from = static_cast<const view::CView*>(event->Data);
    const bool count = event->Code == vcont::ncTextChanged || event->Code == vcont::ncStepUp ||
                       event->Code == vcont::ncStepDown;
    if (event->Code == vcont::ncRadioChanged && from->Owner == Range) {
      // The choice of a range from layer to layer matches neither test and leaves the counts as
      // they stand. A current layer outside the list is brought into it by SetRange.
      const std::uint32_t v = Range->GetValue();
      if (v & kRangeAll) SetRange(1, LastLayer());
      else if (v & kRangeCurrent) SetRange(current_, current_);
      StopEvent(event);
      return;
    }
    if (count && (from == First || from == Last)) {
      // A count makes the range one from layer to layer.
      SetRange(First->Value(), Last->Value());
      Range->SetValue(kRangeFromTo);
      StopEvent(event);
      return;
    }
  }
  if (event && (event->Kind & vcore::evAnyCommand) && event->Code == cmPrintPageSetup) {
    StopEvent(event);
    // An OK in the setup writes to the page at once, so its changes stay even if this box is then
    // cancelled.
    SetPrintPage(this, fonts_, page_, printGrid_);
    return;
  }
  CDialogBox::ReceiveEvent(event);
}

bool CPrintBox::Accept() {
  // Reached only on OK; after a cancel the caller's numbers are unchanged. Either pointer may be
  // null.
  if (first_) *first_ = First->Value();
  if (last_) *last_ = Last->Value();
  return true;
}

bool DoPrintBox(view::CNodeView* owner, std::int32_t current, std::int32_t* first, std::int32_t* last,
                TPrintPage* page, std::uint8_t* printGrid, gr_dta::CFontList* fonts, sw_dta::CLayerList* layers) {
  return RunBox<CPrintBox>(owner, current, first, last, page, printGrid, fonts, layers) == vcore::cmOK;
}

}  // namespace sw_dlg
