// The legend: its entries by axis, the one- and several-column layouts,
// the measures, painting with check and colour boxes or the preview, the
// check box click; the legend pane with its scroller.
#include "vchart/legend.h"

#include <algorithm>
#include <cstring>

#include "qk/cp1250.h"
#include "vchart/commands.h"
#include "vchart/measure.h"
#include "vchtool/chtool.h"
#include "views/vcore.h"
#include "views/vfontenum.h"
#include "views/vgr.h"
#include "views/vscreen.h"
#include "views/vstock.h"

namespace vchart {

namespace {

constexpr DWORD kLegendTextHigh = 127;
constexpr INT kColumnGap = 8;
constexpr INT kColourBox = 7;
constexpr INT kColourRoom = 10;
constexpr INT kLegendStep = 8;
constexpr std::uint32_t kLegendJustify = vgr::tjLeft | vgr::tjTop;
constexpr std::uint32_t kLegendPaneContext = view::gckText;
constexpr vgr::TColor kLegendBlack = 0x000000;

struct TPreviewLine {
  const char* text;
  vgr::TColor colour;
};
const TPreviewLine kPreview[] = {
    {"1. průběh"_cz, 0x0000FF}, {"2. průběh"_cz, 0xFF0000}, {"3. průběh"_cz, 0x00FF00}};

void LegendLine(INT x1, INT y1, INT x2, INT y2) {
  vgr::SetGCInkColor(kLegendBlack);
  vgr::SetGCInkStyle(vgr::isSolid);
  vgr::Line(x1, y1, x2, y2);
}

// A filled colour box with a black outline.
void ColourBox(INT x, INT y, vgr::TColor colour) {
  vgr::SetGCPaperColor(colour);
  vgr::SetGCPaperFColor(colour);
  vgr::SetGCInkColor(kLegendBlack);
  vgr::SetGCInkStyle(vgr::isSolid);
  vgr::BoxFill(x, y, kColourBox, kColourBox, true);
}

}  // namespace

// th is the text height, lh the line height, iw and ih the check icon's size and A the font's
// ascent, from which boxes and icons are set on the baseline.
struct CLegendView::TMetrics {
  vgr::HFONT font = nullptr;
  INT th = 0, iw = 0, ih = 0, lh = 0, A = 0;
  bool checks = false, colours = false, columns = false;
};

// Without a chart the measures stay zero and the styles off.
CLegendView::TMetrics CLegendView::Metrics() const {
  TMetrics m;
  if (Chart == nullptr) return m;
  const TChartLegend& l = Chart->Legend;
  m.font = l.Font;
  m.th = vgr::GetTextD(m.font);
  m.checks = (l.Style & kLegendChecks) != 0;
  m.colours = (l.Style & kLegendColours) != 0;
  m.columns = (l.Style & kLegendColumns) != 0;
  // Filled whether or not check boxes are shown, so the layout must test checks before leaving
  // room for the icon; the preview uses the size regardless.
  vgr::GetIconSize(vstock::siconLBCheck1, m.iw, m.ih);
  // A font 12 high with an icon 16 high gives lines of 16 with check boxes and 12 without.
  m.lh = std::max(m.th, m.checks ? m.ih : 0);
  vgr::TFontParams p;
  vgr::GetFontParams(m.font, p);
  m.A = p.Ascent;
  return m;
}

void CLegendView::Init(const view::TRect& rect, view::CView* receiver, CChart* chart) {
  Receiver = receiver;
  Chart = chart;
  vstock::Init_();  // the check box icons
  view::CNodeView::Init(rect);
  Entries.Clear();
}

void CLegendView::Done() {
  Entries.Clear();
  view::CNodeView::Done();
}

// Works in two passes: it lists the entries axis by axis along the chains made by
// BindSeriesToAxes, then gives them positions. Series bound to no axis therefore do not appear.
void CLegendView::BuildEntries() {
  Entries.Clear();
  if (Chart == nullptr) return;
  // The axes of the list; a chart without further axes has its series on the main axis.
  std::vector<CAxis*> axes;
  if (Chart->Axes != nullptr)
    for (vlist::CListElem* e = Chart->Axes->first; e != nullptr; e = e->next) axes.push_back(AxisOf(e));
  if (axes.empty() && Chart->MainAxis != nullptr) axes.push_back(Chart->MainAxis);
  for (std::size_t i = 0; i < axes.size(); ++i) {
    bool listed = false;
    for (CSeries* s = axes[i]->FirstSeries; s != nullptr; s = s->AxisSuccessor) {
      if (s->LegendMode != 1 && s->LegendMode != 3) continue;
      // The heading waits for the first series to be listed, so an axis with none gets no heading.
      if (!listed) {
        TLegendEntry& h = Entries.Add();
        h.Kind = kEntryHeading;
        if (Chart->Axes != nullptr) Chart->Axes->CaptionOf(axes[i], kLegendTextHigh, h.Text);
        listed = true;
      }
      TLegendEntry& e = Entries.Add();
      e.Kind = kEntrySeries;
      // A plain pointer into the chart's series; the entries must be built again once the series
      // are freed, or a click would reach a dead one.
      e.Series = s;
      e.Colour = vgr::TColor(s->Color);
      vchtool::SetText(e.Text, s->Description);
    }
    // Every axis but the last is followed by a spacer, whether it listed
    // series or not.
    if (i + 1 < axes.size()) Entries.Add().Kind = kEntrySpacer;
  }
  if (Entries.count == 0) return;
  const TMetrics m = Metrics();
  INT mw = 0, mh = 0;
  // Needs the finished list: mw is the width of one column, mh the height if everything stood in a
  // single one.
  Measure(mw, mh);
  INT c = 1;
  view::TRect ref = Rect;
  // Outside a run c stays 1, which means a single column.
  if (Chart->Running != 0) {
    if (Container != nullptr) ref = Container->Rect;
    else if (Owner != nullptr) ref = Owner->Rect;
    // The width comes from the container when there is one, as the legend's own rectangle may be
    // larger than what is visible. A width of 318 and mw 72 give 320 / 80 = 4 columns.
    c = (ref.w + 2) / (mw + kColumnGap);
  }
  INT x = 3, y = 4, n = 0;
  // Several columns are used only if the style asks for them, more than one fits and a single one
  // would be too high.
  const bool columns = m.columns && c > 1 && ref.h < mh;
  auto newRow = [&] {
    x = 3;
    y += m.lh;
    n = 0;
  };
  Entries.ForEach([&](TLegendEntry& e) {
    if (!columns) {
      switch (e.Kind) {
        case kEntrySpacer:
          y += m.lh / 2;
          return;
        case kEntryShortRule:
        case kEntryRule:
          e.X = x, e.Y = y, y += 3;
          return;
        case kEntryHeading:
          e.X = x, e.Y = y, y += m.lh + 3;
          return;
        default:
          e.X = x, e.Y = y, y += m.lh;
          return;
      }
    }
    switch (e.Kind) {
      case kEntrySpacer:
        e.X = 0, e.Y = 0;
        // A row already begun is closed first, so the next axis starts at the left edge. Headings
        // do the same.
        if (n > 0) newRow();
        y += m.lh / 2;
        break;
      case kEntryShortRule:
      case kEntryRule:
        e.X = 4, e.Y = y;
        y += 3;
        n = 0;
        x = 3;
        break;
      case kEntrySeries:
        e.X = x, e.Y = y;
        ++n;
        x += mw + kColumnGap;
        break;
      case kEntryHeading:
        if (n > 0) newRow();
        e.X = x, e.Y = y;
        y += m.lh + 3;
        break;
      default:
        e.X = x, e.Y = y;
        y += m.lh;
        break;
    }
    // With two columns, a third series in succession starts a new row.
    if (n >= c) newRow();
  });
}

// Only series texts set the width; a longer heading does not widen the column. The height is that
// of a single column: a font 12 high, one heading and two series give 10 + 16 + 24 = 50.
void CLegendView::Measure(INT& width, INT& height) {
  const TMetrics m = Metrics();
  width = 0;
  height = 10;
  Entries.ForEach([&](TLegendEntry& e) {
    switch (e.Kind) {
      case kEntrySpacer:
        height += m.th / 2;
        break;
      case kEntryShortRule:
      case kEntryRule:
        height += 4;
        break;
      case kEntryHeading:
        height += m.th + 4;
        break;
      default:
        height += m.th;
        width = std::max(width, vgr::GetTextW(m.font, kLegendTextHigh, e.Text));
        break;
    }
  });
  if (m.checks) width += m.iw + 2;
  if (m.colours) width += kColourRoom;
}

// Reads the positions set by BuildEntries, which must have run before. With the last column at 83
// and mw 72 the width is 83 + 72 + 3 = 158. Without entries it falls back on the plain measures.
void CLegendView::NaturalSize(INT& width, INT& height) {
  const TMetrics m = Metrics();
  INT mw = 0, mh = 0;
  Measure(mw, mh);
  if (Entries.count == 0) {
    width = mw + 6;
    height = mh;
    return;
  }
  INT mx = 0, my = 0;
  Entries.ForEach([&](TLegendEntry& e) {
    mx = std::max(mx, e.X);
    my = std::max(my, e.Y);
  });
  width = mx + mw + 3;
  height = my + std::max(m.th, m.checks ? m.ih : 0) + 4;
}

void CLegendView::GetNaturalRect(view::TRect& rect) {
  rect = Rect;
  if (Chart == nullptr) return;
  vgr::SetGCFont(Chart->Legend.Font);
  // Only in a run or when printing are the entries fresh; otherwise the size follows from those
  // already there.
  if (Chart->Running != 0 || (State & view::sfPrinting) != 0) BuildEntries();
  NaturalSize(rect.w, rect.h);
}

void CLegendView::RebuildAndRepaint() {
  BuildEntries();
  InvalidateView();
  if (InitGC()) {
    Paint();
    DoneGC();
  }
}

// Without check boxes the legend does not react to clicks. Inside a container the entry's own box
// is tested, which also works with several columns.
bool CLegendView::HitTest(INT x, INT y, TLegendEntry*& entry) {
  entry = nullptr;
  const TMetrics m = Metrics();
  if (!m.checks) return false;
  if (Container != nullptr) {
    INT mw = 0, mh = 0;
    Measure(mw, mh);
    Entries.ForEach([&](TLegendEntry& e) {
      // ForEach goes through the whole list, so the test for null keeps the first hit.
      if (entry == nullptr && e.Y <= y && y < e.Y + m.lh && e.X <= x && x < e.X + mw) entry = &e;
    });
    return entry != nullptr;
  }
  INT r = y - 4;
  Entries.ForEach([&](TLegendEntry& e) {
    if (entry != nullptr) return;
    r -= e.Kind == kEntrySpacer ? m.lh / 2 : (e.Kind == kEntryShortRule || e.Kind == kEntryRule) ? 3 : m.lh;
    if (r < 1) entry = &e;
  });
  return entry != nullptr;
}

void CLegendView::ReceiveEvent(vcore::TEvent* event) {
  if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft) != 0 && Chart != nullptr) {
    TLegendEntry* e = nullptr;
    // Headings, rules and spacers have no series, so a click on them goes on to the base class.
    if (HitTest(event->X(), event->Y, e) && e->Series != nullptr) {
      StopEvent(event);
      e->Series->Visible = e->Series->Visible != 0 ? 0 : 1;
      // Hidden series are left out when cursor values are updated, so one just switched on needs
      // its value now.
      if (Chart->BrowseMode != 0) Chart->UpdateCursorValues(true);
      InvalidateView();
      SendChartCommand(Receiver, vcore::evBroadcast, kCmdLegendToggled, this);
      return;
    }
  }
  view::CNodeView::ReceiveEvent(event);
}

// Outside a run and not printing, a fixed sample of three lines is drawn instead of the chart's
// series.
void CLegendView::PaintView() {
  const CPaintMeasure measure;
  if (Chart == nullptr) return;
  const TChartLegend& l = Chart->Legend;
  const INT W = Rect.w, H = Rect.h;
  auto fill = [&] {
    vgr::SetGCPaperColor(l.PaperColor);
    vgr::SetGCPaperFColor(l.PaperColor);
    vgr::Rectangle(0, 0, W, H);
  };
  fill();
  const TMetrics m = Metrics();
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCFont(m.font);
  vgr::SetGCTextJustify(kLegendJustify);
  vgr::SetGCTextColor(l.TextColor);
  const INT iconRoom = m.checks ? m.iw + 2 : 0;
  auto text = [&](INT x, INT y, const char* t) {
    vgr::SetGCTextColor(l.TextColor);
    vgr::OutTextXY(x, y, kLegendTextHigh, t);
  };
  if (Chart->Running == 0 && (State & view::sfPrinting) == 0) {
    INT y = 5;
    for (const TPreviewLine& p : kPreview) {
      vgr::PutIcon(3, y + m.A / 2 - 3, vstock::siconLBCheck1);
      const INT bx = 3 + m.iw + 2;
      // The box ends on the baseline: with an ascent of 11 it covers the 7 pixels from y + 4.
      ColourBox(bx, y + m.A - kColourBox, p.colour);
      text(bx + 12, y, p.text);
      y += m.lh;
    }
    return;
  }
  // Built again at each paint, because the columns depend on the present width and the entries on
  // the present binding of the series.
  BuildEntries();
  fill();
  // The width of the text drawn last; a short rule is made as long as the text before it.
  INT lastWidth = 0;
  Entries.ForEach([&](TLegendEntry& e) {
    switch (e.Kind) {
      case kEntryShortRule:
        LegendLine(e.X, e.Y, e.X + lastWidth, e.Y);
        break;
      case kEntryRule:
        LegendLine(e.X, e.Y, W - 2 * e.X, e.Y);
        break;
      case kEntrySeries: {
        if (m.checks)
          vgr::PutIcon(e.X, e.Y + m.A - m.ih,
                       e.Series != nullptr && e.Series->Visible != 0 ? vstock::siconLBCheck1 : vstock::siconLBCheck0);
        if (m.colours) ColourBox(e.X + iconRoom, e.Y + m.A - kColourBox, e.Colour);
        text(e.X + iconRoom + (m.colours ? kColourRoom : 0), e.Y, e.Text);
        lastWidth = vgr::GetTextW(m.font, kLegendTextHigh, e.Text);
        break;
      }
      case kEntryHeading:
        text(e.X, e.Y, e.Text);
        lastWidth = vgr::GetTextW(m.font, kLegendTextHigh, e.Text);
        // The line runs below the heading in the 3 extra pixels that the layout adds after a
        // heading.
        LegendLine(e.X, e.Y + m.lh, e.X + lastWidth, e.Y + m.lh);
        break;
      case kEntrySpacer:
        break;
      default:
        text(e.X, e.Y, e.Text);
        break;
    }
  });
}

// --- The legend pane ---------------------------------------------------------------------------

void CLegendPane::Init(const view::TRect& rect, view::CView* receiver, CChart* chart) {
  Receiver = receiver;
  view::CNodeView::Init(rect);
  Legend = new CLegendView;
  Legend->Init(rect, receiver, chart);
  view::TRect natural;
  Legend->GetNaturalRect(natural);
  // At least as large as the pane, so that the legend's paper fills it even when there are few
  // entries.
  Legend->Rect = view::TRect{0, 0, std::max(natural.w, rect.w), std::max(natural.h, rect.h)};
  Scroller = new view::CScroller;
  Scroller->MakeOwnContext(kLegendPaneContext);
  Scroller->Init(view::TRect{0, 0, rect.w, rect.h}, Legend->Rect.w, Legend->Rect.h, kLegendStep, kLegendStep);
  Scroller->TrackMode = true;
  Register(Scroller);
  Scroller->SetContent(Legend);
  // From here on the legend takes its room from the scroller and tests clicks by the entries'
  // boxes.
  Legend->Container = Scroller;
}

// The members are set to null first, so a Fit called during the base class's Done finds nothing to
// work on. The views are deleted only after that Done, as the scroller is registered with this
// node.
void CLegendPane::Done() {
  view::CScroller* scroller = Scroller;
  CLegendView* legend = Legend;
  Scroller = nullptr;
  Legend = nullptr;
  view::CNodeView::Done();
  delete legend;
  delete scroller;
}

// Brings the legend and the scroller in line with the pane's present size. It has to follow any
// change of the entries or of the rectangle.
void CLegendPane::Fit() {
  if (Scroller == nullptr || Legend == nullptr) return;
  view::TRect natural;
  Legend->GetNaturalRect(natural);
  Legend->Rect.w = std::max(natural.w, Rect.w);
  Legend->Rect.h = std::max(natural.h, Rect.h);
  Scroller->NewRect(view::TRect{0, 0, Rect.w, Rect.h});
  // In print the extent equals the pane, which leaves nothing to scroll.
  if ((State & view::sfPrinting) != 0) Scroller->SetExtent(Rect.w, Rect.h);
  else Scroller->SetExtent(Legend->Rect.w, Legend->Rect.h);
  Scroller->SetSteps(kLegendStep, kLegendStep);
  Scroller->InvalidateView();
}

void CLegendPane::NewRect(const view::TRect& rect) {
  // First, because Fit reads the new Rect.
  view::CNodeView::NewRect(rect);
  Fit();
}

void CLegendPane::Rebuild() {
  // The entries come before Fit, whose natural size is taken from their positions.
  if (Legend != nullptr) Legend->Rebuild();
  Fit();
}

void CLegendPane::NaturalRect(view::TRect& rect) {
  rect = Rect;
  if (Legend == nullptr) return;
  Legend->GetNaturalRect(rect);
  // If the legend is higher than the pane, room for the vertical scroll bar is added: 140 in a
  // pane of 100 widens the result by ScrollBarSize.
  if (Rect.h < rect.h) rect.w += vcore::ScrollBarSize;
}

}  // namespace vchart
