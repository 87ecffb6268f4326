// The values at the cursor: the series mark, the tooltip's texts, size and
// paint, the values view's entries, measures and paint, the values window
// with its scroller and its close command.
#include "vchart/values.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "qk/cp1250.h"
#include "rtbase/str.h"
#include "vchart/commands.h"
#include "vchart/timeaxisview.h"
#include "vchtool/chtool.h"
#include "views/vcore.h"
#include "views/vfontenum.h"
#include "views/vgr.h"
#include "views/vscreen.h"

namespace vchart {

namespace {

// The High constants are the highest index of a text buffer, so an array for one of them has High
// + 1 bytes, the last for the terminator.
constexpr DWORD kTipHigh = 63;
constexpr DWORD kEntryTextHigh = 127;
constexpr DWORD kEntryValueHigh = 31;
constexpr DWORD kSampleHigh = 79;
constexpr INT kValuesFrame = 2;
constexpr INT kValuesStep = 8;
constexpr INT kNominalSide = 200;
constexpr std::uint32_t kValuesJustify = vgr::tjLeft | vgr::tjTop;
constexpr std::uint32_t kValuesContext = view::gckText;
constexpr vgr::TColor kValuesBlack = 0x000000;
constexpr char kNoValue[] = "-----";
const char* const kDatePrefix = "Datum: ";
const char* const kTimePrefix = "Čas: "_cz;
const char* const kValuePrefix = "Hodnota: ";
const char* const kSeriesPrefix = "Průběh: "_cz;
const char* const kWindowTitle = "Hodnoty";

// Appends src to a text of capacity high + 1.
void Append(char* text, DWORD high, const char* src) { rtbase::StrAppendCut(text, std::size_t(high) + 1, src, high); }

INT TextW(vgr::HFONT font, const char* text) { return vgr::GetTextW(font, vchtool::kTextHigh, text); }

// "prefix" and the date or time of the values window, no date part for -1.
void CursorLine(const CChart& chart, const char* prefix, double date, bool isDate, DWORD high, char* text) {
  text[0] = 0;
  Append(text, high, prefix);
  if (date == -1.0) return;
  char part[128];
  ChartTimeText(chart, isDate ? chart.ValuesWindow.DateMask : chart.ValuesWindow.TimeMask, date, isDate,
                sizeof part - 1, part);
  Append(text, high, part);
}

// Shared by the tooltip and the values view. PaintSeriesMark and the rules change the ink and
// paper colours afterwards, so code that needs these colours later must set them again.
void SetInk(const TValuesWindow& v) {
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCInkStyle(vgr::isSolid);
  vgr::SetGCInkColor(v.FrameColor);
  vgr::SetGCTextColor(v.TextColor);
  vgr::SetGCPaperColor(v.PaperColor);
  vgr::SetGCPaperFColor(v.PaperColor);
}

INT Ascent(vgr::HFONT font) {
  vgr::TFontParams p;
  vgr::GetFontParams(font, p);
  return p.Ascent;
}

// The axes the values are grouped by: the chart's list, or its main axis
// when the list is empty.
std::vector<CAxis*> GroupAxes(const CChart& chart) {
  std::vector<CAxis*> axes;
  if (chart.Axes != nullptr)
    for (vlist::CListElem* e = chart.Axes->first; e != nullptr; e = e->next) axes.push_back(AxisOf(e));
  if (axes.empty() && chart.MainAxis != nullptr) axes.push_back(chart.MainAxis);
  // Still empty when the chart has neither listed axes nor a main axis; BuildEntries then makes
  // just the date and time entries.
  return axes;
}

void Caption(const CChart& chart, const CAxis* axis, DWORD high, char* text) {
  // Cleared first, so a chart without an axis list gives an empty caption; the heading of a lone
  // main axis is then blank.
  text[0] = 0;
  if (chart.Axes != nullptr) chart.Axes->CaptionOf(axis, high, text);
}

}  // namespace

// A triangle pointing right, 9 wide and 10 high, with its left edge at x and its tip level with y:
// for x 4 and y 20 the corners are (4,15), (4,25) and (13,20). The exact state fills it with the
// series colour in black ink, the merged state adds a smaller filled triangle inside the coloured
// outline, and other states leave the outline alone. The ink stays changed on return.
void PaintSeriesMark(INT x, INT y, INT cursorState, vgr::TColor colour) {
  const std::int32_t xs[] = {x, x, x + 9}, ys[] = {y - 5, y + 5, y};
  vgr::SetGCInkStyle(vgr::isSolid);
  if (cursorState == kCursorExact) {
    vgr::SetGCInkColor(kValuesBlack);
    vgr::SetGCPaperColor(colour);
    vgr::SetGCPaperFColor(colour);
    vgr::PolygonFill(3, 0, xs, 0, ys, false);
    return;
  }
  vgr::SetGCInkColor(colour);
  vgr::Line(x, y - 5, x, y + 5);
  vgr::Line(x, y - 5, x + 9, y);
  vgr::Line(x, y + 5, x + 9, y);
  if (cursorState == kCursorMerged) {
    const std::int32_t ix[] = {x + 4, x + 4, x + 9}, iy[] = {y - 3, y + 3, y};
    vgr::SetGCPaperColor(colour);
    vgr::SetGCPaperFColor(colour);
    vgr::PolygonFill(3, 0, ix, 0, iy, false);
  }
}

void FormatCursorValue(const CChart& chart, const CSeries& series, DWORD high, char* text) {
  // One byte longer than the series' own array, so a mask that fills that array completely still
  // ends with a terminator here.
  char mask[sizeof series.Mask + 1] = {};
  vchtool::SetText(mask, series.Mask);
  // An empty mask is passed on as null, that is, as no picture at all; the decimals of the values
  // window go along in both cases.
  vchtool::FormatRealPicture(mask[0] != 0 ? mask : nullptr, series.CursorValue, chart.ValuesWindow.Decimals, high,
                             text);
}

// --- The cursor tooltip ---------------------------------------------------------------------

CCursorTip::CCursorTip() { MakeOwnContext(kValuesContext); }

void CCursorTip::BuildTexts(double date) {
  // An empty ValueLine marks a tip without a value: Update returns false on it and PaintView stops
  // after the frame. It is cleared before the early return, while the other lines keep what they
  // held.
  ValueLine[0] = 0;
  if (Chart == nullptr || Series == nullptr || Series->CursorState == kCursorNone) return;
  CursorLine(*Chart, kDatePrefix, date, true, kTipHigh, DateLine);
  CursorLine(*Chart, kTimePrefix, date, false, kTipHigh, TimeLine);
  Caption(*Chart, Series->YAxis, kTipHigh, AxisLine);
  vchtool::SetText(SeriesText, Series->Description);
  // Painting uses this copy, so a change of the series' colour reaches the tip only when the texts
  // are built again.
  Colour = vgr::TColor(Series->Color);
  char value[kTipHigh + 1] = {};
  FormatCursorValue(*Chart, *Series, kTipHigh, value);
  Append(ValueLine, kTipHigh, kValuePrefix);
  Append(ValueLine, kTipHigh, value);
  // With the value text 12.5 and the units bar the line reads "Hodnota: 12.5 bar"; whatever goes
  // past 63 characters is cut by Append.
  if (Series->YAxis != nullptr && Series->YAxis->Units[0] != 0) {
    char units[sizeof Series->YAxis->Units + 1] = {};
    vchtool::SetText(units, Series->YAxis->Units);
    Append(ValueLine, kTipHigh, " ");
    Append(ValueLine, kTipHigh, units);
  }
}

// Five lines of text with a margin of 8 above and below: a font 14 deep gives a height of 86. The
// extra 16 in the series line is the room for the mark. With a prefix 40 wide and a series text
// 100 wide, PaintView starts that text at 64 and ends it at 164, and the width of 172 leaves 8 on
// the right. A change of the offsets there must be repeated here.
void CCursorTip::Size(INT& w, INT& h) const {
  const vgr::HFONT font = Chart != nullptr ? Chart->ValuesWindow.Font : nullptr;
  const INT th = vgr::GetTextD(font);
  h = 5 * th + 16;
  w = std::max({TextW(font, DateLine), TextW(font, TimeLine), TextW(font, AxisLine), TextW(font, ValueLine),
                TextW(font, SeriesText) + TextW(font, kSeriesPrefix) + 16}) +
      16;
}

// Only the corner of the rectangle counts; the size comes from the texts. They must therefore be
// built before Size, and the chart and series stored before both.
void CCursorTip::Init(const view::TRect& rect, CChart* chart, CSeries* series, double date) {
  Chart = chart;
  Series = series;
  BuildTexts(date);
  INT w = 0, h = 0;
  Size(w, h);
  view::CView::Init(view::TRect{rect.x, rect.y, w, h});
}

bool CCursorTip::Update(const view::TRect& rect, CSeries* series, double date) {
  // The same series at the same x counts as unchanged, and neither the date nor y is compared, so
  // the texts and place stay. False also comes back after a rebuild that leaves no value line.
  if (series == Series && rect.x == Rect.x) return false;
  Series = series;
  BuildTexts(date);
  INT w = 0, h = 0;
  Size(w, h);
  NewRect(view::TRect{rect.x, rect.y, w, h});
  return ValueLine[0] != 0;
}

void CCursorTip::PaintView() {
  if (Chart == nullptr) return;
  const TValuesWindow& v = Chart->ValuesWindow;
  SetInk(v);
  vgr::FrameFill(0, 0, Rect.w, Rect.h, kValuesFrame);
  if (ValueLine[0] == 0) return;
  vgr::SetGCFont(v.Font);
  vgr::SetGCTextJustify(kValuesJustify);
  const INT th = vgr::GetTextD(v.Font);
  vgr::OutTextXY(8, 8, kTipHigh, DateLine);
  vgr::OutTextXY(8, 8 + th, kTipHigh, TimeLine);
  vgr::OutTextXY(8, 8 + 2 * th, kTipHigh, AxisLine);
  const INT y = 8 + 3 * th;
  vgr::OutTextXY(8, y, kTipHigh, kSeriesPrefix);
  const INT x2 = TextW(v.Font, kSeriesPrefix) + 12;
  // The mark is centred 4 above the baseline: an ascent of 12 puts it from 3 to 13 below the top
  // of the line. Its state is read from the series at paint time, not from the built texts.
  PaintSeriesMark(x2, y + Ascent(v.Font) - 4, Series != nullptr ? Series->CursorState : kCursorNone, Colour);
  vgr::OutTextXY(x2 + 12, y, kTipHigh, SeriesText);
  vgr::OutTextXY(8, y + th, kTipHigh, ValueLine);
}

// --- The values view --------------------------------------------------------------------------

CValuesView::CValuesView() { MakeOwnContext(kValuesContext); }

void CValuesView::Init(const view::TRect& rect, CChart* chart, double date) {
  Chart = chart;
  view::CView::Init(rect);
  // Update builds the entries, measures them and brings the view to its first real size, so
  // MeasuredW and MeasuredH are valid once Init returns.
  Update(rect, date);
}

void CValuesView::Done() {
  // BuildEntries makes its list only when there are no entries, so clearing them lets a later Init
  // start from the chart's current series.
  Entries.Clear();
  view::CView::Done();
}

// Works in two passes. The list of lines is made once, while there are no entries; each call then
// refreshes the date, the time and the values. A series shown, hidden or renamed later therefore
// changes nothing here until the entries are cleared. The entries keep plain pointers to series
// and axes, which must stay valid as long as the entries do.
void CValuesView::BuildEntries(double date) {
  if (Chart == nullptr) return;
  auto value = [&](TValuesEntry& e) {
    if (e.Series == nullptr || e.Series->CursorState == kCursorNone || date == -1.0)
      vchtool::SetText(e.Value, kNoValue);
    else
      FormatCursorValue(*Chart, *e.Series, kEntryValueHigh, e.Value);
  };
  if (Entries.count == 0) {
    Entries.Add().Kind = kEntryDate;
    Entries.Add().Kind = kEntryTime;
    const std::vector<CAxis*> axes = GroupAxes(*Chart);
    // Without listed axes the main axis is the only group and takes every series that passes the
    // visibility and legend test, whatever its AxisName says.
    const bool mainOnly = Chart->Axes == nullptr || Chart->Axes->count == 0;
    for (std::size_t i = 0; i < axes.size(); ++i) {
      bool listed = false;
      for (vlist::CListElem* se = Chart->Series != nullptr ? Chart->Series->first : nullptr; se != nullptr;
           se = se->next) {
        CSeries* s = SeriesOf(se);
        if (s->Visible == 0 || (s->LegendMode != 1 && s->LegendMode != 3)) continue;
        // A series without an axis name belongs to the first axis. With axes P and T, an unnamed
        // series goes under P, one named T under T, and one named X is not listed.
        const bool mine = mainOnly || vchtool::TextEqual(s->AxisName, axes[i]->Name) || (i == 0 && s->AxisName[0] == 0);
        if (!mine) continue;
        // The spacer, heading and short rule wait for the first series of the axis, so an axis
        // without any gets no heading.
        if (!listed) {
          Entries.Add().Kind = kEntrySpacer;
          TValuesEntry& h = Entries.Add();
          h.Kind = kEntryHeading;
          h.Axis = axes[i];
          Caption(*Chart, axes[i], kEntryTextHigh, h.Text);
          Entries.Add().Kind = kEntryShortRule;
          listed = true;
        }
        TValuesEntry& e = Entries.Add();
        e.Kind = kEntrySeries;
        e.Series = s;
        e.Axis = axes[i];
        e.Colour = vgr::TColor(s->Color);
        vchtool::SetText(e.Text, s->Description);
        Append(e.Text, kEntryTextHigh, ": ");
      }
    }
  }
  // Runs right after the first build too, and fills the texts that were left empty there.
  Entries.ForEach([&](TValuesEntry& e) {
    if (e.Kind == kEntryDate) CursorLine(*Chart, kDatePrefix, date, true, kEntryTextHigh, e.Text);
    else if (e.Kind == kEntryTime) CursorLine(*Chart, kTimePrefix, date, false, kEntryTextHigh, e.Text);
    else if (e.Kind == kEntrySeries) value(e);
  });
}

// Finds the columns that PaintView and InvalidateValues use. Names 100, values 50 and units 20
// wide give NameRight 118, ValueRight 168 and a width of 196; the units then run from 172 to 192.
// PaintView and InvalidateValues walk the entries with their own heights, so a new height for a
// kind of entry has to go into all three.
void CValuesView::Measure() {
  if (Chart == nullptr) return;
  const vgr::HFONT font = Chart->ValuesWindow.Font;
  const INT th = vgr::GetTextD(font);
  // The height starts with 8 above the first line, where PaintView begins, and 8 below the last
  // one.
  INT h = 16, dateW = 0, nameW = 0, unitsW = 0;
  bool units = false;
  Entries.ForEach([&](TValuesEntry& e) {
    switch (e.Kind) {
      case kEntryShortRule:
        h += 4;
        break;
      case kEntryDate:
      case kEntryTime:
        h += th;
        dateW = std::max(dateW, TextW(font, e.Text));
        break;
      case kEntrySeries:
        h += th;
        nameW = std::max(nameW, TextW(font, e.Text));
        if (e.Axis != nullptr && e.Axis->Units[0] != 0) {
          char u[sizeof e.Axis->Units + 1] = {};
          vchtool::SetText(u, e.Axis->Units);
          unitsW = std::max(unitsW, TextW(font, u));
          units = true;
        }
        break;
      default:
        h += th;
        break;
    }
  });
  // The value column is sized by a sample number, not by the current values, so it keeps its width
  // while the cursor moves. Three decades give 10000 as the sample, one more digit than 1000;
  // without an axis list it is 100.
  const double decades = Chart->Axes != nullptr ? Chart->Axes->MaxDecades() : 1.0;
  char sample[kSampleHigh + 1] = {};
  bool ok = false;
  vchtool::RealToText(Chart->ValuesWindow.Decimals, true, std::pow(10.0, decades + 1), true, true, kSampleHigh, sample,
                      ok);
  const INT valueW = TextW(font, sample);
  NameRight = nameW + 18;
  ValueRight = nameW + valueW + 18;
  INT content = nameW + valueW + unitsW + 4;
  if (units) content += 4;
  MeasuredW = std::max(dateW, content) + 18;
  MeasuredH = h;
}

// The view covers at least the given area, and more when the entries need it, which is what the
// scroller then scrolls. Measuring must follow BuildEntries, since the widths come from the fresh
// texts.
void CValuesView::Update(const view::TRect& rect, double date) {
  AreaW = rect.w;
  AreaH = rect.h;
  BuildEntries(date);
  Measure();
  view::TRect r = rect;
  r.w = std::max(r.w, MeasuredW);
  r.h = std::max(r.h, MeasuredH);
  if (r.x != Rect.x || r.y != Rect.y || r.w != Rect.w || r.h != Rect.h) NewRect(r);
}

void CValuesView::NewRect(const view::TRect& rect) {
  // The origin is dropped and the measured size is the lower limit: an area of 150 by 300 with 196
  // by 120 measured gives 196 by 300.
  view::CView::NewRect(view::TRect{0, 0, std::max(rect.w, MeasuredW), std::max(rect.h, MeasuredH)});
}

void CValuesView::PaintView() {
  if (Chart == nullptr) return;
  const TValuesWindow& v = Chart->ValuesWindow;
  SetInk(v);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  vgr::SetGCFont(v.Font);
  vgr::SetGCTextJustify(kValuesJustify);
  if (Entries.count == 0) return;
  const INT th = vgr::GetTextD(v.Font), A = Ascent(v.Font);
  // headingW holds the width of the last heading painted. The short rule below it ends at headingW
  // + 8, 4 past the text, so a heading must come before its rule in the list.
  INT y = 8, headingW = 0;
  auto black = [&](INT x1, INT x2) {
    vgr::SetGCInkColor(kValuesBlack);
    vgr::Line(x1, y, x2, y);
  };
  Entries.ForEach([&](TValuesEntry& e) {
    switch (e.Kind) {
      case kEntrySpacer:
        y += th;
        break;
      case kEntryShortRule:
        black(4, headingW + 8);
        y += 4;
        break;
      case kEntryRule:
        black(4, Rect.w - 16);
        y += 4;
        break;
      case kEntrySeries: {
        PaintSeriesMark(4, y + A - 4, e.Series != nullptr ? e.Series->CursorState : kCursorNone, e.Colour);
        vgr::SetGCTextColor(v.TextColor);
        vgr::OutTextXY(18, y, kEntryTextHigh, e.Text);
        // Values are aligned on the right: one 30 wide with ValueRight at 168 starts at 138.
        vgr::OutTextXY(ValueRight - TextW(v.Font, e.Value), y, kEntryValueHigh, e.Value);
        if (e.Axis != nullptr && e.Axis->Units[0] != 0) {
          char u[sizeof e.Axis->Units + 1] = {};
          vchtool::SetText(u, e.Axis->Units);
          vgr::OutTextXY(ValueRight + 4, y, kEntryValueHigh, u);
        }
        y += th;
        break;
      }
      default:
        vgr::SetGCTextColor(v.TextColor);
        vgr::OutTextXY(4, y, kEntryTextHigh, e.Text);
        if (e.Kind == kEntryHeading) headingW = TextW(v.Font, e.Text);
        y += th;
        break;
    }
  });
}

// Repeats PaintView's walk without painting and marks only what moves with the cursor: the date
// and time behind their prefixes, the series marks and the value column. Headings, names and units
// are left alone.
void CValuesView::InvalidateValues() {
  if (Chart == nullptr) return;
  const vgr::HFONT font = Chart->ValuesWindow.Font;
  const INT th = vgr::GetTextD(font), A = Ascent(font);
  INT y = 8;
  Entries.ForEach([&](TValuesEntry& e) {
    switch (e.Kind) {
      case kEntryShortRule:
      case kEntryRule:
        y += 4;
        // Leaves the lambda for this entry only, and so skips the full line height added at its
        // end.
        return;
      case kEntryDate:
      case kEntryTime: {
        const INT b = TextW(font, e.Kind == kEntryDate ? kDatePrefix : kTimePrefix) + 4;
        InvalidateRect(view::TRect{b, y, Rect.w - b, th});
        break;
      }
      case kEntrySeries:
        // The box of the mark PaintView draws: its centre is at y + A - 4, so it begins 5 higher
        // and is 11 high and 10 wide.
        InvalidateRect(view::TRect{4, y + A - 9, 10, 11});
        InvalidateRect(view::TRect{NameRight, y, ValueRight - NameRight, th});
        break;
      default:
        break;
    }
    y += th;
  });
}

// --- The values window ------------------------------------------------------------------------

CValuesWindow* CValuesWindow::Open(view::CNodeView* owner, INT x, INT y, INT w, INT h, const char* group,
                                   DWORD length, CChart* chart, view::CView* receiver) {
  auto* win = new CValuesWindow;
  // The window takes its title and final size before it is registered and shown. Without a chart
  // the date is -1, which leaves the date and values blank.
  win->Init(x, y, w, h, group, length, chart, chart != nullptr ? chart->Browse.CursorDate : -1.0, receiver);
  if (owner != nullptr) owner->RegisterFirst(win);
  win->Show();
  return win;
}

view::TRect CValuesWindow::ClientArea() {
  std::int32_t w = 0, h = 0;
  GetClientSize(w, h);
  return view::TRect{0, 0, w, h};
}

void CValuesWindow::Init(INT x, INT y, INT w, INT h, const char* group, DWORD length, CChart* chart, double date,
                         view::CView* receiver) {
  Chart = chart;
  Receiver = receiver;
  char title[8 + 128 + 2] = {};
  Append(title, sizeof title - 1, kWindowTitle);
  // The group text is limited both by length and by a terminator within its first 127 characters.
  // "Kotel" with length 5 gives "Hodnoty[Kotel]"; an empty or null group leaves the plain title.
  // The longest title takes 136 characters and fits the buffer.
  const std::size_t n = group != nullptr ? std::min<std::size_t>(length, ::strnlen(group, 127)) : 0;
  if (n > 0) {
    Append(title, sizeof title - 1, "[");
    std::strncat(title, group, n);
    Append(title, sizeof title - 1, "]");
  }
  // A window that sizes itself starts at a nominal size, so that its frame
  // can be measured.
  const bool sized = w == 0 || h == 0;
  vwin::CWindow::Init(sized ? view::TRect{x, y, kNominalSide, kNominalSide} : view::TRect{x, y, w, h},
                      kValuesWindowStyle, title);
  std::int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);
  // What the frame adds around the client area: a nominal 200 by 200 window with a client area of
  // 190 by 170 has a frame share of 10 by 30.
  const INT frameW = Rect.w - cw, frameH = Rect.h - ch;
  Values = new CValuesView;
  Values->Init(ClientArea(), chart, date);
  if (sized) {
    // The window goes to the right of the receiver and is then pulled back onto the screen: x 100
    // beside a receiver 800 wide, with a width of 300 on a screen of 1024, gives 724. The lower
    // limit of 0 is applied last, so a window wider than the screen keeps its left edge visible.
    // The height is cut before the top is worked out from it.
    INT nx = x + (receiver != nullptr ? receiver->Rect.w : 0);
    INT nw = Values->MeasuredW + frameW, nh = Values->MeasuredH + frameH;
    nx = std::max(0, std::min(nx, vcore::ScreenWidth - nw));
    nh = std::min(nh, vcore::ScreenDepth);
    const INT ny = std::max(0, std::min(y, vcore::ScreenDepth - nh));
    vwin::CWindow::NewRect(view::TRect{nx, ny, nw, nh});
  }
  Scroller = new view::CScroller;
  Scroller->MakeOwnContext(kValuesContext);
  // Asked again, because the window may just have been resized to the measured contents.
  const view::TRect area = ClientArea();
  Scroller->Init(area, Values->Rect.w, Values->Rect.h, kValuesStep, kValuesStep);
  Scroller->TrackMode = true;
  Register(Scroller);
  Scroller->SetContent(Values);
}

// The members are cleared before the base Done, so a NewRect or Update arriving during it returns
// at its null test. The objects are deleted only after the base class has finished with its
// children.
void CValuesWindow::Done() {
  view::CScroller* scroller = Scroller;
  CValuesView* values = Values;
  Scroller = nullptr;
  Values = nullptr;
  vwin::CWindow::Done();
  delete values;
  delete scroller;
}

void CValuesWindow::ReceiveEvent(vcore::TEvent* event) {
  // The window does not close itself: it keeps its place in the chart's browse data and tells the
  // receiver. The rectangle is saved before the broadcast, and nothing of the window is touched
  // after it, since the receiver may get rid of the window in answer.
  if ((event->Kind & vcore::evAnyCommand) != 0 && event->Code == kCmdCloseWindow) {
    StopEvent(event);
    if (Chart != nullptr) Chart->Browse.ValuesRect.Init(Rect.x, Rect.y, Rect.w, Rect.h);
    SendChartCommand(Receiver, vcore::evBroadcast, kCmdValuesClosed, this);
    return;
  }
  vwin::CWindow::ReceiveEvent(event);
}

void CValuesWindow::NewRect(const view::TRect& rect) {
  vwin::CWindow::NewRect(rect);
  // Both are null while the base Init runs and again during Done; there is nothing to lay out
  // then.
  if (Values == nullptr || Scroller == nullptr) return;
  const view::TRect area = ClientArea();
  // The values view is resized first, because the scroller's extent is taken from its new
  // rectangle.
  Values->NewRect(area);
  Scroller->NewRect(area);
  Scroller->SetExtent(Values->Rect.w, Values->Rect.h);
  Scroller->SetSteps(kValuesStep, kValuesStep);
}

void CValuesWindow::Update(double date) {
  if (Values == nullptr || Scroller == nullptr) return;
  // The part in view is passed as the area, so the view can be measured again for the new texts
  // without being made smaller than what the scroller shows.
  Values->Update(Scroller->ViewRect(), date);
  Values->InvalidateValues();
  Values->InvalidateView();
}

}  // namespace vchart
