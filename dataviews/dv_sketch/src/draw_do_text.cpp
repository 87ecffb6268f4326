// The text object's dialog: its line, alignment, anchor and font, and the
// text object's Properties, which places the box about the anchor.
#include "dv_sketch/draw_do.h"

#include <cstring>

#include "dv_sketch/draw_obj.h"
#include "dv_sketch/draw_pro.h"
#include "qk/cp1250.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vview.h"

namespace draw_do {

namespace {

const char* const _TextTitle = "Text";
const char* const _TextFrame = "Text";
const char* const _TextLabel = "Text";
const char* const _TextHorizontal = "Vodorovně"_cz;
const char* const _TextVertical = "Svisle";
const char* const _TextLeft = "vlevo";
const char* const _TextRight = "vpravo";
const char* const _TextCentre = "na střed"_cz;
const char* const _TextTop = "nahoru";
const char* const _TextBottom = "dolů"_cz;
const char* const _TextBaseline = "na linku";
const char* const _TextPlace = "Umístění"_cz;
const char* const _TextX = "x:";
const char* const _TextY = "y:";
const char* const _TextFonts = "Fonty...";

constexpr std::uint32_t kRadioHigh = 31;

// The alignment bits of the buttons in the order of their group's value
// bits (1, 2, 4).
constexpr std::uint32_t kHorizontalBits[] = {vgr::tjLeft, vgr::tjRight, vgr::tjCenter};
// Entry i belongs to button i, so this order has to match the texts passed for the vertical group
// in CTextDialog::Init: top, bottom, baseline.
constexpr std::uint32_t kVerticalBits[] = {vgr::tjTop, vgr::tjBottom, vgr::tjBaseline};

// A group of three radio buttons, each on when its bit is in the word.
vcont::CButtonGroup* AlignmentGroup(vcont::CButtonGroup* group, const vcore::TRect& at, const char* title,
                                    const char* const (&texts)[3], const std::int32_t (&hot)[3],
                                    const std::uint32_t (&bits)[3], std::uint32_t align,
                                    vcont::CRadioButton* (&buttons)[3]) {
  group->Init(at, title);
  for (int i = 0; i < 3; ++i) {
    buttons[i] = group->AddRadioButton(kRadioHigh, texts[i], (align & bits[i]) != 0 ? 1 : 0);
    buttons[i]->SetHotPos(hot[i]);
  }
  return group;
}

// The bit of the group's selected button; 0 for none.
std::uint32_t SelectedBit(vcont::CButtonGroup* group, const std::uint32_t (&bits)[3]) {
  // The group value has one bit for each button. A value of 2 fails the test for i = 0, passes it
  // for i = 1 and gives bits[1], which is tjRight in the horizontal group.
  const std::uint32_t value = group->GetValue();
  for (int i = 0; i < 3; ++i)
    if (value & (1u << i)) return bits[i];
  return 0;
}

}  // namespace

// The anchor and text pointers are kept, not copied: the controls start from their contents and
// Apply writes back through them, so both must outlive the dialog. Keep receives the attributes
// before Record is first read for the alignment.
void CTextDialog::Init(const vcore::TRect& rect, TVertex* anchor, std::uint8_t unit, std::uint8_t xAxisRight,
                       std::uint8_t yAxisDown, std::uint32_t textHigh, char* text, std::uint8_t* fillOn,
                       std::uint8_t* outlineOn, sk_cnst::TAttributes* attributes) {
  anchor_ = anchor;
  text_ = text;
  textHigh_ = textHigh;
  Keep(unit, xAxisRight, yAxisDown, attributes, fillOn, outlineOn);
  Open(rect, 455, 155, _TextTitle, draw_db::kObjectIcon);
  Frame(10, 10, 250, 135, _TextFrame);
  TextBox = Make<vcont::CEditBox>();
  TextBox->Init(vcore::TRect{50, 25, 200, 20}, textHigh, text);
  Label(20, 28, 0, 0, _TextLabel, TextBox, 0);
  Body.Register(TextBox);
  const std::uint32_t align = Record.TextAlign;
  Horizontal = AlignmentGroup(Make<vcont::CButtonGroup>(), vcore::TRect{20, 55, 105, 0}, _TextHorizontal,
                              {_TextLeft, _TextRight, _TextCentre}, {2, 2, 3}, kHorizontalBits, align, HorizontalButtons);
  Body.Register(Horizontal);
  Vertical = AlignmentGroup(Make<vcont::CButtonGroup>(), vcore::TRect{135, 55, 115, 0}, _TextVertical,
                            {_TextTop, _TextBottom, _TextBaseline}, {0, 0, 4}, kVerticalBits, align, VerticalButtons);
  Body.Register(Vertical);
  Frame(270, 10, 95, 70, _TextPlace);
  AnchorX = CoordinateBox(vcore::TRect{300, 27, 55, 0}, 280, _TextX, -1, anchor->x, false);
  AnchorY = CoordinateBox(vcore::TRect{300, 52, 55, 0}, 280, _TextY, -1, anchor->y, true);
  OutlineGroup(270, 85);
  Buttons(370, 15, 370, 45);
  Fonts = Make<vcont::CButton>();
  Fonts->Init(vcore::TRect{370, 80, 80, 24}, _TextFonts, cmTextFont);
  Fonts->SetHotPos(0);
  Body.Register(Fonts);
  ColoursButton(370, 110, 80);
  TextBox->Select();
}

// ChosenFont is the dialog's own reference and goes before the base class is closed. Clearing it
// keeps a second Done from releasing the same handle again.
void CTextDialog::Done() {
  vgr::ReleaseFont(ChosenFont);
  ChosenFont = nullptr;
  CObjectDialog::Done();
}

// Handles the font button's command and passes everything else to the base class. GetFont may be
// given a font that ChosenFont owns, since Record.Font shares that handle after an earlier choice,
// so the old font is released only after GetFont has returned.
void CTextDialog::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & vcore::evAnyCommand) && event->Code == cmTextFont) {
    StopEvent(event);
    vgr::HFONT chosen = nullptr;
    vgr::TColor colour = Record.TextColor;
    if (vdlg::GetFont(this, 2, Record.Font, Record.TextColor, false, true, true, nullptr, chosen, colour) ==
        vcore::cmOK) {
      // The copy takes the font; the object only on OK.
      vgr::ReleaseFont(ChosenFont);
      ChosenFont = chosen;
      Record.Font = chosen;
      Record.TextColor = colour;
    } else {
      // Any answer but OK leaves Record and ChosenFont as they were, and a font handed back anyway
      // is released here.
      vgr::ReleaseFont(chosen);
    }
    return;
  }
  CObjectDialog::ReceiveEvent(event);
}

void CTextDialog::Apply() {
  const std::string& typed = TextBox->Text();
  // The terminator comes on top of the limit, so the buffer needs textHigh_ + 1 characters. With a
  // limit of 5 and 8 typed characters, n is 5 and the zero goes to text_[5].
  const std::size_t n = std::min<std::size_t>(typed.size(), textHigh_);
  std::memcpy(text_, typed.data(), n);
  text_[n] = '\0';
  // The horizontal choice replaces the word, the vertical one adds to it.
  if (const std::uint32_t bit = SelectedBit(Horizontal, kHorizontalBits); bit != 0) Record.TextAlign = bit;
  // This has to follow the horizontal assignment, which would otherwise wipe out the vertical bit
  // just added.
  Record.TextAlign |= SelectedBit(Vertical, kVerticalBits);
  ApplyShared();
  // The flags repeat those given to CoordinateBox in Init, false for x and true for y. They must
  // stay paired, so that a value is read on the axis it was shown on.
  anchor_->x = ReadCoordinate(AnchorX, false);
  anchor_->y = ReadCoordinate(AnchorY, true);
}

}  // namespace draw_do

namespace draw_obj {

// Edits the text through its anchor instead of its box: the anchor is worked out from the box with
// the old alignment, the dialog changes it, and on OK the box is placed again with the new
// alignment. Without an owner the answer is cmCancel and nothing changes.
std::uint32_t CTextObject::Properties(view::CNodeView* owner, std::uint8_t unit, std::uint8_t xAxisRight,
                                      std::uint8_t yAxisDown, std::uint32_t w, std::uint32_t h) {
  if (owner == nullptr) return vcore::cmCancel;
  draw_do::TVertex anchor{0, 0};
  TextAnchorFromBox(X, Y, Width, Height, Attributes.TextAlign, anchor.x, anchor.y);
  const vgr::HFONT own = Attributes.Font;
  draw_do::CTextDialog dialog;
  dialog.Init(vcore::TRect{owner->Rect.x, owner->Rect.y, 0, 0}, &anchor, unit, xAxisRight, yAxisDown, kTextHigh,
              Text, &FillOn, &OutlineOn, &Attributes);
  const std::uint32_t answer = owner->RunModal(&dialog, view::rmAsIs);
  if (answer == vcore::cmOK) {
    // The record came back with the dialog's font: the object keeps a
    // reference of its own.
    Attributes.Font = own;
    // SetFont must run before dialog.Done, which releases ChosenFont.
    if (dialog.ChosenFont != nullptr) SetFont(dialog.ChosenFont);
    // The new text may be shorter: a caret at 9 in a text now 4 characters long moves to 4.
    if (Caret > Length()) Caret = Length();
    // The order counts from here: the box placement uses the new Width and Height, and the
    // relative values are updated once X and Y are final.
    SizeFromText();
    TextBoxFromAnchor(anchor.x, anchor.y, Width, Height, Attributes.TextAlign, X, Y);
    UpdateRelative(w, h);
  }
  // Runs for every answer, since a font may have been chosen before the dialog was cancelled.
  dialog.Done();
  return answer;
}

}  // namespace draw_obj
