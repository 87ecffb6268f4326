// The time-axis pane and the dialog "Časová osa" (vi_cdeview/timeaxis.h).
#include "vi_cdeview/timeaxis.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "qk/cp1250.h"
#include "utilkit/rect.h"
#include "vchart/timeaxis.h"
#include "vchtool/chtool.h"
#include "vchtool/duration.h"
#include "vchtool/settings.h"
#include "vi_cdeview/form.h"
#include "vi_dlg/texts.h"
#include "views/vgr.h"
#include "views/vscreen.h"

namespace vi_cdeview {

namespace {

// Edits a chart's time axis in a pane and in the modal dialog around it. The pane's Init copies
// the chart's settings into the controls and Apply writes them back, so a cancelled dialog has
// nothing to undo. ExecTimeAxisDialog drives the cycle of Init, placing, modal run and Done, and
// the dialog's Exec calls Apply while the controls still exist. Form3D, set in the pane's Init,
// decides which controls are built; the later methods test it before they touch the content group
// or the side boxes.
constexpr char kAxisViewerSection[] = "data_viewer";
constexpr INT kAxisMargin = 5;
constexpr INT kAxisGroupExtra = 10;
constexpr INT kAxisCheckMark = 20;
constexpr INT kAxisControlGap = 15;
constexpr INT kAxisControlWidth = 200;
constexpr INT kAxisControlHeight = 20;
constexpr INT kAxisLabelDrop = 2;
constexpr DWORD kAxisLabelHigh = 63;
constexpr DWORD kAxisStoredLabelHigh = 127;
constexpr DWORD kAxisContentBits = vchart::kTimeContentTime | vchart::kTimeContentDate | vchart::kTimeContentStamp;
// The time zone keywords, as the description writes them.
constexpr const char* kZoneWords[2] = {"locale", "utc"};
// The rows beside the label column: label, length, step count, time zone,
// side, beginning; the 3D form has the first four.
constexpr INT kAxisRows = 6;
constexpr INT kAxisRows3D = 4;
// The rows whose captions the 3D form measures for its label column.
constexpr INT kAxisMeasuredRows3D = 3;
// The hot-key positions of the row captions when the message file gives none.
constexpr std::int32_t kAxisHotDefaults[kAxisRows] = {0, 0, 3, 2, 0, 4};

using vi_dlg::ScaledRect;
using TText = vi_dlg::TRunText;

TText AxisText(const char* key, const char* fallback) { return vi_dlg::RunText(kAxisViewerSection, key, fallback); }

// The row number is also the index into labels_, kAxisHotDefaults and the controls arrays of Init
// and Done, so a moved or added row has to change in all of them.
TText AxisRowText(INT row) {
  switch (row) {
    case 0: return AxisText("_AxisLabel", "Popis osy:");
    case 1: return AxisText("_TimeStep", "Délka osy: "_cz);
    case 2: return AxisText("_TimeStepCount", "Počet kroků: "_cz);
    case 3: return AxisText("_TimeZone", "Časová zóna: "_cz);
    case 4: return AxisText("_XAxisPosition", "Umístění osy: "_cz);
    default: return AxisText("_BeginAxis", "Počátek osy: "_cz);
  }
}

INT AxisTextWidth(const std::string& text) {
  return vgr::GetTextW2(vgr::DefaultFont(), DWORD(text.size()), text.c_str());
}

// The lines of the side boxes by orientation: position 0 and 1, then
// beginning 0 and 1.
struct TSideTexts {
  TText position[2];
  TText begin[2];
};

// The chart stores the side and the beginning as indexes into these pairs, so one stored value
// reads differently by orientation: beginning 1 is "Dole" on a vertical chart and "Vpravo" on a
// horizontal one.
TSideTexts SideTexts(bool vertical) {
  TSideTexts t;
  if (vertical) {
    t.position[0] = AxisText("_paLeft", "Vlevo");
    t.position[1] = AxisText("_paRight", "Vpravo");
    t.begin[0] = AxisText("_baUp", "Nahoře"_cz);
    t.begin[1] = AxisText("_baDown", "Dole");
  } else {
    t.position[0] = AxisText("_paDown", "Dole");
    t.position[1] = AxisText("_paUp", "Nahoře"_cz);
    t.begin[0] = AxisText("_baLeft", "Vlevo");
    t.begin[1] = AxisText("_baRight", "Vpravo");
  }
  return t;
}

}  // namespace

// The widest text sets the column. The units caption counts too although no row here shows it,
// while the 3D form leaves its time zone caption out. The result is a measured text width, so Init
// adds it without scaling it.
INT CTimeAxisPane::MeasureLabels() const {
  INT column = AxisTextWidth(AxisText("_AxisUnits", "Jednotky:").Text);
  const INT measured = Form3D ? kAxisMeasuredRows3D : kAxisRows;
  for (INT i = 0; i < measured; ++i) column = std::max(column, AxisTextWidth(AxisRowText(i).Text));
  return column;
}

// Lays out from left to right: the content group (2D form), the label column, then the controls.
// Chart is kept as a pointer, so the chart must outlive the pane's use.
void CTimeAxisPane::Init(const view::TRect& rect, vchart::CChart* chart) {
  view::CView::Init(rect);
  Chart = chart;
  Form3D = Is3DViewerForm();
  vchart::CTimeAxis& axis = chart->TimeAxis;
  const view::TRect place = ScaledRect(kAxisMargin, kAxisMargin, 0, 0);
  INT labelX = place.x;
  if (!Form3D) {
    // The content group: a check box per part of the time stamp.
    const TText caption = AxisText("_ContentXAxis", "Popiska");
    const TText checks[3] = {AxisText("_coTime", "Čas"_cz), AxisText("_coDate", "Datum"),
                             AxisText("_coTimeStamp", "Časové značky"_cz)};
    INT widest = AxisTextWidth(caption.Text);
    for (const TText& c : checks) widest = std::max(widest, AxisTextWidth(c.Text));
    // The check mark and the spare width are added before scaling: 20 + 10 = 30 units, which then
    // join the measured text width.
    INT groupExtra = kAxisCheckMark + kAxisGroupExtra, unused = 0;
    utilkit::ScaleToDisplay(groupExtra, unused);
    const INT groupW = widest + groupExtra;
    Content.Init(view::TRect{place.x, place.y, groupW, 0}, caption.Text.c_str());
    Content.SetHotPos(caption.HotPos >= 0 ? caption.HotPos : 1);
    for (const TText& c : checks) Content.AddCheckBox(kAxisLabelHigh, c.Text.c_str(), 0);
    // The mask keeps other bits of the content word out of the group; Apply merges them back.
    Content.SetValue(axis.Content & kAxisContentBits);
    Register(&Content);
    labelX = Content.Rect.x + Content.Rect.w + place.x;
  }

  // The label column and the controls beside it.
  const INT rows = Form3D ? kAxisRows3D : kAxisRows;
  const INT column = MeasureLabels();
  INT controlGap = kAxisControlGap, gap = kAxisMargin;
  utilkit::ScaleToDisplay(controlGap, gap);
  const INT controlX = labelX + column + controlGap;
  const view::TRect size = ScaledRect(0, kAxisLabelDrop, kAxisControlWidth, kAxisControlHeight);
  INT y = place.y;
  // The 3D form stops after four entries, so Position and Begin stay uninitialised there and must
  // not be used.
  view::CView* controls[kAxisRows] = {&Label, &Duration, &GridCount, &Zone, &Position, &Begin};
  for (INT i = 0; i < rows; ++i) {
    const view::TRect at{controlX, y, size.w, size.h};
    switch (i) {
      case 0: {
        char text[kAxisLabelHigh + 1] = {};
        vchtool::SetText(text, axis.Label);
        Label.Init(at, kAxisLabelHigh, text);
        break;
      }
      case 1: {
        char text[vi_dlg::kDurationHigh + 1] = {}, fallback[vi_dlg::kDurationHigh + 1] = {};
        vchtool::FormatDuration(axis.Interval, vi_dlg::kDurationHigh, text);
        vchtool::FormatDuration(kDefaultWindowSeconds, vi_dlg::kDurationHigh, fallback);
        Duration.Init(this, at, AxisText("_eptTimeAxis", "Délka časové osy"_cz).Text.c_str(), text, fallback);
        break;
      }
      // The lower limit of 1 keeps the step count from becoming zero or negative.
      case 2: GridCount.Init(at, axis.GridCount, 1, std::numeric_limits<std::int32_t>::max()); break;
      case 3:
        Zone.Init(at, vcont::CComboBox::kListOnly | 1);
        for (const char* word : kZoneWords) Zone.AddString(word);
        Zone.ListUpdated();
        // List selections count from 1 and 0 means none, hence the added one: time zone 0 selects
        // entry 1, "locale", and 1 selects entry 2, "utc".
        Zone.SetSelIndex(INT(chart->TimeZone) + 1);
        break;
      case 4: Position.Init(at, vcont::CComboBox::kListOnly | 1); break;
      default: Begin.Init(at, vcont::CComboBox::kListOnly | 1); break;
    }
    const TText caption = AxisRowText(i);
    // size.y is the scaled label drop, which sets the caption slightly lower than the top of its
    // control.
    labels_[i].Init(view::TRect{labelX, y + size.y, column, size.h}, caption.Text.c_str(), controls[i]);
    // A negative HotPos means that the text names no hot key; position 0 is valid, so the test is
    // for >= 0.
    labels_[i].SetHotPos(caption.HotPos >= 0 ? caption.HotPos : kAxisHotDefaults[i]);
    Register(&labels_[i]);
    Register(controls[i]);
    // The step uses the height the control has after its Init, not the requested size.h, so a
    // control that sets its own height does not overlap the next row.
    y += controls[i]->Rect.h + gap;
  }
  RefillPositions();
  // The pane reaches the lowest control.
  const view::TRect& last = controls[rows - 1]->Rect;
  INT bottom = last.y + last.h;
  if (!Form3D) bottom = std::max(bottom, Content.Rect.y + Content.Rect.h);
  // The pane grows to fit but does not shrink here; a taller rectangle given by the caller stays.
  if (bottom > Rect.h) NewRect(view::TRect{Rect.x, Rect.y, Rect.w, bottom});
}

// Rebuilds both lists for the chart's present orientation and selects the values stored in the
// chart, so a choice not yet applied is lost. Needed again whenever the orientation changes.
void CTimeAxisPane::RefillPositions() {
  if (Form3D) return;
  const TSideTexts t = SideTexts(Chart->Options.Orientation == vchart::kVertical);
  Position.DeleteAll();
  Begin.DeleteAll();
  for (const TText& s : t.position) Position.AddString(s.Text.c_str());
  for (const TText& s : t.begin) Begin.AddString(s.Text.c_str());
  Position.ListUpdated();
  Begin.ListUpdated();
  Position.SetSelIndex(INT(Chart->TimeAxis.Position) + 1);
  Begin.SetSelIndex(INT(Chart->TimeAxis.Begin) + 1);
}

void CTimeAxisPane::Apply() {
  vchart::CTimeAxis& axis = Chart->TimeAxis;
  // Replaces the three content bits and keeps the rest of the word.
  if (!Form3D) axis.Content = (axis.Content & ~kAxisContentBits) | (Content.GetValue() & kAxisContentBits);
  const std::string label = Label.Text();
  // strncpy writes no terminator when the text fills the limit, so the zeros written first have to
  // end the label.
  std::memset(axis.Label, 0, sizeof axis.Label);
  std::strncpy(axis.Label, label.c_str(), kAxisStoredLabelHigh);
  char text[vi_dlg::kDurationHigh + 1] = {};
  Duration.GetText(vi_dlg::kDurationHigh, text);
  // Starting from the default length leaves a usable interval even if the conversion does not set
  // the variable.
  double seconds = kDefaultWindowSeconds;
  vchtool::TextToDuration(text, kDefaultWindowSeconds, seconds);
  axis.Interval = seconds;
  axis.GridCount = GridCount.GetValue();
  // Selection 0 means no entry is chosen; subtracting one from it would wrap to a huge DWORD, so
  // the chart keeps its old value instead.
  if (Zone.GetSelIndex() > 0) Chart->TimeZone = DWORD(Zone.GetSelIndex() - 1);
  if (Form3D) return;
  if (Position.GetSelIndex() > 0) axis.Position = DWORD(Position.GetSelIndex() - 1);
  if (Begin.GetSelIndex() > 0) axis.Begin = DWORD(Begin.GetSelIndex() - 1);
}

// Takes down what Init built, labels before the controls they point to, and the base last. Form3D
// must still hold its value from Init, or controls that were never initialised would be closed.
void CTimeAxisPane::Done() {
  const INT rows = Form3D ? kAxisRows3D : kAxisRows;
  view::CView* controls[kAxisRows] = {&Label, &Duration, &GridCount, &Zone, &Position, &Begin};
  for (INT i = rows - 1; i >= 0; --i) labels_[i].Done();
  for (INT i = rows - 1; i >= 0; --i) controls[i]->Done();
  if (!Form3D) Content.Done();
  view::CDBNodeView::Done();
}

// The pane comes before the window because the dialog's width follows from the measured captions.
// Its first width of 0 is a placeholder.
void CTimeAxisDialog::Init(INT x, INT y, vchart::CChart* chart) {
  Pane.Init(ScaledRect(0, 0, 0, Is3DViewerForm() ? kTimeAxisPaneHeight3D : kTimeAxisPaneHeight), chart);
  INT strip = kTimeAxisButtonStrip, unused = 0;
  utilkit::ScaleToDisplay(strip, unused);
  // Every control of the column is as wide: the label box's right edge is
  // the column's.
  const INT contentRight = Pane.Label.Rect.x + Pane.Label.Rect.w;
  // The strip to the right of the controls is room for the answer buttons, which are placed by the
  // pane's final width.
  Pane.NewRect(view::TRect{0, 0, contentRight + strip, Pane.Rect.h});
  INT w = Pane.Rect.w, h = Pane.Rect.h;
  // Turns the wanted client size into an outer window size; FitClientSize then corrects the
  // created window against the pane's size.
  vcore::AdjustWindowSize(w, h, true, false, false);
  const TText title = AxisText("_TimeAxis", "Časová osa"_cz);
  vwin::CWindow::Init(view::TRect{x, y, w, h}, kTimeAxisStyle, title.Text.c_str());
  vi_dlg::FitClientSize(*this, Pane.Rect.w, Pane.Rect.h);
  Register(&Pane);
  vi_dlg::InitAnswerButtons(OK, Cancel, Pane.Rect.w);
  Pane.Register(&OK);
  Pane.Register(&Cancel);
}

// The buttons are registered in the pane, so they are closed before it, and the window last.
void CTimeAxisDialog::Done() {
  OK.Done();
  Cancel.Done();
  Pane.Done();
  vwin::CWindow::Done();
}

// The 3D form has no side boxes to ask, so the test of Form3D must come before their Dropped
// calls.
bool CTimeAxisDialog::ListDown() const {
  return Pane.Zone.Dropped() || (!Pane.Form3D && (Pane.Position.Dropped() || Pane.Begin.Dropped()));
}

void CTimeAxisDialog::BeforeExec() {
  // The title on the desktop once the dialog is there; the keys in the
  // name box.
  SetWinTitle(std::string(WinTitle()).c_str());
  Pane.Select();
  Pane.Label.Select();
}

// Any answer other than OK leaves the chart unchanged.
std::uint32_t CTimeAxisDialog::Exec() {
  const std::uint32_t answer = vi_dlg::CAnswerWindow::Exec();
  if (answer == vcore::cmOK) Pane.Apply();
  return answer;
}

// Returns true when the dialog ended with OK, even if no value was altered; a missing chart or
// owner gives false. Without an owner the background view runs the dialog.
bool ExecTimeAxisDialog(view::CNodeView* owner, vchart::CChart* chart, INT x, INT y, INT width, INT height) {
  (void)height;
  if (owner == nullptr) owner = view::PBackground;
  if (owner == nullptr || chart == nullptr) return false;
  CTimeAxisDialog dialog;
  // The dialog's size is known after Init, so it is built at 0, 0 and moved once PlaceRectOnScreen
  // has found its place.
  dialog.Init(0, 0, chart);
  view::TRect at;
  vi_dlg::PlaceRectOnScreen(at, x, y, width, dialog.Rect.w, dialog.Rect.h);
  dialog.MoveView(at.x, at.y);
  const bool ok = owner->RunModal(&dialog, view::rmAsIs) == vcore::cmOK;
  dialog.Done();
  return ok;
}

}  // namespace vi_cdeview
