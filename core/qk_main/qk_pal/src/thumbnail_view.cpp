// The thumbnail view: its element operations with their base answers, the
// grid geometry, the cached page and the preparation pass that fills it
// (on the GUI thread, or with the worker of the asynchronous scheme), and
// painting from the page.
#include "qk_pal/thumbnail_view.h"

#include <algorithm>
#include <cstring>

#include "qk_pal/thumbnail_container.h"
#include "rtbase/str.h"
#include "views/vgdi.h"
#include "views/vgr.h"
#include "views/vscreen.h"
#include "w32/sync.h"
#include "w32/thread.h"
#include "w32/message.h"

namespace qk_pal {

namespace {

// The worker's wait: the stop event first (slot 0), so that a stop
// signalled with a pending go ends the worker before it takes the element.
constexpr DWORD kGoSlot = 1;
// The array in ThreadBody must hold this many handles, in slot order.
constexpr DWORD kWorkerEvents = 2;
constexpr DWORD kWorkerExitCode = 0;

bool Overlaps(const TRect& a, const TRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace

// --- The notify handler ---------------------------------------------------------------------

qk::BOOL CThumbnailNotifyHandler::ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam,
                                             qk::LRESULT& result) {
  if (msg != kElementReadyMessage) return view::CEventHandler::ReceiveMsg(msg, wParam, lParam, result);
  // After Done has cleared Owner, a notice still in the queue is swallowed here. Data names this
  // handler so that ElementReady can tell the view's own notices from others.
  if (Owner) {
    vcore::TEvent ev;
    ev.Kind = vcore::evCommand;
    ev.Code = cmElementReady;
    ev.Y = std::int32_t(DWORD(wParam));
    ev.Info = std::uint32_t(lParam);
    ev.Data = this;
    ev.Target = Owner;
    Owner->ReceiveEvent(&ev);
  }
  result = 0;
  return 1;
}

// --- Construction and the base element operations --------------------------------------------

CThumbnailView::CThumbnailView() {
  Options |= view::ofSelectable | view::ofFirstClick;
  Options &= ~view::ofShiftPaintNow;
}

// Only the page is freed here. The worker holds a plain pointer to the view, so Done must have
// ended it before the view is destroyed.
CThumbnailView::~CThumbnailView() { FreePage(); }

// The height follows the given width, but the count and the caption state come from the last
// ContentUpdated. With 64 x 64 thumbnails, no captions, 7 elements and width 300 there are (300 -
// 6) / 78 = 3 columns and 3 rows, so 3 * 78 + 6 = 240.
INT CThumbnailView::GetMaxDepth(const TRect& rect) {
  if (elemCount_ == 0) return 0;
  const INT b = Border();
  const INT columns = std::max<INT>(1, (rect.w - kSpacing) / (thumbWidth_ + b + kSpacing));
  const INT row = thumbHeight_ + b + kSpacing + CaptionRoom();
  INT depth = INT(elemCount_ / DWORD(columns)) * row + kSpacing;
  if (elemCount_ % DWORD(columns) != 0) depth += row;
  if (captionsPresent_) {
    INT extra = 0;
    for (DWORD i = 0; i < elemCount_; ++i) {
      const std::string caption = Caption(INT(i));
      if (caption.empty()) continue;
      const INT h = vgr::GetParagraphD(Context()->Font, thumbWidth_ + b + kSpacing, DWORD(caption.size()),
                                       caption.c_str()) + kCaptionGap;
      extra = std::max(extra, h);
    }
    // A selected caption unfolds to all its lines, so the tallest one gets room below the last
    // row. With a line height of 13 and a paragraph of 39, this adds 39 + 3 - 13 = 29.
    depth += std::max<INT>(0, extra - captionLineHeight_);
  }
  return depth;
}

void CThumbnailView::GetRenderAsyncScheme(DWORD& flags) { flags = 0; }
void CThumbnailView::InitElem(INT) {}
void CThumbnailView::InitElemAsync(INT) {}
void CThumbnailView::DoneElem(INT) {}

void CThumbnailView::GetElemSize(INT, INT& width, INT& height, bool& stretch) {
  width = 0;
  height = 0;
  stretch = true;
}

void CThumbnailView::RenderElem(INT) {}
DWORD CThumbnailView::GetElemCount() { return 0; }

void CThumbnailView::GetElemText(INT, DWORD, char* text) {
  if (text) text[0] = '\0';
}

DWORD CThumbnailView::GetElemClassHandle(INT) { return kNoClassHandle; }

void CThumbnailView::GetElemRequestedWD(INT, INT& width, INT& depth) {
  width = 0;
  depth = 0;
}

view::CPopUpMenu* CThumbnailView::GetElemPopUpMenu(INT) { return nullptr; }
void CThumbnailView::DropCompleted(INT, qk_vinst::CInstrument*) {}

// --- Geometry -------------------------------------------------------------------------------

vgr::TGContext* CThumbnailView::Context() { return GetPGContext(kViewContext); }

std::string CThumbnailView::Caption(INT index) {
  // The buffer has one byte more than the limit passed to GetElemText, so 255 characters still
  // leave room for the terminator.
  char text[kCaptionHigh + 1] = {};
  GetElemText(index, kCaptionHigh, text);
  return std::string(text, rtbase::StrLength(kCaptionHigh, text));
}

INT CThumbnailView::Columns() const {
  // At least one column is kept, even for a view narrower than a thumbnail; other methods divide
  // by this result.
  return std::max<INT>(1, (Rect.w - kSpacing) / (thumbWidth_ + Border() + kSpacing));
}

INT CThumbnailView::CellOf(INT index) const {
  return index >= 0 && std::size_t(index) < records_.size() ? records_[std::size_t(index)].Cell : kNoCell;
}

const vgr::TImage* CThumbnailView::PageImage() const { return page_ ? w32::GetBitmapImage(page_) : nullptr; }

bool CThumbnailView::GetRectOfElem(INT index, TRect& rect) {
  rect = TRect{};
  if (index < 0 || DWORD(index) >= elemCount_) return false;
  const INT columns = Columns();
  const INT b = Border();
  // In 3 columns at a pitch of 78, element 4 is in column 1, row 1, so x is 6 + 78 = 84 and y is
  // 84 less the scroll offset.
  rect.x = kSpacing + (index % columns) * (thumbWidth_ + b + kSpacing);
  rect.y = kSpacing + (index / columns) * (thumbHeight_ + b + CaptionRoom() + kSpacing) - verticalOffs_;
  rect.w = thumbWidth_ + b;
  rect.h = thumbHeight_ + b;
  return true;
}

INT CThumbnailView::CaptionHeight(INT index, INT width) {
  const std::string caption = Caption(index);
  if (caption.empty()) return 0;
  // An unselected caption is cut to one line; only the selected one is wrapped and measured as a
  // paragraph. The result thus depends on selected_ at the time of the call.
  if (index != selected_) return captionLineHeight_;
  return vgr::GetParagraphD(Context()->Font, width, DWORD(caption.size()), caption.c_str());
}

bool CThumbnailView::GetRectOfElem2(INT index, TRect& rect) {
  if (!GetRectOfElem(index, rect)) return false;
  if (captionsPresent_) {
    const INT h = CaptionHeight(index, rect.w);
    if (h > 0) rect.h += h + kCaptionGap;
  }
  return true;
}

INT CThumbnailView::GetElemAtPos(INT x, INT y) {
  if (elemCount_ == 0) return kNoSelection;
  const INT px = x - kSpacing;
  const INT py = y + verticalOffs_ - kSpacing;
  if (px < 0 || py < 0) return kNoSelection;
  const INT b = Border();
  const INT pitchX = thumbWidth_ + b + kSpacing;
  const INT pitchY = thumbHeight_ + b + CaptionRoom() + kSpacing;
  const INT column = px / pitchX;
  const INT row = py / pitchY;
  const INT columns = Columns();
  // Gaps and captions belong to no element. At a pitch of 78 and a frame width of 72, x 80 gives
  // px 74 and misses, while x 90 gives px 84, which is 6 pixels into column 1.
  if (column >= columns || px - column * pitchX >= thumbWidth_ + b || py - row * pitchY >= thumbHeight_ + b)
    return kNoSelection;
  const std::int64_t index = std::int64_t(column) + std::int64_t(columns) * row;
  return index < std::int64_t(elemCount_) ? INT(index) : kNoSelection;
}

// The lowest free cell is returned but not reserved; the caller has to mark it with SetCellBusy.
INT CThumbnailView::GetCellFree() {
  for (std::size_t k = 0; k < cellMap_.size(); ++k)
    if (cellMap_[k] == 0) return INT(k);
  return kNoCell;
}

void CThumbnailView::SetCellBusy(INT cell) {
  if (cell >= 0 && std::size_t(cell) < cellMap_.size()) cellMap_[std::size_t(cell)] = 1;
}

void CThumbnailView::SetCellFree(INT cell) {
  if (cell >= 0 && std::size_t(cell) < cellMap_.size()) cellMap_[std::size_t(cell)] = 0;
}

// Cells are packed on the page without gaps or captions, unlike the grid on screen. With a page
// 2048 wide and 64 x 64 thumbnails, cell 33 lies at 64, 64.
bool CThumbnailView::GetCellPos(INT cell, INT& x, INT& y) {
  x = y = 0;
  if (cell < 0 || std::size_t(cell) >= cellMap_.size() || thumbWidth_ <= 0) return false;
  const INT perRow = std::max<INT>(1, pageWidth_ / thumbWidth_);
  x = (cell % perRow) * thumbWidth_;
  y = (cell / perRow) * thumbHeight_;
  return true;
}

// --- The page -------------------------------------------------------------------------------

void CThumbnailView::FreePage() {
  if (page_) w32::DeleteObject(page_);
  page_ = nullptr;
  pageWidth_ = pageHeight_ = 0;
  cellMap_.clear();
  records_.clear();
}

// Needs a current elemCount_. All cell assignments are lost, so every element has to be prepared
// again afterwards.
void CThumbnailView::PrepareVirtualPage() {
  FreePage();
  captionsPresent_ = false;
  if (elemCount_ == 0) return;
  // Thumbnails 25 high give 25 + 8 = 33 and no captions; 26 is the first height that shows them.
  // One non-empty caption is enough to reserve the room in every row.
  if (ShowCaptions && thumbHeight_ + Border() > kCaptionsMinCell) {
    for (DWORD i = 0; i < elemCount_ && !captionsPresent_; ++i) captionsPresent_ = !Caption(INT(i)).empty();
    if (captionsPresent_ && captionLineHeight_ < 1) captionLineHeight_ = vgr::GetTextD(Context()->Font);
  }
  // At most kMaxPageWidth wide: P cells to a row.
  DWORD perRow = elemCount_;
  // The product is formed in 64 bits so that a large count cannot wrap. For 40 elements 64 wide,
  // 2560 exceeds 2048, so a row holds 32 cells and the page becomes 2 rows, 2048 x 128.
  if (thumbWidth_ > 0 && std::uint64_t(elemCount_) * DWORD(thumbWidth_) > DWORD(kMaxPageWidth))
    perRow = DWORD(kMaxPageWidth / thumbWidth_);
  perRow = std::max<DWORD>(1, perRow);
  const DWORD rows = elemCount_ / perRow + (elemCount_ % perRow != 0 ? 1 : 0);
  pageWidth_ = INT(perRow) * thumbWidth_;
  pageHeight_ = INT(rows) * thumbHeight_;
  // Whole rows are mapped, so there are at least as many cells as elements: 64 cells for 40
  // elements in rows of 32.
  cellMap_.assign(std::size_t(perRow) * rows, 0);
  records_.assign(elemCount_, TElemRecord{});
  // A page too large for a bitmap leaves every element without a picture.
  if (pageWidth_ > 0 && pageHeight_ > 0) page_ = w32::CreateCompatibleBitmap(nullptr, pageWidth_, pageHeight_);
  // SetThumbnailSize relies on this reset, as it does not set next_ itself.
  next_ = 0;
}

// Runs on the GUI thread in both schemes. An element that already has a cell is drawn into the
// same one; otherwise it takes a free one, and if there is none the method returns before anything
// is acquired or drawn.
void CThumbnailView::PrepareElem(INT index) {
  if (index < 0 || DWORD(index) >= elemCount_ || records_.empty()) return;
  TElemRecord& record = records_[std::size_t(index)];
  INT cell = record.Cell;
  if (cell == kNoCell) {
    cell = GetCellFree();
    if (cell == kNoCell) return;
  }
  // In the asynchronous scheme PrepareStep has already called InitElem, before the worker started
  // on the element.
  if ((scheme_ & rsAsynchronous) == 0) InitElem(index);
  INT w = 0, h = 0;
  bool stretch = true;
  GetElemSize(index, w, h, stretch);
  w = std::max<INT>(0, w);
  h = std::max<INT>(0, h);
  SetCellBusy(cell);
  record.Cell = cell;
  record.Rerender = 0;
  INT cellX = 0, cellY = 0;
  GetCellPos(cell, cellX, cellY);
  vgr::TGContext* gc = Context();
  // The cell is cleared to the background.
  w32::HDC cache = page_ ? w32::CreateCompatibleDC(nullptr) : nullptr;
  w32::HGDIOBJ cachePrevious = cache ? w32::SelectObject(cache, page_) : nullptr;
  if (vgr::TImage* image = cache ? w32::GetSelectedBitmapImage(cache) : nullptr) {
    vgr::InitDeviceGC(image);
    vgr::SetGContext(gc);
    vgr::Rectangle(cellX, cellY, thumbWidth_, thumbHeight_);
    vgr::ReleaseResources();
    vgr::DoneDeviceGC();
  }
  // The element at its natural size in an image of its own.
  w32::HDC element = nullptr;
  w32::HBITMAP picture = nullptr;
  w32::HGDIOBJ elementPrevious = nullptr;
  if (w > 0 && h > 0) {
    picture = w32::CreateCompatibleBitmap(nullptr, w, h);
    if (picture) {
      element = w32::CreateCompatibleDC(nullptr);
      elementPrevious = w32::SelectObject(element, picture);
    }
  }
  if (vgr::TImage* image = element ? w32::GetSelectedBitmapImage(element) : nullptr) {
    // The element draws on a copy: what its drawing sets stays its own.
    vgr::TGContext scratch = *gc;
    vgr::InitDeviceGC(image);
    vgr::SetGContext(&scratch);
    vgr::Rectangle(0, 0, w, h);
    RenderElem(index);
    vgr::ReleaseResources();
    // The scratch context ends with this block, so the graphics state must stop pointing at it
    // first.
    vgr::SetGContext(gc);
    vgr::DoneDeviceGC();
  }
  // The picture is now in its own bitmap, so the element's resources can go before the copy.
  // Clearing underPreparation_ keeps ElementReady and StopPrepare from calling DoneElem a second
  // time.
  DoneElem(index);
  underPreparation_ = kNoSelection;
  if (cache && element) {
    if (stretch) {
      // The width is fitted first, and the height only if the result is too tall. In a 64 x 64
      // cell, 128 x 32 becomes 64 x 16 placed 24 down; 32 x 128 would become 64 x 256, so it is
      // scaled by 0.5 to 16 x 64.
      double r = double(thumbWidth_) / double(w);
      INT fw = INT(w * r), fh = INT(h * r);
      if (fh > thumbHeight_) {
        r = double(thumbHeight_) / double(h);
        fw = INT(w * r);
        fh = INT(h * r);
      }
      w32::SetStretchBltMode(cache, w32::HALFTONE);
      w32::StretchBlt(cache, cellX + ((thumbWidth_ - fw) >> 1), cellY + ((thumbHeight_ - fh) >> 1), fw, fh, element,
                      0, 0, w, h, w32::SRCCOPY);
    } else {
      // Without stretching, a picture that is too large loses both edges. At width 100 in a cell
      // of 64, dx is -18, so 64 pixels are copied from source column 18 and the neighbouring cells
      // stay untouched.
      INT sx = 0, dx = (thumbWidth_ - w) >> 1, cw = w;
      if (dx < 0) {
        sx = -dx;
        dx = 0;
        cw = thumbWidth_;
      }
      INT sy = 0, dy = (thumbHeight_ - h) >> 1, ch = h;
      if (dy < 0) {
        sy = -dy;
        dy = 0;
        ch = thumbHeight_;
      }
      w32::BitBlt(cache, cellX + dx, cellY + dy, cw, ch, element, sx, sy, w32::SRCCOPY);
    }
  }
  if (element) {
    // GDI does not delete a bitmap that is still selected into a device context, so the previous
    // object goes back first. The same holds for the page below, which FreePage must be able to
    // delete.
    w32::SelectObject(element, elementPrevious);
    w32::DeleteDC(element);
  }
  if (picture) w32::DeleteObject(picture);
  if (cache) {
    w32::SelectObject(cache, cachePrevious);
    w32::DeleteDC(cache);
  }
}

// --- The preparation pass ---------------------------------------------------------------------

void CThumbnailView::ContentUpdated() {
  // This must come before scheme_ and the records change: StopPrepare looks at the old scheme to
  // decide whether a worker has to be ended.
  StopPrepare();
  elemCount_ = GetElemCount();
  if (elemCount_ == 0) selected_ = kNoSelection;
  else if (selected_ == kNoSelection) selected_ = 0;
  else if (DWORD(selected_) >= elemCount_) SetSelIndex(INT(elemCount_) - 1);
  PrepareVirtualPage();
  scheme_ = 0;
  GetRenderAsyncScheme(scheme_);
  InvalidateView();
  if (elemCount_ == 0) {
    state_ &= ~(psPrepared | psPreparing);  // an empty set leaves the view idle
    return;
  }
  next_ = 0;
  underPreparation_ = kNoSelection;
  // The new number is set before any element is handed over, so notices posted earlier no longer
  // match.
  ++pass_;
  if (scheme_ & rsAsynchronous) ThreadCreate();
  state_ = (state_ | psPreparing) & ~psPrepared;
  // From here on idle-time events drive PrepareStep, until the pass ends or waits for the worker.
  view::RegisterException(this);
}

// The element count and the render scheme are kept from the last ContentUpdated; only the page and
// the pass start anew. An unchanged size returns early, so a running pass is not disturbed.
void CThumbnailView::SetThumbnailSize(INT width, INT height) {
  width = std::clamp<INT>(width, 0, kMaxPageWidth);
  height = std::max<INT>(0, height);
  if (width == thumbWidth_ && height == thumbHeight_) return;
  // The element the worker holds is taken back before the page changes.
  StopPrepare();
  thumbWidth_ = width;
  thumbHeight_ = height;
  for (TElemRecord& record : records_) {
    SetCellFree(record.Cell);
    record.Cell = kNoCell;
  }
  PrepareVirtualPage();
  InvalidateView();
  if (elemCount_ == 0) return;
  underPreparation_ = kNoSelection;
  ++pass_;
  if (scheme_ & rsAsynchronous) ThreadCreate();
  state_ = (state_ | psPreparing) & ~psPrepared;
  view::RegisterException(this);
}

// Does nothing unless a pass is running; a finished pass keeps its psPrepared bit.
void CThumbnailView::StopPrepare() {
  if ((state_ & psPreparing) == 0) return;
  if (scheme_ & rsAsynchronous) ThreadClose();
  state_ &= ~(psPrepared | psPreparing);
  view::ForgetException(this);
  // Notices of the stopped pass are dropped from now on.
  ++pass_;
  // The worker has ended by now, so DoneElem cannot release what InitElemAsync is still using.
  // This is why ThreadClose comes first.
  if (underPreparation_ != kNoSelection) {
    const INT held = underPreparation_;
    underPreparation_ = kNoSelection;
    DoneElem(held);
  }
}

// Each call does at most one thing: end the pass, skip an element that has its picture, draw one,
// or hand one to the worker.
void CThumbnailView::PrepareStep() {
  if (elemCount_ == 0 || (state_ & psPreparing) == 0 || records_.empty()) {
    state_ &= ~(psPrepared | psPreparing);
    view::ForgetException(this);
    return;
  }
  // The worker is ended with the pass; the next pass creates a new one.
  if (DWORD(next_) >= elemCount_) {
    state_ = (state_ | psPrepared) & ~psPreparing;
    view::ForgetException(this);
    if (scheme_ & rsAsynchronous) ThreadClose();
    return;
  }
  const TElemRecord& record = records_[std::size_t(next_)];
  if (record.Cell != kNoCell && record.Rerender == 0) {
    ++next_;
    return;
  }
  if ((scheme_ & rsAsynchronous) == 0) {
    PrepareElem(next_);
    InvalidateElem(next_);
    ++next_;
    return;
  }
  underPreparation_ = next_;
  InitElem(next_);
  // Idle-time steps pause while the worker has the element, or the next one would hand over the
  // same element again. ElementReady registers the view once more.
  view::ForgetException(this);
  // The index and pass are stored before the event is set, because the worker reads them as soon
  // as it wakes.
  asyncIndex_.store(next_);
  asyncPass_.store(pass_);
  w32::SetEvent(goEvent_);
}

void CThumbnailView::ElementReady(const vcore::TEvent* event) {
  // Only the notice of the element handed over in the running pass counts.
  if (event->Data != &notify_ || DWORD(event->Y) != pass_ || (state_ & psPreparing) == 0 ||
      underPreparation_ != next_ || INT(event->Info) != next_)
    return;
  // The slow part is done, so the GUI thread only draws the element and copies it to the page.
  PrepareElem(next_);
  // An element that found no free cell was not drawn: what its InitElem
  // acquired is let go all the same.
  if (underPreparation_ != kNoSelection) {
    const INT held = underPreparation_;
    underPreparation_ = kNoSelection;
    DoneElem(held);
  }
  InvalidateElem(next_);
  ++next_;
  view::RegisterException(this);
}

// --- The worker -----------------------------------------------------------------------------

DWORD CThumbnailView::WorkerStart(void* view) { return static_cast<CThumbnailView*>(view)->ThreadBody(); }

// Whatever already exists is reused. The window is created on the GUI thread, so the worker's
// posted messages are handled there, and its handle is copied before the thread starts.
void CThumbnailView::ThreadCreate() {
  if (!notify_.GetHWnd()) notify_.CreatePeerWindow();
  notify_.Owner = this;
  notifyWindow_ = notify_.GetHWnd();
  // Both events reset themselves, so one signal releases one wait and each go covers a single
  // element.
  if (!stopEvent_) stopEvent_ = w32::CreateEventW(nullptr, 0, 0, nullptr);
  if (!goEvent_) goEvent_ = w32::CreateEventW(nullptr, 0, 0, nullptr);
  if (!thread_) {
    thread_ = w32::CreateThread(nullptr, 0, &CThumbnailView::WorkerStart, this, 0, nullptr);
    if (thread_) w32::SetThreadPriority(thread_, w32::THREAD_PRIORITY_BELOW_NORMAL);
  }
}

void CThumbnailView::ThreadClose() {
  vgr::SetStockMouse(kCursorBusy);
  if (stopEvent_) w32::SetEvent(stopEvent_);
  if (thread_) {
    // The GUI thread blocks until a running InitElemAsync returns, so that method must not wait
    // for the GUI thread, or both would hang. The event handles are closed only afterwards, since
    // the worker waits on them.
    w32::WaitForSingleObject(thread_, w32::INFINITE);
    w32::CloseHandle(thread_);
    thread_ = nullptr;
  }
  vgr::SetStockMouse(kCursorNormal);
  if (stopEvent_) w32::CloseHandle(stopEvent_);
  if (goEvent_) w32::CloseHandle(goEvent_);
  stopEvent_ = goEvent_ = nullptr;
}

DWORD CThumbnailView::ThreadBody() {
  const w32::HANDLE events[kWorkerEvents] = {stopEvent_, goEvent_};
  for (;;) {
    const DWORD r = w32::WaitForMultipleObjects(kWorkerEvents, events, 0, w32::INFINITE);
    if (r != w32::WAIT_OBJECT_0 + kGoSlot) return kWorkerExitCode;  // the stop, or a failed wait
    const INT index = asyncIndex_.load();
    const DWORD pass = asyncPass_.load();
    InitElemAsync(index);
    // The notice is posted, not sent, so the worker does not wait for the GUI thread. It may
    // arrive after the pass has ended, which is why it carries the pass number.
    w32::PostMessageW(notifyWindow_, kElementReadyMessage, qk::WPARAM(pass), qk::LPARAM(index));
  }
}

void CThumbnailView::Done() {
  StopPrepare();
  // StopPrepare closes the worker only during a pass, so this call covers the remaining cases;
  // without a worker it merely closes any events left.
  ThreadClose();
  notify_.Owner = nullptr;
  notify_.Done();
  FreePage();
  elemCount_ = 0;
  view::CView::Done();
}

// --- Painting -------------------------------------------------------------------------------

bool CThumbnailView::Shown() { return (State & view::sfVisible) != 0; }

void CThumbnailView::InvalidateElem(INT index) {
  TRect r;
  if (GetRectOfElem(index, r) && Overlaps(r, TRect{0, 0, Rect.w, Rect.h})) InvalidateRect(r);
}

// Includes the caption, whose height depends on the selection, so call it for the old element
// before selected_ changes and for the new one after.
void CThumbnailView::InvalidateElem2(INT index) {
  TRect r;
  if (GetRectOfElem2(index, r) && Overlaps(r, TRect{0, 0, Rect.w, Rect.h})) InvalidateRect(r);
}

std::string CThumbnailView::FitCaption(vgr::HFONT font, const std::string& caption, INT width) {
  if (caption.empty() || width <= 0) return std::string();
  if (vgr::GetTextW(font, DWORD(caption.size()), caption.c_str()) <= width) return caption;
  const INT ellipsis = vgr::GetCharW(font, std::uint8_t(kEllipsis));
  // Searches downwards for the longest prefix that fits together with the ellipsis. If not even
  // one character fits, the ellipsis alone is returned, whatever its width.
  for (std::size_t n = caption.size() - 1; n > 0; --n)
    if (vgr::GetTextW2(font, DWORD(n), caption.c_str()) + ellipsis <= width) return caption.substr(0, n) + kEllipsis;
  return std::string(1, kEllipsis);
}

void CThumbnailView::PaintView() {
  vgr::TGContext* gc = Context();
  vgr::SetGContext(gc);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  if (elemCount_ == 0) return;
  w32::HDC cache = nullptr, device = nullptr;
  w32::HGDIOBJ previous = nullptr;
  if (page_) {
    cache = w32::CreateCompatibleDC(nullptr);
    previous = w32::SelectObject(cache, page_);
    device = w32::CreateCurrentDeviceDC();
  }
  const INT b = Border();
  const INT t = CaptionRoom();
  const INT columns = Columns();
  vgr::TGContext captions = *gc;
  captions.TextJustify = kCaptionJustify;
  INT x = kSpacing, y = kSpacing - verticalOffs_;
  // Rows above the view are stepped through without drawing to keep x and y right; the loop ends
  // once a row starts below the view.
  for (DWORD i = 0; i < elemCount_ && y <= Rect.h; ++i) {
    if (y + thumbHeight_ + b > 0 && y < Rect.h) {
      vgr::SetGContext(gc);
      vgr::ShadedFrame(x, y, thumbWidth_ + b, thumbHeight_ + b, kBorderWidth);
      INT cx = 0, cy = 0;
      // An element not prepared yet shows just its frame; PrepareStep or ElementReady invalidates
      // it once its picture is on the page.
      const INT cell = records_.empty() ? kNoCell : records_[i].Cell;
      if (cell != kNoCell && cache && GetCellPos(cell, cx, cy))
        w32::BitBlt(device, x + kFrameWidth + kBorderWidth, y + kFrameWidth + kBorderWidth, thumbWidth_,
                    thumbHeight_, cache, cx, cy, w32::SRCCOPY);
    }
    // The selected caption is left to PaintViewSelect, which draws it wrapped; a cut line here
    // would lie beneath it.
    if (captionsPresent_ && y + thumbHeight_ + b + t > 0 && y < Rect.h && INT(i) != selected_) {
      const std::string fitted = FitCaption(gc->Font, Caption(INT(i)), thumbWidth_ + b);
      vgr::SetGContext(&captions);
      vgr::OutTextXYWD(x, y + b + thumbHeight_ + 1, thumbWidth_ + b, captionLineHeight_, DWORD(fitted.size()),
                       fitted.c_str());
    }
    if ((INT(i) + 1) % columns == 0) {
      x = kSpacing;
      y += thumbHeight_ + b + t + kSpacing;
    } else {
      x += thumbWidth_ + b + kSpacing;
    }
  }
  if (cache) {
    w32::SelectObject(cache, previous);
    w32::DeleteDC(cache);
    w32::DeleteDC(device);
  }
  // The local caption context ends with this method, so the view's own context is set again.
  vgr::SetGContext(gc);
}

void CThumbnailView::PaintViewSelect() {
  TRect r;
  if (selected_ == kNoSelection || !GetRectOfElem(selected_, r)) return;
  const INT b = Border();
  // An element wholly above or below the view is skipped; its caption line counts towards the
  // height, so a caption still in view is drawn.
  if (r.y + r.h + (captionsPresent_ ? captionLineHeight_ + kCaptionGap : 0) <= 0 || r.y >= Rect.h) return;
  // The selection colours: the highlight of a focused view, the shadow
  // grey of an unfocused one, over the stock context of each.
  vgr::TGContext sel = *GetPGContext(IsSelected() ? kFocusedSelectionContext : kSelectionContext);
  if (IsSelected()) {
    sel.InkColor = sel.PaperColor = vcore::WindowsColor[vcore::wcHighlight];
    sel.TextColor = vcore::WindowsColor[vcore::wcHighlightText];
  } else {
    sel.InkColor = sel.PaperColor = vcore::WindowsColor[vcore::wcBtnShadow];
    sel.TextColor = vcore::WindowsColor[vcore::wcHighlightText];
  }
  vgr::TGContext* selection = &sel;
  vgr::SetGContext(selection);
  // The selection frame fits between border and picture: of 72 pixels, the border takes 1 on each
  // side, and a frame 3 thick inside the remaining 70 leaves 64 for the picture.
  vgr::Frame(r.x + kBorderWidth, r.y + kBorderWidth, r.w - 2 * kBorderWidth, r.h - 2 * kBorderWidth, kFrameWidth);
  vgr::SetGContext(Context());
  const std::string caption = captionsPresent_ ? Caption(selected_) : std::string();
  if (caption.empty()) return;
  vgr::TGContext text = *selection;
  text.Font = Context()->Font;
  text.TextJustify = kCaptionJustify;
  vgr::SetGContext(&text);
  const INT depth = vgr::GetParagraphD(text.Font, r.w, DWORD(caption.size()), caption.c_str());
  const INT top = r.y + thumbHeight_ + b + 1;
  // The background is filled to the full wrapped depth first, because a caption of several lines
  // can reach over the row below.
  vgr::Rectangle(r.x, top, r.w, depth);
  vgr::OutParagraph(r.x, top, r.w, depth, DWORD(caption.size()), caption.c_str());
  vgr::SetGContext(Context());
}

}  // namespace qk_pal
