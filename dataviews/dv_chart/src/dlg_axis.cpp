// The axis settings: the axis range dialog "Rozsah osy" (automatic bounds
// and steps, the logarithmic scale, the checks before OK and the live
// preview through ScaleAxis on its own copy); the axis page (labels shown,
// font, colour, two rows, orientation, label step, the range and number
// format buttons) and the axis dialog.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "dv_chart/dv_chart_.h"
#include "dv_chart/gr_dialogs.h"
#include "dv_grid/dlg_numbers.h"
#include "dv_grid/icons.h"
#include "qk/cp1250.h"
#include "views/vmsg.h"

namespace gr_dlg {

namespace {

const char* const kRangeCaption = "Rozsah osy";
// Literals with Czech diacritics carry the _cz suffix; the ones without it here are plain ASCII.
const char* const kAutomatic = "Automatické nastavení"_cz;
const char* const kLower = "Dolní mez"_cz;
const char* const kUpper = "Horní mez"_cz;
const char* const kMajor = "Hlavní krok"_cz;
const char* const kMinor = "Vedlejší krok"_cz;
const char* const kLogScale = "Logaritmické měřítko"_cz;
const char* const kBoundsLine1 = "Maximální hodnota osy musí být větší než"_cz;
const char* const kBoundsLine2 = "minimální hodnota osy!"_cz;
const char* const kLogUnit = "Jednotka logaritmické stupnice musí být nejmémě 10"_cz;
const char* const kMinorAboveMajor = "Vedlejší jednotka musí být menší nebo rovna hlavní jednotce."_cz;
const char* const kAxisXCaption = "Osa nezávisle proměnné"_cz;
const char* const kAxisYCaption = "Osa závisle proměnné"_cz;
const char* const kTwoRows = "Dvě řady"_cz;
const char* const kStep = "Krok";
const char* const kRange = "Rozsah...";
const char* const kNumber = "Číslo..."_cz;
const char* const kOrientation = "Orientace";

// Index into the parallel arrays automatic, value, names, kAutoBits and the v and fixed of Check.
// Bounds come before steps, and Init relies on this when it takes every k >= vMajor for a step.
enum : std::uint32_t { vLower = 0, vUpper = 1, vMajor = 2, vMinor = 3 };
constexpr std::uint32_t kAllAutomatic = afAutoMinimum | afAutoMaximum | afAutoMajor | afAutoMinor;
// One flag for each row, in the order of the enumeration above; a different order would tie a
// check box to another value's flag.
constexpr std::uint32_t kAutoBits[4] = {afAutoMinimum, afAutoMaximum, afAutoMajor, afAutoMinor};
constexpr std::int32_t kRangeW = 335, kRangeH = 185;
constexpr std::int32_t kAxisW = 370, kAxisH = 185, kHorizontalExtra = 40;
constexpr std::int32_t kLabelStepMax = 1024;
// Both the base to which DecadeOf rounds a step down and the smallest step Check accepts on a
// logarithmic scale.
constexpr double kLogBase = 10;
// The shown upper bound of a logarithmic axis is found by at most so many
// multiplications (a lower bound of 0 or a step of 1 would never end).
constexpr int kMaxDecades = 308;

// The power of ten a logarithmic step is taken as: 10^trunc(log10 v).
double DecadeOf(double v) { return v > 0 ? std::pow(kLogBase, std::trunc(std::log10(v))) : 0; }

}  // namespace

// --- Axis range ------------------------------------------------------------------------------------

void CAxisRangeDialog::Preview(std::uint32_t automatic, double lower, double upper) {
  // The result goes into work, so the caller's axis stays as it was until Exec takes over an OK.
  // The two bounds are the data's range in Init and after a change of scale, but the numbers in
  // the boxes when Check calls.
  ScaleAxis(length_, automatic, lower, upper, percent_, reversed_, false, work);
}

// What the last Preview left in work for row k; a row switched to automatic shows this number.
double CAxisRangeDialog::PreviewValue(std::uint32_t k) const {
  switch (k) {
    case vLower: return work.minimum;
    case vUpper: return work.maximum;
    case vMajor: return work.majorStep;
    default: return work.minorStep;
  }
}

// Prepares the preview before any control exists, because the boxes of automatic rows take their
// first numbers from work. The pointer a is kept and written by Exec, so the axis must outlive the
// dialog.
void CAxisRangeDialog::Init(const vcore::TRect& rect, double dataLower, double dataUpper, std::int32_t length,
                            bool percent, bool reversed, TAxis* a) {
  work = *a;
  axis = a;
  length_ = length;
  dataLower_ = dataLower;
  dataUpper_ = dataUpper;
  percent_ = percent;
  reversed_ = reversed;
  const bool log = work.scaleKind == kLogarithmic;
  // On a linear or percentage axis all four values are computed, so that work holds a suggestion
  // even for rows now fixed by hand. A logarithmic axis without percentages has just its flagged
  // values computed.
  Preview(!log || percent ? kAllAutomatic : (work.flags & kAllAutomatic), dataLower, dataUpper);
  const vcore::TRect size = DesignRect(0, 0, kRangeW, kRangeH);
  vwin::CWindow::Init(FrameAround(rect, size.w, size.h), 0xB03, kRangeCaption);
  body = new view::CDBNodeView;
  body->Init({0, 0, size.w, size.h});
  // The body goes into owned_ first, and Done deletes from the back, so the body outlives the
  // controls registered in it.
  owned_.push_back(body);
  RegisterFirst(body);
  auto* heading = new vcont::CStaticText;
  heading->Init(DesignRect(10, 5, 200, 18), kAutomatic);
  owned_.push_back(heading);
  body->Register(heading);
  const char* names[4] = {kLower, kUpper, kMajor, kMinor};
  for (std::uint32_t k = 0; k < 4; ++k) {
    const bool automaticNow = (a->flags & kAutoBits[k]) != 0;
    double shown = 0;
    switch (k) {
      case vLower: shown = automaticNow ? work.minimum : a->minimum; break;
      case vUpper:
        if (!automaticNow) {
          shown = a->maximum;
        } else if (log && a->minimum > 0 && a->majorStep > 1) {
          // The upper bound shown is the first whole number of steps from the minimum that reaches
          // the stored maximum: minimum 1, step 10 and maximum 500 give 10, 100, then 1000. It
          // uses the stored axis, not work.
          shown = a->minimum;
          for (int i = 0; i < kMaxDecades && shown < a->maximum; ++i) shown *= a->majorStep;
        } else {
          shown = work.maximum;
        }
        break;
      case vMajor: shown = automaticNow ? work.majorStep : a->majorStep; break;
      default: shown = automaticNow ? work.minorStep : a->minorStep; break;
    }
    // The four rows lie at 28, 54, 80 and 106, which leaves 140 free for the logarithmic check
    // box.
    const std::int32_t y = 28 + 26 * static_cast<std::int32_t>(k);
    automatic[k] = new vcont::CCheckBox;
    automatic[k]->Init(DesignRect(10, y + 2, 0, 0), names[k], automaticNow);
    automatic[k]->Receiver = this;
    value[k] = new vcont::CRealCountBox;
    const bool step = k >= vMajor;
    // Steps may not go below 0, while bounds may take any finite value. The lower limit is
    // -DBL_MAX because DBL_MIN is the smallest positive normal number, not the most negative one.
    value[k]->Init(DesignRect(130, y, 100, 22), shown, step ? 0 : -DBL_MAX, DBL_MAX,
                   step ? (k == vMajor ? a->majorStep : a->minorStep) : 1.0, 2);
    value[k]->SetDisable(automaticNow);
    owned_.push_back(automatic[k]);
    owned_.push_back(value[k]);
    body->Register(automatic[k]);
    body->Register(value[k]);
  }
  logarithmic = new vcont::CCheckBox;
  logarithmic->Init(DesignRect(10, 140, 0, 0), kLogScale, log);
  logarithmic->Receiver = this;
  owned_.push_back(logarithmic);
  body->Register(logarithmic);
  ok = new vcont::CButton;
  ok->Init(DesignRect(245, 10, 80, 24), vmsg_::_OK, vcore::cmOK, true);
  cancel = new vcont::CButton;
  // Cancel sends cmClose, which ReceiveEvent turns into the cmCancel that Exec waits for.
  cancel->Init(DesignRect(245, 40, 80, 24), vmsg_::_Cancel, cmClose);
  owned_.push_back(ok);
  owned_.push_back(cancel);
  body->Register(ok);
  body->Register(cancel);
}

void CAxisRangeDialog::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & (vcore::evCommand | vcore::evBroadcast))) {
    if (event->Code == cmClose) {
      StopEvent(event);
      // The loop in Exec ends on cmOK or cmCancel alone, so closing has to be reported as
      // cmCancel.
      EndModal(vcore::cmCancel);
      return;
    }
    if (event->Code == ncCheckSwitched && event->Kind == vcore::evCommand) {
      for (std::uint32_t k = 0; k < 4; ++k)
        if (event->Data == static_cast<view::CView*>(automatic[k])) {
          const bool on = automatic[k]->Checked();
          value[k]->SetDisable(on);
          // Switching to automatic replaces the number by the computed one; switching back leaves
          // that number in the box as the start for editing.
          if (on) value[k]->SetValue(PreviewValue(k));
          value[k]->InvalidateView();
        }
      if (event->Data == static_cast<view::CView*>(logarithmic)) {
        work.scaleKind = logarithmic->Checked() ? kLogarithmic : kLinear;
        // A change of scale computes all four values anew from the data's range and refills every
        // box, including those of fixed rows. The automatic check boxes keep their state.
        Preview(kAllAutomatic, dataLower_, dataUpper_);
        for (std::uint32_t k = 0; k < 4; ++k) {
          value[k]->SetValue(PreviewValue(k));
          value[k]->InvalidateView();
        }
        logarithmic->InvalidateView();
      }
    }
  }
  vwin::CWindow::ReceiveEvent(event);
}

// Tests the numbers in the boxes and returns false to keep the dialog open. On a logarithmic scale
// it also rounds the steps to powers of ten, runs the preview once more and puts the outcome back
// into the boxes, where Exec reads it.
bool CAxisRangeDialog::Check() {
  double v[4];
  for (std::uint32_t k = 0; k < 4; ++k) v[k] = value[k]->GetValue();
  const bool fixed[4] = {!automatic[0]->Checked(), !automatic[1]->Checked(), !automatic[2]->Checked(),
                         !automatic[3]->Checked()};
  auto refuse = [&](const char* l1, const char* l2, const char* l3, vcont::CRealCountBox* focus) {
    ErrorBox(this, l1, l2, l3);
    if (focus != nullptr) focus->Select();
    return false;
  };
  if (!logarithmic->Checked()) {
    // Equal bounds are refused too. The focus goes to the upper box if it is fixed, else to a
    // fixed lower one, else nowhere, as the box of an automatic value is disabled.
    if (v[vLower] >= v[vUpper])
      return refuse("", kBoundsLine1, kBoundsLine2,
                    fixed[vUpper] ? value[vUpper] : fixed[vLower] ? value[vLower] : nullptr);
    return true;
  }
  // Steps are cut down to a power of ten before they are tested: 250 becomes 100, and 5 becomes 1,
  // which the test against kLogBase below refuses.
  work.majorStep = DecadeOf(v[vMajor]);
  work.minorStep = DecadeOf(v[vMinor]);
  // The bounds are compared only when both are fixed; an automatic one is still to be computed by
  // Preview below.
  if (fixed[vLower] && fixed[vUpper] && v[vLower] >= v[vUpper])
    return refuse("", kBoundsLine1, kBoundsLine2, value[vUpper]);
  if (work.majorStep < kLogBase) return refuse("", kLogUnit, "", value[vMajor]);
  if (work.minorStep < kLogBase) return refuse("", kLogUnit, "", value[vMinor]);
  // Both steps are powers of ten by now, so a major step of 500 with a minor one of 100 passes as
  // 100 and 100.
  if (work.minorStep > work.majorStep) return refuse("", kMinorAboveMajor, "", value[vMajor]);
  std::uint32_t automaticSet = kAllAutomatic;
  // Fixed bounds are put into work, and their bits are cleared below, so that ScaleAxis is told
  // which values are given and which it has to find.
  if (fixed[vLower]) work.minimum = v[vLower];
  if (fixed[vUpper]) work.maximum = v[vUpper];
  for (std::uint32_t k = 0; k < 4; ++k)
    if (fixed[k]) automaticSet &= ~kAutoBits[k];
  work.scaleKind = kLogarithmic;
  Preview(automaticSet, v[vLower], v[vUpper]);
  // Exec copies the boxes, not work, into the axis; without these writes the rounded steps and
  // computed bounds would be lost.
  value[vLower]->SetValue(work.minimum);
  value[vUpper]->SetValue(work.maximum);
  value[vMajor]->SetValue(work.majorStep);
  // The preview may have set the steps anew since the test above, so the minor step is held to the
  // major one again.
  if (work.minorStep > work.majorStep) work.minorStep = work.majorStep;
  value[vMinor]->SetValue(work.minorStep);
  return true;
}

// Runs the dialog until it is cancelled or its values pass Check. A refused OK becomes 0, which
// starts another round with the boxes as the user left them.
std::uint32_t CAxisRangeDialog::Exec() {
  std::uint32_t result = 0;
  do {
    result = vwin::CWindow::Exec();
    if (result == vcore::cmOK && !Check()) result = 0;
  } while (result != vcore::cmOK && result != vcore::cmCancel);
  if (result == vcore::cmOK) {
    // The axis is first written here, so a cancelled dialog leaves it unchanged.
    axis->minimum = value[vLower]->GetValue();
    axis->maximum = value[vUpper]->GetValue();
    axis->majorStep = value[vMajor]->GetValue();
    axis->minorStep = value[vMinor]->GetValue();
    for (std::uint32_t k = 0; k < 4; ++k) {
      // Only the four automatic bits are touched; other flags of the axis keep their values.
      if (automatic[k]->Checked()) axis->flags |= kAutoBits[k];
      else axis->flags &= ~kAutoBits[k];
    }
    axis->scaleKind = logarithmic->Checked() ? kLogarithmic : kLinear;
  }
  return result;
}

void CAxisRangeDialog::Done() {
  vwin::CWindow::Done();
  // Runs from the last control created to the first, after the window itself is done. Clearing the
  // list keeps a second call from deleting the controls twice.
  for (auto v = owned_.rbegin(); v != owned_.rend(); ++v) delete *v;
  owned_.clear();
}

// --- Axis page -----------------------------------------------------------------------------------

bool CAxisPage::HorizontalOf(std::uint32_t kinds) {
  // The independent axis lies horizontally unless the axes are exchanged, the dependent one only
  // if they are. Being static, this also serves CAxisDialog, which needs the answer for its height
  // before the page is set up.
  const bool exchanged = (kinds & akExchanged) != 0;
  return ((kinds & akIndependent) && !exchanged) || ((kinds & akDependent) && exchanged);
}

bool CAxisPage::Horizontal() const { return HorizontalOf(kinds); }

// Builds the controls the kind of axis calls for; the others stay null, and ReceiveEvent and
// SaveChanges test for that. Fields come first, since Horizontal reads kinds. The axis and
// labelStep are kept as pointers and written later.
void CAxisPage::Init(const vcore::TRect& rect, gr_dta::CFontList* f, gr_dta::CNumberList* n, double dl, double du,
                     double sl, double su, std::int32_t len, std::uint32_t type, bool pc, TAxis* a,
                     void* ls, const TBorderPar& background, TPalette p, std::uint32_t k) {
  fonts = f;
  numbers = n;
  dataLower = dl;
  dataUpper = du;
  stackedLower = sl;
  stackedUpper = su;
  length = len;
  chartType = type;
  percent = pc;
  axis = a;
  labelStep = ls;
  palette = p;
  kinds = k;
  view::CDBNodeView::Init(rect);
  const bool horizontal = Horizontal();
  shown = Add<vcont::CCheckBox>();
  shown->Init(DesignRect(5, 5, 0, 0), dv_chart_::_Show, a->showLabels != 0);
  Register(shown);
  auto* font = Add<vcont::CButton>();
  font->Init(DesignRect(190, 5, 80, 24), dv_chart_::_Font, cmFont);
  font->SetDisable(fonts == nullptr);
  Register(font);
  if (horizontal) {
    twoRows = Add<vcont::CCheckBox>();
    twoRows->Init(DesignRect(5, 32, 0, 0), kTwoRows, a->staggerLabels != 0);
    Register(twoRows);
  }
  if ((kinds & akIndependent) && labelStep != nullptr) {
    step = Add<vcont::CIntegerCountBox>();
    std::uint32_t shownStep = 0;
    // The step is reached through an untyped pointer, so it is copied bytewise, here and in
    // SaveChanges. The box shows it within 1 to 1024: a stored 0 appears as 1.
    std::memcpy(&shownStep, labelStep, sizeof shownStep);
    shownStep = std::clamp<std::uint32_t>(shownStep, 1, kLabelStepMax);
    step->Init(DesignRect(190, 32, 80, 22), static_cast<std::int32_t>(shownStep), 1, kLabelStepMax, 1);
    step->SetMask("######");
    auto* label = Add<vcont::CSelectableText>();
    label->Init(DesignRect(140, 34, 45, 18), kStep, step);
    Register(label);
    Register(step);
  }
  auto* group = Add<vcont::CButtonGroup>();
  group->Init(DesignRect(5, 58, 270, 60), dv_chart_::_Color);
  Register(group);
  MakeColorBox(DesignRect(8, 18, 0, 0));
  Forget(colorBox);
  group->Register(colorBox);
  sample = Add<sw_dlg::CSampleColor>();
  // A horizontal axis gets a narrower, taller sample ending at 185, which leaves room for the
  // orientation group at 195.
  sample->Init(DesignRect(10, 125, horizontal ? 175 : 260, horizontal ? 90 : 50));
  Register(sample);
  sample->Paper.FColor = background.fcolor;
  sample->Paper.Color = background.color;
  std::memcpy(sample->Paper.Pattern.Rows, background.pattern, sizeof background.pattern);
  // From here on the sample holds the text colour, and for a horizontal axis the orientation,
  // being edited; SaveChanges takes both from it.
  sample->TextColor = a->textColor;
  if (horizontal) {
    sample->Placement |= FlagsOfOrientation(a->labelOrientation);
    auto* box = Add<vcont::CButtonGroup>();
    box->Init(DesignRect(195, 120, 80, 100), kOrientation);
    Register(box);
    const vcore::TRect places[4] = {DesignRect(5, 18, 70, 20), DesignRect(5, 40, 20, 55), DesignRect(30, 40, 20, 55),
                                    DesignRect(55, 40, 20, 55)};
    for (std::uint32_t i = 0; i < 4; ++i) {
      auto* b = Add<vcont::CIconButton>();
      // Button i sends cmTextHorizontal + i, and ReceiveEvent subtracts the base again, so the
      // four commands must be consecutive and in the order of the orientation values.
      b->Init(places[i], OrientationIcon(i, false), OrientationIcon(i, true), nullptr, cmTextHorizontal + i);
      turn[i] = b;
      box->Register(b);
    }
  }
  const bool xy = chartType == static_cast<std::uint32_t>(ctXY) || chartType == static_cast<std::uint32_t>(ctXYLine);
  // A range makes sense where the axis carries values: the dependent axis, or either axis of an XY
  // chart. The number format is offered there too, and also on a category axis unless
  // akNoCategories is set.
  const bool withRange = (kinds & akDependent) || xy;
  const bool withNumber = withRange || !(kinds & akNoCategories);
  // The number button moves up to 5 when there is no range button, and stands at 35 below one.
  std::int32_t y = 5;
  if (withRange) {
    range = Add<vcont::CButton>();
    range->Init(DesignRect(285, y, 80, 24), kRange, cmAxisRange);
    Register(range);
    y += 30;
  }
  if (withNumber) {
    number = Add<vcont::CButton>();
    number->Init(DesignRect(285, y, 80, 24), kNumber, cmNumberFormat);
    number->SetDisable(numbers == nullptr);
    Register(number);
  }
}

void CAxisPage::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & (vcore::evCommand | vcore::evBroadcast))) {
    const std::uint32_t code = event->Code;
    std::uint32_t color = 0;
    if (code >= cmTextHorizontal && code <= cmText270 && Horizontal()) {
      // Only the turning bits are exchanged; the rest of the sample's placement stays.
      sample->Placement = (sample->Placement & ~kTurnFlags) | FlagsOfOrientation(code - cmTextHorizontal);
      sample->InvalidateView();
      StopEvent(event);
    } else if (code == ncColorChosen && ChosenColor(event, color)) {
      sample->TextColor = color;
      sample->InvalidateView();
      colorBox->InvalidateView();
      StopEvent(event);
    } else if (code == cmFont && event->Kind == vcore::evBroadcast) {
      std::uint32_t c = sample->TextColor;
      std::uint32_t entry = axis->font;
      // The font entry goes into the axis at once, whereas the colour chosen with it stays in the
      // sample until SaveChanges.
      if (fontUses.SetFont(this, fonts, c, sample->Paper, entry)) {
        axis->font = entry;
        sample->TextColor = c;
      }
      sample->InvalidateView();
      StopEvent(event);
    } else if (code == cmNumberFormat && event->Kind == vcore::evBroadcast && number != nullptr && numbers != nullptr) {
      StopEvent(event);
      // The format: its category in the high byte, its index in the low one.
      const std::uint16_t format = axis->numFormat;
      // A format of 0x0302 splits into category 3 and index 2. On return the index is cut to one
      // byte, so that it cannot run into the category.
      std::uint32_t category = format >> 8, index = format & 0xFF;
      if (sw_dlg::DoFormatNumber(this, &category, &index, numbers, false))
        axis->numFormat = static_cast<std::uint16_t>((category << 8) | (index & 0xFF));
      return;
    } else if (code == cmAxisRange && event->Kind == vcore::evBroadcast && range != nullptr) {
      StopEvent(event);
      double lower = 0, upper = 0;
      AutoAxisRange(chartType, false, axis->scaleKind, 0, 100, dataLower, dataUpper, stackedLower, stackedUpper, lower,
                    upper);
      CAxisRangeDialog box;
      // The dialog gets the page's own axis and its Exec writes there on OK, so nothing is read
      // back here. The argument for reversed is true when the axes are not exchanged.
      box.Init({}, lower, upper, length, percent, !(kinds & akExchanged), axis);
      RunModal(&box, view::rmCenterScreen);
      // Frees the controls that Init created with new.
      box.Done();
      return;
    }
  }
  view::CDBNodeView::ReceiveEvent(event);
}

bool CAxisPage::SaveChanges() {
  axis->textColor = sample->TextColor;
  axis->showLabels = shown->Checked() ? 1 : 0;
  // Without the check box, as on a vertical axis, the stored setting is left alone; the step and
  // the orientation below are guarded likewise.
  if (twoRows != nullptr) axis->staggerLabels = twoRows->Checked() ? 1 : 0;
  if (step != nullptr && labelStep != nullptr) {
    const auto value = static_cast<std::uint32_t>(step->GetValue());
    std::memcpy(labelStep, &value, sizeof value);
  }
  if (Horizontal()) axis->labelOrientation = OrientationOfFlags(sample->Placement);
  StoreUserColors();
  return true;
}

void CAxisDialog::Init(const vcore::TRect& rect, gr_dta::CFontList* fonts, gr_dta::CNumberList* numbers,
                       double dataLower, double dataUpper, double stackedLower, double stackedUpper,
                       std::int32_t length, std::uint32_t chartType, bool percent, TAxis* axis,
                       void* labelStep, const TBorderPar& background, TPalette palette, std::uint32_t kinds) {
  // The window is 185 high, or 225 for a horizontal axis, whose page has the orientation group and
  // the taller sample.
  const std::int32_t h = kAxisH + (CAxisPage::HorizontalOf(kinds) ? kHorizontalExtra : 0);
  auto* p = Frame<CAxisPage>(rect, kAxisW, h, (kinds & akIndependent) ? kAxisXCaption : kAxisYCaption);
  // The client size is read after Frame, which is given the window's size and caption.
  p->Init({0, 0, clientW_, clientH_}, fonts, numbers, dataLower, dataUpper, stackedLower, stackedUpper, length,
          chartType, percent, axis, labelStep, background, palette, kinds);
  // Both positions are counted from the right and lower edges, so they follow the height: 120 and
  // 150 in the low window, 160 and 190 in the high one.
  Place(kAxisW - 85, h - 65, kAxisW - 85, h - 35);
}

}  // namespace gr_dlg
