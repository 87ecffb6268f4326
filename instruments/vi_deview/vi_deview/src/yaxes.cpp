// The Y-axes page and the dialog "Osy" (vi_deview/yaxes.h).
#include "vi_deview/yaxes.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "qk/cp1250.h"
#include "vchart/axis.h"
#include "vchtool/chtool.h"
#include "vi_dlg/texts.h"
#include "views/vgr.h"

namespace vi_deview {

namespace {

constexpr char kAxesSection[] = "data_viewer";
constexpr INT kAxesMargin = 5;
constexpr INT kAxesRow = 18;
// The strip of the dialog's buttons the text boxes keep clear of.
constexpr INT kButtonStrip = 80;
constexpr INT kAxesLabelDrop = 2;
constexpr INT kAxesLabelGap = 10;
constexpr INT kPositionBoxWidth = 80;
constexpr INT kAxisListWidth = 80;
constexpr INT kControlsX = 95;
constexpr INT kTextBoxWidth = 200;
constexpr INT kNumberBoxWidth = 80;
constexpr DWORD kAxisNameHigh = 31;
constexpr DWORD kRealPrecision = 15;
constexpr DWORD kAxisUnitsBoxHigh = 63;

using TText = vi_dlg::TRunText;

// Looks the text up by its key in the section above; the fallback is the Czech wording given at
// the call.
TText AxesText(const char* key, const char* fallback) { return vi_dlg::RunText(kAxesSection, key, fallback); }

INT AxesTextWidth(const std::string& text) {
  return vgr::GetTextW2(vgr::DefaultFont(), DWORD(text.size()), text.c_str());
}

// The labels of the value column, in the order of the controls: caption,
// units, decimal places, the six reals; then the side box's.
struct TAxesLabel {
  const char* key;
  const char* text;
  // Index of the hot letter, used when the text found brings none of its own. In "Rozsah od:"
  // index 7 is the "o" of "od".
  std::int32_t hot;
};
// The order is binding: rows 0 to 8 are matched by index with the boxes array in Init, and row 9
// is the label of the side box.
const TAxesLabel kAxesLabels[10] = {
    {"_AxisLabel", "Popis osy:", 0},          {"_AxisUnits", "Jednotky:", 0},
    {"_DecPlaces", "Počet desetinných míst:"_cz, 4}, {"_AxisFrom", "Rozsah od:", 7},
    {"_AxisTo", "Rozsah do:", 7},            {"_AxisLoLimit", "Dolní limit:"_cz, 0},
    {"_AxisHiLimit", "Horní limit:"_cz, 0},  {"_AxisMajor", "Hlavní krok:"_cz, 0},
    {"_AxisMinor", "Vedlejší krok:"_cz, 0},  {"_YAxesPosition", "Umístění os: "_cz, 0},
};

// Entries count from 1 while the list counts from 0, so entry 1 is item 0. No chart axes, entry 0
// or a number past the end gives nullptr, which the callers take as no axis.
vchart::CAxis* AxisAt(CDataViewerChart& chart, INT entry) {
  vlist::CListElem* e = nullptr;
  if (chart.Axes == nullptr || entry < 1 || !vchart::GetListItem(*chart.Axes, DWORD(entry - 1), e)) return nullptr;
  return vchart::AxisOf(e);
}

// The field is zeroed first and at most size - 1 characters are copied, so the text always ends
// with a zero. With a field of 32 and a high of 63, 31 characters go over.
void CopyCut(char* to, std::size_t size, const std::string& from, DWORD high) {
  std::memset(to, 0, size);
  std::strncpy(to, from.c_str(), std::min<std::size_t>(high, size - 1));
}

}  // namespace

// Measures the texts actually shown, so a longer wording from the messages pushes the boxes to the
// right instead of running under them.
INT CYAxesPane::LabelColumnWidth() const {
  INT widest = 0;
  for (const TAxesLabel& l : kAxesLabels) widest = std::max(widest, AxesTextWidth(AxesText(l.key, l.text).Text));
  return widest;
}

// Places the controls from top to bottom, each below the one before. LoadAxis has to come last,
// because it writes into all of them.
void CYAxesPane::Init(const view::TRect& rect, CDataViewerChart* chart) {
  view::CView::Init(rect);
  Chart = chart;
  // The side box.
  const TText side = AxesText(kAxesLabels[9].key, kAxesLabels[9].text);
  const INT sideX = AxesTextWidth(side.Text) + kAxesLabelGap;
  Position.Init(view::TRect{sideX, kAxesMargin, kPositionBoxWidth, kAxesRow}, vcont::CComboBox::kListOnly | 1);
  labels_[9].Init(view::TRect{kAxesMargin, kAxesMargin + kAxesLabelDrop, sideX - kAxesMargin, kAxesRow},
                  side.Text.c_str(), &Position);
  labels_[9].SetHotPos(side.HotPos >= 0 ? side.HotPos : 0);
  Reload();
  // The axis list.
  const INT listY = kAxesMargin + kAxesRow + kAxesMargin;
  const view::TRect list =
      vi_dlg::ScaledRect(kAxesMargin, listY, kAxisListWidth, std::max(0, rect.h - listY - kAxesMargin));
  Axes.Init(list);
  char name[kAxisNameHigh + 1] = {};
  for (vlist::CListElem* e = chart->Axes != nullptr ? chart->Axes->first : nullptr; e != nullptr; e = e->next) {
    vchtool::SetText(name, vchart::AxisOf(e)->Name);
    Axes.AddString(name);
  }
  if (Axes.Count() > 0) Axes.SetSel(0);
  // The pane becomes the receiver only after the first row is selected, so no notice of that
  // selection can reach ReceiveEvent while the boxes are not yet initialised.
  Axes.Receiver = this;
  Register(&Axes);
  // The axis's controls in one column.
  const view::TRect check = vi_dlg::ScaledRect(kControlsX, list.y, kTextBoxWidth, kAxesRow);
  const INT boxX = check.x + LabelColumnWidth() + kAxesMargin;
  INT y = check.y;
  // Moves y below the given control by its real height: a control at 45 that is 18 high puts the
  // next one at 68.
  auto next = [&y](const view::CView& v) { y = v.Rect.y + v.Rect.h + kAxesMargin; };
  Visible.Init(check, AxesText("_AxisVisible", "Zobrazovat").Text.c_str(), true);
  next(Visible);
  // The width left beside the button strip, held between 80 and 200. With boxX at 200, a page 400
  // wide gives 120, and one 300 wide would give 20 and so gets 80.
  const INT textW = std::max(kNumberBoxWidth, std::min(kTextBoxWidth, rect.w - kButtonStrip - boxX));
  Caption.Init(view::TRect{boxX, y, textW, kAxesRow}, kAxisCaptionHigh, "");
  next(Caption);
  Units.Init(view::TRect{boxX, y, textW, kAxesRow}, kAxisUnitsBoxHigh, "");
  next(Units);
  LogScale.Init(view::TRect{check.x, y, check.w, kAxesRow}, AxesText("_LogScale", "Logaritmické měřítko"_cz).Text.c_str());
  next(LogScale);
  Decimals.Init(view::TRect{boxX, y, kNumberBoxWidth, kAxesRow}, 0, 0, 12);
  next(Decimals);
  // lowest() is the most negative double; min() would be the smallest positive one and would shut
  // out zero and negative ranges.
  const double low = std::numeric_limits<double>::lowest(), high = std::numeric_limits<double>::max();
  for (vcont::CRealCountBox& r : Reals) {
    r.Init(view::TRect{boxX, y, kNumberBoxWidth, kAxesRow}, 0.0, low, high, 1.0, kRealPrecision);
    next(r);
  }
  // The six reals stand in the order LoadAxis and StoreAxis use: from, to, low limit, high limit,
  // major step, minor step.
  view::CView* boxes[9] = {&Caption, &Units, &Decimals, &Reals[0], &Reals[1], &Reals[2], &Reals[3], &Reals[4], &Reals[5]};
  for (INT i = 0; i < 9; ++i) {
    const TText t = AxesText(kAxesLabels[i].key, kAxesLabels[i].text);
    labels_[i].Init(view::TRect{check.x, boxes[i]->Rect.y + kAxesLabelDrop, boxX - check.x, kAxesRow},
                    t.Text.c_str(), boxes[i]);
    labels_[i].SetHotPos(t.HotPos >= 0 ? t.HotPos : kAxesLabels[i].hot);
  }
  for (vcont::CSelectableText& l : labels_) Register(&l);
  Register(&Position);
  Register(&Visible);
  Register(&LogScale);
  for (view::CView* v : boxes) Register(v);
  LoadAxis();
}

// The controls are members, not allocated objects, so they are only closed and never deleted. They
// go before the base class's Done.
void CYAxesPane::Done() {
  for (vcont::CRealCountBox& r : Reals) r.Done();
  for (view::CView* v : {static_cast<view::CView*>(&Decimals), static_cast<view::CView*>(&Units),
                         static_cast<view::CView*>(&Caption), static_cast<view::CView*>(&LogScale),
                         static_cast<view::CView*>(&Visible), static_cast<view::CView*>(&Axes),
                         static_cast<view::CView*>(&Position)})
    v->Done();
  for (vcont::CSelectableText& l : labels_) l.Done();
  view::CDBNodeView::Done();
}

// The names of the two sides depend on the chart's orientation. The list is emptied first, so the
// method can be called again after the orientation has changed.
void CYAxesPane::Reload() {
  const bool vertical = Chart->Options.Orientation == vchart::kVertical;
  Position.DeleteAll();
  if (vertical) {
    Position.AddString(AxesText("_paUp", "Nahoře"_cz).Text.c_str());
    Position.AddString(AxesText("_paDown", "Dole").Text.c_str());
  } else {
    Position.AddString(AxesText("_paLeft", "Vlevo").Text.c_str());
    Position.AddString(AxesText("_paRight", "Vpravo").Text.c_str());
  }
  Position.ListUpdated();
  // The chart counts sides from 0 and the box from 1: position 1 selects the second entry, "Dole"
  // or "Vpravo".
  Position.SetSelIndex(INT(Chart->AxisStyle.Position) + 1);
}

// Besides filling the controls this sets Current, the axis that StoreAxis will write to. With
// nothing to load, the texts, the decimal places and the range are emptied.
void CYAxesPane::LoadAxis() {
  Current = Axes.GetSel() + 1;
  vchart::CAxis* a = AxisAt(*Chart, Current);
  if (a != nullptr) {
    Visible.SetChecked(a->Visible != 0);
    LogScale.SetChecked(a->ScaleType == vchart::kScaleLog);
    Caption.SetText(a->Label);
    Units.SetText(a->Units);
    Decimals.SetValue(a->Decimals);
    const double values[6] = {a->RangeFrom, a->RangeTo, a->LowLimit, a->HighLimit, a->MajorIncrement, a->MinorIncrement};
    for (INT i = 0; i < 6; ++i) Reals[i].SetValue(values[i]);
  } else {
    Caption.SetText("");
    Units.SetText("");
    Decimals.SetValue(0);
    Reals[0].SetValue(0);
    Reals[1].SetValue(0);
  }
  InvalidateView();
}

// Writes to Current and not to the list's selection, which may already have moved on to another
// axis. Without such an axis only the side is stored.
void CYAxesPane::StoreAxis() {
  if (vchart::CAxis* a = AxisAt(*Chart, Current)) {
    a->Visible = Visible.Checked() ? 1 : 0;
    a->ScaleType = LogScale.Checked() ? vchart::kScaleLog : vchart::kScaleLinear;
    CopyCut(a->Label, sizeof a->Label, Caption.Text(), kAxisCaptionHigh);
    CopyCut(a->Units, sizeof a->Units, Units.Text(), kAxisUnitsHigh);
    a->Decimals = Decimals.GetValue();
    double* fields[6] = {&a->RangeFrom, &a->RangeTo, &a->LowLimit, &a->HighLimit, &a->MajorIncrement, &a->MinorIncrement};
    for (INT i = 0; i < 6; ++i) *fields[i] = Reals[i].GetValue();
  }
  // An empty selection keeps the chart's side; subtracting 1 from 0 would otherwise wrap round to
  // a huge DWORD.
  if (Position.GetSelIndex() > 0) Chart->AxisStyle.Position = DWORD(Position.GetSelIndex() - 1);
}

void CYAxesPane::ReceiveEvent(vcore::TEvent* event) {
  if ((event->Kind & vcore::evAnyCommand) != 0 && event->Data == &Axes && event->Code == vcont::ncSelectionMoved) {
    // Storing has to precede loading. When the selection moves from the first axis to the second,
    // Current is still 1, so the edits go to the first axis; LoadAxis then sets 2 and fills the
    // controls. The other way round the edits would be lost.
    StoreAxis();
    LoadAxis();
  }
  view::CDBNodeView::ReceiveEvent(event);
}

void CYAxesDialog::Init(const view::TRect& rect, CDataViewerChart* chart) {
  (void)rect;
  // The dialog's size comes from its own constants; the rectangle passed in is ignored.
  Build(chart, kYAxesDialogWidth, kYAxesDialogHeight, "_YAxes", "Osy");
  // Starts on the first axis and reloads the controls, so that they and Current agree with the
  // selection.
  if (Page.Axes.Count() > 0) Page.Axes.SetSel(0);
  Page.LoadAxis();
}

bool ExecYAxesDialog(view::CNodeView* owner, CDataViewerChart* chart, const view::TRect& anchor) {
  return ExecPageDialog<CYAxesDialog>(owner, chart, anchor);
}

}  // namespace vi_deview
