// The chart title view: painting the three lines, the automatic size, the
// group line and the mouse cut-off.
#include "vchart/title.h"

#include <algorithm>
#include <cstring>

#include "vchart/measure.h"
#include "vchtool/chtool.h"
#include "views/vcore.h"
#include "views/vgr.h"

namespace vchart {

namespace {

constexpr std::uint32_t kTitleMouse = 12;
constexpr INT kLineGap = 5;
constexpr INT kFrameWidth = 2;
constexpr INT kFrameGrowth = 4;
constexpr INT kTextMargin = 10;
constexpr std::uint32_t kTextHigh = 126;  // 127 characters

}  // namespace

CChartTitleView::CChartTitleView() { MakeOwnContext(view::gckDefault); }

// Chart is stored ahead of the base Init and of NewRect, because NewRect measures the texts
// through it when the rectangle has no width.
void CChartTitleView::Init(const view::TRect& rect, CChart* chart) {
  Chart = chart;
  view::CNodeView::Init(rect);
  NewRect(rect);
}

bool CChartTitleView::IsShown() const {
  return Chart != nullptr && (Chart->Content & kContentTitle) != 0 && Chart->Title.HasText();
}

void CChartTitleView::GetExtent(INT& width, INT& height) const {
  width = 0;
  height = 0;
  if (IsShown()) Chart->Title.GetExtent(width, height);
}

void CChartTitleView::ReceiveEvent(vcore::TEvent* event) {
  // The stock mouse is set and the event stopped before the base class sees it, yet the base call
  // still runs for such an event.
  if (MouseEnabled == 0 && (event->Kind & vcore::evMouse) != 0) {
    vgr::SetStockMouse(kTitleMouse);
    StopEvent(event);
  }
  view::CNodeView::ReceiveEvent(event);
}

void CChartTitleView::NewRect(const view::TRect& rect) {
  view::TRect r = rect;
  // Zero width asks for the automatic size; with any other width the given rectangle is kept as it
  // is. With texts 120 and 90 wide and fonts 16 and 12 deep, the horizontal case gives 130 by 43,
  // and a frame makes it 134 by 47.
  if (r.w == 0 && Chart != nullptr) {
    const TChartTitle& t = Chart->Title;
    if (VerticalWriting != 0) {
      INT widest = 0;
      const std::size_t n = ::strnlen(t.Text, sizeof t.Text);
      for (std::size_t i = 0; i < n; ++i)
        widest = std::max(widest, vgr::GetCharW(t.Font, std::uint8_t(t.Text[i])));
      r.w = widest + kTextMargin;
      r.h = (vgr::GetTextD(t.Font) - 1) * INT(n) + kTextMargin;
    } else {
      r.w = std::max(vgr::GetTextW(t.Font, sizeof t.Text - 1, t.Text),
                     vgr::GetTextW(t.Font2, sizeof t.Text2 - 1, t.Text2)) +
            kTextMargin;
      r.h = vgr::GetTextD(t.Font) + kTextMargin;
      if (t.Text2[0] != 0) r.h += vgr::GetTextD(t.Font2) + kLineGap;
    }
    if (t.Frame != 0) {
      r.w += kFrameGrowth;
      r.h += kFrameGrowth;
    }
  }
  view::CNodeView::NewRect(r);
}

void CChartTitleView::RefreshGroupTitle() {
  // ActiveGroup counts from 1 and 0 means no group, while GetTitle takes an index from 0. Without
  // a group the previous GroupText stays.
  if (Chart == nullptr || Chart->Groups == nullptr || Chart->ActiveGroup == 0) return;
  Chart->Groups->GetTitle(Chart->ActiveGroup - 1, sizeof Chart->Title.GroupText - 1, Chart->Title.GroupText);
}

void CChartTitleView::PaintView() {
  const CPaintMeasure measure;
  if (IsShown()) {
    const TChartTitle& t = Chart->Title;
    const INT W = Rect.w, H = Rect.h;
    vgr::SetGCTextColor(t.TextColor);
    vgr::SetGCPaperColor(t.PaperColor);
    vgr::SetGCPaperFColor(t.PaperColor);
    vgr::SetGCWriteMode(vgr::wmPaint);
    if (t.Transparent == 0) {
      vgr::Rectangle(0, 0, W, H);
      if (t.Frame != 0) {
        vgr::SetGCInkStyle(vgr::isSolid);
        vgr::SetGCInkColor(t.FrameColor);
        // The printed frame is drawn in device units with a line one point wide. The display units
        // must be set again before the text, whose positions are in them.
        if ((State & view::sfPrinting) != 0) {
          vgr::SetDeviceUnits();
          vgr::Frame(vgr::PtToPxH(0), vgr::PtToPxV(0), vgr::PtToPxH(W), vgr::PtToPxV(H), vgr::PtToPxH(1));
          vgr::SetDisplayUnits();
        } else {
          vgr::Frame(0, 0, W, H, kFrameWidth);
        }
      }
    }
    const INT a = t.Frame != 0 ? kFrameWidth : 0;
    vgr::SetGCTextJustify(0);
    // For W 200, a text 60 wide and a frame, position 0 gives 7, position 1 gives 133 and any
    // other value centres the text at 70.
    auto xOf = [&](INT w) {
      switch (t.Position) {
        case 0: return a + kLineGap;
        case 1: return W - w - a - kLineGap;
        default: return W / 2 - w / 2;
      }
    };
    // Each line clipped to the inside of the frame.
    auto line = [&](const char* text, vgr::HFONT font, vgr::TColor colour, INT y) {
      vgr::SetGCFont(font);
      vgr::SetGCTextColor(colour);
      const INT x = xOf(vgr::GetTextW(font, kTextHigh, text));
      // The room left shrinks with x and y and stops at zero, so a line that starts beyond the
      // inner edge gets an empty clip, not a negative one.
      vgr::OutTextXYWD(x, y, std::max(0, W - a - x), std::max(0, H - a - y), kTextHigh, text);
    };
    INT y = kLineGap;
    if (t.Text[0] != 0) {
      line(t.Text, t.Font, t.TextColor, y);
      // The top gap plus the gap below the line. With fonts 16 and 12 deep the three lines start
      // at 5, 26 and 43; an empty line takes no room, so the next one moves up.
      y = vgr::GetTextD(t.Font) + 2 * kLineGap;
    }
    if (t.Text2[0] != 0) {
      line(t.Text2, t.Font2, t.TextColor2, y);
      y += vgr::GetTextD(t.Font2) + kLineGap;
    }
    if (t.GroupText[0] != 0) line(t.GroupText, t.GroupFont, t.GroupTextColor, y);
  }
}

}  // namespace vchart
