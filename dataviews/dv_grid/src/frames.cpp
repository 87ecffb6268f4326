// Frames of embedded DataViews: the frame node view, graph naming, the
// anchoring of frames to the cells under them and chunks "t001"/"t021".
#include "dv_grid/frames.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "dv_grid/dlg_colors.h"
#include "dv_grid/gr_const.h"
#include "dv_grid/layers.h"
#include "dv_grid/texts.h"
#include "rtbase/case.h"
#include "text_util.h"
#include "views/vdlg.h"

namespace sw_dlg {

namespace {

constexpr std::uint32_t kFramePaper = 0xFFFFFF;

}  // namespace

// Ink, text and paper take one colour, so a handle's outline and inside look the same. The former
// write mode is returned because the caller has to put it back; the other drawing settings stay
// changed.
std::uint32_t SetPointsInk(std::uint32_t writeMode, std::uint32_t color) {
  const std::uint32_t mode = vgr::GetGCWriteMode();
  vgr::SetGCWriteMode(writeMode);
  vgr::SetGCSolidPaper(true);
  vgr::SetGCPaperColor(color);
  vgr::SetGCTextColor(color);
  vgr::SetGCInkColor(color);
  vgr::SetGCInkStyle(vgr::isSolid);
  vgr::SetGCInkWidth(1);
  return mode;
}

CPointsView::CPointsView() {
  Init(vcore::TRect{});
  // The presses over the handles go to the frame and the table under it.
  SetDisable(true);
  Options &= ~view::ofSelectable;
}

void CPointsView::PaintView() {
  // Handles and the selection frame are screen aids, so nothing of them goes to a printed page.
  if ((State & view::sfPrinting) != 0) return;
  const std::uint32_t mode = SetPointsInk(writeMode, color);
  const vcore::TRect whole{0, 0, Rect.w, Rect.h};
  // Bit h of the handle mask stands for handle h, so a mask of (1 << hpTopLeft) | (1 << hpLeft)
  // draws just the first and the last handle of the range.
  for (std::uint32_t h = dv_grid::hpTopLeft; h <= dv_grid::hpLeft; ++h)
    if (handles & (1u << h)) {
      const vcore::TRect r = dv_grid::HandleRect(h, whole);
      vgr::Rectangle(r.x, r.y, r.w, r.h);
    }
  if (frame) vgr::Frame(0, 0, Rect.w, Rect.h, 1);
  vgr::SetGCWriteMode(mode);
}

CShadedNodeView::CShadedNodeView() { Init(vcore::TRect{}); }

// The points view is owned here and has to leave the list of children before its memory goes. The
// child is not closed at this place; that is done by Done or by SetChild with another view.
CShadedNodeView::~CShadedNodeView() {
  if (points_) Forget(points_.get());
}

// Gives the points view the whole frame in local coordinates and the child what the borders leave.
// The child is resized only if its rect really differs, which spares it a needless layout.
void CShadedNodeView::NewRect(const vcore::TRect& rect) {
  view::CNodeView::NewRect(rect);
  if (points_) points_->NewRect({0, 0, rect.w, rect.h});
  if (child_ == nullptr) return;
  vcore::TRect area = rect;
  GetDVRect(&area);
  const vcore::TRect& now = child_->Rect;
  if (area.x != now.x || area.y != now.y || area.w != now.w || area.h != now.h) child_->NewRect(area);
}

// Used when the origin of the visible part moves: the child keeps its size and is shifted back by
// the same distance. If the frame goes from x = 10 to x = 15, a child at 2 moves to -3 and so
// stays in place on the screen. PaintView then sees the negative position and leaves out the left
// border.
void CShadedNodeView::CutRect(const vcore::TRect& rect) {
  // The old rect must be copied before the base class takes the new one, since the shift of the
  // child is the difference of the two.
  const vcore::TRect old = Rect;
  view::CNodeView::NewRect(rect);
  if (points_) points_->NewRect({0, 0, rect.w, rect.h});
  if (child_ == nullptr) return;
  const vcore::TRect& now = child_->Rect;
  child_->NewRect({now.x - std::abs(rect.x - old.x), now.y - std::abs(rect.y - old.y), now.w, now.h});
}

// Here the origin of the child is left alone, so after a cut on the right or at the bottom the
// child sticks out beyond the frame and PaintView omits the border on that side.
void CShadedNodeView::CutRect2(const vcore::TRect& rect) {
  view::CNodeView::NewRect(rect);
  if (points_) points_->NewRect({0, 0, rect.w, rect.h});
}

// Takes the outer width and height from rect and replaces it by the inner area in frame
// coordinates; the incoming x and y are not used. With 2 pixels occupied on every side, 100 x 50
// becomes {2, 2, 96, 46}. A frame smaller than its borders gives a negative size.
void CShadedNodeView::GetDVRect(vcore::TRect* rect) const {
  const std::int32_t top = OccupiedWidth(border.side[bsTop]), bottom = OccupiedWidth(border.side[bsBottom]);
  const std::int32_t left = OccupiedWidth(border.side[bsLeft]), right = OccupiedWidth(border.side[bsRight]);
  *rect = vcore::TRect{left, top, rect->w - left - right, rect->h - top - bottom};
}

void CShadedNodeView::PaintView() {
  const std::int32_t w = Rect.w, h = Rect.h;
  vgr::SetGCSolidPaper(true);
  vgr::SetGCPaperColor(kFramePaper);
  vgr::Rectangle(0, 0, w, h);
  // Which sides the child leaves room for, and where it touches the edge.
  bool drawn[4] = {true, true, true, true};
  bool topEdge = false, bottomEdge = false;
  // Without a child all four sides count as drawn and neither edge as touched. With one, a side is
  // dropped when the child reaches past it, which is the state CutRect and CutRect2 leave behind.
  if (child_) {
    const vcore::TRect& c = child_->Rect;
    drawn[bsTop] = c.y >= 0;
    drawn[bsBottom] = c.y + c.h <= h;
    drawn[bsLeft] = c.x >= 0;
    drawn[bsRight] = c.x + c.w <= w;
    topEdge = c.y <= 0;
    bottomEdge = c.y + c.h >= h;
  }
  const auto& s = border.side;
  auto width = [&](std::uint32_t side) { return std::max<std::int32_t>(0, s[side].width); };
  // How far a drawn side reaches in for the inner group of a double one.
  auto extent = [&](std::uint32_t side) {
    if (!drawn[side]) return 0;
    // The inner group of a double border starts two widths in, after the outer group and an equal
    // gap. The inner lines of the neighbouring sides begin at this distance too, so they meet at
    // the corner.
    return (s[side].flags & bfDouble) != 0 ? 2 * width(side) : width(side);
  };
  // The top and bottom groups run over the full width, so the left and right ones start after
  // them. Where the child touches or passes the edge, they run right to the end instead.
  const std::int32_t sideTop = topEdge ? 0 : width(bsTop), sideBottom = bottomEdge ? 0 : width(bsBottom);
  for (std::uint32_t side : {bsTop, bsBottom, bsLeft, bsRight}) {
    const std::int32_t n = width(side);
    if (!drawn[side] || n == 0) continue;
    vgr::SetGCInkColor(s[side].color);
    vgr::SetGCInkStyle(s[side].style);
    vgr::SetGCInkWidth(1);
    // A group of n lines from the edge at `at`, stepping `dir` inwards.
    auto group = [&](std::int32_t at, std::int32_t dir, std::int32_t from, std::int32_t to) {
      for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t p = at + dir * i;
        if (side == bsTop || side == bsBottom) vgr::Line(from, p, to, p);
        else vgr::Line(p, from, p, to);
      }
    };
    const bool twice = (s[side].flags & bfDouble) != 0;
    switch (side) {
      case bsTop:
        // For n = 2 the outer group fills rows 0 and 1, rows 2 and 3 stay paper, and the inner
        // group fills rows 4 and 5. The bottom mirrors this: with h = 50 it uses rows 49 and 48,
        // then 45 and 44.
        group(0, 1, 0, w - 1);
        if (twice) group(2 * n, 1, extent(bsLeft), w - 1 - extent(bsRight));
        break;
      case bsBottom:
        group(h - 1, -1, 0, w - 1);
        if (twice) group(h - 1 - 2 * n, -1, extent(bsLeft), w - 1 - extent(bsRight));
        break;
      case bsLeft:
        group(0, 1, sideTop, h - sideBottom - 1);
        if (twice) group(2 * n, 1, extent(bsTop), h - 1 - extent(bsBottom));
        break;
      default:
        group(w - 1, -1, sideTop, h - sideBottom - 1);
        if (twice) group(w - 1 - 2 * n, -1, extent(bsTop), h - 1 - extent(bsBottom));
        break;
    }
  }
}

// The points view is made and registered on the first call; later calls show the existing one
// again, so calling this twice does not add a second view.
void CShadedNodeView::InitPoints() {
  if (!points_) {
    points_ = std::make_unique<CPointsView>();
    points_->NewRect({0, 0, Rect.w, Rect.h});
    RegisterFirst(points_.get());
  }
  points_->SetVisible(true);
  RepaintNow();
}

void CShadedNodeView::DonePoints() {
  if (!points_) return;
  // The view has to be forgotten before the reset destroys it, or the frame would keep a pointer
  // to freed memory.
  Forget(points_.get());
  points_.reset();
  RepaintNow();
}

// Hiding keeps the view with its settings for ShowPoints, whereas DonePoints destroys it. Both do
// nothing if InitPoints has not been called.
void CShadedNodeView::HidePoints() {
  if (!points_) return;
  points_->SetVisible(false);
  RepaintNow();
}

void CShadedNodeView::ShowPoints() {
  if (!points_) return;
  points_->SetVisible(true);
  RepaintNow();
}

// At once: the table may draw its rubber band over the frame next.
void CShadedNodeView::RepaintNow() { InvalidateRectEx({0, 0, Rect.w, Rect.h}, view::ivChildren | view::ivNow); }

// The frame takes over the child and closes the one it held before. The test for the same pointer
// comes first, because otherwise the view about to be kept would be closed. A null child just
// empties the frame.
void CShadedNodeView::SetChild(vdata::CDataView* child) {
  if (child_ == child) return;
  if (child_) {
    Forget(child_);
    vdata::DoneDataView(child_);
  }
  child_ = child;
  if (child_) Register(child_);
}

// Detaches the child without closing it, so from here on the caller has to see to its end. A
// pointer to it must be fetched beforehand.
void CShadedNodeView::ReleaseChild() {
  if (child_) Forget(child_);
  child_ = nullptr;
}

// The points and the child are taken out of the frame before the base class shuts down, while the
// frame can still forget them.
void CShadedNodeView::Done() {
  DonePoints();
  if (child_) {
    Forget(child_);
    vdata::DoneDataView(child_);
  }
  view::CNodeView::Done();
}

}  // namespace sw_dlg

namespace gr_dta {

namespace {

constexpr std::uint32_t kNameDigits = 4;
constexpr std::uint32_t kCopyDigits = 2;

bool IsGraph(const CFrameListElem& f) { return f.kind == fkGraph && f.DataView(); }

// The number after "G" or "GRA" of a default graph name; FALSE for others.
bool DefaultNumber(const char* name, std::uint32_t& number) {
  const char* p = nullptr;
  // "GRA" has to be tested before the single "G": otherwise "GRA0007" would be read from the "R"
  // on and rejected as not numeric.
  if (std::strncmp(name, "GRA", 3) == 0) p = name + 3;
  else if (name[0] == 'G') p = name + 1;
  if (!p || !*p) return false;
  std::uint32_t n = 0;
  for (; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    n = n * 10 + static_cast<std::uint32_t>(*p - '0');
    // The limit keeps the next step within 32 bits: at most 99999999 * 10 + 9 is computed before
    // the test. The caller's number is written only on success.
    if (n > 99999999) return false;
  }
  number = n;
  return true;
}

void UpperName(std::string& s) {
  std::vector<char> buf(s.begin(), s.end());
  buf.push_back('\0');
  rtbase::StrUpper(static_cast<qk::DWORD>(buf.size() - 1), buf.data());
  s = buf.data();
}

}  // namespace

// The event is handled within the call, so data may point to a local buffer. It carries values to
// the graph, such as a new name, or takes the answer, such as the name or the data area.
void SendGraphEvent(vdata::CDataView* view, std::uint32_t code, void* data, std::uint32_t info) {
  if (!view) return;
  vcore::TEvent e;
  e.Kind = kEvGraphClass;
  e.Code = code;
  e.Info = info;
  e.Data = data;
  view->ReceiveEvent(&e);
}

// The copy is a free view that belongs to the caller and is not yet part of a frame. It is laid
// out at the origin with the frame's outer size. Null comes back if the frame has no DataView or
// none can be created.
vdata::CDataView* CopyOfFrame(const CFrameListElem& f) {
  vdata::CDataView* dv = f.DataView();
  if (dv == nullptr || vdata::DataViewBase == nullptr) return nullptr;
  vdata::CDataView* made = vdata::DataViewBase->InitDataView(dv->GetDataId());
  if (made == nullptr) return nullptr;
  made->CopyData(dv);
  made->NewRect({0, 0, f.width, f.height});
  return made;
}

void GetGraphName(vdata::CDataView* view, char (&name)[kGraphNameHigh + 1]) {
  // The graph writes a name of up to 64 characters into a buffer whose
  // size the event declares; the frames keep the first 32.
  char buffer[kGraphNameBuffer] = {};
  SendGraphEvent(view, kEvGraphGetName, buffer, kGraphNameBuffer);
  // Clearing the whole array and copying one byte less than its size leaves a zero at the end,
  // even when the graph's name is longer than what is kept.
  std::memset(name, 0, sizeof name);
  std::memcpy(name, buffer, kGraphNameHigh);
}

CFrameList::~CFrameList() { Done(); }

void CFrameList::Done() {
  // The frame views must close their DataViews before the list drops the elements. A second call,
  // as from the destructor, finds an empty list.
  for (auto& f : list_)
    if (f->frameView) f->frameView->Done();
  list_.clear();
}

// The elements live on the heap, so the returned pointer stays valid while others are added or
// removed, until this frame itself is erased. OpenDoc relies on that when it notes the frames for
// OpenDoc2.
CFrameListElem* CFrameList::Append(std::unique_ptr<CFrameListElem> elem) {
  list_.push_back(std::move(elem));
  return list_.back().get();
}

void CFrameList::SetEditable(bool flag) {
  // Embedded views stay read-only even when the table becomes editable: true locks them and false
  // changes nothing.
  if (!flag) return;
  for (auto& f : list_)
    if (f->DataView()) f->DataView()->SetEditable(false);
}

std::uint32_t CFrameList::FindGraphPos() const {
  for (const auto& f : list_) {
    if (!IsGraph(*f)) continue;
    char name[kGraphNameHigh + 1];
    GetGraphName(f->DataView(), name);
    std::uint32_t n = 0;
    // The first graph in list order with a default name decides, not the highest number: "GRA0007"
    // gives 8. Without such a graph the result is 0.
    if (DefaultNumber(name, n)) return n + 1;
  }
  return 0;
}

bool CFrameList::CheckGraphName(std::uint32_t high, const char* name, CFrameListElem** frame) const {
  if (frame) *frame = nullptr;
  if (!name || !*name) return false;
  // Both names are compared in upper case and within the kept length, so "Sales" and "SALES" count
  // as the same name. An empty name has already been answered with FALSE.
  std::string wanted = dv_grid_text::Bounded(high, name, kGraphNameHigh);
  UpperName(wanted);
  for (const auto& f : list_) {
    if (!IsGraph(*f)) continue;
    char have[kGraphNameHigh + 1];
    GetGraphName(f->DataView(), have);
    std::string other = have;
    UpperName(other);
    if (other == wanted) {
      if (frame) *frame = f.get();
      return true;
    }
  }
  return false;
}

void CFrameList::InitGraphName(vdata::CDataView* view) const {
  char name[kGraphNameHigh + 1];
  std::snprintf(name, sizeof name, "GRA%0*u", static_cast<int>(kNameDigits), FindGraphPos());
  SendGraphEvent(view, kEvGraphSetName, name, static_cast<std::uint32_t>(std::strlen(name)));
}

void CFrameList::MakeGraphName(vdata::CDataView* view, std::uint32_t high, char* name) const {
  // Three cases: an empty or invalid name becomes "GRA0000" or the next free number, a name
  // already taken gets a two-digit counter, and a free valid name is kept as it is. The last case
  // leaves digits at 0, which skips the search below.
  std::string base;
  std::uint32_t counter = 0, digits = 0;
  if (!*name || !sw_dlg::ValidateName(high, name)) {
    base = "GRA";
    digits = kNameDigits;
  } else if (CheckGraphName(high, name, nullptr)) {
    base = name;
    while (!base.empty() && base.back() >= '0' && base.back() <= '9') base.pop_back();
    // The trailing digits are gone by now, so a taken "Sales12" is tried as "Sales01", then
    // "Sales02". After 99 the counter simply grows to three digits.
    counter = 1;
    digits = kCopyDigits;
  }
  if (digits) {
    // Unique within the 32 characters: the base gives way to the counter.
    for (;; ++counter) {
      char number[16];
      std::snprintf(number, sizeof number, "%0*u", static_cast<int>(digits), counter);
      // The base is shortened by the length of the number, so the counter is not cut off: with
      // "01" at most 30 characters of the base remain.
      std::string candidate = base.substr(0, kGraphNameHigh - std::min<std::size_t>(kGraphNameHigh, std::strlen(number))) + number;
      if (!CheckGraphName(kGraphNameHigh, candidate.c_str(), nullptr)) {
        dv_grid_text::Put(candidate, high, name);
        break;
      }
    }
  }
  SendGraphEvent(view, kEvGraphSetName, name, static_cast<std::uint32_t>(std::strlen(name)));
}

}  // namespace gr_dta

namespace sw_dlg2 {

namespace {

using gr_dta::faMove;
using gr_dta::faSize;

// The smallest record: id, end position, border, layer and the four numbers of the rect. OpenDoc
// uses it to limit the stored count and to check record ends.
constexpr std::uint32_t kRecordMin = 4 + 4 + kBorderBytes + 4 + 16;
constexpr std::uint32_t kWideIdBytes = 8;

// A negative index is raised to 0 before the conversion, which would otherwise turn it into a huge
// unsigned number.
std::int32_t Pos(const CElemSize& s, std::int32_t index, std::int32_t origin = 0) {
  return s.GetAbsPos(static_cast<std::uint32_t>(std::max(index, 0)), origin);
}
std::int32_t Size(const CElemSize& s, std::int32_t index) {
  return s.GetSize(static_cast<std::uint32_t>(std::max(index, 0)));
}
std::int32_t At(const CElemSize& s, std::int32_t position) {
  return static_cast<std::int32_t>(s.GetAbsIndex(position));
}

// The two sides of an axis of a frame, so that columns and rows share one
// implementation of the resize, insert and delete rules.
struct TAxis {
  // These are references into the frame, so a TAxis passed by value still changes the frame
  // itself.
  std::int32_t& pos;
  std::int32_t& extent;
  std::int32_t& first;
  std::int32_t& last;
  std::int32_t& lowMargin;
  std::int32_t& highMargin;
};
TAxis XAxis(CFrameListElem& f) { return {f.x, f.width, f.firstCol, f.lastCol, f.margin.a, f.margin.c}; }
TAxis YAxis(CFrameListElem& f) { return {f.y, f.height, f.firstRow, f.lastRow, f.margin.b, f.margin.d}; }

// Both margins are measured from the start of a cell: the low one from the first cell to the
// frame's start, the high one from the last cell to the frame's end. With columns of 50 starting
// at 0, a frame from 60 to 160 lies on columns 1 to 3 with margins 10 and 10.
void Remargin(TAxis a, const CElemSize& s) {
  a.lowMargin = a.pos - Pos(s, a.first);
  a.highMargin = a.pos + a.extent - Pos(s, a.last);
}

// Expects the table to hold the new size already, d being the change. A first column narrowed to 6
// limits a margin of 10 to 6, so the frame starts no further than the column's end. The stored
// margin stays 10 and takes effect again when the column is widened.
void Resize(TAxis a, std::uint32_t anchoring, const CElemSize& s, std::int32_t c, std::int32_t d) {
  if (anchoring & faMove) {
    if (c < a.first) a.pos += d;
    else if (c == a.first) a.pos = Pos(s, c) + std::min(Size(s, c), a.lowMargin);
  }
  // With columns of 50, anchors 1 to 3 and margins of 10, the extent is 150 - 50 - 10 + 10 = 100.
  // Once column 2 is 70 wide, the last column starts at 170 and the extent becomes 120.
  if ((anchoring & faSize) && a.first <= c && c <= a.last)
    a.extent = Pos(s, a.last) - Pos(s, a.first) - std::min(Size(s, a.first), a.lowMargin) +
               std::min(Size(s, a.last), a.highMargin);
}

void Insert(TAxis a, std::uint32_t anchoring, const CElemSize& s, std::int32_t b, std::int32_t n) {
  // The inserted cells count with the size of cell b. Two of 50 before column 1 move a frame at 60
  // to 160 and its first column from 1 to 3; inserted inside the frame, they add 100 to its extent
  // instead.
  const std::int32_t step = Size(s, b);
  bool applied = false;
  if ((anchoring & faMove) && a.first >= b) {
    a.pos += n * step;
    a.first += n;
    applied = true;
  }
  if ((anchoring & faSize) && a.first < b && b <= a.last) {
    a.extent += n * step;
    applied = true;
  }
  // If the anchoring or the place calls for no change, the pixels and anchors stay as they were.
  if (!applied) return;
  a.last = At(s, a.pos + a.extent);
  Remargin(a, s);
}

void Delete(TAxis a, std::uint32_t anchoring, const CElemSize& s, std::int32_t from, std::int32_t n) {
  for (std::int32_t i = from; i < from + n; ++i) {
    if (i < a.first) {
      if (anchoring & faMove) a.pos -= Size(s, i);
    } else if (i == a.first && a.first != a.last) {
      const std::int32_t old = a.pos;
      if (anchoring & faMove) a.pos = Pos(s, a.first);
      // Cuts off the part that lay over the deleted first cell. With columns of 50, a frame from
      // 60 to 160 that loses column 1 starts at 50 and keeps 100 + 60 - 100 = 60 pixels.
      if (anchoring & faSize) a.extent += old - Pos(s, a.first + 1);
    } else if (a.first < i && i < a.last) {
      if (anchoring & faSize) a.extent -= Size(s, i);
    } else if (i == a.last) {
      // The frame now ends where its last cell began: from 60 to 160 over columns of 50, deleting
      // column 3 leaves 150 - 60 = 90.
      if (anchoring & faSize) a.extent = Pos(s, a.last) - a.pos;
    }
    // The anchors are looked up again after each deleted cell, because the next pass compares its
    // index with them.
    a.first = At(s, a.pos);
    a.last = At(s, a.pos + a.extent);
    Remargin(a, s);
  }
}

// Frames inside the deleted columns (rows) go; the others shrink and move.
template <typename Axis>
void DeleteOnAxis(std::list<std::unique_ptr<CFrameListElem>>& list, const CElemSize& sizes, std::uint32_t layer,
                  std::uint32_t a, std::uint32_t n, Axis axis) {
  const std::int32_t first = static_cast<std::int32_t>(a), count = static_cast<std::int32_t>(n);
  for (auto it = list.begin(); it != list.end();) {
    CFrameListElem& f = **it;
    const TAxis side = axis(f);
    if (f.layer != layer) {
      ++it;
    } else if (side.first >= first && side.last <= first + count) {
      // The view has to close its child and leave its parent before erase frees the element; erase
      // then yields the next frame.
      if (f.frameView) f.frameView->Done();
      it = list.erase(it);
    } else {
      Delete(side, f.anchoring, sizes, first, count);
      ++it;
    }
  }
}

// A layer's size tables as the frames measure them.
struct TLayerSizes {
  CElemSize cols, rows;
  std::int32_t colOrigin = 0, rowOrigin = 0;
  void Load(const sw_dlg::TLayerInterval& l) {
    // Shown grid lines take one pixel, which shifts the origin and widens the default cells by
    // one.
    colOrigin = l.state.vGrid.shown ? 1 : 0;
    rowOrigin = l.state.hGrid.shown ? 1 : 0;
    cols.Init(sw_dlg::kColumnCount, static_cast<std::uint16_t>(sw_dlg::kDefaultColumnWidth + colOrigin),
              sw_dlg::kAxisColumns);
    rows.Init(sw_dlg::kRowCount, static_cast<std::uint16_t>(sw_dlg::kDefaultRowHeight + rowOrigin),
              sw_dlg::kAxisRows);
    // A layer with sizes of its own starts again from the plain default, without the extra pixel,
    // before the stored sizes are unpacked over it.
    if (!l.cols.sizes.empty()) {
      cols.Init(sw_dlg::kColumnCount, sw_dlg::kDefaultColumnWidth, sw_dlg::kAxisColumns);
      cols.Unpack(l.cols);
    }
    if (!l.rows.sizes.empty()) {
      rows.Init(sw_dlg::kRowCount, sw_dlg::kDefaultRowHeight, sw_dlg::kAxisRows);
      rows.Unpack(l.rows);
    }
  }
};

void WriteAnchor(vstream::CStream& s, const CFrameListElem& f) {
  // OpenDoc2 reads the nine values back in this order, and SaveDoc reckons with kAnchorBytes for
  // them, so a change here concerns all three places.
  for (std::int32_t v : {f.firstCol, f.firstRow, f.lastCol, f.lastRow, f.margin.a, f.margin.b, f.margin.c, f.margin.d})
    s.WrInt32(v);
  s.WrCard32(f.anchoring);
}

std::uint32_t KindOf(const vdata::TStr3_& id) {
  if (vdata::SameId(id, gr_const::cTableDLLId)) return gr_dta::fkTable;
  if (vdata::SameId(id, vdata::MakeId(".GRA"))) return gr_dta::fkGraph;
  return gr_dta::fkOther;
}

void Box(view::CEventHandler* owner, const char* line1, const char* line2) {
  if (!owner) return;
  vdlg::DoMessageBox(owner, dv_grid_::_dvOpenError, line1, line2, nullptr, vdlg::mbOK, vdlg::miExclamation);
}

// Seeks to the end of the chunk or record; a stored end below the
// position or past the stream is the stream's end.
std::uint32_t BoundedEnd(sw_dlg::CBMemoryStream& s, std::uint32_t end) {
  return (end < s.GetPos() || end > s.Size()) ? s.Size() : end;
}

}  // namespace

// The last column and row are those at the frame's far edge, x + width and y + height. SetMargin
// needs these indices, so it has to be called afterwards.
void CFrameList::SetArea(CFrameListElem& f, const CElemSize& cols, const CElemSize& rows) const {
  f.firstCol = At(cols, f.x);
  f.firstRow = At(rows, f.y);
  f.lastCol = At(cols, f.x + f.width);
  f.lastRow = At(rows, f.y + f.height);
}

void CFrameList::SetMargin(CFrameListElem& f, const CElemSize& cols, const CElemSize& rows, std::int32_t colOrigin,
                           std::int32_t rowOrigin) const {
  f.margin.a = f.x - Pos(cols, f.firstCol, colOrigin);
  f.margin.b = f.y - Pos(rows, f.firstRow, rowOrigin);
  f.margin.c = f.x + f.width - Pos(cols, f.lastCol, colOrigin);
  f.margin.d = f.y + f.height - Pos(rows, f.lastRow, rowOrigin);
}

void CFrameList::Recalc(std::uint32_t layer, const CElemSize& cols, const CElemSize& rows, std::int32_t colOrigin,
                        std::int32_t rowOrigin) {
  for (auto& f : list_) {
    if (f->layer != layer) continue;
    // Recalculated frames lose their anchoring flags, so later size changes, insertions and
    // deletions no longer move or resize them until the flags are set anew.
    f->anchoring = 0;
    SetArea(*f, cols, rows);
    SetMargin(*f, cols, rows, colOrigin, rowOrigin);
  }
}

void CFrameList::RecalcAll(sw_dlg::TLayerInterval (&layers)[sw_dta::kMaxLayers]) {
  TLayerSizes t;
  std::uint32_t loaded = 0;
  for (auto& f : list_) {
    if (f->layer < 1 || f->layer > sw_dta::kMaxLayers) continue;
    // The tables are loaded again only when the layer changes from one frame to the next. Layers
    // count from 1, so 0 means that none is loaded yet.
    if (f->layer != loaded) {
      t.Load(layers[f->layer - 1]);
      loaded = f->layer;
    }
    f->anchoring = 0;
    SetArea(*f, t.cols, t.rows);
    SetMargin(*f, t.cols, t.rows, t.colOrigin, t.rowOrigin);
  }
}

void CFrameList::RecalcDPI(sw_dlg::CLayerParams& params) {
  const std::uint32_t h = sw_dlg::GetDisplayDPI(true), v = sw_dlg::GetDisplayDPI(false);
  if (list_.empty() || (params.hResolution == h && params.vResolution == v)) return;
  auto scale = [](std::int32_t& m, std::uint32_t from, std::uint32_t to) {
    double value = m;
    sw_dlg::ConvertScaleUnits(sw_dlg::unPixels, sw_dlg::unPixels, from, to, value);
    // The cast drops the fraction, so 12.5 pixels become 12.
    m = static_cast<std::int32_t>(value);
  };
  TLayerSizes t;
  std::uint32_t loaded = 0;
  for (auto& f : list_) {
    if (f->layer < 1 || f->layer > sw_dta::kMaxLayers) continue;
    if (f->layer != loaded) {
      t.Load(params.Layer(static_cast<std::int32_t>(f->layer)));
      loaded = f->layer;
    }
    if (params.hResolution != h) {
      scale(f->margin.a, params.hResolution, h);
      scale(f->margin.c, params.hResolution, h);
    }
    if (params.vResolution != v) {
      scale(f->margin.b, params.vResolution, v);
      scale(f->margin.d, params.vResolution, v);
    }
    // The rect is rebuilt from the anchor cells and the scaled margins rather than scaled itself,
    // which keeps the frame on its cells. x and y must come first, as width and height are
    // measured from them.
    f->x = Pos(t.cols, f->firstCol, t.colOrigin) + f->margin.a;
    f->y = Pos(t.rows, f->firstRow, t.rowOrigin) + f->margin.b;
    f->width = Pos(t.cols, f->lastCol, t.colOrigin) + f->margin.c - f->x;
    f->height = Pos(t.rows, f->lastRow, t.rowOrigin) + f->margin.d - f->y;
  }
}

std::uint32_t CFrameList::FramesInLayer(std::uint32_t layer) const {
  return static_cast<std::uint32_t>(
      std::count_if(list_.begin(), list_.end(), [layer](const auto& f) { return f->layer == layer; }));
}

bool CFrameList::DataAreaInSelectArea(const CFrameListElem& f, std::uint32_t layer,
                                      const sw_dlg::TTableArea& area) const {
  if (f.kind != gr_dta::fkGraph || !f.DataView()) return false;
  gr_dta::TGraphArea g;
  gr_dta::SendGraphEvent(f.DataView(), gr_dta::kEvGraphGetArea, &g);
  // True if the given area lies wholly within the graph's data area on the same layer, limits
  // included: for graph columns 2 to 5, columns 3 to 5 pass and 1 to 5 do not.
  return g.layer == static_cast<std::int32_t>(layer) && area.firstCol >= g.firstCol && area.lastCol <= g.lastCol &&
         area.firstRow >= g.firstRow && area.lastRow <= g.lastRow;
}

void CFrameList::IncXElem(const CElemSize& cols, std::uint32_t layer, std::uint32_t c, std::int32_t d) {
  for (auto& f : list_)
    if (f->layer == layer) Resize(XAxis(*f), f->anchoring, cols, static_cast<std::int32_t>(c), d);
}
void CFrameList::IncYElem(const CElemSize& rows, std::uint32_t layer, std::uint32_t r, std::int32_t d) {
  for (auto& f : list_)
    if (f->layer == layer) Resize(YAxis(*f), f->anchoring, rows, static_cast<std::int32_t>(r), d);
}

void CFrameList::InsertCols(const CElemSize& cols, std::uint32_t layer, std::uint32_t b, std::uint32_t n) {
  for (auto& f : list_)
    if (f->layer == layer)
      Insert(XAxis(*f), f->anchoring, cols, static_cast<std::int32_t>(b), static_cast<std::int32_t>(n));
}
void CFrameList::InsertRows(const CElemSize& rows, std::uint32_t layer, std::uint32_t b, std::uint32_t n) {
  for (auto& f : list_)
    if (f->layer == layer)
      Insert(YAxis(*f), f->anchoring, rows, static_cast<std::int32_t>(b), static_cast<std::int32_t>(n));
}

void CFrameList::DeleteCols(const CElemSize& cols, std::uint32_t layer, std::uint32_t a, std::uint32_t n) {
  DeleteOnAxis(list_, cols, layer, a, n, XAxis);
}
void CFrameList::DeleteRows(const CElemSize& rows, std::uint32_t layer, std::uint32_t a, std::uint32_t n) {
  DeleteOnAxis(list_, rows, layer, a, n, YAxis);
}

bool CFrameList::SaveDoc(vstream::CStream& s) const {
  // Fills in a value at an earlier position and returns to the end, for the ends and the count
  // that are known only after the records are written.
  auto patch = [&s](std::uint32_t at, std::uint32_t value) {
    const std::uint32_t here = s.GetPos();
    s.Seek(at);
    s.WrCard32(value);
    s.Seek(here);
  };
  s.WrBin(4, gr_const::cDataViewId.data(), 4);
  const std::uint32_t head = s.GetPos();
  s.WrCard32(0);
  s.WrCard32(0);
  if (s.IOresult() != 0) return false;
  std::uint32_t count = 0;
  for (const auto& f : list_) {
    vdata::CDataView* dv = f->DataView();
    // Frames without a DataView are left out here and in the anchor loop below alike, so the
    // anchor at position k belongs to the record at position k.
    if (!dv) continue;
    const vdata::TStr3_ id = dv->GetDataId();
    s.WrBin(4, id.data(), 4);
    const std::uint32_t recEnd = s.GetPos();
    s.WrCard32(0);
    gr_dta::WriteBorder(s, f->frameView->border);
    s.WrCard32(f->layer);
    for (std::int32_t v : {f->x, f->y, f->width, f->height}) s.WrInt32(v);
    // A failure ends the save at once and leaves the chunk with its zero placeholders, so the
    // caller must not use what was written.
    if (s.IOresult() != 0 || !dv->SaveDoc(&s) || s.IOresult() != 0) return false;
    patch(recEnd, s.GetPos());
    ++count;
  }
  patch(head, s.GetPos());
  patch(head + 4, count);
  s.WrBin(4, gr_const::cDVStatusId.data(), 4);
  // This end is known in advance: the current position, 8 bytes for the end and the count, and the
  // anchors. At position 1000 with two frames it is 1008 + 2 * kAnchorBytes.
  s.WrCard32(s.GetPos() + 8 + kAnchorBytes * count);
  s.WrCard32(count);
  for (const auto& f : list_)
    if (f->DataView()) WriteAnchor(s, *f);
  return s.IOresult() == 0;
}

bool CFrameList::OpenDoc(sw_dlg::CBMemoryStream& s, view::CNodeView* parent, view::CEventHandler* owner,
                         std::uint32_t version) {
  // One entry is noted per record, null for those skipped, so that OpenDoc2 can match its anchors
  // by position even when some frames could not be loaded.
  read_.clear();
  haveRead_ = true;
  const std::uint32_t end = BoundedEnd(s, s.RdCard32());
  std::uint32_t count = s.RdCard32();
  if (s.IOresult() != 0) return true;
  // The stored count is cut to what the chunk can hold, so a damaged number does not cause a long
  // run of failing reads.
  count = std::min(count, s.BytesBefore(end) / kRecordMin);
  const bool wide = version >= kWideIdVersion;
  for (std::uint32_t k = 0; k < count; ++k) {
    char text[8] = {};
    if (wide) {
      if (s.RdBinToStr(3, text, 4, true) == 0) break;
    } else if (s.RdBin(4, text, 4) != 4) {
      break;
    }
    const vdata::TStr3_ id = vdata::MakeId(text);
    const std::uint32_t recEnd = s.RdCard32();
    // The id and the end position, 8 bytes, are already read, so the rest of the smallest record
    // must still fit before recEnd, and the record must not pass the end of the chunk.
    if (s.IOresult() != 0 || recEnd > end || recEnd < s.GetPos() + kRecordMin - 8) break;
    const bool known = vdata::DataViewBase && vdata::DataViewBase->DataViewExists(id) &&
                       (!wide || KindOf(id) != gr_dta::fkOther || vdata::SameId(id, vdata::MakeId(".IMG")));
    std::string typeName(text, strnlen(text, 4));
    if (!known) {
      Box(owner, (dv_grid_::_dv + typeName).c_str(), dv_grid_::_Frame_not_found);
      read_.push_back(nullptr);
      s.Seek(recEnd);
      continue;
    }
    auto f = std::make_unique<CFrameListElem>();
    f->frameView = std::make_unique<sw_dlg::CShadedNodeView>();
    gr_dta::ReadBorder(s, f->frameView->border);
    f->kind = KindOf(id);
    f->layer = s.RdCard32();
    // Other methods use the layer minus one as an index, so a value out of range is put on the
    // first layer.
    if (f->layer < 1 || f->layer > sw_dta::kMaxLayers) f->layer = 1;
    f->x = s.RdInt32();
    f->y = s.RdInt32();
    f->width = s.RdInt32();
    f->height = s.RdInt32();
    f->frameView->Init(vcore::TRect{f->x, f->y, f->width, f->height});
    if (parent) parent->Register(f->frameView.get());
    vdata::CDataView* dv = vdata::DataViewBase->InitDataView(id);
    bool loaded = false;
    if (dv) {
      dv->Init(vcore::TRect{0, 0, f->width, f->height});
      // The frame takes the view over before it is loaded, so the Done of the frame closes both if
      // loading fails.
      f->frameView->SetChild(dv);
      dv->SetEditable(false);
      dv->SetEmbedded(true);
      // A DataView that reads past its record is put back at the record end.
      loaded = s.IOresult() == 0 && dv->OpenDoc(&s);
    }
    if (!loaded) {
      f->frameView->Done();
      Box(owner, dv_grid_::_dvReadError, typeName.c_str());
      read_.push_back(nullptr);
      s.Seek(recEnd);
      continue;
    }
    CFrameListElem* elem = Append(std::move(f));
    read_.push_back(elem);
    if (elem->kind == gr_dta::fkGraph) {
      gr_dta::TGraphArea area;
      gr_dta::SendGraphEvent(elem->DataView(), gr_dta::kEvGraphGetArea, &area);
      gr_dta::SendGraphEvent(elem->DataView(), gr_dta::kEvGraphLoaded, &area);
      // A graph without a layer of its own for its data gets the one its frame lies on, and the
      // completed area is sent back to it.
      if (area.layer == 0) {
        area.layer = static_cast<std::int32_t>(elem->layer);
        gr_dta::SendGraphEvent(elem->DataView(), gr_dta::kEvGraphSetArea, &area);
      }
    }
    // The stored end decides where the next record begins, whether the DataView read too little or
    // too much.
    s.Seek(recEnd);
  }
  s.Seek(end);
  return true;
}

bool CFrameList::OpenDoc2(sw_dlg::CBMemoryStream& s, view::CNodeView* parent, view::CEventHandler* owner) {
  (void)parent;
  (void)owner;
  const std::uint32_t end = BoundedEnd(s, s.RdCard32());
  std::uint32_t count = s.RdCard32();
  if (s.IOresult() != 0) return true;
  count = std::min(count, s.BytesBefore(end) / kAnchorBytes);
  std::vector<CFrameListElem*> targets;
  // After OpenDoc the targets are its records, with null for skipped ones; otherwise the frames
  // are taken in list order.
  if (haveRead_) {
    targets = read_;
  } else {
    for (auto& f : list_) targets.push_back(f.get());
  }
  for (std::uint32_t k = 0; k < count; ++k) {
    std::int32_t v[8];
    // The values are read even if no frame belongs to them, since the stream must move on to the
    // next anchor.
    for (std::int32_t& x : v) x = s.RdInt32();
    const std::uint32_t anchoring = s.RdCard32();
    if (s.IOresult() != 0) break;
    CFrameListElem* f = k < targets.size() ? targets[k] : nullptr;
    if (!f) continue;
    f->firstCol = v[0];
    f->firstRow = v[1];
    f->lastCol = v[2];
    f->lastRow = v[3];
    f->margin = {v[4], v[5], v[6], v[7]};
    f->anchoring = anchoring;
  }
  s.Seek(end);
  return true;
}

}  // namespace sw_dlg2
