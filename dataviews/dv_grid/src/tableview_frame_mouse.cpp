// Frames with the mouse: the rubber rectangle of a new graph (or the
// clicked place of a picture), the tracking loop that drags a selected
// frame by one of its handles or by its inside (the corners keep the
// ratio, a rectangle dragged past its opposite edge is mirrored, and it
// never ends below 8 x 8), the drag of the graph area's handles that
// changes a graph's cell range, and the press that decides among them.
// Each loop is modal: the view holds the mouse and takes its events
// through WaitForEvent until the button is released.
#include <algorithm>
#include <cmath>

#include "dv_grid/tableview.h"
#include "view_input.h"
#include "views/vgr.h"
#include "views/vscreen.h"

namespace dv_grid {

namespace {

using gr_dta::CFrameListElem;

// The cursor of the bottom-right handle, and the rubber band's line.
constexpr std::uint32_t kCornerMouse = hpBottomRight;
constexpr std::int32_t kRubberStart = 16, kRubberLine = 2;
// A picture's place is this square.
constexpr std::int32_t kPictureSide = 64;
// The smallest frame a drag leaves.
constexpr std::int32_t kMinFrame = 8;
constexpr std::uint32_t kRubberInk = 0xFFFFFF;

bool IsCorner(std::uint32_t h) {
  return h == hpTopLeft || h == hpTopRight || h == hpBottomRight || h == hpBottomLeft;
}

// The rubber rectangle, inverted (drawing it twice removes it), clipped
// to the view and, unless it starts there, away from the locked titles.
void Rubber(CTableView& v, const vcore::TRect& r, bool inTitleCols, bool inTitleRows) {
  if (!v.InitGC()) return;
  const std::int32_t left = (v.TitleCols != 0 && !inTitleCols) ? v.TitleWidth : 0;
  const std::int32_t top = (v.TitleRows != 0 && !inTitleRows) ? v.TitleHeight : 0;
  vgr::PushClipRect(left, top, std::max(v.Rect.w - left, 0), std::max(v.Rect.h - top, 0));
  const std::uint32_t mode = vgr::GetGCWriteMode();
  vgr::SetGCWriteMode(vgr::wmXor);
  vgr::SetGCInkColor(kRubberInk);
  vgr::SetGCInkStyle(vgr::isSolid);
  vgr::Frame(r.x, r.y, r.w, r.h, kRubberLine);
  vgr::SetGCWriteMode(mode);
  vgr::PopClipRect();
  v.DoneGC();
}

// The handles that move the rectangle's top edge, and its left edge.
bool MovesTop(std::uint32_t h) { return h == hpTopLeft || h == hpTop || h == hpTopRight || h == hpInside; }
bool MovesLeft(std::uint32_t h) { return h == hpTopLeft || h == hpBottomLeft || h == hpLeft || h == hpInside; }

// The rectangle changed by a mouse movement of (dx, dy) at the handle;
// mirrored (and the handle with it) when a size turns negative.
void Reshape(vcore::TRect& r, std::uint32_t& handle, std::int32_t dx, std::int32_t dy, float ratio) {
  switch (handle) {
    case hpTop: r.y += dy, r.h -= dy; break;
    case hpRight: r.w += dx; break;
    case hpBottom: r.h += dy; break;
    case hpLeft: r.x += dx, r.w -= dx; break;
    case hpInside: r.x += dx, r.y += dy; break;
    default: {
      if (!IsCorner(handle) || dx == 0 || dy == 0) break;
      const bool left = handle == hpTopLeft || handle == hpBottomLeft;
      const bool top = handle == hpTopLeft || handle == hpTopRight;
      const std::int32_t right = r.x + r.w, bottom = r.y + r.h;
      if (ratio > 1) {
        r.h += top ? -dy : dy;
        r.w = std::int32_t(float(r.h) / ratio);
      } else {
        r.w += left ? -dx : dx;
        r.h = std::int32_t(float(r.w) * ratio);
      }
      if (left) r.x = right - r.w;
      if (top) r.y = bottom - r.h;
      break;
    }
  }
  if (r.w < 0) {
    r.x += r.w;
    r.w = -r.w;
    handle = MirrorHandle(handle, true);
  }
  if (r.h < 0) {
    r.y += r.h;
    r.h = -r.h;
    handle = MirrorHandle(handle, false);
  }
}

// The screen point of a view point.
void ToScreen(CTableView& v, std::int32_t& x, std::int32_t& y) { v.ConvertToAbs(x, y); }

// The corner of the rectangle a corner handle drags.
void CornerOf(const vcore::TRect& r, std::uint32_t handle, std::int32_t& x, std::int32_t& y) {
  x = (handle == hpTopLeft || handle == hpBottomLeft) ? r.x : r.x + r.w;
  y = (handle == hpTopLeft || handle == hpTopRight) ? r.y : r.y + r.h;
}

// A pointer beyond the view's edge (or over the titles while the view is
// scrolled past them) scrolls one cell that way, never left of (above)
// the first column (row) given. The pixels the contents moved by (right
// and down positive: the view shows cells further on).
void ScrollToward(CTableView& v, std::int32_t x, std::int32_t y, std::int32_t minCol, std::int32_t minRow,
                  std::int32_t& dx, std::int32_t& dy) {
  dx = dy = 0;
  const vdata::TLogCoord old = v.LogPos;
  std::int32_t col = -1, row = -1;
  if (x >= v.Rect.w) col = old.x + std::max(v.LogSize.x, 1);
  else if ((x < 0 || (v.TitleCols != 0 && x < v.TitleWidth)) && old.x > std::max(v.TitleCols, minCol)) col = old.x - 1;
  if (y >= v.Rect.h) row = old.y + std::max(v.LogSize.y, 1);
  else if ((y < 0 || (v.TitleRows != 0 && y < v.TitleHeight)) && old.y > std::max(v.TitleRows, minRow)) row = old.y - 1;
  if (col < 0 && row < 0) return;
  v.SetLogPos(row < 0 ? old.y : std::min(row, v.Rows - 1), col < 0 ? old.x : std::min(col, v.Cols - 1));
  dx = v.ColSize.GetAbsPos(std::uint32_t(v.LogPos.x), 0) - v.ColSize.GetAbsPos(std::uint32_t(old.x), 0);
  dy = v.RowSize.GetAbsPos(std::uint32_t(v.LogPos.y), 0) - v.RowSize.GetAbsPos(std::uint32_t(old.y), 0);
}

bool Outside(const CTableView& v, std::int32_t x, std::int32_t y) {
  return x < 0 || y < 0 || x >= v.Rect.w || y >= v.Rect.h || (v.TitleCols != 0 && x < v.TitleWidth && v.LogPos.x > v.TitleCols) ||
         (v.TitleRows != 0 && y < v.TitleHeight && v.LogPos.y > v.TitleRows);
}

}  // namespace

bool CTableView::NewFrameRect(bool graph, vcore::TRect& tableRect) {
  vgr::SetStockMouse(kPickMouse);
  CInputHold hold(*this);
  vcore::TEvent e;
  bool started = false;
  while (!started) {
    if (!NextViewEvent(*this, e)) {
      vgr::SetStockMouse(kNormalMouse);
      return false;
    }
    const bool esc = (e.Kind & (vcore::evKeyDown | vcore::evKeyRepeat)) && e.Code == kKeyEsc;
    if (esc || (e.Kind == vcore::evMouseDown && e.Button() == vcore::mbRight)) {
      vgr::SetStockMouse(kNormalMouse);
      return false;
    }
    if (e.Kind == vcore::evMouseDown && e.Button() == vcore::mbLeft && e.X() >= 0 && e.Y >= 0 && e.X() < Rect.w &&
        e.Y < Rect.h)
      started = true;
  }
  const std::int32_t px = e.X(), py = e.Y;
  vgr::SetStockMouse(kNormalMouse);
  bool inTitleCols = false, inTitleRows = false;
  std::int32_t tx = 0, ty = 0;
  if (TitleCols == 0) tx = ColSize.GetAbsPos(std::uint32_t(LogPos.x), VGridWidth) + px;
  else if (px < TitleWidth) tx = ColSize.GetAbsPos(std::uint32_t(TitleCol), VGridWidth) + px, inTitleCols = true;
  else tx = ColSize.GetAbsPos(std::uint32_t(LogPos.x), VGridWidth) + px - TitleWidth;
  if (TitleRows == 0) ty = RowSize.GetAbsPos(std::uint32_t(LogPos.y), HGridWidth) + py;
  else if (py < TitleHeight) ty = RowSize.GetAbsPos(std::uint32_t(TitleRow), HGridWidth) + py, inTitleRows = true;
  else ty = RowSize.GetAbsPos(std::uint32_t(LogPos.y), HGridWidth) + py - TitleHeight;
  if (!graph) {
    tableRect = {tx, ty, kPictureSide, kPictureSide};
    return true;
  }
  vcore::TRect r{px, py, kRubberStart, kRubberStart};
  std::int32_t sx = px + kRubberStart, sy = py + kRubberStart;
  ToScreen(*this, sx, sy);
  vcore::SetMouseXY(sx, sy);
  vgr::SetStockMouse(kCornerMouse);
  Rubber(*this, r, inTitleCols, inTitleRows);
  for (;;) {
    if (!NextViewEvent(*this, e)) break;
    if (e.Kind == vcore::evMouseUp && e.Button() == vcore::mbLeft) break;
    if (e.Kind != vcore::evMouseMove && e.Kind != vcore::evMouseAuto) continue;
    Rubber(*this, r, inTitleCols, inTitleRows);
    if (Outside(*this, e.X(), e.Y)) {
      std::int32_t dx = 0, dy = 0;
      ScrollToward(*this, e.X(), e.Y, 0, 0, dx, dy);
      if (!inTitleCols) r.x -= dx;
      if (!inTitleRows) r.y -= dy;
    }
    const std::int32_t mx = std::clamp(e.X(), 0, std::max(Rect.w - 1, 0));
    const std::int32_t my = std::clamp(e.Y, 0, std::max(Rect.h - 1, 0));
    r.w = mx - r.x;
    r.h = my - r.y;
    if (r.w < 1 || r.h < 1) {
      r.w = std::max(r.w, 1);
      r.h = std::max(r.h, 1);
      std::int32_t cx = r.x + r.w, cy = r.y + r.h;
      ToScreen(*this, cx, cy);
      vcore::SetMouseXY(cx, cy);
    }
    Rubber(*this, r, inTitleCols, inTitleRows);
  }
  vgr::SetStockMouse(kNormalMouse);
  Rubber(*this, r, inTitleCols, inTitleRows);
  tableRect = {tx, ty, r.w, r.h};
  return true;
}

void CTableView::TrackPoints(bool limited, CPoints& points, vcore::TEvent* event, vcore::TRect& rect,
                             std::uint32_t handle) {
  if (Owner != nullptr) Owner->OffXorRect(Rect);
  // A limited drag keeps the pointer right of and below the rectangle's
  // left and top edges, up to the view's right and bottom edges.
  const auto confine = [&] {
    if (!limited) return;
    std::int32_t sx = rect.x, sy = rect.y;
    ToScreen(*this, sx, sy);
    std::int32_t ex = Rect.w, ey = Rect.h;
    ToScreen(*this, ex, ey);
    vcore::SetMouseRange(sx, sy, ex - sx, ey - sy);
  };
  confine();
  const float ratio = rect.w != 0 ? float(rect.h) / float(rect.w) : 1.0f;
  std::int32_t lastX = event->X(), lastY = event->Y;
  vgr::SetStockMouse(handle);
  CInputHold hold(*this);
  vcore::TEvent e;
  while (NextViewEvent(*this, e)) {
    if (e.Kind == vcore::evMouseUp) break;
    if (e.Kind != vcore::evMouseMove && e.Kind != vcore::evMouseAuto) continue;
    if (e.X() == lastX && e.Y == lastY && !Outside(*this, e.X(), e.Y)) continue;
    PaintViewPoints(points);
    if (Outside(*this, e.X(), e.Y)) {
      // The view scrolls; the rectangle and the remembered pointer move with
      // the cells unless the rectangle lies in the titles.
      std::int32_t dx = 0, dy = 0;
      ScrollToward(*this, e.X(), e.Y, limited ? GraphRange.firstCol : 0, limited ? GraphRange.firstRow : 0, dx, dy);
      if (!points.inTitleCols) rect.x -= dx, lastX -= dx;
      if (!points.inTitleRows) rect.y -= dy, lastY -= dy;
    }
    const std::uint32_t before = handle;
    Reshape(rect, handle, e.X() - lastX, e.Y - lastY, ratio);
    lastX = e.X();
    lastY = e.Y;
    if (IsCorner(handle) && before == handle) {
      std::int32_t cx = 0, cy = 0;
      CornerOf(rect, handle, cx, cy);
      lastX = cx;
      lastY = cy;
      ToScreen(*this, cx, cy);
      vcore::SetMouseXY(cx, cy);
    }
    if (handle != before) vgr::SetStockMouse(handle);
    // A rectangle whose top (left) edge moved lies in the locked title rows
    // (columns) when that edge is above (left of) their end, as long as the
    // view is not scrolled past them; it then stays put when the view
    // scrolls.
    if (TitleRows != 0 && LogPos.y == TitleRows && MovesTop(before)) points.inTitleRows = rect.y < TitleHeight;
    if (TitleCols != 0 && LogPos.x == TitleCols && MovesLeft(before)) points.inTitleCols = rect.x < TitleWidth;
    points.rect = rect;
    points.InitPoints();
    PaintViewPoints(points);
    if (PToolBox != nullptr && PEditLine != nullptr && handle != hpInside) PEditLine->ShowFrameSize(rect.w, rect.h);
    confine();
  }
  if (limited) vcore::FreeMouseRange();
  PaintViewPoints(points);
  rect.w = std::max(rect.w, kMinFrame);
  rect.h = std::max(rect.h, kMinFrame);
  vgr::SetStockMouse(kNormalMouse);
  if (PEditLine != nullptr) PEditLine->InvalidateView();
}

void CTableView::DragFrame(vcore::TEvent* event, std::uint32_t handle) {
  if (PActFrame == nullptr) return;
  CFrameListElem* frame = PActFrame;
  FramePoints.CalcPointsRect(frame->x, frame->y, frame->width, frame->height);
  FramePoints.InitPoints();
  const vdata::TLogCoord before = LogPos;
  const vcore::TRect oldView = frame->frameView->Rect;
  vcore::TRect r = FramePoints.rect;
  const bool startedInTitles = FramePoints.inTitleCols != 0, startedInTitleRows = FramePoints.inTitleRows != 0;
  // While dragging, the handles are the table's inverted rubber band.
  frame->frameView->HidePoints();
  PaintViewPoints(FramePoints);
  TrackPoints(false, FramePoints, event, r, handle);
  // Back to table coordinates; a frame that lies in the locked titles keeps
  // their mapping, as it is drawn there.
  const std::int32_t firstX = ColSize.GetAbsPos(std::uint32_t(LogPos.x), 0);
  const std::int32_t firstY = RowSize.GetAbsPos(std::uint32_t(LogPos.y), 0);
  const std::int32_t titleX = TitleCols != 0 ? ColSize.GetAbsPos(std::uint32_t(TitleCol), 0) : 0;
  const std::int32_t titleY = TitleRows != 0 ? RowSize.GetAbsPos(std::uint32_t(TitleRow), 0) : 0;
  std::int32_t x = 0, y = 0;
  if (TitleCols != 0 && startedInTitles) x = titleX + r.x;
  else if (TitleCols != 0 && r.x < TitleWidth)
    x = ColSize.GetAbsDist(std::uint32_t(TitleCols), std::uint32_t(LogPos.x)) + r.x + titleX;
  else x = firstX + r.x - TitleWidth;
  if (TitleRows != 0 && startedInTitleRows) y = titleY + r.y;
  else if (TitleRows != 0 && r.y < TitleHeight)
    y = RowSize.GetAbsDist(std::uint32_t(TitleRows), std::uint32_t(LogPos.y)) + r.y + titleY;
  else y = firstY + r.y - TitleHeight;
  const bool changed = x != frame->x || y != frame->y || r.w != frame->width || r.h != frame->height;
  frame->x = x;
  frame->y = y;
  frame->width = r.w;
  frame->height = r.h;
  FrameList.SetArea(*frame, ColSize, RowSize);
  FrameList.SetMargin(*frame, ColSize, RowSize, VGridWidth, HGridWidth);
  if (vdata::CDataView* dv = frame->DataView()) dv->NewRect({0, 0, r.w, r.h});
  RecalcFrames(FrameList, LogPos, false);
  if (changed) {
    const vcore::TRect now = frame->frameView->Rect;
    const bool overlap = oldView.x < now.x + now.w && now.x < oldView.x + oldView.w &&
                         oldView.y < now.y + now.h && now.y < oldView.y + oldView.h;
    if (!(before == LogPos)) {
      InvalidateView();
    } else if (!overlap) {
      InvalidateRect(oldView);
      InvalidateRect(now);
    } else {
      const std::int32_t l = std::min(oldView.x, now.x), t = std::min(oldView.y, now.y);
      InvalidateRect({l, t, std::max(oldView.x + oldView.w, now.x + now.w) - l,
                      std::max(oldView.y + oldView.h, now.y + now.h) - t});
    }
    Paint();
    PaintModified(true);
  }
  FramePoints.CalcPointsRect(frame->x, frame->y, frame->width, frame->height);
  FramePoints.InitPoints();
  frame->frameView->ShowPoints();
}

void CTableView::DragGraphArea(vcore::TEvent* event, std::uint32_t handle) {
  if (PActFrame == nullptr || !GraphAreaShown || PActFrame->DataView() == nullptr) return;
  vcore::TRect r = GraphPoints.rect;
  const vcore::TRect start = r;
  // While dragging, the marker is the table's inverted rubber band.
  if (PGraphArea) {
    PGraphArea->SetVisible(false);
    InvalidateRectEx(PGraphArea->Rect, view::ivChildren | view::ivNow);
  }
  PaintViewPoints(GraphPoints);
  TrackPoints(true, GraphPoints, event, r, handle);
  gr_dta::TGraphArea area = GraphRange;
  // The column (row) under the area's new right (bottom) edge, counted in
  // the scrolled part past the locked titles.
  if (r.w != start.w) {
    const std::int32_t edge = ColSize.GetAbsPos(std::uint32_t(LogPos.x), 0) + r.x + r.w - TitleWidth - VGridWidth;
    area.lastCol = std::clamp(std::int32_t(ColSize.GetAbsIndex(edge)), area.firstCol, Cols - 1);
  }
  if (r.h != start.h) {
    const std::int32_t edge = RowSize.GetAbsPos(std::uint32_t(LogPos.y), 0) + r.y + r.h - TitleHeight - HGridWidth;
    area.lastRow = std::clamp(std::int32_t(RowSize.GetAbsIndex(edge)), area.firstRow, Rows - 1);
  }
  vdata::CDataView* dv = PActFrame->DataView();
  gr_dta::SendGraphEvent(dv, gr_dta::kEvGraphSetArea, &area, gr_dta::kGraphAreaBytes);
  gr_dta::SendGraphEvent(dv, gr_dta::kEvGraphDerive, nullptr);
  gr_dta::SendGraphEvent(dv, gr_dta::kEvGraphReread, nullptr);
  PActFrame->frameView->InvalidateView();
  GraphAreaShown = false;
  InitGV();
  PaintModified(true);
}

bool CTableView::FramePress(vcore::TEvent* event) {
  const std::int32_t x = event->X(), y = event->Y;
  std::uint32_t handle = 0;
  if (GraphAreaShown && GraphPoints.InRect(x, y, handle)) {
    DragGraphArea(event, handle);
    return true;
  }
  if (PActFrame != nullptr && FramePoints.InRect(x, y, handle)) {
    DragFrame(event, handle);
    return true;
  }
  CFrameListElem* frame = nullptr;
  if (GraphView(x, y, frame)) {
    if (frame != PActFrame) SelectFrame(frame);
    return true;
  }
  if (PActFrame != nullptr) DonePoints();
  return false;
}

}  // namespace dv_grid
