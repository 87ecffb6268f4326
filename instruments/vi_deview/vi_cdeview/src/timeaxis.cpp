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
#include "vi_dlg/texts.h"
#include "views/vgr.h"
#include "views/vscreen.h"

namespace vi_cdeview {

namespace {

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

using vi_dlg::ScaledRect;
using TText = vi_dlg::TRunText;

TText AxisText(const char* key, const char* fallback) { return vi_dlg::RunText(kAxisViewerSection, key, fallback); }

INT AxisTextWidth(const std::string& text) {
  return vgr::GetTextW2(vgr::DefaultFont(), DWORD(text.size()), text.c_str());
}

// The lines of the side boxes by orientation: position 0 and 1, then
// beginning 0 and 1.
struct TSideTexts {
  TText position[2];
  TText begin[2];
};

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

void CTimeAxisPane::Init(const view::TRect& rect, vchart::CChart* chart) {
  view::CView::Init(rect);
  Chart = chart;
  vchart::CTimeAxis& axis = chart->TimeAxis;
  const view::TRect place = ScaledRect(kAxisMargin, kAxisMargin, 0, 0);
  // The content group: a check box per part of the time stamp.
  const TText caption = AxisText("_ContentXAxis", "Popiska");
  const TText checks[3] = {AxisText("_coTime", "Čas"_cz), AxisText("_coDate", "Datum"),
                           AxisText("_coTimeStamp", "Časové značky"_cz)};
  INT widest = AxisTextWidth(caption.Text);
  for (const TText& c : checks) widest = std::max(widest, AxisTextWidth(c.Text));
  INT groupExtra = kAxisCheckMark + kAxisGroupExtra, unused = 0;
  utilkit::ScaleToDisplay(groupExtra, unused);
  const INT groupW = widest + groupExtra;
  Content.Init(view::TRect{place.x, place.y, groupW, 0}, caption.Text.c_str());
  Content.SetHotPos(caption.HotPos >= 0 ? caption.HotPos : 1);
  for (const TText& c : checks) Content.AddCheckBox(kAxisLabelHigh, c.Text.c_str(), 0);
  Content.SetValue(axis.Content & kAxisContentBits);
  Register(&Content);

  // The label column and the controls beside it.
  const TText texts[6] = {AxisText("_AxisLabel", "Popis osy:"), AxisText("_TimeStep", "Délka osy: "_cz),
                          AxisText("_TimeStepCount", "Počet kroků: "_cz),
                          AxisText("_TimeZone", "Časová zóna: "_cz), AxisText("_XAxisPosition", "Umístění osy: "_cz),
                          AxisText("_BeginAxis", "Počátek osy: "_cz)};
  static const std::int32_t hotDefaults[6] = {0, 0, 3, 2, 0, 4};
  INT column = AxisTextWidth(AxisText("_AxisUnits", "Jednotky:").Text);
  for (const TText& t : texts) column = std::max(column, AxisTextWidth(t.Text));
  const INT labelX = Content.Rect.x + Content.Rect.w + place.x;
  INT controlGap = kAxisControlGap, gap = kAxisMargin;
  utilkit::ScaleToDisplay(controlGap, gap);
  const INT controlX = labelX + column + controlGap;
  const view::TRect size = ScaledRect(0, kAxisLabelDrop, kAxisControlWidth, kAxisControlHeight);
  INT y = place.y;
  view::CView* controls[6] = {&Label, &Duration, &GridCount, &Zone, &Position, &Begin};
  for (INT i = 0; i < 6; ++i) {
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
      case 2: GridCount.Init(at, axis.GridCount, 1, std::numeric_limits<std::int32_t>::max()); break;
      case 3:
        Zone.Init(at, vcont::CComboBox::kListOnly | 1);
        for (const char* word : kZoneWords) Zone.AddString(word);
        Zone.ListUpdated();
        Zone.SetSelIndex(INT(chart->TimeZone) + 1);
        break;
      case 4: Position.Init(at, vcont::CComboBox::kListOnly | 1); break;
      default: Begin.Init(at, vcont::CComboBox::kListOnly | 1); break;
    }
    labels_[i].Init(view::TRect{labelX, y + size.y, column, size.h}, texts[i].Text.c_str(), controls[i]);
    labels_[i].SetHotPos(texts[i].HotPos >= 0 ? texts[i].HotPos : hotDefaults[i]);
    Register(&labels_[i]);
    Register(controls[i]);
    y += controls[i]->Rect.h + gap;
  }
  RefillPositions();
  // The pane reaches the lowest control.
  const INT bottom = std::max(Begin.Rect.y + Begin.Rect.h, Content.Rect.y + Content.Rect.h);
  if (bottom > Rect.h) NewRect(view::TRect{Rect.x, Rect.y, Rect.w, bottom});
}

void CTimeAxisPane::RefillPositions() {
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
  axis.Content = (axis.Content & ~kAxisContentBits) | (Content.GetValue() & kAxisContentBits);
  const std::string label = Label.Text();
  std::memset(axis.Label, 0, sizeof axis.Label);
  std::strncpy(axis.Label, label.c_str(), kAxisStoredLabelHigh);
  char text[vi_dlg::kDurationHigh + 1] = {};
  Duration.GetText(vi_dlg::kDurationHigh, text);
  double seconds = kDefaultWindowSeconds;
  vchtool::TextToDuration(text, kDefaultWindowSeconds, seconds);
  axis.Interval = seconds;
  axis.GridCount = GridCount.GetValue();
  if (Zone.GetSelIndex() > 0) Chart->TimeZone = DWORD(Zone.GetSelIndex() - 1);
  if (Position.GetSelIndex() > 0) axis.Position = DWORD(Position.GetSelIndex() - 1);
  if (Begin.GetSelIndex() > 0) axis.Begin = DWORD(Begin.GetSelIndex() - 1);
}

void CTimeAxisPane::Done() {
  for (INT i = 5; i >= 0; --i) labels_[i].Done();
  for (view::CView* v : {static_cast<view::CView*>(&Begin), static_cast<view::CView*>(&Position),
                         static_cast<view::CView*>(&Zone), static_cast<view::CView*>(&GridCount),
                         static_cast<view::CView*>(&Duration), static_cast<view::CView*>(&Label),
                         static_cast<view::CView*>(&Content)})
    v->Done();
  view::CDBNodeView::Done();
}

void CTimeAxisDialog::Init(INT x, INT y, vchart::CChart* chart) {
  Pane.Init(ScaledRect(0, 0, 0, kTimeAxisPaneHeight), chart);
  INT strip = kTimeAxisButtonStrip, unused = 0;
  utilkit::ScaleToDisplay(strip, unused);
  const INT contentRight = Pane.Begin.Rect.x + Pane.Begin.Rect.w;
  Pane.NewRect(view::TRect{0, 0, contentRight + strip, Pane.Rect.h});
  INT w = Pane.Rect.w, h = Pane.Rect.h;
  vcore::AdjustWindowSize(w, h, true, false, false);
  const TText title = AxisText("_TimeAxis", "Časová osa"_cz);
  vwin::CWindow::Init(view::TRect{x, y, w, h}, kTimeAxisStyle, title.Text.c_str());
  vi_dlg::FitClientSize(*this, Pane.Rect.w, Pane.Rect.h);
  Register(&Pane);
  vi_dlg::InitAnswerButtons(OK, Cancel, Pane.Rect.w);
  Pane.Register(&OK);
  Pane.Register(&Cancel);
}

void CTimeAxisDialog::Done() {
  OK.Done();
  Cancel.Done();
  Pane.Done();
  vwin::CWindow::Done();
}

bool CTimeAxisDialog::ListDown() const { return Pane.Zone.Dropped() || Pane.Position.Dropped() || Pane.Begin.Dropped(); }

void CTimeAxisDialog::BeforeExec() {
  // The title on the desktop once the dialog is there; the keys in the
  // name box.
  SetWinTitle(std::string(WinTitle()).c_str());
  Pane.Select();
  Pane.Label.Select();
}

std::uint32_t CTimeAxisDialog::Exec() {
  const std::uint32_t answer = vi_dlg::CAnswerWindow::Exec();
  if (answer == vcore::cmOK) Pane.Apply();
  return answer;
}

bool ExecTimeAxisDialog(view::CNodeView* owner, vchart::CChart* chart, INT x, INT y, INT width, INT height) {
  (void)height;
  if (owner == nullptr) owner = view::PBackground;
  if (owner == nullptr || chart == nullptr) return false;
  CTimeAxisDialog dialog;
  dialog.Init(0, 0, chart);
  view::TRect at;
  vi_dlg::PlaceRectOnScreen(at, x, y, width, dialog.Rect.w, dialog.Rect.h);
  dialog.MoveView(at.x, at.y);
  const bool ok = owner->RunModal(&dialog, view::rmAsIs) == vcore::cmOK;
  dialog.Done();
  return ok;
}

}  // namespace vi_cdeview
