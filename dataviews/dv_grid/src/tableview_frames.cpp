// Frames of embedded DataViews over the table view: the selection handles
// (CPoints) and their painting, selecting and deselecting a frame,
// embedding a DataView as a frame (InitDV) and inserting graphs, pictures
// and registered kinds, the z-order and layer commands, the graph area of
// a selected graph frame and the graph ranges kept in line with the
// table's cells.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "dv_grid/gr_const.h"
#include "dv_grid/tableview.h"
#include "dv_grid/texts.h"
#include "views/vdlg.h"
#include "views/vgr.h"

namespace dv_grid {

namespace {

using gr_dta::CFrameListElem;
using gr_dta::TGraphArea;

// The frame commands that follow the selection.
constexpr std::uint32_t kFrameTools[] = {cmFrameTop, cmFrameBottom, cmFrameUp, cmFrameDown, cmFrameDelete};
// A DataView without a size of its own.
constexpr std::int32_t kDefaultFrameW = 120, kDefaultFrameH = 100;
// The handles' colour (inverted over the cells) and the pattern.
constexpr std::uint32_t kPointsInk = 0xFFFFFF;
// A copied frame lies this much right of and below the original.
constexpr std::int32_t kCopyOffset = 16;
// The kind of a drop that carries a DataView.
constexpr std::uint32_t kDropDataView = 1;
// The framework's state bit that keeps the handles from being painted.
constexpr std::uint32_t kNoPointsState = 1u << 4;

// Checks the DataView as well as the kind, so callers can send graph events to it without a null
// test of their own.
bool IsGraph(const CFrameListElem& f) { return f.kind == gr_dta::fkGraph && f.DataView() != nullptr; }

// Ids other than the graph's and the table's fall into fkOther. InitDV stores the result in the
// frame, and the graph-only steps below depend on it.
std::uint32_t KindOfId(const vdata::TStr3_& id) {
  if (vdata::SameId(id, gr_const::cGraphId)) return gr_dta::fkGraph;
  if (vdata::SameId(id, gr_const::cTableDLLId)) return gr_dta::fkTable;
  return gr_dta::fkOther;
}

// The range comes back through the event's buffer. It is zeroed first, so a graph that leaves the
// event unanswered gives an all-zero area, not stack leftovers.
void GetArea(vdata::CDataView* dv, TGraphArea& area) {
  area = {};
  gr_dta::SendGraphEvent(dv, gr_dta::kEvGraphGetArea, &area, gr_dta::kGraphAreaBytes);
}

void Warn(CTableView& v, const char* id) {
  vdlg::DoMessageBox(&v, dv_grid_::_Warning, id, dv_grid_::_DataViewInitError, nullptr, vdlg::mbOK,
                     vdlg::miExclamation);
}

// One axis of a range after rows (columns) were inserted (delta > 0) or
// deleted at `at`; FALSE when it stayed.
bool MoveRangeAxis(std::int32_t& first, std::int32_t& last, std::int32_t at, std::int32_t delta, std::int32_t limit) {
  const std::int32_t f0 = first, l0 = last;
  // The range straddles the place, so only its end moves. With 3..8 and at = 5, inserting 2 gives
  // 3..10 and deleting 2 gives 3..6. Deleting 10 takes more than the 4 cells from 5 to 8, so the
  // end stops at 4, just before the place.
  if (first < at && last >= at) {
    if (delta < 0 && last - at + 1 < -delta) last = at - 1;
    else last = std::min(last + delta, limit - 1);
  } else if (first >= at) {
    // The range starts at or after the place, so both ends shift. Each is clamped by itself, so
    // the range can shrink at the table's end: 5..8 moved by 2 with limit 9 becomes 7..8.
    first = std::clamp(first + delta, 0, limit - 1);
    last = std::clamp(last + delta, 0, limit - 1);
  }
  return first != f0 || last != l0;
}

}  // namespace

// --- The handles ---------------------------------------------------------------------------------

void CPoints::Init(CTableView* owner, std::uint32_t set) {
  // Clear leaves the view and the handle set alone, so both are given here. Later users test view
  // for null to see whether this has already run.
  Clear();
  view = owner;
  handles = set;
}

// Does not touch rect or tableRect. With visible at 0, neither PaintViewPoints nor InRect looks at
// them until InitPoints runs again.
void CPoints::Clear() {
  for (vcore::TRect& r : handleRect) r = {};
  inTitleCols = inTitleRows = visible = 0;
  layer = 0;
  kind = 0;
}

// Turns a frame's table coordinates into the view rectangle and records, per axis, whether it lies
// in the locked titles. InitPoints must follow, because the handle squares are derived from rect
// and tableRect.
void CPoints::CalcPointsRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  if (view == nullptr) return;
  const CTableView& v = *view;
  tableRect = {x, y, w, h};
  rect.w = w;
  rect.h = h;
  // One axis: the locked titles' mapping for a frame that starts in them,
  // else the scrolled one.
  auto axis = [](const sw_dlg::CElemSize& sizes, std::int32_t pos, std::int32_t titleFirst, std::int32_t titleEnd,
                 std::int32_t titleSize, std::int32_t firstShown, std::int32_t& out, std::uint8_t& inTitles) {
    // Example with titles 50 wide starting at 0 and a first shown column starting at 200: position
    // 30 lies in the titles and stays at 30, while position 260 is scrolled and lands at 260 + 50
    // - 200 = 110.
    const std::int32_t p = titleEnd != 0 ? sizes.GetAbsPos(std::uint32_t(titleFirst), 0) : 0;
    inTitles = titleEnd != 0 && pos < p + titleSize ? 1 : 0;
    out = inTitles ? pos - p : pos + titleSize - sizes.GetAbsPos(std::uint32_t(firstShown), 0);
  };
  axis(v.ColSize, x, v.TitleCol, v.TitleCols, v.TitleWidth, v.LogPos.x, rect.x, inTitleCols);
  axis(v.RowSize, y, v.TitleRow, v.TitleRows, v.TitleHeight, v.LogPos.y, rect.y, inTitleRows);
}

// The squares lie within the rectangle's edges, with the middle ones centred: for w = 100 and a
// square of 6, hpTop starts at x + 47. In a rectangle smaller than a few squares they overlap. Any
// other handle gives an empty rectangle.
vcore::TRect HandleRect(std::uint32_t handle, const vcore::TRect& around) {
  const std::int32_t x = around.x, y = around.y, w = around.w, h = around.h, s = kHandleSize;
  switch (handle) {
    case hpTopLeft: return {x, y, s, s};
    case hpTop: return {x + w / 2 - s / 2, y, s, s};
    case hpTopRight: return {x + w - s, y, s, s};
    case hpRight: return {x + w - s, y + h / 2 - s / 2, s, s};
    case hpBottomRight: return {x + w - s, y + h - s, s, s};
    case hpBottom: return {x + w / 2 - s / 2, y + h - s, s, s};
    case hpBottomLeft: return {x, y + h - s, s, s};
    case hpLeft: return {x, y + h / 2 - s / 2, s, s};
    default: return {};
  }
}

void CPoints::InitPoints() {
  visible = 1;
  std::int32_t shift = 0;
  // When the frame's top is scrolled under the locked rows, the handles move down by the hidden
  // part. With the first shown row at 300 and the frame at 260 the shift is 40, which puts the top
  // handles right at the end of the titles. The rectangle itself is not shifted.
  if (view != nullptr && view->TitleRows != 0)
    shift = std::max(view->RowSize.GetAbsPos(std::uint32_t(view->LogPos.y), 0) - tableRect.y, 0);
  for (std::uint32_t i = 0; i < 8; ++i) {
    // The set has one bit per handle number, and the eight edge handles are numbered consecutively
    // from hpTopLeft. A handle outside the set gets width 0, which painting and hit testing read
    // as absent.
    handleRect[i] = (handles & (1u << (hpTopLeft + i))) ? HandleRect(hpTopLeft + i, rect) : vcore::TRect{};
    if (handleRect[i].w > 0) handleRect[i].y += shift;
  }
}

// Finds the handle under a view point. The handle argument is written only when the result is
// true, so a caller must not read it after a miss.
bool CPoints::InRect(std::int32_t x, std::int32_t y, std::uint32_t& handle) const {
  if (!visible) return false;
  // Both edges count as inside, so a rectangle of width 10 at x = 0 accepts 0 to 10.
  auto inside = [x, y](const vcore::TRect& r) { return x >= r.x && x <= r.x + r.w && y >= r.y && y <= r.y + r.h; };
  const vcore::TRect box{rect.x, rect.y, rect.w, rect.h};
  if (!inside(box)) return false;
  // The squares are tried before hpInside because they lie within the rectangle, and the inside
  // would otherwise win every time. Where squares overlap, the lowest handle number is taken.
  for (std::uint32_t i = 0; i < 8; ++i)
    if (handleRect[i].w > 0 && inside(handleRect[i])) {
      handle = hpTopLeft + i;
      return true;
    }
  if (handles & (1u << hpInside)) {
    handle = hpInside;
    return true;
  }
  return false;
}

// Handles on the mirrored axis alone, such as hpTop in a horizontal flip, and hpInside come back
// unchanged. Mirroring twice the same way restores the handle, so a drag may cross the opposite
// edge repeatedly.
std::uint32_t MirrorHandle(std::uint32_t handle, bool horizontal) {
  if (horizontal) {
    switch (handle) {
      case hpTopLeft: return hpTopRight;
      case hpTopRight: return hpTopLeft;
      case hpBottomLeft: return hpBottomRight;
      case hpBottomRight: return hpBottomLeft;
      case hpRight: return hpLeft;
      case hpLeft: return hpRight;
      default: return handle;
    }
  }
  switch (handle) {
    case hpTopLeft: return hpBottomLeft;
    case hpBottomLeft: return hpTopLeft;
    case hpTopRight: return hpBottomRight;
    case hpBottomRight: return hpTopRight;
    case hpTop: return hpBottom;
    case hpBottom: return hpTop;
    default: return handle;
  }
}

// Draws inverted, so a second call with the same points removes the first. TrackPoints depends on
// this pairing: points may change only between the erasing call and the next drawing one, or
// traces stay on the screen.
void CTableView::PaintViewPoints(CPoints points) {
  // InitGC is tested last, so an early return never leaves a graphics context that still needs
  // DoneGC.
  if (!points.visible || (view::CView::State & kNoPointsState) != 0 || !InitGC()) return;
  const bool titles = TitleCols != 0 || TitleRows != 0;
  if (titles) {
    // A frame in the scrolled part must not draw over the locked titles, so the clip starts behind
    // them on each axis where the frame does not itself lie in the titles.
    const std::int32_t left = points.inTitleCols ? 0 : TitleWidth, top = points.inTitleRows ? 0 : TitleHeight;
    vgr::PushClipRect(left, top, std::max(Rect.w - left, 0), std::max(Rect.h - top, 0));
  }
  // The previous write mode is kept and put back below. Otherwise later drawing would go on
  // inverting.
  const std::uint32_t mode = sw_dlg::SetPointsInk(vgr::wmXor, kPointsInk);
  for (const vcore::TRect& h : points.handleRect)
    if (h.w > 0) vgr::Rectangle(h.x, h.y, h.w, h.h);
  vgr::Frame(points.rect.x, points.rect.y, points.rect.w, points.rect.h, 1);
  vgr::SetGCWriteMode(mode);
  if (titles) vgr::PopClipRect();
  DoneGC();
}

// Makes the frame parked in PHiddenFrame the active one and rebuilds its handles from its table
// position, which may have changed in the meantime. Without a parked frame nothing happens.
void CTableView::ShowPoints() {
  if (PHiddenFrame == nullptr) return;
  PActFrame = PHiddenFrame;
  PHiddenFrame = nullptr;
  if (FramePoints.view == nullptr) FramePoints.Init(this, kFrameHandles);
  FramePoints.CalcPointsRect(PActFrame->x, PActFrame->y, PActFrame->width, PActFrame->height);
  FramePoints.layer = std::int32_t(PActFrame->layer);
  FramePoints.kind = PActFrame->kind;
  FramePoints.InitPoints();
  if (PActFrame->frameView) PActFrame->frameView->InitPoints();
}

// Parks the active frame so that ShowPoints can bring it back. Unlike DonePoints it leaves the
// graph area and the frame commands as they are.
void CTableView::HidePoints() {
  if (PActFrame == nullptr) return;
  if (PActFrame->frameView) PActFrame->frameView->DonePoints();
  // Remembered before ClearPoints, which sets PActFrame to null.
  CFrameListElem* hidden = PActFrame;
  ClearPoints();
  PHiddenFrame = hidden;
}

void CTableView::ClearPoints() {
  if (PActFrame == nullptr) return;
  // The handle set has to survive: ShowPoints and InitDV call Init only while the points have no
  // view, so nothing would supply the set a second time.
  const std::uint32_t set = FramePoints.handles;
  FramePoints.Clear();
  FramePoints.handles = set;
  PActFrame = nullptr;
}

// The full deselection. The holder's own handles go first, while PActFrame still points to it. The
// graph area, the commands and a parked frame are dropped even when no frame is active.
void CTableView::DonePoints() {
  if (PActFrame != nullptr && PActFrame->frameView) PActFrame->frameView->DonePoints();
  ClearPoints();
  DoneGV();
  SelectPoints(false);
  PHiddenFrame = nullptr;
}

// Menu bar and tool box are handled separately, as either may be absent. A negative
// PFramesMenuItem means there is no menu entry to switch.
void CTableView::SelectPoints(bool on) {
  if (PMenuBar != nullptr && PFramesMenuItem >= 0)
    if (view::TMenuItemRec* frames = PMenuBar->MutableItem(std::size_t(PFramesMenuItem))) {
      if (on) frames->Flags &= ~view::misDisabled;
      else frames->Flags |= view::misDisabled;
    }
  if (PToolBox == nullptr) return;
  for (std::uint32_t command : kFrameTools)
    if (on) PToolBox->Enable(command);
    else PToolBox->Disable(command);
}

// The list runs from the front frame to the back one, so the first hit is the one the user sees on
// top. Frames of other layers are passed over, and on a miss the frame argument keeps its value.
bool CTableView::GraphView(std::int32_t x, std::int32_t y, CFrameListElem*& frame) {
  for (auto& f : FrameList.Elements()) {
    if (!f->frameView || f->layer != std::uint32_t(ActualLayer)) continue;
    const vcore::TRect& r = f->frameView->Rect;
    if (x >= r.x && x <= r.x + r.w && y >= r.y && y <= r.y + r.h) {
      frame = f.get();
      return true;
    }
  }
  return false;
}

// Null just deselects. The new frame goes through PHiddenFrame because ShowPoints takes it from
// there, and it must be set after DonePoints, which clears that field.
void CTableView::SelectFrame(CFrameListElem* frame) {
  DonePoints();
  if (frame == nullptr) return;
  PHiddenFrame = frame;
  ShowPoints();
  SelectPoints(true);
  InitGV();
}

// --- Embedding -----------------------------------------------------------------------------------

void CTableView::InitDV(vdata::CDataView* dataView, std::int32_t x, std::int32_t y) {
  // The position arrives in view coordinates and is turned into table coordinates further down,
  // after the holder has been placed with it.
  if (dataView == nullptr) return;
  const bool show = (Options & opSelectNewFrame) != 0;
  if (show) DonePoints();
  dataView->SetEmbedded(true);
  dataView->SetEditable(false);
  std::int32_t w = dataView->Rect.w, h = dataView->Rect.h;
  // The size is looked for in three steps: the DataView's own rectangle, its original size, then
  // 120 x 100. Each step is taken only when both sides are 0, so a single zero side is kept.
  if (w == 0 && h == 0) {
    dataView->GetOriginalSize(w, h);
    if (w == 0 && h == 0) w = kDefaultFrameW, h = kDefaultFrameH;
  }
  dataView->NewRect({0, 0, w, h});
  auto elem = std::make_unique<CFrameListElem>();
  elem->frameView = std::make_unique<sw_dlg::CShadedNodeView>();
  sw_dlg::CShadedNodeView* holder = elem->frameView.get();
  holder->NewRect({x, y, w, h});
  // The holder goes before the other child views just as the element goes to the front of the list
  // below. The two orders must agree, since GraphView picks by the list what the views show.
  RegisterFirst(holder);
  holder->SetChild(dataView);
  if (show) {
    holder->SetVisible(true);
    holder->InvalidateView();
  }
  elem->viewRect = holder->Rect;
  elem->kind = KindOfId(dataView->GetDataId());
  // The view position in table coordinates.
  if (TitleCols != 0 && x < TitleWidth) {
    x += ColSize.GetAbsPos(std::uint32_t(TitleCol), 0);
    FramePoints.inTitleCols = 1;
  } else {
    // With the first shown column at 400 and titles 60 wide, view position 100 becomes 100 + 400 -
    // 60 = 440. CalcPointsRect does the reverse.
    x += ColSize.GetAbsPos(std::uint32_t(LogPos.x), 0) - TitleWidth;
    FramePoints.inTitleCols = 0;
  }
  if (TitleRows != 0 && y < TitleHeight) {
    y += RowSize.GetAbsPos(std::uint32_t(TitleRow), 0);
    FramePoints.inTitleRows = 1;
  } else {
    y += RowSize.GetAbsPos(std::uint32_t(LogPos.y), 0) - TitleHeight;
    FramePoints.inTitleRows = 0;
  }
  elem->x = x;
  elem->y = y;
  elem->width = w;
  elem->height = h;
  elem->layer = std::uint32_t(ActualLayer);
  FrameList.SetArea(*elem, ColSize, RowSize);
  FrameList.SetMargin(*elem, ColSize, RowSize, VGridWidth, HGridWidth);
  auto& list = FrameList.Elements();
  list.push_front(std::move(elem));
  // Taken from the list because elem is empty after the move. The pointer stays valid while the
  // element lives, even when the list is reordered.
  CFrameListElem* frame = list.front().get();
  PaintModified(true);
  // Frames made under this option leave the current selection pointer alone.
  if (Options & opProgramFrames) return;
  // Set even when the frame is not to be shown as selected. FrameMove clears opSelectNewFrame and
  // then reads the new frame from PActFrame.
  PActFrame = frame;
  if (!show) return;
  if (FramePoints.view == nullptr) FramePoints.Init(this, kFrameHandles);
  FramePoints.CalcPointsRect(frame->x, frame->y, frame->width, frame->height);
  FramePoints.layer = std::int32_t(frame->layer);
  FramePoints.kind = frame->kind;
  FramePoints.InitPoints();
  frame->frameView->InitPoints();
  SelectPoints(true);
}

// Copies from front to back and appends both the views and the elements, which keeps the z-order
// of the source. The frames already in this table stay in front.
void CTableView::CopyAllFrames(CTableView& source) {
  for (const auto& from : source.FrameList.Elements()) {
    if (!from || !from->frameView) continue;
    vdata::CDataView* original = from->DataView();
    vdata::CDataView* dv = nullptr;
    // A frame whose DataView cannot be copied is left out, while a frame that has none is still
    // copied, with an empty holder.
    if (original != nullptr && (dv = gr_dta::CopyOfFrame(*from)) == nullptr) continue;
    auto f = std::make_unique<CFrameListElem>();
    f->frameView = std::make_unique<sw_dlg::CShadedNodeView>();
    sw_dlg::CShadedNodeView* holder = f->frameView.get();
    holder->NewRect(from->frameView->Rect);
    Register(holder);
    holder->border = from->frameView->border;
    f->kind = from->kind;
    f->layer = from->layer;
    f->viewRect = from->viewRect;
    f->x = from->x;
    f->y = from->y;
    f->width = from->width;
    f->height = from->height;
    f->firstCol = from->firstCol;
    f->firstRow = from->firstRow;
    f->lastCol = from->lastCol;
    f->lastRow = from->lastRow;
    f->margin = from->margin;
    f->anchoring = from->anchoring;
    if (dv != nullptr) {
      dv->SetEmbedded(true);
      dv->SetEditable(false);
      holder->SetChild(dv);
      // The copied graph is attached to this table's data, so that it does not go on with the
      // source's.
      if (f->kind == gr_dta::fkGraph) gr_dta::SendGraphEvent(dv, gr_dta::kEvGraphAttach, PDTA);
      dv->NewRect(original->Rect);
    }
    holder->SetVisible(true);
    FrameList.Append(std::move(f));
  }
}

void CTableView::InsertGraph(const vcore::TRect& tableRect) {
  vdata::CDataView* graph =
      vdata::DataViewBase != nullptr ? vdata::DataViewBase->InitDataView(gr_const::cGraphId) : nullptr;
  if (graph == nullptr) {
    Warn(*this, ".GRA");
    return;
  }
  // InitDV expects view coordinates, so the scrolled mapping of NewFrameRect is undone: with the
  // first shown column at 400 and titles 60 wide, 440 gives 100.
  const std::int32_t x = tableRect.x - ColSize.GetAbsPos(std::uint32_t(LogPos.x), VGridWidth) + TitleWidth;
  const std::int32_t y = tableRect.y - RowSize.GetAbsPos(std::uint32_t(LogPos.y), HGridWidth) + TitleHeight;
  graph->NewRect({0, 0, tableRect.w, tableRect.h});
  const sw_dlg::TTableArea block = CurrentBlock();
  // The current block becomes the graph's range. Rows come before columns at each end, so the
  // order of these values matters.
  TGraphArea area{block.firstRow, block.firstCol, block.lastRow, block.lastCol, ActualLayer, 1, 0, 0};
  // Holds the address of the local area, so it is good only for the event sent right below.
  gr_dta::TGraphAttach attach{PDTA, &area};
  gr_dta::SendGraphEvent(graph, gr_dta::kEvGraphBind, &attach);
  gr_dta::SendGraphEvent(graph, gr_dta::kEvGraphAttach, PDTA);
  FrameList.InitGraphName(graph);
  InitDV(graph, x, y);
}

// Creates a picture, lets it carry out the given command and embeds the result.
void CTableView::LoadImageA(const vcore::TRect& rect, std::uint32_t command) {
  vdata::CDataView* picture =
      vdata::DataViewBase != nullptr ? vdata::DataViewBase->InitDataView(vdata::MakeId(".IMG")) : nullptr;
  if (picture == nullptr) {
    Warn(*this, ".IMG");
    return;
  }
  picture->NewRect(rect);
  const bool editable = picture->Editable;
  // The picture is editable and disabled only while it handles the command. Both states are put
  // back afterwards, whatever the command did.
  picture->SetEditable(true);
  picture->SetDisable(true);
  view::CEventHandler::Send(picture, gr_dta::kEvGraphClass, command);
  picture->SetDisable(false);
  picture->SetEditable(editable);
  picture->SetVisible(true);
  std::int32_t w = 0, h = 0;
  picture->GetOriginalSize(w, h);
  // The picture's own size replaces the given one when both sides are known. Otherwise the size of
  // rect remains and InitDV uses that.
  if (w > 0 && h > 0) picture->NewRect({rect.x, rect.y, w, h});
  InitDV(picture, rect.x, rect.y);
}

void CTableView::InsertDataViewKind(std::uint32_t index) {
  if (vdata::DataViewBase == nullptr) return;
  vdata::TStr3_ id = vdata::NilId;
  char name[kTitleHigh + 1] = {};
  // The buffer has one character more than the length passed, for the terminator. An index without
  // an entry ends the command silently.
  if (!vdata::DataViewBase->GetDataViewProp2(index, id, kTitleHigh, name, nullptr)) return;
  vdata::CDataView* dv = vdata::DataViewBase->InitDataView(id);
  if (dv == nullptr) {
    const std::string text(id.begin(), id.end());
    Warn(*this, text.c_str());
    return;
  }
  // A graph needs its cell range and name before it is embedded. Other kinds go straight to
  // InitDV.
  if (KindOfId(id) == gr_dta::fkGraph) {
    const sw_dlg::TTableArea block = CurrentBlock();
    TGraphArea area{block.firstRow, block.firstCol, block.lastRow, block.lastCol, ActualLayer, 1, 0, 0};
    gr_dta::TGraphAttach attach{PDTA, &area};
    gr_dta::SendGraphEvent(dv, gr_dta::kEvGraphBind, &attach);
    FrameList.InitGraphName(dv);
  }
  // Eight pixels past the titles, so InitDV maps the frame to the scrolled cells and not to the
  // locked ones.
  InitDV(dv, TitleWidth + 8, TitleHeight + 8);
}

// --- The z-order and the layer of a frame ---------------------------------------------------------

void CTableView::FrameDown() {
  // Swaps the active frame with the next one behind it on the same layer. Frames of other layers
  // in between keep their places, and with no such neighbour the selection stays too.
  auto& list = FrameList.Elements();
  if (PActFrame == nullptr || list.size() < 2) return;
  auto at = std::find_if(list.begin(), list.end(), [this](const auto& f) { return f.get() == PActFrame; });
  if (at == list.end()) return;
  auto next = std::find_if(std::next(at), list.end(), [this](const auto& f) { return f->layer == PActFrame->layer; });
  if (next == list.end()) return;
  // Must come after both searches, which compare with PActFrame. The iterators remain valid, as
  // deselecting does not change the list.
  DonePoints();
  view::CView* below = (*next)->frameView.get();
  view::CView* above = (*at)->frameView.get();
  Forget(below);
  RegisterBefore(below, above);
  // The whole elements change places, anchors and follow flags with them.
  std::iter_swap(at, next);
  above->InvalidateView();
  below->InvalidateView();
  PaintModified(true);
}

// Raising a frame is the same as lowering its nearest neighbour in front. The loop keeps the last
// frame of the same layer met before the selected one: for A, B, C with C selected that is B.
void CTableView::FrameUp() {
  auto& list = FrameList.Elements();
  if (PActFrame == nullptr || list.size() < 2) return;
  CFrameListElem* selected = PActFrame;
  CFrameListElem* above = nullptr;
  for (auto& f : list) {
    if (f.get() == selected) break;
    if (f->layer == selected->layer) above = f.get();
  }
  if (above == nullptr) return;
  // FrameDown works on PActFrame, and the next frame of the layer it finds behind this one is the
  // selected frame.
  PActFrame = above;
  FrameDown();
}

void CTableView::FrameTop() {
  auto& list = FrameList.Elements();
  if (PActFrame == nullptr || list.size() < 2) return;
  auto at = std::find_if(list.begin(), list.end(), [this](const auto& f) { return f.get() == PActFrame; });
  if (at == list.end() || at == list.begin()) return;
  DonePoints();
  view::CView* holder = (*at)->frameView.get();
  Forget(holder);
  RegisterFirst(holder);
  // Splicing moves the list node itself, so the element and pointers to it stay valid.
  list.splice(list.begin(), list, at);
  holder->InvalidateView();
  PaintModified(true);
}

void CTableView::FrameBottom() {
  auto& list = FrameList.Elements();
  if (PActFrame == nullptr || list.size() < 2) return;
  auto at = std::find_if(list.begin(), list.end(), [this](const auto& f) { return f.get() == PActFrame; });
  if (at == list.end() || std::next(at) == list.end()) return;
  DonePoints();
  view::CView* holder = (*at)->frameView.get();
  // DonePoints has already removed the graph area view, so registering the holder again really
  // puts it last, matching its place at the end of the list.
  Forget(holder);
  Register(holder);
  list.splice(list.end(), list, at);
  InvalidateRect(holder->Rect);
  PaintModified(true);
}

// Either moves the active frame to another layer or makes a copy of it. The copy goes to the
// current layer, or in a 3D table to the one chosen in the dialog.
void CTableView::FrameMove(bool toOtherLayer) {
  if (PActFrame == nullptr) return;
  CFrameListElem* frame = PActFrame;
  std::int32_t layer = ActualLayer;
  if (toOtherLayer || Table3D) {
    TCellDialogRequest r;
    r.which = TCellDialog::FrameMove;
    r.layer = ActualLayer;
    r.add = toOtherLayer;
    if (RunCellDialog(*this, r) != kDialogOK) return;
    // Layers count from 1. An answer out of range ends the command before anything has changed.
    if (r.layer < 1 || r.layer > LayerList.GetLastIndex()) return;
    layer = r.layer;
  }
  if (toOtherLayer) {
    if (layer == ActualLayer) return;
    frame->layer = std::uint32_t(layer);
    DonePoints();
    RecalcFrames(FrameList, LogPos, true);
    DisplayUpdate();
    return;
  }
  frame->frameView->DonePoints();
  // Leaves PActFrame null, so that after the drop it tells whether a new frame was made.
  ClearPoints();
  const vcore::TRect old = frame->frameView->Rect;
  vcore::TEvent drop;
  drop.Kind = evDrop;
  // The event carries x in Code and y in Y, both in view coordinates.
  drop.Code = std::uint32_t(old.x + kCopyOffset);
  drop.Y = old.y + kCopyOffset;
  drop.Info = kDropDataView;
  drop.Data = frame->DataView();
  const std::uint32_t saved = Options;
  // Keeps InitDV from selecting and showing the copy at once, since it may belong to another
  // layer. The options are restored right after the drop.
  Options &= ~opSelectNewFrame;
  ReceiveDrop(&drop);
  Options = saved;
  CFrameListElem* copy = PActFrame;
  if (copy == nullptr || copy == frame) {
    DonePoints();
    return;
  }
  copy->width = frame->width;
  copy->height = frame->height;
  vdata::CDataView* dv = copy->DataView();
  if (copy->kind != gr_dta::fkGraph) {
    copy->frameView->NewRect({old.x + kCopyOffset, old.y + kCopyOffset, old.w, old.h});
  } else if (dv != nullptr) {
    // The graph rereads its cells from whatever layer the data stands on, so the target layer is
    // set just for this event and the table's own layer put back.
    PDTA->SeekLayer(layer);
    gr_dta::SendGraphEvent(dv, gr_dta::kEvGraphReread, nullptr);
    PDTA->SeekLayer(ActualLayer);
    FrameList.InitGraphName(dv);
  }
  if (dv != nullptr) dv->SetVisible(true);
  copy->layer = std::uint32_t(layer);
  if (layer == ActualLayer) {
    RecalcFrames(FrameList, LogPos, true);
    copy->frameView->SetVisible(true);
  } else {
    RecalcFrames(FrameList, LogPos, true);
  }
  DonePoints();
}

// --- The graph area ------------------------------------------------------------------------------

void CTableView::InitGV() {
  if (PActFrame == nullptr || !IsGraph(*PActFrame)) return;
  TGraphArea area;
  GetArea(PActFrame->DataView(), area);
  gr_dta::SendGraphEvent(PActFrame->DataView(), gr_dta::kEvGraphLoaded, &area, gr_dta::kGraphAreaBytes);
  if (GraphPoints.view == nullptr) GraphPoints.Init(this, kAreaHandles);
  // The range is remembered even when the graph reads another layer. Only the marker is left out
  // then, as its cells are not on view.
  GraphPoints.layer = area.layer;
  GraphRange = area;
  if (area.layer != ActualLayer) return;
  GraphAreaShown = true;
  std::int32_t x = GetXPos(area.firstCol), y = GetYPos(area.firstRow);
  // The end index is exclusive, hence the + 1: columns 2 to 4 are measured from 2 to 5.
  std::int32_t w = ColSize.GetAbsDist(std::uint32_t(area.firstCol), std::uint32_t(area.lastCol) + 1);
  std::int32_t h = RowSize.GetAbsDist(std::uint32_t(area.firstRow), std::uint32_t(area.lastRow) + 1);
  // A first row used as titles is left out of the marker: at a height of 20 the top moves down 20
  // and the height shrinks by 20. Which flag says so depends on labelsRead, and the column test
  // below is its mirror image.
  if (area.labelsRead == 0 ? area.titleRow : area.titleCol) {
    const std::int32_t first = RowSize.GetSize(std::uint32_t(area.firstRow));
    y += first;
    h -= first;
  }
  if (area.labelsRead == 0 ? area.titleCol : area.titleRow) {
    const std::int32_t first = ColSize.GetSize(std::uint32_t(area.firstCol));
    x += first;
    w -= first;
  }
  GraphPoints.rect = {x, y, w - 1, h - 1};
  GraphPoints.InitPoints();
  if (!PGraphArea) {
    PGraphArea = std::make_unique<sw_dlg2::CGraphArea>();
    // Behind the frames, over the cells.
    Register(PGraphArea.get());
  }
  PGraphArea->Init(PActFrame->DataView(), {}, area, &ColSize, &RowSize, 0, 0);
  ResizeGraphAreaView();
}

void CTableView::ResizeGraphAreaView() {
  if (!PGraphArea) return;
  // Kept before Resize changes it, so the cells the marker no longer covers are repainted too.
  const vcore::TRect old = PGraphArea->Rect;
  PGraphArea->Resize(false, LogPos, VGridWidth + TitleWidth, HGridWidth + TitleHeight);
  InvalidateRect(old);
  PGraphArea->InvalidateView();
}

// Also runs when there is no marker. GraphRange keeps its last value, so GraphAreaShown is what
// tells whether it applies.
void CTableView::DoneGV() {
  if (PGraphArea) {
    const vcore::TRect old = PGraphArea->Rect;
    // The table has to let go of the view before it is destroyed, and the rectangle is copied
    // first because it is needed for the repaint.
    Forget(PGraphArea.get());
    PGraphArea.reset();
    InvalidateRectEx(old, view::ivChildren | view::ivNow);
  }
  GraphAreaShown = false;
  const std::uint32_t set = GraphPoints.handles;
  GraphPoints.Clear();
  GraphPoints.handles = set;
}

void CTableView::DisplayUpdateGraph() {
  sw_dlg::TTableArea cursor;
  sw_dlg::MakeTArea(cursor, ActualRow, ActualCol, ActualRow, ActualCol);
  DisplayUpdateGraph({cursor});
  // The overload may have moved the data to other layers, so the current item is sought again
  // before painting.
  SeekActualItem(true);
  InvalidateView();
  Paint();
}

void CTableView::DisplayUpdateGraph(const std::vector<sw_dlg::TTableArea>& changed) {
  if (PDTA == nullptr) return;
  for (auto& f : FrameList.Elements()) {
    if (!IsGraph(*f)) continue;
    TGraphArea area;
    GetArea(f->DataView(), area);
    bool reread = false;
    // The changed blocks carry no layer and are taken to lie on the current one, so graphs that
    // read another layer are not compared with them.
    if (area.layer == ActualLayer)
      for (const sw_dlg::TTableArea& c : changed)
        reread |= c.firstRow <= area.lastRow && c.lastRow >= area.firstRow && c.firstCol <= area.lastCol &&
                  c.lastCol >= area.firstCol;
    // A formula anywhere in the graph's range is reason enough to reread, as its result may follow
    // from a changed cell outside the range. This test applies to each layer.
    for (vlist::CListElem* l = Expression.exprList.first; l != nullptr && !reread; l = l->next) {
      const auto* e = static_cast<const sw_expr::CExprListElem2*>(l);
      reread = e->layer == area.layer && e->row >= area.firstRow && e->row <= area.lastRow &&
               e->col >= area.firstCol && e->col <= area.lastCol;
    }
    if (!reread) continue;
    PDTA->SeekLayer(std::int32_t(f->layer));
    gr_dta::SendGraphEvent(f->DataView(), gr_dta::kEvGraphUpdate, nullptr);
  }
  PDTA->SeekLayer(ActualLayer);
}

void CTableView::ResizeGraphArea(std::int32_t layer, std::int32_t col, std::int32_t row, std::int32_t colDelta,
                                 std::int32_t rowDelta) {
  if (PDTA == nullptr) return;
  for (auto& f : FrameList.Elements()) {
    if (!IsGraph(*f)) continue;
    vdata::CDataView* dv = f->DataView();
    TGraphArea area;
    GetArea(dv, area);
    // Cells moved on a different layer, so this graph's range stays and it only reads its data
    // again.
    if (area.layer != layer) {
      PDTA->SeekLayer(std::int32_t(f->layer));
      gr_dta::SendGraphEvent(dv, gr_dta::kEvGraphReread, nullptr);
      continue;
    }
    bool changed = false;
    // One call may change rows, columns or both. The axes are independent, and a delta of 0 leaves
    // its axis out.
    if (rowDelta != 0) changed |= MoveRangeAxis(area.firstRow, area.lastRow, row, rowDelta, Rows);
    if (colDelta != 0) changed |= MoveRangeAxis(area.firstCol, area.lastCol, col, colDelta, Cols);
    // The new range has to reach the graph before it derives and rereads, or it would work on the
    // old cells.
    if (changed) gr_dta::SendGraphEvent(dv, gr_dta::kEvGraphSetArea, &area, gr_dta::kGraphAreaBytes);
    gr_dta::SendGraphEvent(dv, gr_dta::kEvGraphDerive, nullptr);
    gr_dta::SendGraphEvent(dv, gr_dta::kEvGraphReread, nullptr);
    dv->InvalidateView();
  }
  // The loop may have left the data on another layer, so both the layer and the current cell are
  // restored.
  PDTA->SeekLayerElem(ActualLayer, ActualRow, ActualCol);
}

// The result is also left in PEditFrame, which is null after a failed search and no longer holds
// an earlier frame.
bool CTableView::FindDataViewFrame(vdata::CDataView* dataView) {
  PEditFrame = nullptr;
  for (auto& f : FrameList.Elements())
    if (f->frameView && f->frameView->GetChild() == dataView) {
      PEditFrame = f.get();
      return true;
    }
  return false;
}

}  // namespace dv_grid
