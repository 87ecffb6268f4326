// The drawing editor's zoom: setting a factor (view size, objects, combo
// text and scroll position kept), the zoom frame and the zoom click of zoom
// mode, and the wheel steps.
#include <cmath>
#include <cstdio>

#include "qk/cp1250.h"
#include "vi_cnvsi/editor.h"
#include "views/vscroll.h"
#include "views/vtool.h"

namespace vi_cnvsi {

using vcore::TRect;

namespace {
const char* const kZoomFrameCaption = "Zvětšovací rámeček: "_cz;

void ShowZoomText(CZoomControl* combo, INT percent) {
  if (!combo) return;
  // Room enough for any INT: the longest text, a minus sign, ten digits and the percent sign,
  // takes 13 bytes with its end mark.
  char text[16];
  std::snprintf(text, sizeof text, "%d%%", percent);
  combo->SetZoomText(text);
}
}  // namespace

void CDrawingEditor::SetZoom(float zoom) {
  // Limiting comes before the comparison, so asking for more when already at the limit changes
  // nothing.
  zoom = LimitZoom(zoom);
  if (zoom == ZoomX && zoom == ZoomY) return;
  const float old = ZoomX;
  ShowZoomText(ZoomCombo, ZoomPercent(zoom));
  const INT w = ToScreen(Width, zoom), h = ToScreen(Height, zoom);
  if (Scroller) {
    // Both rectangles are read before NewRect, while they still describe the old zoom from which
    // KeepScroll works out the new position.
    const TRect v = VisibleArea();
    const TRect sv = Scroller->ViewRect();
    NewRect(TRect{Rect.x, Rect.y, w, h});
    // The new extent is set before scrolling, so the target is judged against the new size.
    Scroller->SetExtent(w, h);
    const INT sx = KeepScroll(v.x, old, zoom, 0, w, sv.w);
    const INT sy = KeepScroll(v.y, old, zoom, 0, h, sv.h);
    Scroller->ScrollTo(sx, sy);
    Scroller->InvalidateView();
  } else {
    NewRect(TRect{Rect.x, Rect.y, w, h});
  }
  // This class's one-argument SetZoom hides the inherited one, so the base has to be named.
  CDrawingView::SetZoom(zoom, zoom);
  if (!Scroller) InvalidateView();
}

void CDrawingEditor::LeaveZoomMode() {
  ZoomMode = 0;
  SetCursorState(csIdle);
  if (ToolBar) ToolBar->Uncheck(kCmdZoomMode);
}

namespace {
// The new zoom about a centre in drawing units: size, objects, combo text,
// the centre in the middle of the visible area.
void ApplyCentredZoom(CDrawingEditor& e, float zoom, INT shownPercent, INT centreX, INT centreY) {
  // The scroller is used unchecked, so callers test it first. The percentage comes separately
  // because the wheel step supplies its own figure to show.
  const INT w = ToScreen(e.Width, zoom), h = ToScreen(e.Height, zoom);
  e.NewRect(TRect{e.Rect.x, e.Rect.y, w, h});
  e.vi_cnvso::CDrawingView::SetZoom(zoom, zoom);
  ShowZoomText(e.ZoomCombo, shownPercent);
  const TRect sv = e.Scroller->ViewRect();
  const INT sx = CentreScroll(centreX, zoom, sv.w, w);
  const INT sy = CentreScroll(centreY, zoom, sv.h, h);
  e.Scroller->SetExtent(w, h);
  e.Scroller->ScrollTo(sx, sy);
  e.Scroller->InvalidateView();
}
}  // namespace

void CDrawingEditor::ZoomFrame(INT x, INT y) {
  SetCursorState(csMagnifier);
  TRect frame;
  DWORD modifiers = 0;
  const bool moved = TrackFrame(x, y, kZoomFrameCaption, frame, modifiers);
  if (!Scroller) {
    SetCursorState(csIdle);
    return;
  }
  INT cx = 0, cy = 0;
  float zoom = ZoomX;
  // A drag takes centre and factor from the frame. A plain click steps the zoom about the clicked
  // point, with Alt choosing the direction.
  if (moved) {
    const TRect sv = Scroller->ViewRect();
    ZoomFrameTarget(frame.x, frame.y, frame.w, frame.h, ZoomX, sv.w, sv.h, cx, cy, zoom);
  } else {
    zoom = ZoomClickStep(ZoomX, (modifiers & vcore::kcAlt) != 0);
    // Converted with the old factors, before ApplyCentredZoom replaces them.
    cx = ToDrawing(x, ZoomX);
    cy = ToDrawing(y, ZoomY);
  }
  zoom = LimitZoom(zoom);
  ApplyCentredZoom(*this, zoom, ZoomPercent(zoom), cx, cy);
  SetCursorState(csIdle);
}

void CDrawingEditor::ZoomByWheel(const vcore::TEvent& event) {
  float zoom = 0;
  INT shown = 0;
  if (!ZoomWheelStep(ZoomX, INT(event.Info), zoom, shown) || !Scroller) return;
  const TRect v = VisibleArea();
  // The middle of the visible area in drawing units: at zoom 2, a left edge of 200 and a width of
  // 300 give (200 + 150) / 2 = 175.
  const INT cx = INT((double(v.x) + v.w / 2) / ZoomX), cy = INT((double(v.y) + v.h / 2) / ZoomY);
  ApplyCentredZoom(*this, zoom, shown, cx, cy);
}

}  // namespace vi_cnvsi
