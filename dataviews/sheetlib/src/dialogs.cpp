// The sheet view's dialogs: the colour list, the cell-effect dialog with
// its sample, the column-list dialog on working copies of the columns, and
// the sheet view's commands that run them.
#include "sheetlib/dialogs.h"

#include <algorithm>
#include <iterator>

#include "rtbase/convert.h"
#include "sheet_internal.h"
#include "sheetlib/sheetview.h"
#include "sheetlib/texts.h"
#include "utilkit/rect.h"
#include "views/vcore.h"
#include "views/vmsg.h"
#include "views/vscreen.h"

namespace sheetlib {

namespace {

// Name and Icon point to the library's variables instead of copying their values. The icons are
// made at load time or later by Init_, so a copy taken while this table is set up could stay null.
struct TNamedColor {
  const char* const* Name;
  vgr::TColor Color;
  vgr::TIcon* Icon;
};

// The order matters: entry i is colour index i + 1 and line i of the combo boxes. Colours hold
// blue in the high byte and red in the low one, so 0x7F0000 is the dark blue and 0x0000FF the
// bright red.
const TNamedColor kNamedColors[kNamedColorCount] = {
    {&sheetlib_::_Black, 0x000000, &sheetlib_::PiconBlack},
    {&sheetlib_::_Blue, 0x7F0000, &sheetlib_::PiconBlue},
    {&sheetlib_::_Green, 0x007F00, &sheetlib_::PiconGreen},
    {&sheetlib_::_Cyan, 0x7F7F00, &sheetlib_::PiconCyan},
    {&sheetlib_::_Red, 0x00007F, &sheetlib_::PiconRed},
    {&sheetlib_::_Magenta, 0x7F007F, &sheetlib_::PiconMagenta},
    {&sheetlib_::_Yellow, 0x007F7F, &sheetlib_::PiconYellow},
    {&sheetlib_::_LGray, 0xBFBFBF, &sheetlib_::PiconLGray},
    {&sheetlib_::_DGray, 0x7F7F7F, &sheetlib_::PiconDGray},
    {&sheetlib_::_LBlue, 0xFF0000, &sheetlib_::PiconLBlue},
    {&sheetlib_::_LGreen, 0x00FF00, &sheetlib_::PiconLGreen},
    {&sheetlib_::_LCyan, 0xFFFF00, &sheetlib_::PiconLCyan},
    {&sheetlib_::_LRed, 0x0000FF, &sheetlib_::PiconLRed},
    {&sheetlib_::_LMagenta, 0xFF00FF, &sheetlib_::PiconLMagenta},
    {&sheetlib_::_LYellow, 0x00FFFF, &sheetlib_::PiconLYellow},
    {&sheetlib_::_White, 0xFFFFFF, &sheetlib_::PiconWhite},
};

// The colours an effect sets: lines, paper, top and bottom shadow.
struct TEffectColors {
  vgr::TColor Line, Paper, TShadow, BShadow;
};
// The row number is the effect's value, as EffectChosen indexes the table directly. Raised and
// sunken differ only in their swapped shadows. Each colour used here also occurs in kNamedColors;
// one that did not would leave its combo box without a choice.
constexpr TEffectColors kEffectColors[kEffectCount] = {
    {0xBFBFBF, 0xFFFFFF, 0xFFFFFF, 0x7F7F7F},  // flat
    {0x000000, 0xBFBFBF, 0xFFFFFF, 0x7F7F7F},  // raised
    {0x000000, 0xBFBFBF, 0x7F7F7F, 0xFFFFFF},  // sunken
};

// Both dialogs' places are given on the 96-dpi grid; the controls of a
// group lie below its title.
constexpr std::int32_t kGroupTitle = 14;
constexpr std::int32_t kButtonHeight = 25;
constexpr std::int32_t kLineHeight = 18;
constexpr std::int32_t kRadioHeight = 16;
constexpr std::int32_t kComboHeight = 22;
constexpr std::int32_t kEditHeight = 20;
constexpr std::uint32_t kDialogStyle = vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu | vwin::wsDialog;

// The cell-effect dialog's client area and places.
constexpr std::int32_t kEffectBoxW = 460, kEffectBoxH = 175;
constexpr std::int32_t kColorX = 170, kColorW = 150;
// A label is 15 high and its box 22, so the first pair fills 10 to 25 and 25 to 47, and the next
// label starts at 50.
constexpr std::int32_t kColorLabelY[4] = {10, 50, 90, 130};
constexpr std::int32_t kColorBoxY[4] = {25, 65, 105, 145};
// The column-list dialog's client area and places.
constexpr std::int32_t kColumnBoxW = 360, kColumnBoxH = 235;
// Equal to kRadioHeight, so the radio buttons of the column-list dialog stand directly under one
// another without overlapping.
constexpr std::int32_t kWidthRadioStep = 16;
constexpr std::uint32_t kUserWidthHigh = 79;
// The user width's edit mask: four digits.
constexpr std::uint32_t kUserWidthDigits = 4;

// Turns design-grid units into display pixels. The parameters are by-value copies that
// ScaleToDisplay changes in place, so the caller's numbers stay as they were.
vcore::TRect Scaled(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  utilkit::ScaleToDisplay(x, y);
  utilkit::ScaleToDisplay(w, h);
  return vcore::TRect{x, y, w, h};
}

// The frame of a window whose client area is w x h (design grid) at x, y.
vcore::TRect WindowFrame(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  // Only the size is scaled. x and y pass through unchanged, so callers must give them in display
  // pixels already. The client size is then enlarged by AdjustWindowSize to make room for the
  // frame.
  const vcore::TRect client = Scaled(0, 0, w, h);
  std::int32_t fw = client.w, fh = client.h;
  vcore::AdjustWindowSize(fw, fh, true, false, false);
  return vcore::TRect{x, y, fw, fh};
}

// Both dialogs test for this before anything else and treat it as Cancel.
bool IsCloseBox(const vcore::TEvent* event) {
  return event->Kind == vcore::evBroadcast && event->Code == vcore::cmClose;
}

}  // namespace

// --- The colour list ----------------------------------------------------------------------------

std::int32_t NamedColorIndex(vgr::TColor color) {
  // The result counts from 1 so that 0 can mean "not in the list". Bright red 0x0000FF is entry 12
  // and gives 13; 0x808080 gives 0, although 0x7F7F7F is in the table. For a list position,
  // callers subtract 1, which turns "not in the list" into -1.
  for (std::int32_t i = 0; i < kNamedColorCount; ++i)
    if (kNamedColors[i].Color == color) return i + 1;
  return 0;
}

// The inverse of NamedColorIndex: 13 gives entry 12, bright red. An index out of range gives 0,
// which is also the value of black.
vgr::TColor NamedColor(std::int32_t index) {
  return index >= 1 && index <= kNamedColorCount ? kNamedColors[index - 1].Color : 0;
}

const char* NamedColorName(std::int32_t index) {
  return index >= 1 && index <= kNamedColorCount ? *kNamedColors[index - 1].Name : "";
}

// Can be null for a valid index too, when the library has not made that icon.
vgr::TIcon NamedColorIcon(std::int32_t index) {
  return index >= 1 && index <= kNamedColorCount ? *kNamedColors[index - 1].Icon : nullptr;
}

// The lines are added in index order, so line n is always colour n + 1, which Color relies on. A
// colour outside the list gives SetSel(-1), and the box then starts without a choice.
void CColorComboBox::Init(const vcore::TRect& rect, vgr::TColor color) {
  vcont::CComboBox::Init(rect, kListOnly | 1, kNamedColorCount);
  for (std::int32_t i = 1; i <= kNamedColorCount; ++i) AddString(NamedColorName(i), NamedColorIcon(i));
  SetSel(NamedColorIndex(color) - 1);
}

// With no line chosen, -1 + 1 gives index 0 and so the colour 0, the same as black. SyncSample
// tests GetSel() first to tell the two apart.
vgr::TColor CColorComboBox::Color() const { return NamedColor(GetSel() + 1); }

// --- Cell effects ----------------------------------------------------------------------------------

void CCellSample::Init(const vcore::TRect& rect, const vgr::TGContext& gc, std::uint32_t options,
                       std::uint32_t effect) {
  // The base class is set up first, since the next line only removes one bit from its options. The
  // sample is for looking at and must not take the selection.
  view::CView::Init(rect);
  Options &= ~view::ofSelectable;
  // A copy of the context: the dialog can change the sample's colours freely without touching what
  // the sheet draws with.
  Look = gc;
  Lines = options;
  Effect = effect;
}

void CCellSample::PaintView() {
  // Draws with a local copy, which is made the current context for the duration of the painting.
  // The previous context has to be put back before returning, or the current context would point
  // to a local that no longer exists.
  vgr::TGContext gc = Look;
  vgr::TGContext* saved = vgr::GetPGraphicsContext();
  vgr::SetGContext(&gc);
  const std::int32_t w = Rect.w, h = Rect.h;
  // Nine cells in a 3 x 3 grid. A 104 x 56 view gives cells of 34 x 18 that cover 102 x 54, so x0
  // and y0 are both 1.
  const std::int32_t cw = w / 3, ch = h / 3;
  // The spare pixels split on both sides.
  const std::int32_t x0 = (w - 3 * cw) / 2, y0 = (h - 3 * ch) / 2;
  vgr::Rectangle(0, 0, w, h);
  if (Effect != ceFlat) {
    for (std::int32_t r = 0; r < 3; ++r)
      for (std::int32_t c = 0; c < 3; ++c) vgr::ShadedFrame(x0 + c * cw, y0 + r * ch, cw, ch, 1);
    // One pixel outside the cells on each side. In the 104 x 56 example it starts at 0, 0 and
    // measures 104 x 56, exactly the view.
    vgr::Frame(x0 - 1, y0 - 1, 3 * cw + 2, 3 * ch + 2, 1);
  } else {
    // Four lines bound three cells. The line options count only for the flat effect, which is why
    // the dialog disables their group for the other two.
    if (Lines & soHorzGrid)
      for (std::int32_t i = 0; i <= 3; ++i) vgr::Line(x0, y0 + i * ch, x0 + 3 * cw, y0 + i * ch);
    if (Lines & soVertGrid)
      for (std::int32_t i = 0; i <= 3; ++i) vgr::Line(x0 + i * cw, y0, x0 + i * cw, y0 + 3 * ch);
  }
  vgr::SetGContext(saved);
}

// Builds the controls from the sheet's present settings. x and y are absolute display pixels; all
// other places are on the design grid, and those of controls in a group are relative to the group.
// The sheet is only read here, and it must outlive the dialog because Apply writes to it.
void CCellEffectBox::Init(CSheetView* sheet, std::int32_t x, std::int32_t y) {
  sheet_ = sheet;
  const vgr::TGContext& gc = *sheet->GetPGContext(sheet->GCKind);
  Body.Init(Scaled(0, 0, kEffectBoxW, kEffectBoxH));

  LinesGroup.Init(Scaled(10, 10, 150, 65), sheetlib_::_ShowLines);
  Vertical.Init(Scaled(5, kGroupTitle + 5, 130, kLineHeight), sheetlib_::_Vertical, (sheet->Options & soVertGrid) != 0);
  Horizontal.Init(Scaled(5, kGroupTitle + 25, 130, kLineHeight), sheetlib_::_Horizontal,
                  (sheet->Options & soHorzGrid) != 0);
  LinesGroup.Register(&Vertical);
  LinesGroup.Register(&Horizontal);
  Body.Register(&LinesGroup);

  EffectGroup.Init(Scaled(10, 85, 150, 80), sheetlib_::_Effect);
  // The order must be that of the effect values: the loop checks the button whose position equals
  // the sheet's CellEffect.
  vcont::CRadioButton* effects[kEffectCount] = {&Flat, &Raised, &Sunken};
  const char* names[kEffectCount] = {sheetlib_::_FrameFlat, sheetlib_::_FrameRaised, sheetlib_::_FrameSunken};
  for (qk::DWORD i = 0; i < kEffectCount; ++i) {
    effects[i]->Init(Scaled(5, kGroupTitle + 5 + 20 * std::int32_t(i), 130, kRadioHeight), names[i],
                     sheet->CellEffect == i);
    EffectGroup.Register(effects[i]);
  }
  Body.Register(&EffectGroup);

  vcont::CStaticText* labels[4] = {&LineLabel, &PaperLabel, &TShadowLabel, &BShadowLabel};
  const char* titles[4] = {sheetlib_::_LineColor, sheetlib_::_BackgroundColor, sheetlib_::_TShadowColor,
                           sheetlib_::_BShadowColor};
  CColorComboBox* boxes[4] = {&LineColor, &PaperColor, &TShadowColor, &BShadowColor};
  const vgr::TColor colors[4] = {gc.InkColor, gc.PaperColor, gc.TShadow, gc.BShadow};
  for (int i = 0; i < 4; ++i) {
    labels[i]->Init(Scaled(kColorX, kColorLabelY[i], kColorW, kLineHeight - 3), titles[i]);
    boxes[i]->Init(Scaled(kColorX, kColorBoxY[i], kColorW, kComboHeight), colors[i]);
    // Has the box report to the dialog itself, where ReceiveEvent recognises the sender by
    // comparing addresses.
    boxes[i]->Receiver = this;
    Body.Register(labels[i]);
    Body.Register(boxes[i]);
  }

  SampleGroup.Init(Scaled(330, 85, 120, 80), sheetlib_::_Sample);
  Sample.Init(Scaled(8, 17, 104, 56), gc, sheet->Options & (soHorzGrid | soVertGrid), sheet->CellEffect);
  SampleGroup.Register(&Sample);
  Body.Register(&SampleGroup);

  Ok.Init(Scaled(350, 15, 80, kButtonHeight), vmsg_::_OK, vcore::cmOK, true);
  Cancel.Init(Scaled(350, 45, 80, kButtonHeight), vmsg_::_Cancel, vcore::cmCancel);
  Body.Register(&Ok);
  Body.Register(&Cancel);

  vwin::CWindow::Init(WindowFrame(x, y, kEffectBoxW, kEffectBoxH), kDialogStyle, sheetlib_::_CellSettings);
  Register(&Body);
  // Grid lines have no effect on raised or sunken cells, so their group starts out disabled for
  // these. EffectChosen keeps this up to date afterwards.
  LinesGroup.SetDisable(sheet->CellEffect != ceFlat);
}

// Flat is also the answer when none of the buttons is checked, so the result is always a valid row
// of kEffectColors.
std::uint32_t CCellEffectBox::ChosenEffect() const {
  if (Raised.Checked()) return ceRaised;
  if (Sunken.Checked()) return ceSunken;
  return ceFlat;
}

void CCellEffectBox::EffectChosen() {
  const std::uint32_t effect = ChosenEffect();
  const TEffectColors& c = kEffectColors[effect];
  LineColor.SetSel(NamedColorIndex(c.Line) - 1);
  PaperColor.SetSel(NamedColorIndex(c.Paper) - 1);
  TShadowColor.SetSel(NamedColorIndex(c.TShadow) - 1);
  BShadowColor.SetSel(NamedColorIndex(c.BShadow) - 1);
  LinesGroup.SetDisable(effect != ceFlat);
  // Comes last, because the sample is filled from the controls and must see the new colours.
  SyncSample();
}

// Reads the whole state from the controls each time, so it does not matter which of them changed.
// Only the sample is altered; the sheet waits for Apply.
void CCellEffectBox::SyncSample() {
  Sample.Effect = ChosenEffect();
  Sample.Lines = (Vertical.Checked() ? soVertGrid : 0u) | (Horizontal.Checked() ? soHorzGrid : 0u);
  // A box without a choice keeps the sample's colour.
  if (LineColor.GetSel() >= 0) Sample.Look.InkColor = LineColor.Color();
  if (PaperColor.GetSel() >= 0) Sample.Look.PaperColor = PaperColor.Color();
  if (TShadowColor.GetSel() >= 0) Sample.Look.TShadow = TShadowColor.Color();
  if (BShadowColor.GetSel() >= 0) Sample.Look.BShadow = BShadowColor.Color();
  Sample.InvalidateView();
}

void CCellEffectBox::ReceiveEvent(vcore::TEvent* event) {
  if (!event) return;
  // The close request ends the dialog as Cancel does. It is stopped and not passed on, so the base
  // class does not handle it a second time.
  if (IsCloseBox(event)) {
    StopEvent(event);
    EndModal(vcore::cmCancel);
    return;
  }
  if (event->Kind == vcore::evCommand) {
    const void* from = event->Data;
    // Radio buttons go through EffectChosen because they also reset the colours. Check boxes and
    // colour boxes only need the sample refreshed.
    if (event->Code == vcont::ncRadioChanged && (from == &Flat || from == &Raised || from == &Sunken)) {
      EffectChosen();
    } else if (event->Code == vcont::ncCheckChanged && (from == &Vertical || from == &Horizontal)) {
      SyncSample();
    } else if (event->Code == vcont::ncSelectionMoved &&
               (from == &LineColor || from == &PaperColor || from == &TShadowColor || from == &BShadowColor)) {
      SyncSample();
    }
  }
  // The notices handled above are still passed on to the window; only the close request ends
  // earlier.
  vwin::CWindow::ReceiveEvent(event);
}

void CCellEffectBox::Apply() {
  CSheetView& s = *sheet_;
  // Replaces just the two grid bits and keeps every other option of the sheet.
  s.Options = (s.Options & ~(soVertGrid | soHorzGrid)) | (Vertical.Checked() ? soVertGrid : 0u) |
              (Horizontal.Checked() ? soHorzGrid : 0u);
  s.CellEffect = ChosenEffect();
  // Writes into the sheet's own context through the pointer, so whatever draws with that context
  // picks up the new colours.
  vgr::TGContext* gc = s.GetPGContext(s.GCKind);
  gc->InkColor = LineColor.Color();
  gc->PaperColor = PaperColor.Color();
  gc->TShadow = TShadowColor.Color();
  gc->BShadow = BShadowColor.Color();
}

// --- The column list -------------------------------------------------------------------------------

bool CWidthEditBox::Accepts(char c, std::uint32_t at) { return at < kUserWidthDigits && c >= '0' && c <= '9'; }

// Copies the columns into Records and lets the controls work on these copies, so Cancel needs no
// undoing. Records is appended to, not cleared, so a box is to be initialised once.
void CColumnListBox::Init(CSheetView* sheet, CTableTreeElem* table) {
  sheet_ = sheet;
  table_ = table;
  vlist::CBListElem* e = nullptr;
  // Records keeps the order of the table's column list, and Apply pairs the two again by position.
  // The table's columns must therefore not be added, removed or reordered while the dialog is
  // open.
  for (bool ok = table->Columns.GetFirst(e); ok; ok = table->Columns.GetNext(e)) {
    const auto* c = static_cast<CColumnListElem*>(e);
    Records.push_back(TColumnRecord{c->Name, c->UserWidth, c->Mode, c->State, c->Flags, c->Align, c->Font,
                                    c->TextColor});
  }
  Body.Init(Scaled(0, 0, kColumnBoxW, kColumnBoxH));

  Columns.Init(Scaled(10, 10, 150, 225));
  Columns.Receiver = this;
  FillList();
  Body.Register(&Columns);

  Show.Init(Scaled(170, 10, 90, kLineHeight), sheetlib_::_ShowColumn);
  Body.Register(&Show);

  const char* modes[kColumnModeCount] = {sheetlib_::_Default, sheetlib_::_Optimal, sheetlib_::_Minimal,
                                         sheetlib_::_Maximal, sheetlib_::_User};
  // The height is 14 + 16 * 5 + 20 + 10 = 124, so the group ends at 159, just above the alignment
  // group at 162.
  WidthGroup.Init(Scaled(170, 35, 90, kGroupTitle + kWidthRadioStep * 5 + kEditHeight + 10), sheetlib_::_ColumnWidth);
  // Button i stands for mode i. Load and ReceiveEvent both depend on this order, so the names
  // above must follow the TColumnMode values.
  for (qk::DWORD i = 0; i < kColumnModeCount; ++i) {
    Widths[i].Init(Scaled(5, kGroupTitle + kWidthRadioStep * std::int32_t(i), 80, kRadioHeight), modes[i]);
    WidthGroup.Register(&Widths[i]);
  }
  // The edit box lies inside the group's frame, below the radio buttons:
  // it is the group's child so that the frame does not cover it.
  UserWidth.Init(Scaled(175 - 170, 131 - 35, 80, kEditHeight), kUserWidthHigh, "");
  WidthGroup.Register(&UserWidth);
  Body.Register(&WidthGroup);

  AlignGroup.Init(Scaled(170, 162, 90, kGroupTitle + kWidthRadioStep * 3 + 6), sheetlib_::_Justify);
  vcont::CRadioButton* aligns[3] = {&Left, &Center, &Right};
  const char* alignNames[3] = {sheetlib_::_Left, sheetlib_::_Center, sheetlib_::_Right};
  for (int i = 0; i < 3; ++i) {
    aligns[i]->Init(Scaled(5, kGroupTitle + kWidthRadioStep * i, 80, kRadioHeight), alignNames[i]);
    AlignGroup.Register(aligns[i]);
  }
  Body.Register(&AlignGroup);

  Ok.Init(Scaled(270, 10, 80, kButtonHeight), vmsg_::_OK, vcore::cmOK, true);
  Cancel.Init(Scaled(270, 40, 80, kButtonHeight), vmsg_::_Cancel, vcore::cmCancel);
  FontButton.Init(Scaled(270, 80, 80, kButtonHeight), sheetlib_::_FontDot, cmFontDialog);
  // The button's command comes to this dialog, where ReceiveEvent answers it by opening the font
  // dialog.
  FontButton.Receiver = this;
  DefaultFont.Init(Scaled(270, 110, 80, kLineHeight), sheetlib_::_DefaultFont);
  Body.Register(&Ok);
  Body.Register(&Cancel);
  Body.Register(&FontButton);
  Body.Register(&DefaultFont);

  const vcore::TRect frame = WindowFrame(0, 0, kColumnBoxW, kColumnBoxH);
  // Centres the window on the screen. This works on the finished frame, whose size is already in
  // display pixels, so nothing is scaled again.
  vwin::CWindow::Init(vcore::TRect{(vcore::ScreenWidth - frame.w) / 2, (vcore::ScreenDepth - frame.h) / 2, frame.w,
                                   frame.h},
                      kDialogStyle, sheetlib_::_ColumnsList);
  Register(&Body);
  // A table without columns leaves the list without a selection and the controls unfilled.
  // ReceiveEvent and AskFont test for the same case before they use Records[Current].
  if (!Records.empty()) {
    Columns.SetSel(0);
    Load(0);
  }
}

// Rebuilds the list from Records, with line i showing record i. Deleting the lines would lose the
// selection, so it is read before and set again after. A red check marks a visible column; hidden
// ones get no icon.
void CColumnListBox::FillList() {
  const std::int32_t sel = Columns.GetSel();
  Columns.DeleteAll();
  for (const TColumnRecord& r : Records)
    Columns.AddString(r.Name.c_str(), (r.State & csHidden) ? nullptr : sheetlib_::PiconRedCheck);
  Columns.SetSel(sel);
}

void CColumnListBox::Load(std::size_t index) {
  if (index >= Records.size()) return;
  // Setting the controls can raise the same notices as the user's own changes. While this flag is
  // set ReceiveEvent ignores them, so filling the controls does not write back into the records.
  loading_ = true;
  Current = index;
  const TColumnRecord& r = Records[index];
  Show.SetChecked((r.State & csHidden) == 0);
  // A column that may not be hidden still shows its check, but the user cannot change it.
  Show.SetDisable((r.Flags & cfNoHide) != 0);
  for (qk::DWORD i = 0; i < kColumnModeCount; ++i) Widths[i].SetChecked(r.Mode == i);
  // The width can be edited only in user mode. For the other modes the box is emptied, although
  // the record still holds its user width.
  if (r.Mode == cmUser) {
    UserWidth.SetText(std::to_string(r.UserWidth).c_str());
    UserWidth.SetDisable(false);
  } else {
    UserWidth.SetText("");
    UserWidth.SetDisable(true);
  }
  Right.SetChecked(r.Align == alRight);
  Center.SetChecked(r.Align == alCenter);
  // Any alignment other than right or centre shows as left, so one of the three buttons is always
  // checked.
  Left.SetChecked(r.Align != alRight && r.Align != alCenter);
  // A font or a text colour of its own is enough to count as a look of its own; only when both are
  // at their defaults is the default box checked and the font button disabled.
  const bool own = r.Font != nullptr || r.TextColor != kDefaultColor;
  FontButton.SetDisable(!own);
  DefaultFont.SetChecked(!own);
  Body.InvalidateView();
  loading_ = false;
}

// Serves both the check box and the list. A column with cfNoHide keeps its state, but the list and
// the check box are refreshed all the same, so that they show what the record really holds.
void CColumnListBox::SetVisible(std::size_t index, bool on) {
  if (index >= Records.size()) return;
  TColumnRecord& r = Records[index];
  if (!(r.Flags & cfNoHide)) {
    if (on) r.State &= ~csHidden;
    else r.State |= csHidden;
  }
  FillList();
  if (index == Current) Show.SetChecked((r.State & csHidden) == 0);
}

void CColumnListBox::AskFont() {
  if (Records.empty()) return;
  TColumnRecord& r = Records[Current];
  const vgr::TGContext* gc = sheet_->GetPGContext(sheet_->GCKind);
  // The font dialog starts from what the column really shows: its own font and colour, or else
  // those of the sheet's context.
  vgr::HFONT font = r.Font ? r.Font : gc->Font;
  vgr::TColor color = r.TextColor != kDefaultColor ? r.TextColor : gc->TextColor;
  // If no choice is made, the record keeps its former values.
  if (!sheet_->AskFont(font, color)) return;
  // A choice equal to the sheet's own is stored as "default" and not as a copy. The column then
  // goes on following the sheet when its font or colour changes later. Font and colour are decided
  // separately.
  r.Font = font == gc->Font ? nullptr : font;
  r.TextColor = color == gc->TextColor ? kDefaultColor : color;
}

void CColumnListBox::ReceiveEvent(vcore::TEvent* event) {
  if (!event) return;
  if (IsCloseBox(event)) {
    StopEvent(event);
    EndModal(vcore::cmCancel);
    return;
  }
  // Unlike the controls' notices, which come as commands, the font button's request comes as a
  // broadcast. It is used up here and not passed on.
  if (event->Kind == vcore::evBroadcast && event->Code == cmFontDialog) {
    StopEvent(event);
    AskFont();
    return;
  }
  // All branches below edit the current record, so there must be one, and the notices caused by
  // Load must not get in.
  if (event->Kind == vcore::evCommand && !loading_ && !Records.empty()) {
    const void* from = event->Data;
    TColumnRecord& r = Records[Current];
    if (from == &Columns && event->Code == vcont::ncSelectionMoved) {
      const std::int32_t sel = Columns.GetSel();
      // The record left behind needs no saving, as each change was written to it when it was made.
      if (sel >= 0) Load(std::size_t(sel));
    } else if (from == &Columns && event->Code == vcont::ncSelectionConfirmed) {
      // Confirming a line toggles its column's check.
      const std::int32_t sel = Columns.GetSel();
      // Passes the opposite of the present state: a hidden column is to be shown, a visible one
      // hidden.
      if (sel >= 0) SetVisible(std::size_t(sel), (Records[std::size_t(sel)].State & csHidden) != 0);
    } else if (from == &Show && event->Code == vcont::ncCheckChanged) {
      SetVisible(Current, Show.Checked());
    } else if (event->Code == vcont::ncRadioChanged && from >= &Widths[0] && from < &Widths[kColumnModeCount]) {
      // The mode is the button's position in the array: the fourth button, Widths[3], gives 3, the
      // mode labelled with _Maximal.
      const auto mode = TColumnMode(static_cast<const vcont::CRadioButton*>(from) - &Widths[0]);
      // Only the button that is now on sets the mode; a notice from one that has just gone off
      // changes nothing.
      if (static_cast<const vcont::CRadioButton*>(from)->Checked()) {
        r.Mode = mode;
        if (mode == cmUser) {
          UserWidth.SetDisable(false);
          UserWidth.SetText(std::to_string(r.UserWidth).c_str());
        } else {
          UserWidth.SetText("");
          UserWidth.SetDisable(true);
        }
      }
    } else if (from == &UserWidth && event->Code == vcont::ncTextChanged) {
      bool ok = false;
      const std::string text = UserWidth.Text();
      const qk::DWORD value = rtbase::StrToCard(qk::DWORD(text.size()), text.c_str(), 10, ok);
      // Text that does not convert to a number leaves the last good width in the record.
      if (ok) r.UserWidth = std::int32_t(value);
    } else if (event->Code == vcont::ncRadioChanged && (from == &Left || from == &Center || from == &Right)) {
      if (static_cast<const vcont::CRadioButton*>(from)->Checked())
        r.Align = from == &Right ? alRight : from == &Center ? alCenter : alLeft;
    } else if (from == &DefaultFont && event->Code == vcont::ncCheckChanged) {
      // Checking the box drops the column's own font and colour at once. Clearing it only enables
      // the font button; the record stays at the defaults until AskFont stores a choice, so
      // loading the column again before that shows the box checked.
      if (DefaultFont.Checked()) {
        r.Font = nullptr;
        r.TextColor = kDefaultColor;
      }
      FontButton.SetDisable(DefaultFont.Checked());
    }
  }
  vwin::CWindow::ReceiveEvent(event);
}

// Walks the table's columns and the records side by side and copies back what the dialog can
// change. Name and Flags are left out, as no control edits them. Only the fields are set here;
// nothing is measured or redrawn.
void CColumnListBox::Apply() {
  std::size_t i = 0;
  vlist::CBListElem* e = nullptr;
  for (bool ok = table_->Columns.GetFirst(e); ok && i < Records.size(); ok = table_->Columns.GetNext(e), ++i) {
    auto* c = static_cast<CColumnListElem*>(e);
    const TColumnRecord& r = Records[i];
    c->UserWidth = r.UserWidth;
    c->Mode = r.Mode;
    c->State = r.State;
    c->Align = r.Align;
    c->Font = r.Font;
    c->TextColor = r.TextColor;
  }
}

// --- The sheet's commands ------------------------------------------------------------------------

namespace {

// Runs a dialog window modally. The dialogs are top-level windows: they run
// from the background view, which owns the screen's windows, and from the
// sheet only when there is none.
std::uint32_t RunDialog(CSheetView* sheet, vwin::CWindow& box) {
  // The cast gives both branches of the conditional the same type, which the two unrelated view
  // classes would not have by themselves.
  view::CNodeView* owner = view::PBackground ? static_cast<view::CNodeView*>(view::PBackground) : sheet;
  return owner->RunModal(&box, view::rmAsIs);
}

}  // namespace

// Opens the dialog at the top left corner of the table's data area. The result is true only after
// OK, when the settings have been written to the sheet, so the caller can tell whether anything
// may have changed.
bool CSheetView::CellEffectDialog(CTableTreeElem* table) {
  std::int32_t x = table->DataRect.x, y = table->DataRect.y;
  // Turns the place within the sheet into a screen place, since the dialog is a top-level window
  // and not a child of the sheet.
  ConvertToAbs(x, y);
  CCellEffectBox box;
  box.Init(this, x, y);
  if (RunDialog(this, box) != vcore::cmOK) return false;
  box.Apply();
  return true;
}

bool CSheetView::ColumnListDialog(CTableTreeElem* table) {
  // The box and all its controls live on the stack for the length of this call. The modal run is
  // over before Apply reads the controls' results, and any ending other than OK discards the
  // working copies.
  CColumnListBox box;
  box.Init(this, table);
  if (RunDialog(this, box) != vcore::cmOK) return false;
  box.Apply();
  return true;
}

}  // namespace sheetlib
