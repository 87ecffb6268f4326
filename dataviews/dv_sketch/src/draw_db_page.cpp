// The page setup dialog: the paper's size and orientation, the unit its
// lengths are shown in, its shadow and frame, and its colours.
#include "dv_sketch/draw_db_dialogs.h"

#include <iterator>

#include "dv_sketch/dv_sketch.h"
#include "qk/cp1250.h"

namespace draw_db {

namespace {

constexpr std::uint32_t kPageTextHigh = 31;
const char* const _PageTitle = "Nastavení stránky"_cz;
const char* const _PageSize = "Velikost";
const char* const _PageWidth = "Šířka"_cz;
const char* const _PageHeight = "Výška"_cz;
const char* const _PageOrientation = "Orientace";
const char* const _PagePortrait = "Na výšku"_cz;
const char* const _PageLandscape = "Na šířku"_cz;
const char* const _PageUnits = "Jednotky";
const char* const _PageShadowAndFrame = "Stín a rám"_cz;
const char* const _PageShadow = "Stín"_cz;
const char* const _PageShadowWidth = "Tloušťka stínu"_cz;
const char* const _PageFrame = "Rám"_cz;
const char* const _PageFrameWidth = "Tloušťka rámu"_cz;
const char* const _PageColours = "Barvy...";

// The size buttons: text, hot key, place, code and sides in stored units.
struct TPageSize {
  const char* Text;
  // Index of the marked letter in Text, counted from 0: 1 marks the "4" of "A4".
  std::int32_t Hot;
  std::int32_t X, Y;
  std::uint8_t Code;
  // Sides as for an upright sheet, the shorter one first; SetStandardSize swaps them for a lying
  // one. The chosen size has no sides of its own, so its zeros are not read.
  std::int32_t Short, Long;
};
// A row and the button in Sizes share one index, so the order here is also the order of the
// buttons. The chosen size must stay last: the loops that look for a standard size stop just
// before it.
const TPageSize kPageSizes[] = {
    {"A3", 1, 20, 25, CPageSetupDialog::scA3, 1169, 1652},
    {"A4", 1, 65, 25, CPageSetupDialog::scA4, 826, 1169},
    {"A5", 0, 110, 25, CPageSetupDialog::scA5, 585, 826},
    {"B4", 1, 20, 45, CPageSetupDialog::scB4, 1042, 1470},
    {"B5", 0, 65, 45, CPageSetupDialog::scB5, 735, 1042},
    {"B6", 0, 110, 45, CPageSetupDialog::scB6, 521, 725},
    {"Zvolená"_cz, 0, 20, 65, CPageSetupDialog::scChosen, 0, 0},
};
constexpr std::size_t kChosenSize = std::size(kPageSizes) - 1;
// Init fills Sizes by the row index, so a row without a matching element would write past the
// array.
static_assert(std::size(kPageSizes) == sizeof(CPageSetupDialog::Sizes) / sizeof(CPageSetupDialog::Sizes[0]));

// Fills a length box in the unit, within the largest page.
void ShowLength(std::int32_t stored, std::uint8_t unit, CUnitCountBox* box) {
  // The 1 is the same growth that the reads of these boxes pass; a different one would not give
  // the shown length back.
  SetUnitValues(stored, 0, kNoBounds, unit, 1, box);
}

}  // namespace

// The paper and the unit are written only in Apply, so both pointers must stay valid until then.
// Until that moment the colours live in Record and the unit in Unit.
void CPageSetupDialog::Init(const vcore::TRect& rect, dv_sketch::TPaperSetup* paper, std::uint8_t* unit) {
  paper_ = paper;
  unit_ = unit;
  Record = paper->PaperAttributes;
  // Unit serves as an index into Units, so a code above inches is replaced by points before
  // anything uses it.
  Unit = *unit <= kUnitInches ? *unit : kUnitPoints;
  Open(rect, 305, 320, _PageTitle, kPageIcon);
  Frame(10, 10, 155, 135, _PageSize);
  // The seven are the body's only radio buttons: one choice.
  const std::uint8_t size = paper->SizeCode & ~scLandscape;
  // Stays null when the code matches no row. Then no size button is on, both length boxes are
  // locked, and the focus goes to the first button at the end.
  vcont::CRadioButton* on = nullptr;
  for (std::size_t i = 0; i < std::size(kPageSizes); ++i) {
    const TPageSize& s = kPageSizes[i];
    Sizes[i] = Toggle<vcont::CRadioButton>(s.X, s.Y, s.Text, s.Code == size, s.Hot);
    if (s.Code == size) on = Sizes[i];
  }
  Width = UnitBox(70, 90, 78);
  Label(25, 92, 40, 15, _PageWidth, Width, 1);
  Body.Register(Width);
  Height = UnitBox(70, 115, 78);
  Label(25, 117, 40, 15, _PageHeight, Height, 1);
  Body.Register(Height);
  // A code of no size shows the paper's own sizes, not to be typed over.
  ShowLength(paper->Width, Unit, Width);
  ShowLength(paper->Height, Unit, Height);
  if (on != Sizes[kChosenSize]) {
    Width->Disable();
    Height->Disable();
  }

  const bool lying = (paper->SizeCode & scLandscape) != 0;
  // These two buttons are registered in the group and not in Body, so their choice is separate
  // from that of the seven sizes.
  auto* orientation = Make<vcont::CButtonGroup>();
  orientation->Init(vcore::TRect{10, 150, 155, 80}, _PageOrientation);
  // Below the group's title line.
  Portrait = Toggle<vcont::CRadioButton>(55, 20, _PagePortrait, !lying, 3, orientation);
  Landscape = Toggle<vcont::CRadioButton>(55, 45, _PageLandscape, lying, 3, orientation);
  Orientation = Make<vcont::CIconView>();
  Orientation->Init(vcore::TRect{13, 24, 32, 32}, nullptr);
  orientation->Register(Orientation);
  ShowOrientation(lying);
  Body.Register(orientation);

  auto* units = Make<vcont::CButtonGroup>();
  units->Init(vcore::TRect{175, 150, 120, 80}, _PageUnits);
  // The loop needs the unit codes to be consecutive from points to inches, as the code is also the
  // index of the button in Units.
  for (std::uint8_t u = kUnitPoints; u <= kUnitInches; ++u) {
    Units[u] = units->AddRadioButton(kPageTextHigh, UnitName(u), u == Unit ? 1 : 0);
    Units[u]->SetHotPos(0);
  }
  Body.Register(units);

  Frame(10, 235, 285, 75, _PageShadowAndFrame);
  // A switch on one line with its thickness: 0 and not to be typed while
  // off.
  auto thickness = [this](std::int32_t y, const char* text, const char* label, std::int32_t hot, bool on,
                          std::int32_t width, vcont::CCheckBox*& box, CUnitCountBox*& number) {
    box = Make<vcont::CCheckBox>();
    box->Init(vcore::TRect{20, y, 72, 19}, text, on);
    box->SetHotPos(0);
    Body.Register(box);
    number = UnitBox(210, y, 70);
    // A switch that is off on opening shows 0 in place of the stored thickness. Turning it on
    // later only unlocks the box, so the user starts from that 0.
    ShowLength(on ? width : 0, Unit, number);
    if (!on) number->Disable();
    Label(100, y + 2, 100, 15, label, number, hot);
    Body.Register(number);
  };
  thickness(255, _PageShadow, _PageShadowWidth, 0, paper->ShadowOn != 0, paper->ShadowWidth, Shadow, ShadowWidth);
  thickness(280, _PageFrame, _PageFrameWidth, 1, paper->FrameOn != 0, paper->FrameWidth, FrameOn, FrameWidth);

  Buttons(195, 20, 195, 55);
  Colours = Make<vcont::CButton>();
  Colours->Init(vcore::TRect{195, 100, 80, 24}, _PageColours, cmPageColours);
  Colours->SetHotPos(0);
  Body.Register(Colours);
  (on != nullptr ? on : Sizes[0])->Select();
}

// The direction comes from the Portrait button. For A4 an upright sheet gets width 826 and height
// 1169, a lying one width 1169 and height 826. The boxes are locked afterwards, since a standard
// size is not to be typed over.
void CPageSetupDialog::SetStandardSize(std::int32_t shortSide, std::int32_t longSide) {
  const bool upright = Portrait->Checked();
  ShowLength(upright ? shortSide : longSide, Unit, Width);
  ShowLength(upright ? longSide : shortSide, Unit, Height);
  Width->Disable();
  Height->Disable();
}

void CPageSetupDialog::ShowOrientation(bool landscape) {
  Orientation->SetIcon(dv_sketch::LibraryIcon(landscape ? kLandscapeIcon : kPortraitIcon));
}

// Sets the orientation from the sides while they are being typed, the reverse of what the
// orientation buttons do. The sides are compared in stored units: width 300 and height 200 make a
// lying sheet, while equal sides count as upright.
void CPageSetupDialog::FollowSize() {
  const bool lying = StoredUnitValue(Unit, 1, Height->TypedValue()) < StoredUnitValue(Unit, 1, Width->TypedValue());
  Portrait->SetChecked(!lying);
  Landscape->SetChecked(lying);
  ShowOrientation(lying);
}

// A command handled here is stopped and goes no further; whatever is left over reaches the base
// class.
void CPageSetupDialog::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || !(event->Kind & vcore::evAnyCommand)) {
    CDocumentDialog::ReceiveEvent(event);
    return;
  }
  const std::uint32_t code = event->Code;
  const void* from = event->Data;
  if (code == vcont::ncCheckChanged && (from == FrameOn || from == Shadow)) {
    // Only the lock changes. The number stays in the box, so switching off and on again brings the
    // same thickness back.
    CUnitCountBox* box = from == FrameOn ? FrameWidth : ShadowWidth;
    if (static_cast<const vcont::CCheckBox*>(from)->Checked()) box->Enable();
    else box->Disable();
    StopEvent(event);
    return;
  }
  if (code == vcont::ncRadioChanged) {
    for (std::size_t i = 0; i < kChosenSize; ++i) {
      if (from != Sizes[i]) continue;
      SetStandardSize(kPageSizes[i].Short, kPageSizes[i].Long);
      StopEvent(event);
      return;
    }
    // The lengths of the last standard size stay in the boxes as a starting point; they are only
    // unlocked.
    if (from == Sizes[kChosenSize]) {
      Width->Enable();
      Height->Enable();
      StopEvent(event);
      return;
    }
    if (from == Portrait || from == Landscape) {
      // The sides change places when they lie the other way.
      const std::int32_t w = GetUnitValue(Unit, 1, Width), h = GetUnitValue(Unit, 1, Height);
      // The test makes a repeated choice harmless. With Portrait, 1169 by 826 becomes 826 by 1169,
      // but 826 by 1169 stays as it is, and so does a square.
      if (from == Portrait ? h < w : w < h) {
        ShowLength(h, Unit, Width);
        ShowLength(w, Unit, Height);
      }
      ShowOrientation(from == Landscape);
      StopEvent(event);
      return;
    }
    for (std::uint8_t u = kUnitPoints; u <= kUnitInches; ++u) {
      if (from != Units[u]) continue;
      // Each length survives the change as whole stored units.
      for (CUnitCountBox* box : {Width, Height, ShadowWidth, FrameWidth}) ShowLength(GetUnitValue(Unit, 1, box), u, box);
      // Must come after the loop: the boxes still hold numbers in the old unit and are read with
      // it, then shown in the new one.
      Unit = u;
      StopEvent(event);
      return;
    }
  }
  // Only the two sides matter here. Changes in the thickness boxes go on to the base class.
  if ((code == vcont::ncTextChanged || code == vcont::ncStepUp || code == vcont::ncStepDown) &&
      (from == Width || from == Height)) {
    FollowSize();
    StopEvent(event);
    return;
  }
  if (code == cmPageColours) {
    StopEvent(event);
    // The colours are edited in Record and reach the paper only through Apply. The frame and
    // shadow switches are passed as they stand in the dialog now, not as stored.
    RunColorsDialog(&Record, this, 1, FrameOn->Checked() ? 1 : 0, Shadow->Checked() ? 1 : 0);
    return;
  }
  CDocumentDialog::ReceiveEvent(event);
}

void CPageSetupDialog::Apply() {
  *unit_ = Unit;
  // The boxes are read even when locked, so a standard size also reaches the paper through them
  // and not from the table.
  paper_->Width = GetUnitValue(Unit, 1, Width);
  paper_->Height = GetUnitValue(Unit, 1, Height);
  paper_->ShadowWidth = GetUnitValue(Unit, 1, ShadowWidth);
  paper_->FrameWidth = GetUnitValue(Unit, 1, FrameWidth);
  paper_->FrameOn = FrameOn->Checked() ? 1 : 0;
  paper_->ShadowOn = Shadow->Checked() ? 1 : 0;
  paper_->PaperAttributes = Record;
  // Used when no standard button is on, which covers both the chosen size and a code that matched
  // no row on opening.
  std::uint8_t code = scChosen;
  for (std::size_t i = 0; i < kChosenSize; ++i)
    if (Sizes[i]->Checked()) code = kPageSizes[i].Code;
  // The orientation is added to the size code as a flag; Init separates the two again with the
  // scLandscape mask.
  paper_->SizeCode = static_cast<std::uint8_t>(code + (Landscape->Checked() ? scLandscape : 0));
}

}  // namespace draw_db
