// The option panes of the whole table: common options, shown parts, the
// length unit and the logical value texts, their boxes, and the name box.
#include <algorithm>
#include <cstring>
#include <string>

#include "dv_grid/dlg_options.h"
#include "dv_grid/dlg_texts.h"
#include "dv_grid/layerparams.h"
#include "views/vgr.h"

namespace sw_dlg {

namespace {

// Box sizes and button columns (96 dpi).
constexpr std::int32_t kCommonW = 295, kCommonH = 105, kCommonButtonX = 220, kCommonButtonW = 70;
constexpr std::int32_t kUnitsW = 220, kUnitsH = 105, kUnitsButtonX = 135, kUnitsButtonW = 80;
constexpr std::int32_t kNameW = 250, kNameH = 55;
// The logical box is wide enough for the whole pane beside its buttons.
constexpr std::int32_t kLogicalW = 445, kLogicalH = 185, kLogicalButtonX = 355, kLogicalButtonW = 80;
constexpr std::int32_t kButtonOkY = 10, kButtonCancelY = 40;
constexpr std::int32_t kCountW = 50;
// InitCount puts this mask on its boxes; CCalculatePane takes it off again for the iterations.
constexpr const char* kCountMask = "##";
constexpr std::int32_t kLineH = 2, kLineGap = 5;

// A check box at its natural size at a scaled place.
vcont::CCheckBox* PlaceCheck(vcont::CCheckBox* box, std::int32_t x, std::int32_t y, const char* text, bool on) {
  box->Init(vcore::TRect{}, text, on);
  // Just the position is taken from here. The width and height that Init gave the box are left
  // alone, so the text isn't clipped by a scaled size.
  const vcore::TRect at = Scaled(x, y, 0, 0);
  box->Rect.x = at.x;
  box->Rect.y = at.y;
  return box;
}

// A count box at (x, y) with its label at (labelX, labelY) bound to it, the
// label's access key at labelHot (-1 none); the box stands right of the
// whole label when the label is wider than the room.
vcont::CIntegerCountBox* InitCount(sw_dlg::COptionPane* pane, vcont::CIntegerCountBox* box,
                                   vcont::CSelectableText* label, std::int32_t x, std::int32_t y,
                                   std::int32_t labelY, const char* text, std::int32_t value, std::int32_t min,
                                   std::int32_t max, std::int32_t labelX = 5, std::int32_t labelHot = -1) {
  const vcore::TRect at = Scaled(x, y, kCountW, 0, kComboHeight);
  const vcore::TRect labelAt = Scaled(labelX, labelY, x - labelX, 0, kCheckHeight);
  // Room the label needs in pixels: the text's width in the default font and 4 more.
  const std::int32_t need =
      vgr::GetTextW2(vgr::DefaultFont(), static_cast<std::uint32_t>(std::strlen(text)), text) + 4;
  // At 96 dpi with x = 160 and labelX = 5, a text 100 wide needs 104 and ends at 109, so the box
  // stays at 160. A text 170 wide needs 174, and the box moves to 179.
  const std::int32_t boxX = std::max(at.x, labelAt.x + need);
  box->Init(vcore::TRect{boxX, at.y, at.w, at.h}, value, min, max, 1);
  box->SetMask(kCountMask);
  pane->RegisterFirst(box);
  // The label reaches exactly to the box. It's set up after the box because it's bound to it and
  // needs boxX.
  label->Init(vcore::TRect{labelAt.x, labelAt.y, boxX - labelAt.x, labelAt.h}, text, box);
  label->SetHotPos(labelHot);
  pane->RegisterFirst(label);
  return box;
}

// The representation word's bit of each check box, in the boxes' order.
constexpr std::uint32_t kShownBits[] = {rpToolBar, rpColumnTitles, rpRowTitles, rpLayerTabs, rpStatusBar};
// The units code of each radio button, in the buttons' order.
constexpr std::uint32_t kUnitsOfButton[] = {unPixels, unCentimetres, unInches};

}  // namespace

// --- Common options -------------------------------------------------------------------------------

void CCommonPane::Init(const vcom::CRect& rect, TCommonRec* rec, std::uint8_t* enterMove) {
  view::CView::Init(ToView(rect));
  // The pointers are kept until SaveChanges writes through them, so the caller's record must
  // outlive the pane.
  rec_ = rec;
  enterMove_ = enterMove;
  Backup = PlaceCheck(Make<vcont::CCheckBox>(), 5, 18, dv_grid_::_Backup, rec->backup != 0);
  Backup->SetHotPos(0);
  RegisterFirst(Backup);
  NewLayers = InitCount(this, Make<vcont::CIntegerCountBox>(), Make<vcont::CSelectableText>(), 160, 45, 48,
                        dv_grid_::_NewLayers, rec->newLayers, kMinNewLayers, kMaxNewLayers, 5, 0);
  FileList = InitCount(this, Make<vcont::CIntegerCountBox>(), Make<vcont::CSelectableText>(), 160, 75, 78,
                       dv_grid_::_FileList, rec->fileList, kMinFileList, kMaxFileList, 5, 6);
  // From here y runs down the pane in 96-dpi units and is scaled at each use. The line at 100 is 2
  // high with a gap of 5, so the check box comes at 107.
  std::int32_t y = 100;
  auto* line = Make<vcont::CShadedLine>();
  line->Init(Scaled(5, y, 300, kLineH));
  RegisterFirst(line);
  y += kLineH + kLineGap;
  // enterMove may be null: the box then starts unchecked, and SaveChanges stores nothing for it.
  EnterMove = PlaceCheck(Make<vcont::CCheckBox>(), 5, y, dv_grid_::_EnterMove, enterMove && *enterMove != 0);
  EnterMove->SetHotPos(0);
  RegisterFirst(EnterMove);
  y += kCheckHeight + kLineGap;
  line = Make<vcont::CShadedLine>();
  line->Init(Scaled(5, y, 300, kLineH));
  RegisterFirst(line);
  y += kLineH + kLineGap;
  Undo = PlaceCheck(Make<vcont::CCheckBox>(), 5, y, dv_grid_::_UndoOn, rec->undo != 0);
  Undo->SetHotPos(1);
  RegisterFirst(Undo);
  // The box and its label hang below the Undo check box, the label 3 units lower than the box.
  UndoSize = InitCount(this, Make<vcont::CIntegerCountBox>(), Make<vcont::CSelectableText>(), 200,
                       y + kCheckHeight + 5, y + kCheckHeight + 8, dv_grid_::_UndoSize, rec->undoSizeMB, kMinUndoMB,
                       kMaxUndoMB, 5, 0);
}

// Writes the controls back to the caller's record, with flags stored as 1 or 0. Nothing is
// refused, so the result is true.
bool CCommonPane::SaveChanges() {
  rec_->backup = Backup->Checked() ? 1 : 0;
  // The number of copies follows the check box: 1 with backup on, 0 with it off, whatever was
  // there before.
  rec_->backupCopies = rec_->backup != 0 ? 1 : 0;
  if (enterMove_) *enterMove_ = EnterMove->Checked() ? 1 : 0;
  rec_->newLayers = NewLayers->GetValue();
  rec_->fileList = FileList->GetValue();
  rec_->undo = Undo->Checked() ? 1 : 0;
  rec_->undoSizeMB = UndoSize->GetValue();
  return true;
}

void CCommon::Init(const vcom::CRect& rect, TCommonRec* rec, std::uint8_t* enterMove) {
  InitBox(rect, kCommonW, kCommonH, dv_grid_::_Units);
  MakePane<CCommonPane>()->Init(PaneRect(), rec, enterMove);
  RegisterPane();
  // The arguments after the pane are the column, the heights of OK and Cancel, and the width; the
  // other boxes with buttons in one column use the same order.
  AddButtons(Pane(), kCommonButtonX, kButtonOkY, kButtonCancelY, kCommonButtonW);
}

bool DoCommonBox(view::CNodeView* owner, TCommonRec* rec, std::uint8_t* enterMove) {
  return RunBox<CCommon>(owner, rec, enterMove) == vcore::cmOK;
}

// --- Representation ---------------------------------------------------------------------------------

void CRepresentPane::Init(const vcom::CRect& rect, std::uint32_t* representation) {
  view::CView::Init(ToView(rect));
  word_ = representation;
  Group = Make<vcont::CButtonGroup>();
  Group->Init(Scaled(5, 3, 125, 140));
  // The order must match kShownBits: check box i stands for kShownBits[i], both here and in
  // SaveChanges.
  const char* const texts[] = {dv_grid_::_ToolBar, dv_grid_::_ColumnTitle, dv_grid_::_RowTitle, dv_grid_::_LayerBar,
                               dv_grid_::_StatusBar};
  const std::int32_t hot[] = {7, 4, 3, 5, 3};
  // The group's value has bit i set when box i is checked. A word with rpToolBar and rpRowTitles
  // sets bits 0 and 2, which gives 5.
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    auto* box = Make<vcont::CCheckBox>();
    box->Init(Scaled(5, 3 + 25 * static_cast<std::int32_t>(i), 100, 0, kCheckHeight), texts[i]);
    box->SetHotPos(hot[i]);
    Group->Register(box);
    if (*word_ & kShownBits[i]) value |= 1u << i;
  }
  // Set after the boxes are registered, because the value's bits refer to them by their order in
  // the group.
  Group->SetValue(value);
  Register(Group);
}

// Translates the group's value back through kShownBits: 5 gives rpToolBar and rpRowTitles. The
// word is cleared first, so afterwards it holds no bits but those of the table.
bool CRepresentPane::SaveChanges() {
  const std::uint32_t value = Group->GetValue();
  *word_ = 0;
  for (std::size_t i = 0; i < std::size(kShownBits); ++i)
    if (value & (1u << i)) *word_ |= kShownBits[i];
  return true;
}

// --- Units ------------------------------------------------------------------------------------------

void CUnitsPane::Init(const vcom::CRect& rect, std::uint32_t* units) {
  view::CView::Init(ToView(rect));
  units_ = units;
  Group = Make<vcont::CButtonGroup>();
  Group->Init(Scaled(5, 3, 125, 95));
  const char* const texts[] = {dv_grid_::_Pixels, dv_grid_::_Centimetres, dv_grid_::_Inches};
  // A radio group's value is the bit of the chosen button, not its index: centimetres, the second
  // button, give 2. A units code missing from kUnitsOfButton leaves 0, with no button chosen.
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    auto* radio = Make<vcont::CRadioButton>();
    radio->Init(Scaled(5, 3 + 25 * static_cast<std::int32_t>(i), 100, 0, kCheckHeight), texts[i]);
    radio->SetHotPos(0);
    Group->Register(radio);
    if (kUnitsOfButton[i] == *units_) value = 1u << i;
  }
  Group->SetValue(value);
  Register(Group);
}

bool CUnitsPane::SaveChanges() {
  const std::uint32_t value = Group->GetValue();
  // When the value matches no button, the caller's units stay unchanged, so an unknown code
  // survives OK if the user picks nothing.
  for (std::size_t i = 0; i < std::size(kUnitsOfButton); ++i)
    if (value == (1u << i)) *units_ = kUnitsOfButton[i];
  return true;
}

void CUnits::Init(const vcom::CRect& rect, std::uint32_t* units) {
  InitBox(rect, kUnitsW, kUnitsH, dv_grid_::_Units);
  MakePane<CUnitsPane>()->Init(PaneRect(), units);
  RegisterPane();
  AddButtons(Pane(), kUnitsButtonX, kButtonOkY, kButtonCancelY, kUnitsButtonW);
}

bool DoUnitsBox(view::CNodeView* owner, std::uint32_t* units) { return RunBox<CUnits>(owner, units) == vcore::cmOK; }

// --- Logical values ---------------------------------------------------------------------------------

void CLogicalPane::Init(const vcom::CRect& rect, std::uint32_t* kind, gr_dta::TStr80_* trueText,
                        gr_dta::TStr80_* falseText) {
  view::CView::Init(ToView(rect));
  kind_ = kind;
  true_ = trueText;
  false_ = falseText;
  Group = Make<vcont::CButtonGroup>();
  Group->Init(Scaled(5, 5, 120, 150));
  const char* const texts[kLogicalKinds] = {dv_grid_::_TrueFalse, dv_grid_::_YesNo, dv_grid_::_YN,
                                            dv_grid_::_OneZero, dv_grid_::_UserLValue};
  // Button i stands for kind i, so the texts must stay in the order of the kind numbers that
  // SaveChanges stores.
  for (std::uint32_t i = 0; i < kLogicalKinds; ++i) {
    auto* radio = Make<vcont::CRadioButton>();
    radio->Init(Scaled(5, 25 * static_cast<std::int32_t>(i), 110, 0, kCheckHeight), texts[i]);
    Group->Register(radio);
  }
  // The test keeps the shift within the 32 bits of the value, as shifting by 32 or more is
  // undefined in C++. Kind 3 gives 8, the bit of the fourth button.
  Group->SetValue(*kind_ < 32 ? 1u << *kind_ : 0);
  Register(Group);
  auto* frame = Make<vcont::CButtonGroup>();
  frame->Init(Scaled(130, 5, 215, 70), dv_grid_::_UserSetup);
  frame->SetHotPos(2);
  Register(frame);
  // The fields lie over the frame, in the pane's coordinates.
  TrueText = Make<vcont::CEditBox>();
  TrueText->Init(Scaled(215, 25, 120, 17), gr_dta::kPatternHigh, *true_);
  auto* label = Make<vcont::CSelectableText>();
  label->Init(Scaled(135, 25, 75, 17), dv_grid_::_TrueValue, TrueText);
  // The frame is registered earlier because RegisterBefore needs it as the place to insert at.
  RegisterBefore(TrueText, frame);
  RegisterBefore(label, frame);
  FalseText = Make<vcont::CEditBox>();
  FalseText->Init(Scaled(215, 50, 120, 17), gr_dta::kPatternHigh, *false_);
  label = Make<vcont::CSelectableText>();
  label->Init(Scaled(135, 50, 75, 17), dv_grid_::_FalseValue, FalseText);
  RegisterBefore(FalseText, frame);
  RegisterBefore(label, frame);
}

bool CLogicalPane::SaveChanges() {
  // Turns the button's bit back into the kind: 8 gives 3. The first button's value, and a group
  // with nothing chosen, fall to default and give kind 0, unlike the units pane, which then keeps
  // the old code.
  switch (Group->GetValue()) {
    case 1u << 1: *kind_ = 1; break;
    case 1u << 2: *kind_ = 2; break;
    case 1u << 3: *kind_ = 3; break;
    case 1u << 4: *kind_ = 4; break;
    default: *kind_ = 0; break;
  }
  // The record holds 80 characters and its terminator: a full text comes
  // back whole.
  auto copy = [](const std::string& text, gr_dta::TStr80_& out) {
    const std::size_t n = std::min<std::size_t>(text.size(), gr_dta::kPatternHigh);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
  };
  // Both texts are stored whichever kind is chosen, so the user's own texts are kept while another
  // kind is in use.
  copy(TrueText->Text(), *true_);
  copy(FalseText->Text(), *false_);
  return true;
}

void CLogicalFormat::Init(const vcom::CRect& rect, std::uint32_t* kind, gr_dta::TStr80_* trueText,
                          gr_dta::TStr80_* falseText) {
  InitBox(rect, kLogicalW, kLogicalH, dv_grid_::_LogicalValueTitle);
  MakePane<CLogicalPane>()->Init(PaneRect(), kind, trueText, falseText);
  RegisterPane(false);
  // The button column at 355 clears the frame, which ends at 130 + 215 = 345.
  AddButtons(Pane(), kLogicalButtonX, 15, 45, kLogicalButtonW);
}

bool DoLogicalBox(view::CNodeView* owner, std::uint32_t* kind, gr_dta::TStr80_* trueText,
                  gr_dta::TStr80_* falseText) {
  return RunBox<CLogicalFormat>(owner, kind, trueText, falseText) == vcore::cmOK;
}

// --- Calculation ------------------------------------------------------------------------------------

void CCalculatePane::Init(const vcom::CRect& rect, std::uint8_t* automatic, TCalculate* calc) {
  view::CView::Init(ToView(rect));
  automatic_ = automatic;
  calc_ = calc;
  Mode = Make<vcont::CButtonGroup>();
  Mode->Init(Scaled(5, 2, 180, 65));
  const char* const modes[2] = {dv_grid_::_AutomaticRecalculate, dv_grid_::_ManualRecalculate};
  for (int i = 0; i < 2; ++i) {
    auto* radio = Make<vcont::CRadioButton>();
    radio->Init(Scaled(10, 23 * i, 165, 0, kCheckHeight), modes[i]);
    Mode->Register(radio);
  }
  // The first button has value 1 and means automatic, the second has 2 and means manual;
  // SaveChanges tests for the same 1.
  Mode->SetValue(*automatic != 0 ? 1u : 2u);
  Register(Mode);
  // Made here but registered last, after the controls that lie on it, so that they stay in front
  // of it.
  auto* frame = Make<vcont::CButtonGroup>();
  frame->Init(Scaled(5, 68, 255, 88), "");
  Iterate = Make<vcont::CCheckBox>();
  Iterate->Init(Scaled(15, 83, 130, 0, kCheckHeight), dv_grid_::_Iteration, calc->iterate != 0);
  Register(Iterate);
  // The label starts at 15 instead of the default 5, to stand inside the frame, and gets no access
  // key.
  Iterations = InitCount(this, Make<vcont::CIntegerCountBox>(), Make<vcont::CSelectableText>(), 175, 103, 105,
                         dv_grid_::_MaxIteration, calc->maxIterations, kMinIterations, kMaxIterations, 15);
  // Takes off the mask InitCount has just set, so this has to follow that call.
  Iterations->SetMask(nullptr);
  Change = Make<vcont::CRealCountBox>();
  Change->Init(Scaled(175, 128, 75, 0, kComboHeight), calc->maxDeviation, kMinChange, kMaxChange, kChangeStep, 2);
  auto* label = Make<vcont::CSelectableText>();
  label->Init(Scaled(15, 130, 155, 0, kCheckHeight), dv_grid_::_MaxChange, Change);
  Register(label);
  Register(Change);
  Register(frame);
}

// Stores the settings for the caller. Any mode value other than 1 is saved as manual, including a
// group with no button chosen.
bool CCalculatePane::SaveChanges() {
  calc_->iterate = Iterate->Checked() ? 1 : 0;
  *automatic_ = Mode->GetValue() == 1u ? 1 : 0;
  calc_->maxIterations = Iterations->GetValue();
  calc_->maxDeviation = Change->GetValue();
  return true;
}

void CCalculateBox::Init(const vcom::CRect& rect, std::uint8_t* automatic, TCalculate* calc) {
  InitBox(rect, 268, 160, dv_grid_::_CalculateTitle);
  MakePane<CCalculatePane>()->Init(PaneRect(), automatic, calc);
  RegisterPane();
  // The buttons stand at 190, right of the mode group that ends at 185, and above the frame that
  // starts at 68.
  AddButtons(Pane(), 190, 10, 40, 70);
}

bool DoCalculateBox(view::CNodeView* owner, std::uint8_t* automatic, TCalculate* calc) {
  return RunBox<CCalculateBox>(owner, automatic, calc) == vcore::cmOK;
}

// --- Name box ------------------------------------------------------------------------------------------

void CNameBox::Init(const vcom::CRect& rect, std::uint32_t titleLength, const char* title, std::uint32_t nameHigh,
                    char* name) {
  high_ = nameHigh;
  name_ = name;
  // titleLength bounds the title, which therefore needn't be terminated: "Name" with length 3
  // gives "Nam". A shorter title ends at its own terminator, and a null one gives an empty
  // caption.
  const std::string caption(title ? title : "", title ? strnlen(title, titleLength) : 0);
  InitBox(rect, kNameW, kNameH, caption.c_str());
  view::CDBNodeView* body = MakeBody();
  Edit = Make<vcont::CEditBox>();
  Edit->Init(Scaled(5, 5, 240, 20), nameHigh, name ? name : "");
  Edit->SetOptions(vcont::eoEnterToOwners);
  body->Register(Edit);
  // Here the two buttons stand side by side below the field, at 30 and 140, so both positions are
  // given in full.
  AddButtons(body, 30, 30, 140, 30, 80);
}

// Copies the text into the caller's buffer when the box is accepted. With no buffer there is
// nothing to store, and the box may still close.
bool CNameBox::Accept() {
  if (!name_) return true;
  // At most kNameHigh characters, and never more than the caller's buffer holds.
  const std::string& text = Edit->Text();
  // The caller's buffer must hold nameHigh + 1 characters. With nameHigh = 20 and a text of 40, n
  // is at most 20, and the terminator goes no further than name_[20], the 21st character.
  const std::size_t n = std::min<std::size_t>({text.size(), kNameHigh, high_});
  std::memcpy(name_, text.data(), n);
  name_[n] = '\0';
  return true;
}

// Opens the box at the caller's rectangle and returns the closing command itself, so the caller
// compares it with cmOK; the other Do functions here return a bool.
std::uint32_t DoNameBox(view::CNodeView* owner, const vcom::CRect& rect, std::uint32_t titleLength,
                        const char* title, std::uint32_t nameHigh, char* name) {
  return RunBoxAt<CNameBox>(owner, rect, titleLength, title, nameHigh, name);
}

}  // namespace sw_dlg
