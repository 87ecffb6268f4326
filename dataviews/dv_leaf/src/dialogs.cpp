// The sheet DataView's cell-effect dialog with its sample and its
// column-list dialog on working items of the shown table's columns, and
// the sheet's commands that run them.
#include "dv_leaf/dialogs.h"

#include <algorithm>
#include <iterator>

#include "dv_leaf/sheet.h"
#include "menus.h"
#include "qk/cp1250.h"
#include "rtbase/convert.h"
#include "utilkit/rect.h"
#include "views/vdlg.h"
#include "views/vmsg.h"
#include "views/vscreen.h"

using namespace qk::literals;

namespace dv_leaf {

namespace {

const char* const _CellEffectTitle = "Nastavení efektu buněk"_cz;
const char* const _GridLines = "Zobrazovat čáry mřížky"_cz;
const char* const _Vertical = "Svislé"_cz;
const char* const _Horizontal = "Vodorovné"_cz;
const char* const _Effect = "Efekt"_cz;
const char* const _EffectFlat = "Plochý"_cz;
const char* const _EffectRaised = "Vystouplý"_cz;
const char* const _EffectSunken = "Vmáčknutý"_cz;
// The order has to follow the ck values: the combo box's selection index goes unchanged into
// SampleColour.
const char* const _ColourKinds[4] = {"Barva čar"_cz, "Barva pozadí"_cz, "Barva horního stínu"_cz,
                                     "Barva spodního stínu"_cz};
const char* const _Sample = "Ukázka"_cz;
const char* const _ColumnListTitle = "Seznam sloupců"_cz;
const char* const _ShowColumn = "Zobrazit"_cz;
const char* const _ColumnWidth = "Šířka sloupce"_cz;
// Runs parallel to kWidthRadioModes: the name at index i labels the radio that stands for the mode
// at index i.
const char* const _WidthNames[4] = {"Standardní"_cz, "Přizpůsobit"_cz, "Maximální"_cz, "Vlastní"_cz};
const char* const _Alignment = "Zarovnání"_cz;
const char* const _AlignLeft = "Vlevo"_cz;
const char* const _AlignCenter = "Na střed"_cz;
const char* const _AlignRight = "Vpravo"_cz;
const char* const _FontButton = "Písmo..."_cz;
const char* const _NormalFont = "Normální"_cz;

// The access characters (Alt with the underlined letter) of the boxes
// and radios, as positions in their texts.
constexpr std::int32_t kVerticalHot = 0, kHorizontalHot = 0;
// Gives P, y and m. The second and third texts skip their V, which "Vodorovné" in the same dialog
// already takes with position 0.
constexpr std::int32_t kEffectHots[3] = {0, 1, 1};  // "Plochý", "Vystouplý", "Vmáčknutý"
constexpr std::int32_t kShowColumnHot = 2;
// Gives l, N and r, which differ from each other and from the b of "Zobrazit".
constexpr std::int32_t kAlignHots[3] = {1, 0, 2};  // "Vlevo", "Na střed", "Vpravo"

// The library's icon of a shown column in the list.
constexpr std::uint32_t kShownIconId = 1017;
// The colours an effect gives the sample: flat, then raised and sunken.
constexpr vgr::TColor kFlatPaper = 0xFFFFFF, kFramedPaper = 0xBFBFBF;
constexpr vgr::TColor kEffectLine = 0x000000, kEffectTop = 0xFFFFFF, kEffectBottom = 0x7F7F7F;
// Alignments of the radios (text justification bits).
constexpr DWORD kJustifyLeft = vgr::tjLeft, kJustifyCenter = vgr::tjCenter, kJustifyRight = vgr::tjRight;
constexpr std::uint32_t kUserWidthHigh = 79;
// Four digits keep a typed width at 9999 or less, so turning it into a signed number cannot
// overflow.
constexpr std::uint32_t kUserWidthDigits = 4;  // the mask "####"

// Heights the places leave open, on the 96-dpi grid; the controls of a
// group lie below its title.
constexpr std::int32_t kGroupTitle = 14;
constexpr std::int32_t kButtonHeight = 25;
constexpr std::int32_t kLineHeight = 18;
constexpr std::int32_t kRadioStep = 16;
constexpr std::int32_t kComboHeight = 22;
constexpr std::int32_t kEditHeight = 20;
constexpr std::uint32_t kDialogStyle = vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu | vwin::wsDialog;
constexpr std::int32_t kEffectW = 520, kEffectH = 175;
constexpr std::int32_t kColumnsW = 360, kColumnsH = 225;

// Corner and size are scaled as separate pairs, so equal design sizes come out equal wherever the
// control stands. For a control inside a group, the corner counts from the group.
vcore::TRect Scaled(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  utilkit::ScaleToDisplay(x, y);
  utilkit::ScaleToDisplay(w, h);
  return {x, y, w, h};
}

// A window whose client area is w x h (design grid), centred on the screen.
vcore::TRect CentredFrame(std::int32_t w, std::int32_t h) {
  const vcore::TRect client = Scaled(0, 0, w, h);
  std::int32_t fw = client.w, fh = client.h;
  // Grows the client size to the outer window size in place. Centring needs the outer size: a 526
  // wide frame on a 1920 wide screen starts at (1920 - 526) / 2 = 697.
  vcore::AdjustWindowSize(fw, fh, true, false, false);
  return {(vcore::ScreenWidth - fw) / 2, (vcore::ScreenDepth - fh) / 2, fw, fh};
}

// The close box comes as a broadcast and not as a command, so both dialogs test for it ahead of
// their command branches.
bool IsCloseBox(const vcore::TEvent* e) { return e->Kind == vcore::evBroadcast && e->Code == vcore::cmClose; }

vgr::TIcon ShownIcon() { return vgr::ResIconNum(dv_leaf_::Module(), kShownIconId); }

// Runs a dialog window from the background, which holds the screen's
// windows (from the sheet when there is none).
std::uint32_t RunDialog(CSheetDataView* sheet, vwin::CWindow& box) {
  view::CNodeView* owner = view::PBackground != nullptr ? static_cast<view::CNodeView*>(view::PBackground) : sheet;
  // Returns the code the dialog ended with. The callers compare it with cmOK, and every other code
  // counts as cancelled.
  return owner->RunModal(&box, view::rmAsIs);
}

}  // namespace

// --- The sample ----------------------------------------------------------------------------------------------

void CCellEffectSample::Init(const vcore::TRect& rect, const vgr::TGContext& gc, DWORD drawFlags, DWORD effect) {
  view::CView::Init(rect);
  Options &= ~view::ofSelectable;
  // The sample works on its own copy of the sheet's context, so colours tried out here reach the
  // sheet only through Apply. The copy drops the owned mark, which stays with the sheet's context.
  Look = gc;
  Look.Flags &= std::uint8_t(~vgr::gcOwned);
  HorizontalLines = (drawFlags & dfRowLines) != 0;
  VerticalLines = (drawFlags & dfColumnLines) != 0;
  Effect = effect;
}

// Draws three by three cells, either as shaded frames or as plain grid lines, under a temporary
// graphics context that is put back at the end.
void CCellEffectSample::PaintView() {
  vgr::TGContext* saved = vgr::GetPGraphicsContext();
  // A second copy, because the sunken effect swaps the shadows below. Swapping them in Look itself
  // would flip the effect at each repaint and let Apply store the colours reversed.
  vgr::TGContext look = Look;
  vgr::SetGContext(&look);
  const std::int32_t w = Rect.w, h = Rect.h, cw = w / 3, ch = h / 3;
  // Half of what the division by three leaves over goes before the cells. At 240 x 56 the cells
  // are 80 x 18, x0 is 0 and y0 is 2 / 2 = 1.
  const std::int32_t x0 = (w % 3) / 2, y0 = (h % 3) / 2;
  vgr::Rectangle(0, 0, w, h);
  if (Effect == ceRaised || Effect == ceSunken) {
    // Sunken is the raised drawing with its light and dark edges exchanged; the stored colours are
    // the same for both.
    if (Effect == ceSunken) std::swap(look.TShadow, look.BShadow);
    vgr::SetGContext(&look);
    for (std::int32_t r = 0; r < 3; ++r)
      for (std::int32_t c = 0; c < 3; ++c) vgr::ShadedFrame(x0 + c * cw, y0 + r * ch, cw, ch, vcore::HeightOfMenu);
    // Lies one pixel outside the nine cells on each side, hence the size plus 2.
    vgr::Frame(x0 - 1, y0 - 1, 3 * cw + 2, 3 * ch + 2, 1);
  } else {
    // The first three lines of each way one pixel up (left) and one longer at both ends.
    for (std::int32_t i = 0; i <= 3; ++i) {
      // With a height of 56 the four horizontal lines fall on y = 0, 18, 36 and 55: the first
      // three are shifted up by one, the last is not.
      const std::int32_t d = i < 3 ? 1 : 0;
      if (HorizontalLines) vgr::Line(x0 - d, y0 + i * ch - d, x0 + 3 * cw + d, y0 + i * ch - d);
      if (VerticalLines) vgr::Line(x0 + i * cw - d, y0 - d, x0 + i * cw - d, y0 + 3 * ch + d);
    }
  }
  // look is a local, so the earlier context has to be current again before this returns.
  vgr::SetGContext(saved);
}

// --- The cell-effect dialog ------------------------------------------------------------------------------------

void CCellEffectDialog::Init(CSheetDataView* sheet) {
  // The sheet must be non-null, have a graphics context and outlive the dialog, since Apply writes
  // through this pointer. The controls are filled from the sheet's present state; nothing in the
  // sheet changes here.
  sheet_ = sheet;
  const vgr::TGContext& gc = *sheet->gc;
  Body.Init(Scaled(0, 0, kEffectW, kEffectH));

  LinesGroup.Init(Scaled(10, 10, 150, 65), _GridLines);
  Vertical.Init(Scaled(5, kGroupTitle + 5, 130, kLineHeight), _Vertical, (sheet->drawFlags & dfColumnLines) != 0);
  Horizontal.Init(Scaled(5, kGroupTitle + 25, 130, kLineHeight), _Horizontal, (sheet->drawFlags & dfRowLines) != 0);
  Vertical.SetHotPos(kVerticalHot);
  Horizontal.SetHotPos(kHorizontalHot);
  LinesGroup.Register(&Vertical);
  LinesGroup.Register(&Horizontal);
  Body.Register(&LinesGroup);

  EffectGroup.Init(Scaled(10, 85, 150, 80), _Effect);
  vcont::CRadioButton* radios[3] = {&Flat, &Raised, &Sunken};
  const char* names[3] = {_EffectFlat, _EffectRaised, _EffectSunken};
  // radios, names and effects run in parallel. If the sheet's effect is none of these three, no
  // radio is checked and ChosenEffect answers flat.
  const DWORD effects[3] = {ceFlat, ceRaised, ceSunken};
  for (int i = 0; i < 3; ++i) {
    radios[i]->Init(Scaled(5, kGroupTitle + 5 + 20 * i, 130, kLineHeight), names[i], sheet->cellEffect == effects[i]);
    radios[i]->SetHotPos(kEffectHots[i]);
    EffectGroup.Register(radios[i]);
  }
  Body.Register(&EffectGroup);

  ColourKind.Init(Scaled(170, 15, 256, kComboHeight), vcont::CComboBox::kListOnly | 1, 4);
  for (const char* kind : _ColourKinds) ColourKind.AddString(kind);
  ColourKind.SetSel(ckLine);
  ColourKind.Receiver = this;
  Body.Register(&ColourKind);
  // Starts with the line colour to agree with ckLine, the kind selected just above.
  Colour.Init(Scaled(170, 40, 256, 36), gc.InkColor);
  Colour.Receiver = this;
  Body.Register(&Colour);

  SampleGroup.Init(Scaled(170, 85, 256, 80), _Sample);
  // Places in a group count from the group's corner: 178, 102 on the dialog's grid becomes 8, 17
  // inside the group at 170, 85.
  Sample.Init(Scaled(178 - 170, 102 - 85, 240, 56), gc, sheet->drawFlags, sheet->cellEffect);
  SampleGroup.Register(&Sample);
  Body.Register(&SampleGroup);

  Ok.Init(Scaled(435, 15, 75, kButtonHeight), vmsg_::_OK, vcore::cmOK, true);
  Cancel.Init(Scaled(435, 45, 75, kButtonHeight), vmsg_::_Cancel, vcore::cmCancel);
  Body.Register(&Ok);
  Body.Register(&Cancel);

  vwin::CWindow::Init(CentredFrame(kEffectW, kEffectH), kDialogStyle, _CellEffectTitle);
  Register(&Body);
  // The framed effects draw no grid lines, so the line boxes have no say in them. EffectChosen
  // keeps the same rule when the effect changes.
  LinesGroup.SetDisable(sheet->cellEffect == ceRaised || sheet->cellEffect == ceSunken);
}

// Hands out a reference so that one mapping serves both for showing a colour and for storing the
// chosen one. Any index without a case, such as no selection, falls to the line colour.
vgr::TColor& CCellEffectDialog::SampleColour(std::int32_t kind) {
  switch (kind) {
    case ckPaper: return Sample.Look.PaperColor;
    case ckTopShadow: return Sample.Look.TShadow;
    case ckBottomShadow: return Sample.Look.BShadow;
    default: return Sample.Look.InkColor;
  }
}

// Flat is the remainder: it is also the answer when no radio is checked.
DWORD CCellEffectDialog::ChosenEffect() const {
  if (Raised.Checked()) return ceRaised;
  if (Sunken.Checked()) return ceSunken;
  return ceFlat;
}

// Choosing an effect replaces all four sample colours with the stock ones, so colours picked
// before are lost. Raised and sunken get the same set; PaintView makes the difference. The line
// boxes are disabled but keep their checks.
void CCellEffectDialog::EffectChosen() {
  const DWORD effect = ChosenEffect();
  Sample.Look.InkColor = kEffectLine;
  Sample.Look.PaperColor = effect == ceFlat ? kFlatPaper : kFramedPaper;
  Sample.Look.TShadow = kEffectTop;
  Sample.Look.BShadow = kEffectBottom;
  LinesGroup.SetDisable(effect != ceFlat);
  LinesGroup.InvalidateView();
  // Has to come after the colours are set, because it reads the new value of the selected kind out
  // of the sample.
  Colour.SetColor(SampleColour(ColourKind.GetSel()));
  Colour.InvalidateView();
  Sample.Effect = effect;
  Sample.InvalidateView();
}

void CCellEffectDialog::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr) return;
  if (IsCloseBox(event)) {
    StopEvent(event);
    // Closing the window counts as Cancel, so Apply is not run.
    EndModal(vcore::cmCancel);
    return;
  }
  if (event->Kind == vcore::evCommand) {
    const void* from = event->Data;
    if (event->Code == vcont::ncRadioChanged && (from == &Flat || from == &Raised || from == &Sunken)) {
      // A radio that reports being switched off is passed over; only the one now checked resets
      // the colours.
      if (static_cast<const vcont::CRadioButton*>(from)->Checked()) EffectChosen();
    } else if (event->Code == vcont::ncCheckChanged && (from == &Vertical || from == &Horizontal)) {
      // Both flags are read again whichever box changed, which keeps the sample in step with the
      // pair.
      Sample.VerticalLines = Vertical.Checked();
      Sample.HorizontalLines = Horizontal.Checked();
      Sample.InvalidateView();
    } else if (event->Code == vcont::ncSelectionMoved && from == &ColourKind) {
      Colour.SetColor(SampleColour(ColourKind.GetSel()));
      Colour.InvalidateView();
    } else if (event->Code == vcont::ncColorChosen && from == &Colour) {
      // Writes through the reference into the sample's context, from which Apply later takes the
      // colours.
      SampleColour(ColourKind.GetSel()) = Colour.Color();
      Sample.InvalidateView();
    }
  }
  // The notices handled above are not stopped, so the window still gets them.
  vwin::CWindow::ReceiveEvent(event);
}

void CCellEffectDialog::Apply() {
  CSheetDataView& s = *sheet_;
  // Replaces only the two line bits and keeps the other draw flags. With just Vertical checked,
  // dfColumnLines is set and dfRowLines cleared. The boxes count even while their group is
  // disabled.
  s.drawFlags = (s.drawFlags & ~DWORD(dfRowLines | dfColumnLines)) | (Vertical.Checked() ? dfColumnLines : 0u) |
                (Horizontal.Checked() ? dfRowLines : 0u);
  s.cellEffect = ChosenEffect();
  // Only the four colours are copied back. Assigning the whole context would also overwrite the
  // sheet's other fields and lose its owned mark.
  s.gc->InkColor = Sample.Look.InkColor;
  s.gc->PaperColor = Sample.Look.PaperColor;
  s.gc->TShadow = Sample.Look.TShadow;
  s.gc->BShadow = Sample.Look.BShadow;
}

// --- The column list -------------------------------------------------------------------------------------------

bool CUserWidthBox::Accepts(char c, std::uint32_t at) { return at < kUserWidthDigits && c >= '0' && c <= '9'; }

// Copies the shown table's columns into Items, which all controls edit until Apply. Without a
// table Items stays empty and the column controls are disabled at the end.
void CColumnListDialog::Init(CSheetDataView* sheet) {
  sheet_ = sheet;
  if (sheet->currentTable != nullptr) {
    // Items keeps the order of the column list, because Apply finds its columns by position alone.
    for (CColumnListElem* c : Elems<CColumnListElem>(sheet->currentTable->columns))
      Items.push_back({c->title, c->userWidth, c->widthMode, c->stateFlags, c->textJustify, c->font, c->colour});
  }
  Body.Init(Scaled(0, 0, kColumnsW, kColumnsH));
  Columns.Init(Scaled(10, 10, 150, 205));
  Columns.Receiver = this;
  Body.Register(&Columns);
  FillList();

  Show.Init(Scaled(170, 10, 90, kLineHeight), _ShowColumn);
  Show.SetHotPos(kShowColumnHot);
  Body.Register(&Show);

  // The group is made taller by the edit box's height + 10 to hold it.
  WidthGroup.Init(Scaled(170, 35, 90, kGroupTitle + 4 * kRadioStep + kEditHeight + 10), _ColumnWidth);
  for (int i = 0; i < 4; ++i) {
    Widths[i].Init(Scaled(5, kGroupTitle + kRadioStep * i, 80, kRadioStep), _WidthNames[i]);
    WidthGroup.Register(&Widths[i]);
  }
  // Relative to the group at 170, 35 this gives 5, 80, just under the four radios, which end at 14
  // + 4 * 16 = 78. The box ends at 100 in a group 108 high.
  UserWidth.Init(Scaled(175 - 170, 115 - 35, 80, kEditHeight), kUserWidthHigh, "");
  WidthGroup.Register(&UserWidth);
  Body.Register(&WidthGroup);

  // The width group above ends at 35 + 108 = 143, so this one starts 4 below it. Its height of 14
  // + 48 + 6 = 68 takes it to 215, level with the foot of the list.
  AlignGroup.Init(Scaled(170, 147, 90, kGroupTitle + 3 * kRadioStep + 6), _Alignment);
  vcont::CRadioButton* aligns[3] = {&Left, &Center, &Right};
  const char* alignNames[3] = {_AlignLeft, _AlignCenter, _AlignRight};
  for (int i = 0; i < 3; ++i) {
    aligns[i]->Init(Scaled(5, kGroupTitle + kRadioStep * i, 80, kRadioStep), alignNames[i]);
    aligns[i]->SetHotPos(kAlignHots[i]);
    AlignGroup.Register(aligns[i]);
  }
  Body.Register(&AlignGroup);

  Ok.Init(Scaled(270, 10, 80, kButtonHeight), vmsg_::_OK, vcore::cmOK, true);
  Cancel.Init(Scaled(270, 40, 80, kButtonHeight), vmsg_::_Cancel, vcore::cmCancel);
  FontButton.Init(Scaled(270, 80, 80, kButtonHeight), _FontButton, cmFontDialog);
  // Brings the button's cmFontDialog to this window, whose ReceiveEvent opens the font choice.
  FontButton.Receiver = this;
  Normal.Init(Scaled(270, 110, 80, kLineHeight), _NormalFont);
  Body.Register(&Ok);
  Body.Register(&Cancel);
  Body.Register(&FontButton);
  Body.Register(&Normal);

  vwin::CWindow::Init(CentredFrame(kColumnsW, kColumnsH), kDialogStyle, _ColumnListTitle);
  Register(&Body);
  if (!Items.empty()) {
    // ShowItem is called directly, so the controls match the first column whether or not the list
    // reports the selection.
    Columns.SetSel(0);
    ShowItem(0);
  } else {
    // With no column to edit, the list, OK and Cancel stay usable, and Apply then has nothing to
    // write.
    for (view::CView* v : std::initializer_list<view::CView*>{&Show, &WidthGroup, &UserWidth, &AlignGroup,
                                                              &FontButton, &Normal})
      v->SetDisable(true);
  }
}

// Rebuilds the whole list to renew the icons. The selection is read before the deletion and set
// again afterwards, so the user stays on the same line. A hidden column is listed without an icon.
void CColumnListDialog::FillList() {
  const std::int32_t sel = Columns.GetSel();
  Columns.DeleteAll();
  for (const TColumnItem& item : Items)
    Columns.AddString(item.title.c_str(), (item.stateFlags & csHidden) != 0 ? nullptr : ShownIcon());
  Columns.SetSel(sel);
}

void CColumnListDialog::WidthModeShown(DWORD mode) {
  // A column in a mode no radio stands for (the minimum) shows none.
  for (int i = 0; i < 4; ++i) Widths[i].SetChecked(kWidthRadioModes[i] == mode);
  // The number can be edited only in the user width mode. In the other modes the box is blank and
  // disabled, while this method leaves the item's userWidth as it is.
  if (mode == wmUser && Current < Items.size()) {
    UserWidth.SetText(std::to_string(Items[Current].userWidth).c_str());
    UserWidth.SetDisable(false);
  } else {
    UserWidth.SetText("");
    UserWidth.SetDisable(true);
  }
  WidthGroup.InvalidateView();
}

// Loads one item into the controls and makes it Current; an index past the end changes nothing.
void CColumnListDialog::ShowItem(std::size_t index) {
  if (index >= Items.size()) return;
  // While this is set, ReceiveEvent ignores control notices, so filling the controls cannot write
  // back into the item. Otherwise showing a column with default alignment as Left could store left
  // alignment in it.
  loading_ = true;
  Current = index;
  const TColumnItem& item = Items[index];
  Show.SetChecked((item.stateFlags & csHidden) == 0);
  WidthModeShown(item.widthMode);
  Right.SetChecked(item.textJustify == kJustifyRight);
  Center.SetChecked(item.textJustify == kJustifyCenter);
  // Left also stands for any alignment that is neither right nor centred; the item keeps its real
  // value until the user picks a radio.
  Left.SetChecked(item.textJustify != kJustifyRight && item.textJustify != kJustifyCenter);
  // A font or a colour of its own is enough to make a column not normal, and only then is the font
  // button enabled.
  const bool own = item.font != nullptr || item.colour != kDefaultColour;
  Normal.SetChecked(!own);
  FontButton.SetDisable(!own);
  Body.InvalidateView();
  loading_ = false;
}

// Serves both the check box and a confirmed line of the list. The list is rebuilt for the icon,
// and the box is set only if the changed column is the one on display.
void CColumnListDialog::SetShown(std::size_t index, bool on) {
  if (index >= Items.size()) return;
  TColumnItem& item = Items[index];
  if (on) item.stateFlags &= ~DWORD(csHidden);
  else item.stateFlags |= csHidden;
  FillList();
  if (index == Current) Show.SetChecked(on);
  Show.InvalidateView();
}

void CColumnListDialog::AskFont() {
  if (Current >= Items.size()) return;
  TColumnItem& item = Items[Current];
  const vgr::TColor textColour = sheet_->gc->TextColor;
  // The font dialog opens with what the column shows now: its own font and colour, or the sheet's
  // where it has none.
  vgr::HFONT font = item.font != nullptr ? item.font : sheet_->SheetFont();
  vgr::TColor colour = item.colour != kDefaultColour ? item.colour : textColour;
  vgr::HFONT chosen = nullptr;
  // Anything but OK leaves before the item is touched. The colour goes in as the proposal and
  // comes back as the choice.
  if (vdlg::GetFont(this, 0, font, colour, false, false, false, nullptr, chosen, colour) != vcore::cmOK) return;
  // Choosing the sheet's own font means having no column font: the new handle is released and null
  // stored, so the column goes on using whatever font the sheet has.
  if (chosen != nullptr && SameFont(chosen, sheet_->SheetFont())) {
    vgr::ReleaseFont(chosen);
    item.font = nullptr;
  } else {
    item.font = chosen;
    // Handed to the sheet at once and not in Apply, as the item holds only the bare handle.
    if (chosen != nullptr) sheet_->KeepColumnFont(chosen);
  }
  // The sheet's text colour is stored as kDefaultColour for the same reason: the column then
  // follows the sheet if that colour changes later.
  item.colour = colour == textColour ? kDefaultColour : colour;
}

void CColumnListDialog::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr) return;
  if (IsCloseBox(event)) {
    StopEvent(event);
    EndModal(vcore::cmCancel);
    return;
  }
  // The list is excluded as a sender, so a notice of its own is not taken for the font command
  // even if the codes should be equal.
  if ((event->Kind & vcore::evAnyCommand) != 0 && event->Code == cmFontDialog && event->Data != &Columns) {
    StopEvent(event);
    AskFont();
    return;
  }
  // Notices count only when no item is being loaded and there is a current item; the reference
  // taken below relies on the second condition.
  if (event->Kind == vcore::evCommand && !loading_ && Current < Items.size()) {
    const void* from = event->Data;
    TColumnItem& item = Items[Current];
    // The cast is valid only for a radio, so it may be called only after the sender has been
    // identified as one.
    const auto checked = [from] { return static_cast<const vcont::CRadioButton*>(from)->Checked(); };
    if (from == &Columns && event->Code == vcont::ncSelectionMoved) {
      if (Columns.GetSel() >= 0) ShowItem(std::size_t(Columns.GetSel()));
    } else if (from == &Columns && event->Code == vcont::ncSelectionConfirmed) {
      if (Columns.GetSel() >= 0) {
        const std::size_t at = std::size_t(Columns.GetSel());
        // Toggles the column: its hidden state is passed as the new shown state, so a hidden one
        // (true) becomes shown.
        SetShown(at, (Items[at].stateFlags & csHidden) != 0);
      }
    } else if (from == &Show && event->Code == vcont::ncCheckChanged) {
      SetShown(Current, Show.Checked());
    } else if (event->Code == vcont::ncRadioChanged && from >= &Widths[0] && from < &Widths[4]) {
      if (checked()) {
        // The radio's distance from the first one is the index of its mode: the third radio gives
        // 2. The following call then opens or blanks the width box to suit.
        item.widthMode = kWidthRadioModes[static_cast<const vcont::CRadioButton*>(from) - &Widths[0]];
        WidthModeShown(item.widthMode);
      }
    } else if (from == &UserWidth && event->Code == vcont::ncTextChanged) {
      bool ok = false;
      const std::string text = UserWidth.Text();
      const DWORD value = rtbase::StrToCard(DWORD(text.size()), text.c_str(), 10, ok);
      // Text that does not convert leaves the last valid width in the item.
      if (ok) item.userWidth = std::int32_t(value);
    } else if (event->Code == vcont::ncRadioChanged && (from == &Left || from == &Center || from == &Right)) {
      if (checked()) item.textJustify = from == &Right ? kJustifyRight : from == &Center ? kJustifyCenter : kJustifyLeft;
    } else if (from == &Normal && event->Code == vcont::ncCheckChanged) {
      // Checking the box drops the column's own font and colour. Unchecking it changes nothing in
      // the item and merely enables the font button for a new choice.
      if (Normal.Checked()) {
        item.font = nullptr;
        item.colour = kDefaultColour;
      }
      FontButton.SetDisable(Normal.Checked());
      FontButton.InvalidateView();
    }
  }
  vwin::CWindow::ReceiveEvent(event);
}

// Writes the items back by position, so the current table and the order of its columns must be the
// same as at Init. The loop ends with the shorter of the two lists, and the title is not written.
void CColumnListDialog::Apply() {
  if (sheet_->currentTable == nullptr) return;
  std::size_t i = 0;
  for (CColumnListElem* c : Elems<CColumnListElem>(sheet_->currentTable->columns)) {
    if (i >= Items.size()) break;
    const TColumnItem& item = Items[i++];
    c->userWidth = item.userWidth;
    c->widthMode = item.widthMode;
    c->stateFlags = item.stateFlags;
    c->textJustify = item.textJustify;
    c->font = item.font;
    c->colour = item.colour;
  }
}

// --- The sheet's commands --------------------------------------------------------------------------------------

bool CSheetDataView::CellEffectDialog() {
  CCellEffectDialog box;
  box.Init(this);
  const bool ok = RunDialog(this, box) == vcore::cmOK;
  if (ok) {
    // Apply reads the controls, so it has to run before Done. After a cancel the sheet is neither
    // changed nor repainted.
    box.Apply();
    RepaintParts(rpSheet);
  }
  box.Done();
  return ok;
}

bool CSheetDataView::ColumnListDialog() {
  CColumnListDialog box;
  box.Init(this);
  const bool ok = RunDialog(this, box) == vcore::cmOK;
  if (ok) {
    box.Apply();
    // Widths and visibility may differ now, so the sheet is told that its columns changed, where
    // the cell-effect command only repaints.
    ColumnsChanged();
  }
  box.Done();
  return ok;
}

}  // namespace dv_leaf
