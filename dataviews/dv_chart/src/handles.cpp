// The graph view's selection handles and its mouse and key handling: the
// eight exclusive-or handles round the selected part, their hit test and
// cursors, the drag loop that moves or resizes the part, the view's own
// painting that keeps the handles on screen, and what a press, a double
// click, a right press, Delete and Ctrl+C do on an editable graph.
#include <cstring>

#include "dv_chart/dv_chart.h"
#include "views/vgr.h"
#include "views/vmenu.h"
#include "views/vscreen.h"
#include "views/vtool.h"

namespace dv_chart {

namespace {

// Lets the user select, move and resize the parts of a graph through handles drawn by
// exclusive-or. As drawing them twice wipes them, the code pairs its paints: once at the old
// place, then MakePoints, then once at the new. HandleInput is the entry: a double click selects,
// and a left press on the selected part runs the drag in ZoomPoints and then stores the new
// rectangle. The flag handlesShown tells whether handles are on the screen and must change in step
// with the painting.
constexpr vgr::TColor kHandleColor = 0xFFFFFF;
// The Delete key (virtual key in the second byte, no character) and the
// character of Ctrl+C.
constexpr std::uint32_t kDeleteKey = vcore::VK_DELETE << 8;
constexpr std::uint32_t kCtrlC = 3;

// The cursors of handles 1 to 8 and the edges each moves.
enum : std::uint32_t { egLeft = 1, egTop = 2, egRight = 4, egBottom = 8 };
// The cursor also serves as the handle's identity: InRectPoints reports it and EdgesOfCursor finds
// the edges from it, so no two handles may share one.
struct THandleKind {
  std::uint32_t cursor;
  std::uint32_t edges;
};
// In the order of the places in MakePoints: four corners, then top, right, bottom and left.
constexpr THandleKind kHandleKinds[kHandles] = {
    {vgr::smHandleTopLeft, egLeft | egTop},     {vgr::smHandleTopRight, egRight | egTop},
    {vgr::smHandleBottomLeft, egLeft | egBottom}, {vgr::smSizeGrip, egRight | egBottom},
    {vgr::smHandleTop, egTop},                   {vgr::smHandleRight, egRight},
    {vgr::smHandleBottom, egBottom},             {vgr::smHandleLeft, egLeft},
};

// A cursor that belongs to no handle moves no edge.
std::uint32_t EdgesOfCursor(std::uint32_t cursor) {
  for (const THandleKind& k : kHandleKinds)
    if (k.cursor == cursor) return k.edges;
  return 0;
}

bool Within(std::int32_t px, std::int32_t py, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  return x1 <= px && px <= x2 && y1 <= py && py <= y2;
}

// Holds the mouse and takes its input from the framework's queue while a
// drag lasts.
class CDragCapture {
 public:
  explicit CDragCapture(CGraphView& v) : v_(v) {
    v_.BeginCaptureMouse();
    view::QueueCapturedInput(true);
  }
  // Releases the mouse on every way out of ZoomPoints, early returns included.
  ~CDragCapture() { v_.EndCaptureMouse(); }
  CDragCapture(const CDragCapture&) = delete;
  CDragCapture& operator=(const CDragCapture&) = delete;

 private:
  CGraphView& v_;
};

// The next event of the drag: events for other handlers are delivered on
// the way and keys, which a drag has no use for, go back to the window
// once it ends; FALSE when the loop ends without one.
bool NextDragEvent(CGraphView& v, vcore::TEvent& e) {
  for (;;) {
    if (!v.WaitForEvent(e)) return false;
    // An event without a target counts as the drag's own.
    if (e.Target != nullptr && e.Target != &v) {
      e.Target->ReceiveEvent(&e);
      continue;
    }
    if (e.Kind & vcore::evKeyboard) {
      view::GiveBackKey(e);
      continue;
    }
    return true;
  }
}

}  // namespace

// --- Handles ------------------------------------------------------------------------------------------

void CGraphView::MakePoints(const vcore::TRect& r) {
  // Sets positions and the flag without painting, so handles already on the screen must be wiped
  // before the call.
  handlesShown = 1;
  const std::int32_t s = kHandleSize, hs = kHandleSize / 2;
  // The right and bottom handles are set back by their size and so lie inside the part.
  const std::int32_t right = r.x + r.w - s, bottom = r.y + r.h - s;
  const std::int32_t midX = r.x + r.w / 2 - hs, midY = r.y + r.h / 2 - hs;
  const std::int32_t places[kHandles][2] = {{r.x, r.y},    {right, r.y},  {r.x, bottom}, {right, bottom},
                                            {midX, r.y},   {right, midY}, {midX, bottom}, {r.x, midY}};
  for (std::uint32_t i = 0; i < kHandles; ++i) handles[i] = {places[i][0], places[i][1], s, s};
}

// Needs an open graphics context. A second call with the same positions restores what was
// underneath.
void CGraphView::PaintPoints() {
  if (!handlesShown || (State & view::sfPrinting) || !handlesEnabled) return;
  vgr::SetGCPaperColor(kHandleColor);
  vgr::SetGCPaperFColor(kHandleColor);
  vgr::SetGCTextColor(kHandleColor);
  vgr::SetGCPaperPattern(vgr::GetStockPattern(vgr::spEmpty));
  vgr::SetGCWriteMode(vgr::wmXor);
  for (const vcore::TRect& h : handles) vgr::Rectangle(h.x, h.y, h.w, h.h);
  vgr::SetGCInkColor(kHandleColor);
  vgr::SetGCInkStyle(vgr::isSolid);
  // The frame is recovered from three corner handles: the distance between left and right handle
  // plus one handle size is the part's width.
  const vcore::TRect& h1 = handles[0];
  vgr::Frame(h1.x, h1.y, handles[1].x - h1.x + kHandleSize, handles[2].y - h1.y + kHandleSize, 1);
}

void CGraphView::PaintViewPoints() {
  if (!handlesShown || (State & view::sfPrinting)) return;
  if (!InitGC()) return;
  PaintPoints();
  DoneGC();
}

// Handles 1 and 4 span the whole part. Corners are tested first, so they win where handles overlap
// on a small part. On FALSE the cursor is left unset.
bool CGraphView::InRectPoints(std::int32_t x, std::int32_t y, std::uint32_t& cursor) {
  const vcore::TRect& h1 = handles[0];
  const vcore::TRect& h4 = handles[3];
  if (!Within(x, y, h1.x, h1.y, h4.x + kHandleSize, h4.y + kHandleSize)) return false;
  for (std::uint32_t i = 0; i < kHandles; ++i) {
    const vcore::TRect& h = handles[i];
    if (Within(x, y, h.x, h.y, h.x + kHandleSize, h.y + kHandleSize)) {
      cursor = kHandleKinds[i].cursor;
      return true;
    }
  }
  cursor = kMoveCursor;
  return true;
}

void CGraphView::SetMousePoints(std::uint32_t cursor) { vgr::SetStockMouse(cursor); }

void CGraphView::ClearPoints() {
  if (!handlesShown) return;
  handlesShown = 0;
  InvalidateView();
  // Must precede the reset of selectedPart: Delete is switched off just for parts numbered above
  // the sheet.
  if (selectedPart > ptSheet) EnableDelete(false);
  selectedPart = ptNone;
}

void CGraphView::EnableDelete(bool on) {
  if (menuBar != nullptr) on ? menuBar->Enable(vdata::cmEditDelete) : menuBar->Disable(vdata::cmEditDelete);
  if (toolBox != nullptr) on ? toolBox->Enable(vdata::cmEditDelete) : toolBox->Disable(vdata::cmEditDelete);
}

// Changes rect in place and leaves the last pointer position in the event. A press released
// without a move leaves rect as it was, which the caller checks.
void CGraphView::ZoomPoints(vcore::TEvent* event, vcore::TRect& rect, std::uint32_t cursor) {
  std::int32_t refX = event->X(), refY = event->Y;
  std::int32_t absX = 0, absY = 0;
  // The view's place on the screen, needed to set the pointer in absolute coordinates.
  ConvertToAbs(absX, absY);
  OffXorRect({0, 0, Rect.w, Rect.h});
  CDragCapture capture(*this);
  vcore::TEvent e;
  // Nothing changes until the pointer moves.
  for (;;) {
    if (!NextDragEvent(*this, e)) return;
    if (e.Kind == vcore::evMouseUp) return;
    if (e.Kind == vcore::evMouseMove) break;
  }
  const std::uint32_t edges = EdgesOfCursor(cursor);
  // The first pass uses the move that ended the waiting loop; later passes fetch their own event.
  for (bool first = true;; first = false) {
    if (!first && !NextDragEvent(*this, e)) break;
    if (e.Kind == vcore::evMouseUp) break;
    if (e.Kind != vcore::evMouseMove) continue;
    std::int32_t x = e.X(), y = e.Y;
    // Moves outside the view are skipped, and the next one inside is measured from the last
    // accepted position.
    if (x < 0 || x >= Rect.w || y < 0 || y >= Rect.h) continue;
    const std::int32_t mx = x - refX, my = y - refY;
    if (cursor == kMoveCursor) {
      rect.x += mx;
      rect.y += my;
      bool kept = false;
      if (rect.x < 0) rect.x = 0, kept = true;
      if (rect.y < 0) rect.y = 0, kept = true;
      if (rect.x + rect.w > Rect.w) rect.x = Rect.w - rect.w, kept = true;
      if (rect.y + rect.h > Rect.h) rect.y = Rect.h - rect.h, kept = true;
      // At the view's edge the pointer is put on the part's centre, so that the two do not drift
      // apart. In a view 400 wide, a part 100 wide pushed to 310 goes back to 300 and the pointer
      // to 350.
      if (kept) {
        x = rect.x + rect.w / 2;
        y = rect.y + rect.h / 2;
        vgr::HideMouse();
        vcore::SetMouseXY(absX + x, absY + y);
        vgr::ShowMouse();
      }
    } else {
      // The left edge moves and the right one stays: x 50 and width 100 moved by 10 give 60 and
      // 90.
      if (edges & egLeft) rect.x += mx, rect.w -= mx;
      if (edges & egRight) rect.w += mx;
      if (edges & egTop) rect.y += my, rect.h -= my;
      if (edges & egBottom) rect.h += my;
    }
    refX = x;
    refY = y;
    event->Code = static_cast<std::uint32_t>(x);
    event->Y = y;
    // Wipes the handles while they still hold the old positions; after MakePoints this would draw
    // a second set.
    PaintViewPoints();
    MakePoints(rect);
    PaintViewPoints();
  }
}

// --- The view's painting -------------------------------------------------------------------------------

void CGraphView::Paint() {
  const std::uint8_t shown = handlesShown;
  PaintViewPoints();
  // With the flag down, PaintView draws no handles during the base painting, so the last call puts
  // them up exactly once.
  handlesShown = 0;
  vdata::CDataView::Paint();
  handlesShown = shown;
  PaintViewPoints();
}

void CGraphView::PaintWindow(const vcore::TRect& area) {
  // The handles lie over the children: the area is painted without them
  // and gets them afterwards, once.
  const std::uint8_t shown = handlesShown;
  handlesShown = 0;
  vdata::CDataView::PaintWindow(area);
  handlesShown = shown;
  if (!shown || !IsVisible() || DataEmpty()) return;
  // Outside the repainted area the handles are still on the screen and a second drawing would wipe
  // them, so just the common part is opened.
  const vcore::TRect a = vcore::Intersect(area, {0, 0, Rect.w, Rect.h});
  if (vcore::IsEmpty(a) || !InitGCRect(a)) return;
  PaintPoints();
  DoneGC();
}

void CGraphView::PaintView() {
  vgr::SetGCPaperColor(borderPar.color);
  vgr::SetGCPaperFColor(borderPar.fcolor);
  vgr::TPattern pattern;
  std::memcpy(pattern.Rows, borderPar.pattern, sizeof pattern.Rows);
  vgr::SetGCPaperPattern(pattern);
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  // The handles come after the background, since exclusive-or works on what is already there.
  if (!DataEmpty()) PaintPoints();
}

// --- Parts and their rectangles ------------------------------------------------------------------------

bool CGraphView::PartRect(std::uint32_t part, vcore::TRect& rect) {
  view::CView* v = nullptr;
  switch (part) {
    // The sheet has no view of its own; its rectangle is kept in the settings.
    case ptSheet: rect = sheetPar.rect; return true;
    case ptLegend: v = legendView; break;
    case ptTitle: v = titleView; break;
    case ptAxisXTitle: v = axisXTitleView; break;
    case ptAxisYTitle: v = axisYTitleView; break;
    default: break;
  }
  // No selection or a part without a view gives FALSE, and a press is then treated as one beside
  // the selection.
  if (v == nullptr) return false;
  rect = v->Rect;
  return true;
}

// --- Mouse and keys of an editable view --------------------------------------------------------------

namespace {

bool IsKey(const vcore::TEvent& e) { return (e.Kind & (vcore::evKeyDown | vcore::evKeyRepeat)) != 0; }
bool IsDeleteKey(const vcore::TEvent& e) { return IsKey(e) && (e.Code & 0xFFFF) == kDeleteKey; }

}  // namespace

// Returns TRUE for an event it has used up. The double click is tested before the left press
// because it is a mouse press too.
bool CGraphView::HandleInput(vcore::TEvent* event) {
  CGraphView& g = *this;
  vcore::TEvent& e = *event;
  if (IsDeleteKey(e) && g.handlesShown) {
    g.DeleteSelected();
    return true;
  }
  if (e.Kind == vcore::evMouseDown && e.DoubleClick()) {
    vcore::TRect r;
    if (g.SelectPartAt(e.X(), e.Y, r)) {
      g.PaintViewPoints();
      g.MakePoints(r);
      g.PaintViewPoints();
    }
    return true;
  }
  if (e.Kind == vcore::evMouseMove && g.handlesShown) {
    std::uint32_t cursor = 0;
    if (g.InRectPoints(e.X(), e.Y, cursor)) g.SetMousePoints(cursor);
    return true;
  }
  if (e.Kind == vcore::evMouseDown && (e.Button() & vcore::mbLeft)) {
    std::uint32_t cursor = 0;
    vcore::TRect r;
    // PartRect fills r, so it comes last, once the press is known to hit the selected part.
    if (g.handlesShown && g.InRectPoints(e.X(), e.Y, cursor) && g.PartRect(g.selectedPart, r)) {
      const vcore::TRect before = r;
      g.ZoomPoints(event, r, cursor);
      // An unchanged rectangle skips the repaint and does not mark the graph as unsaved.
      if (std::memcmp(&before, &r, sizeof r) != 0) {
        switch (g.selectedPart) {
          case ptSheet:
            g.sheetPar.rect = gr_dlg::RectOf(r);
            g.NewRect(g.Rect);
            break;
          case ptLegend: g.legendView->NewRect(r); break;
          case ptTitle: g.titleView->NewRect(r); break;
          case ptAxisXTitle: g.axisXTitleView->NewRect(r); break;
          case ptAxisYTitle: g.axisYTitleView->NewRect(r); break;
          default: break;
        }
        // Wipes the handles left by the drag, then repaints with the flag down, and sets new ones
        // on the final rectangle.
        g.PaintViewPoints();
        g.handlesShown = 0;
        g.InvalidateView();
        g.Paint();
        g.SetSaved(false);
        g.handlesShown = 1;
        g.MakePoints(r);
        g.PaintViewPoints();
      }
    } else {
      g.ClearPoints();
    }
    return true;
  }
  if (e.Kind == vcore::evMouseDown && (e.Button() & vcore::mbRight)) {
    std::uint32_t part = 0;
    if (g.PartAt(e.X(), e.Y, part)) g.OpenPartSettings(part);
    return true;
  }
  // Unlike Delete, this ignores key repeats, so holding the keys copies once.
  if ((e.Kind & vcore::evKeyDown) && vcore::KeyChar(e.Code) == kCtrlC) {
    g.ClipCopy();
    return true;
  }
  return false;
}

}  // namespace dv_chart
