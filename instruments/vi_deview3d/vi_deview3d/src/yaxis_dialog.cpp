// The Y-axis dialog (vi_deview3d/yaxis_dialog.h).
#include "vi_deview3d/yaxis_dialog.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "qk/cp1250.h"
#include "vchart/axis.h"
#include "vi_dlg/texts.h"
#include "views/vgr.h"

namespace vi_deview3d {

namespace {

// Builds the Y-axis page and moves the settings of one axis between the chart's copy and the input
// boxes. Init only lays out empty controls, so loading has to follow it, as the dialog does. The
// store command writes the boxes to the axis and then reads them back. Until an axis has been
// loaded the index is 0, and storing changes nothing.
constexpr char kYAxisSection[] = "data_viewer";
constexpr INT kYAxisMargin = 5;
constexpr INT kYAxisRow = 20;
constexpr INT kYAxisCaptionDrop = 2;
constexpr INT kYAxisTextWidth = 200;
constexpr INT kYAxisNumberWidth = 80;
// The strip of the dialog's buttons the text boxes keep clear of.
constexpr INT kYAxisButtonStrip = 80;
// The gap below the units row to the decimal places, besides the check box.
constexpr INT kYAxisDecimalsGap = 10;
constexpr DWORD kRealBoxDecimals = 15;

// Text key, fallback text and the hot position used when the text found brings none.
struct TAxisCaption {
  const char* key;
  const char* text;
  std::int32_t hot;
};

// The captions of the labelled rows, top to bottom.
const TAxisCaption kAxisCaptions[9] = {
    {"_AxisLabel", "Popis osy:", 0},
    {"_AxisUnits", "Jednotky:", 0},
    {"_DecPlaces", "Počet desetinných míst:"_cz, 4},
    {"_AxisFrom", "Rozsah od:", 7},
    {"_AxisTo", "Rozsah do:", 7},
    {"_AxisLoLimit", "Dolní limit:"_cz, 0},
    {"_AxisHiLimit", "Horní limit:"_cz, 0},
    {"_AxisMajor", "Hlavní krok:"_cz, 0},
    {"_AxisMinor", "Vedlejší krok:"_cz, 0},
};

vi_dlg::TRunText AxisText(const char* key, const char* fallback) {
  return vi_dlg::RunText(kYAxisSection, key, fallback);
}

// Finds an axis by an index that counts from 1, so 1 means list item 0. Index 0 is refused before
// the subtraction, which would wrap; a missing chart, list or axis gives null as well.
vchart::CAxis* EditedAxis(CDataViewerChart* c, DWORD index) {
  vlist::CListElem* e = nullptr;
  if (c == nullptr || c->Axes == nullptr || index == 0 || !vchart::GetListItem(*c->Axes, index - 1, e)) return nullptr;
  return vchart::AxisOf(e);
}

// Copies at most high characters and always leaves room for the zero: size 5, high 10 and a text
// of 8 characters give 4 characters and a zero. size must be at least 1.
void CopyCut(char* to, std::size_t size, const std::string& from, DWORD high) {
  std::memset(to, 0, size);
  std::memcpy(to, from.data(), std::min<std::size_t>({from.size(), high, size - 1}));
}

}  // namespace

// Measures the texts really shown, not the fallbacks, so the input column also clears longer
// captions from the text section.
INT CYAxisPane::MeasureLabels() const {
  INT widest = 0;
  for (const TAxisCaption& c : kAxisCaptions) {
    const std::string text = AxisText(c.key, c.text).Text;
    widest = std::max(widest, vgr::GetTextW2(vgr::DefaultFont(), DWORD(text.size()), text.c_str()));
  }
  return widest;
}

void CYAxisPane::Init(const view::TRect& rect, CDataViewerChart* copy) {
  view::CView::Init(rect);
  chart = copy;
  // Left edge of the input column: a widest caption of 130 gives 5 + 130 + 5 = 140.
  const INT x = kYAxisMargin + MeasureLabels() + kYAxisMargin;
  const INT clear = rect.w - kYAxisButtonStrip;
  // Text boxes are 200 wide where the button strip allows it, and never under 80. With x at 140, a
  // pane 460 wide leaves 240 and gives 200, one of 360 leaves 140 and gives 140, and one of 260
  // leaves 40 but still gives 80.
  const INT textW = std::max(kYAxisNumberWidth, std::min(kYAxisTextWidth, clear - x));
  labelEdit.Init(view::TRect{x, kYAxisMargin, textW, kYAxisRow}, kAxisBoxHigh, "");
  unitsEdit.Init(view::TRect{x, labelEdit.Rect.y + labelEdit.Rect.h + kYAxisMargin, textW, kYAxisRow}, kAxisBoxHigh,
                 "");
  const INT unitsBottom = unitsEdit.Rect.y + unitsEdit.Rect.h;
  const vi_dlg::TRunText log = AxisText("_LogScale", "Logaritmické měřítko"_cz);
  logCheck.Init(view::TRect{kYAxisMargin, unitsBottom + kYAxisMargin, clear - kYAxisMargin, kYAxisRow},
                log.Text.c_str());
  logCheck.SetHotPos(log.HotPos >= 0 ? log.HotPos : 0);
  // The gap of 10 is split around the check box, 5 above it and 5 below.
  decimalsBox.Init(view::TRect{x, unitsBottom + kYAxisDecimalsGap + logCheck.Rect.h, kYAxisNumberWidth, kYAxisRow}, 0,
                   0, kMostDecimals, 1);
  // lowest() is the most negative double; min() would be the smallest positive one and shut out
  // negative limits.
  const double low = std::numeric_limits<double>::lowest(), high = std::numeric_limits<double>::max();
  vcont::CRealCountBox* reals[6] = {&fromBox, &toBox, &lowLimitBox, &highLimitBox, &majorBox, &minorBox};
  INT y = decimalsBox.Rect.y + decimalsBox.Rect.h + kYAxisMargin;
  for (vcont::CRealCountBox* r : reals) {
    r->Init(view::TRect{x, y, kYAxisNumberWidth, kYAxisRow}, 0.0, low, high, 1.0, kRealBoxDecimals);
    y += kYAxisRow + kYAxisMargin;
  }
  // Entry i belongs to kAxisCaptions[i] and captions_[i], so the three orders must stay the same.
  // logCheck is missing because it carries its own text.
  view::CView* controls[9] = {&labelEdit, &unitsEdit, &decimalsBox, &fromBox,  &toBox,
                              &lowLimitBox, &highLimitBox, &majorBox, &minorBox};
  for (INT i = 0; i < 9; ++i) {
    const vi_dlg::TRunText t = AxisText(kAxisCaptions[i].key, kAxisCaptions[i].text);
    captions_[i].Init(view::TRect{kYAxisMargin, controls[i]->Rect.y + kYAxisCaptionDrop, x - kYAxisMargin, kYAxisRow},
                      t.Text.c_str(), controls[i]);
    captions_[i].SetHotPos(t.HotPos >= 0 ? t.HotPos : kAxisCaptions[i].hot);
    Register(&captions_[i]);
  }
  Register(&labelEdit);
  Register(&unitsEdit);
  Register(&logCheck);
  // Starts at 2, as the label and units boxes are registered above, with logCheck between them and
  // the decimals as on the page.
  for (INT i = 2; i < 9; ++i) Register(controls[i]);
  // No axis is loaded yet, so Store has nothing to write to.
  axisIndex = 0;
}

// Ends the controls in the reverse of their page order, then the captions that refer to them, and
// the base view last.
void CYAxisPane::Done() {
  for (view::CView* v : {static_cast<view::CView*>(&minorBox), static_cast<view::CView*>(&majorBox),
                         static_cast<view::CView*>(&highLimitBox), static_cast<view::CView*>(&lowLimitBox),
                         static_cast<view::CView*>(&toBox), static_cast<view::CView*>(&fromBox),
                         static_cast<view::CView*>(&decimalsBox), static_cast<view::CView*>(&logCheck),
                         static_cast<view::CView*>(&unitsEdit), static_cast<view::CView*>(&labelEdit)})
    v->Done();
  for (vcont::CSelectableText& c : captions_) c.Done();
  view::CDBNodeView::Done();
}

void CYAxisPane::Load() {
  // The page always edits the first axis.
  axisIndex = 1;
  if (const vchart::CAxis* a = EditedAxis(chart, axisIndex)) {
    logCheck.SetChecked(a->ScaleType == vchart::kScaleLog);
    char text[kAxisLabelHigh + 1] = {};
    // The buffer serves the label and then the units; CopyCut clears it each time, so no rest of a
    // long label shows behind short units.
    CopyCut(text, sizeof text, a->Label, kAxisLabelHigh);
    labelEdit.SetText(text);
    CopyCut(text, sizeof text, a->Units, kAxisUnitsHigh);
    unitsEdit.SetText(text);
    decimalsBox.SetValue(a->Decimals);
    fromBox.SetValue(a->RangeFrom);
    toBox.SetValue(a->RangeTo);
    lowLimitBox.SetValue(a->LowLimit);
    highLimitBox.SetValue(a->HighLimit);
    majorBox.SetValue(a->MajorIncrement);
    minorBox.SetValue(a->MinorIncrement);
  } else {
    labelEdit.SetText("");
    unitsEdit.SetText("");
    decimalsBox.SetValue(0);
    fromBox.SetValue(0);
    toBox.SetValue(0);
  }
  InvalidateView();
}

// Writes every box back to the loaded axis, cutting the texts to the axis's own buffers. Without
// an axis it returns with the chart unchanged.
void CYAxisPane::Store() {
  vchart::CAxis* a = EditedAxis(chart, axisIndex);
  if (a == nullptr) return;
  a->ScaleType = logCheck.Checked() ? vchart::kScaleLog : vchart::kScaleLinear;
  CopyCut(a->Label, sizeof a->Label, labelEdit.Text(), kAxisLabelHigh);
  CopyCut(a->Units, sizeof a->Units, unitsEdit.Text(), kAxisUnitsHigh);
  a->Decimals = decimalsBox.GetValue();
  a->RangeFrom = fromBox.GetValue();
  a->RangeTo = toBox.GetValue();
  a->LowLimit = lowLimitBox.GetValue();
  a->HighLimit = highLimitBox.GetValue();
  a->MajorIncrement = majorBox.GetValue();
  a->MinorIncrement = minorBox.GetValue();
}

void CYAxisPane::ReceiveEvent(vcore::TEvent* event) {
  if ((event->Kind & vcore::evAnyCommand) != 0 && event->Code == cmStoreAxis) {
    // Loading straight after storing shows what the axis really holds, for example a label that
    // was cut.
    Store();
    Load();
  }
  view::CDBNodeView::ReceiveEvent(event);
}

void CYAxisDialog::Init(const view::TRect&, CDataViewerChart* copy) {
  Build(copy, kYAxisDialogWidth, kYAxisDialogHeight, "_3DYAxes", "Osa Y");
  // Load writes into the page's controls, so it can only follow Build.
  Page.Load();
}

bool RunYAxisDialog(view::CView* root, CDataViewerChart* copy, const view::TRect& instrumentRect) {
  return vi_dlg::ExecPageDialog<CYAxisDialog>(dynamic_cast<view::CNodeView*>(root), copy, instrumentRect);
}

}  // namespace vi_deview3d
