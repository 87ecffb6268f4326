// Views and node views: geometry, the z-order of children, selection,
// visibility, painting through the graphics context, invalidation, modal
// runs, exclusive-or tracking rectangles, event hooks and the bubble.
#include <QCoreApplication>
#include <QPainter>
#include <QRegion>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app_internal.h"
#include "gr_internal.h"
#include "view_internal.h"
#include "views/vshown.h"
#include "views/vscreen.h"
#include "views/vwin.h"
#include "w32/message.h"
#include "w32/sync.h"
#include "w32/window.h"

namespace view {

CBackground* PBackground = nullptr;

namespace {

constexpr std::uint32_t kViewClassId = 1;
constexpr std::uint32_t kNodeViewClassId = 2;
constexpr std::uint32_t kFocusPattern = vgr::spDotted;
constexpr int kModalWaitMs = 20;  // longest sleep of a modal loop between checks

// The views that exist. A view may be made and ended on another thread
// than the GUI thread's (a render thread's or a worker's own views) while
// the GUI thread asks whether one is alive: the set is read and changed
// under its lock.
struct TLiveViews {
  std::mutex lock;
  std::unordered_set<const CView*> views;
};
TLiveViews& Live() {
  static auto* s = new TLiveViews;  // lives as long as the process
  return *s;
}
void AddLive(const CView* v) {
  std::lock_guard<std::mutex> hold(Live().lock);
  Live().views.insert(v);
}
void RemoveLive(const CView* v) {
  std::lock_guard<std::mutex> hold(Live().lock);
  Live().views.erase(v);
}

std::uint64_t NextSerial() {
  static std::atomic<std::uint64_t> n{1};
  return n.fetch_add(1);
}

CView* g_capture = nullptr;

struct Hook {
  CEventHandler* handler;
  std::uint32_t mask;
};
std::vector<Hook>& Hooks() {
  static auto* h = new std::vector<Hook>;
  return *h;
}
int g_hooked = 0;

// The modal run of a view: the loop's result and whether it ended.
struct ModalRun {
  CView* view;
  std::uint32_t result = vcore::cmCancel;
  bool ended = false;
};
std::vector<ModalRun*>& Runs() {
  static auto* r = new std::vector<ModalRun*>;
  return *r;
}

ModalRun* RunOf(const CView* v) {
  for (auto it = Runs().rbegin(); it != Runs().rend(); ++it) {
    if ((*it)->view == v && !(*it)->ended) return *it;
  }
  return nullptr;
}

TRect Local(const CView* v) { return TRect{0, 0, v->Rect.w, v->Rect.h}; }

}  // namespace

bool Alive(const CView* v) {
  if (!v) return false;
  std::lock_guard<std::mutex> hold(Live().lock);
  return Live().views.count(v) != 0;
}

CView* MouseCapture() { return g_capture; }

CView* InnermostModalRun() {
  for (auto it = Runs().rbegin(); it != Runs().rend(); ++it)
    if (!(*it)->ended) return (*it)->view;
  return nullptr;
}

namespace {
// The windows RunModal's runs belong to (null for none), by the view run
// (GUI thread).
std::map<CView*, CView*, std::less<>>& RunOwners() {
  static auto* m = new std::map<CView*, CView*, std::less<>>;
  return *m;
}
}  // namespace

std::vector<CView*> ModalRunWindows() {
  std::vector<CView*> tops;
  auto add = [&](CView* v) {
    CView* top = Alive(v) ? v->GetTop() : nullptr;
    if (top != nullptr && std::find(tops.begin(), tops.end(), top) == tops.end()) tops.push_back(top);
  };
  for (ModalRun* r : Runs())
    if (!r->ended) add(r->view);
  // A window RunModal shows before its run begins is the innermost already:
  // it reaches the screen above every window the runs stay above.
  for (const auto& entry : RunOwners()) add(entry.first);
  return tops;
}

CView* ModalRunOwner(const CView* run) {
  auto it = RunOwners().find(run);
  return it != RunOwners().end() && Alive(it->second) ? it->second : nullptr;
}

CView* ModalBlocker(const CView* top) {
  if (top == nullptr) return nullptr;
  CView* innermost = nullptr;
  bool blocked = false;
  for (auto it = Runs().rbegin(); it != Runs().rend(); ++it) {
    if ((*it)->ended || !Alive((*it)->view)) continue;
    CView* window = (*it)->view->GetTop();
    if (innermost == nullptr) {
      if (dynamic_cast<vwin::CPopUpWindow*>((*it)->view) != nullptr || window == nullptr) return nullptr;
      innermost = window;
    }
    if (window == top && window != innermost) blocked = true;
    if (ModalRunOwner((*it)->view) == top) blocked = true;
  }
  return blocked && top != innermost ? innermost : nullptr;
}

namespace {
// Whether the view and its owners up to the window are each the current
// view of their owner (the path the window's keys take).
bool InFocusChain(const CView* v) {
  for (; v->Owner && !dynamic_cast<const CBackground*>(v->Owner); v = v->Owner)
    if (v->Owner->Current != v) return false;
  return true;
}
}  // namespace

namespace {
bool g_queueCaptured = false;
std::uint8_t g_realButtons = 0;     // the real mouse's buttons held
std::uint8_t g_captureButtons = 0;  // those held when the capture was taken
// A wait for an event gives up the time in slices this long, to look at
// the real buttons between them.
constexpr std::uint32_t kCaptureWaitSliceMs = 20;
// Keys a tracking loop gave back, routed once its capture has ended.
std::vector<vcore::TEvent> g_keysGivenBack;
}  // namespace

void QueueCapturedInput(bool on) { g_queueCaptured = on; }
void GiveBackKey(const vcore::TEvent& event) {
  if (event.Kind & vcore::evKeyboard) g_keysGivenBack.push_back(event);
}
bool CapturedInputQueued() { return g_queueCaptured && g_capture != nullptr; }
void NoteRealButtons(std::uint8_t buttons) { g_realButtons = buttons; }

bool WaitForEventOf(CEventHandler* waiter, vcore::TEvent& event, std::uint32_t timeoutMs) {
  CView* holder = g_capture;
  if (holder == nullptr || static_cast<CEventHandler*>(holder) != waiter) return WaitForEventImpl(event, timeoutMs);
  g_queueCaptured = true;
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    std::uint32_t slice = kCaptureWaitSliceMs;
    if (timeoutMs != 0xFFFFFFFFu) {
      const auto spent = static_cast<std::uint32_t>(
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
      if (spent >= timeoutMs) return false;
      slice = std::min(slice, timeoutMs - spent);
    }
    if (WaitForEventImpl(event, slice)) return true;
    if (Terminating() || NestedLoopsEnding() || !Alive(holder)) return false;
    if (g_capture == holder && g_captureButtons != 0 && (g_realButtons & g_captureButtons) == 0) {
      // The buttons went up where the holder did not see it.
      std::int32_t sx = 0, sy = 0, px = 0, py = 0;
      vcore::GetMouseXY(sx, sy);
      holder->PosInTop(px, py);
      const CView* top = holder->GetTop();
      event = vcore::TEvent{};
      event.Kind = vcore::evMouseUp;
      event.Code = static_cast<std::uint32_t>(sx - (top ? top->Rect.x : 0) - px);
      event.Y = sy - (top ? top->Rect.y : 0) - py;
      event.Info = g_captureButtons;
      event.Target = holder;
      g_captureButtons = 0;
      return true;
    }
  }
}

// Ends the modal run of a view with a command (nothing when it runs none).
void EndModalRun(CView* v, std::uint32_t command) {
  if (ModalRun* r = RunOf(v)) {
    r->result = command;
    r->ended = true;
  }
}

// --- CView -------------------------------------------------------------------------------------

CView::CView() : serial_(NextSerial()) { AddLive(this); }

CView::~CView() {
  if (Owner) Owner->Forget(this);
  if (g_capture == this) g_capture = nullptr;
  EndModalRun(this, vcore::cmCancel);
  ForgetEventHook(this);
  if (PGContext && (PGContext->Flags & vgr::gcOwned)) delete PGContext;
  RemoveLive(this);
}

void CView::Init(const TRect& rect) {
  Rect = rect;
  State |= sfVisible;
}

qk::BOOL CView::ReceiveMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  return CEventHandler::ReceiveMsg(msg, wParam, lParam, result);
}

qk::BOOL CView::CreatePeerWindow() { return CEventHandler::CreatePeerWindow(); }
void CView::DeletePeerWindow() { CEventHandler::DeletePeerWindow(); }

void CView::Done() {
  serial_ = NextSerial();
  if (g_capture == this) g_capture = nullptr;
  EndModalRun(this, vcore::cmCancel);
  ForgetEventHook(this);
  if (Owner) Owner->Forget(this);
  CEventHandler::Done();
}

void CView::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  // A modal view ends its run on the closing commands that reach it.
  if ((event->Kind & vcore::evAnyCommand) && event->Code >= vcore::cmOK && event->Code <= vcore::cmNo &&
      RunOf(this)) {
    EndModalRun(this, event->Code);
    StopEvent(event);
  }
}

void CView::PreviewInput(vcore::TEvent*) {}

std::uint32_t CView::GetPeerWindowStyle() { return 0; }

void CView::SetWindowLess(bool on) {
  if (on) State |= sfWindowLess;
  else State &= ~(sfWindowLess | sfWindowLessGC);
}

w32::HWND CView::GetWndHandle() {
  CView* w = WindowedView();
  if (w != this) return w->GetWndHandle();
  if (!GetHWnd()) CreatePeerWindow();
  return GetHWnd();
}

void CView::PaintWindow(const TRect& area) {
  const TRect a = vcore::Intersect(area, Local(this));
  if (vcore::IsEmpty(a) || !IsVisible()) return;
  if (!InitGCRect(a)) return;
  PaintView();
  if (IsSelected()) PaintViewSelect();
  DoneGC();
}

void CView::PaintNotify() {}
void CView::UpdatePeerToModal() {}
void CView::SetPeerToModal(bool modal) {
  if (modal) State |= sfModal;
  else State &= ~sfModal;
}

void CView::LaunchEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  auto* node = dynamic_cast<CNodeView*>(this);
  CView* target = this;
  if (node && (event->Kind & vcore::evPositional)) {
    std::int32_t x = event->X(), y = event->Y;
    CNodeView* n = node;
    while (n) {
      CView* c = n->ChildAt(x, y);
      if (!c) break;
      std::int32_t cx = 0, cy = 0;
      c->GetClientOffset(cx, cy);
      x -= c->Rect.x + cx;
      y -= c->Rect.y + cy;
      target = c;
      n = dynamic_cast<CNodeView*>(c);
    }
    event->Code = static_cast<std::uint32_t>(x);
    event->Y = y;
  } else if (node && (event->Kind & (vcore::evKeyboard | vcore::evCommand))) {
    CNodeView* n = node;
    while (n && n->Current && Alive(n->Current) && n->Current->IsVisible()) {
      target = n->Current;
      n = dynamic_cast<CNodeView*>(target);
    }
  }
  CallEventHooks(event);
  DeliverUp(target, *event);
}

void CView::RootEvent(vcore::TEvent* event) {
  CView* root = GetRoot();
  if (root) root->LaunchEvent(event);
}

CView* CView::GetRoot() {
  CView* v = this;
  while (v->Owner) v = v->Owner;
  return v;
}

CView* CView::GetTop() {
  CView* v = this;
  while (v->Owner && !dynamic_cast<CBackground*>(v->Owner)) v = v->Owner;
  return v->Owner ? v : nullptr;
}

void CView::BeginCaptureMouse() {
  if (g_capture != this) g_captureButtons = g_realButtons;
  g_capture = this;
}
void CView::EndCaptureMouse() {
  if (g_capture != this) return;
  g_capture = nullptr;
  // Keys queued for the holder that its loop did not take (those that came
  // after the release) go on as the given-back ones do, after them.
  if (g_queueCaptured)
    for (const vcore::TEvent& key : TakeQueuedKeys(this)) g_keysGivenBack.push_back(key);
  g_queueCaptured = false;
  if (g_keysGivenBack.empty()) return;
  // From the loop, once the holder's handler has returned.
  QTimer::singleShot(0, [keys = std::exchange(g_keysGivenBack, {})]() mutable {
    for (vcore::TEvent& key : keys) {
      key.Target = nullptr;
      RouteUserInput(key);
    }
  });
}

void CView::PrevView() {
  if (!Owner) return;
  const auto& c = Owner->Children();
  auto it = std::find(c.begin(), c.end(), this);
  if (it == c.end() || c.size() < 2) return;
  std::size_t i = static_cast<std::size_t>(it - c.begin());
  for (std::size_t k = 1; k < c.size(); ++k) {
    CView* v = c[(i + c.size() - k) % c.size()];
    if ((v->Options & ofSelectable) && v->IsVisible() && !v->IsDisabled()) {
      v->Select();
      return;
    }
  }
}

void CView::NextView() {
  if (!Owner) return;
  const auto& c = Owner->Children();
  auto it = std::find(c.begin(), c.end(), this);
  if (it == c.end() || c.size() < 2) return;
  std::size_t i = static_cast<std::size_t>(it - c.begin());
  for (std::size_t k = 1; k < c.size(); ++k) {
    CView* v = c[(i + k) % c.size()];
    if ((v->Options & ofSelectable) && v->IsVisible() && !v->IsDisabled()) {
      v->Select();
      return;
    }
  }
}

namespace {

// The first view below a node that takes the focus: depth first in
// registration order (the order of the focus keys), a node's own views
// before the node itself.
CView* FirstFocusable(CNodeView* node) {
  for (CView* c : node->Children()) {
    if (!Alive(c) || !c->IsVisible() || c->IsDisabled()) continue;
    if (auto* inner = dynamic_cast<CNodeView*>(c))
      if (CView* first = FirstFocusable(inner)) return first;
    if (c->Options & ofSelectable) return c;
  }
  return nullptr;
}

// A modal run begins with the focus on the window's first control, unless
// the window gave the focus to one of its views already.
void FocusFirstControl(CView* top) {
  auto* node = dynamic_cast<CNodeView*>(top);
  while (node && node->Current && Alive(node->Current) && node->Current->IsVisible()) {
    node = dynamic_cast<CNodeView*>(node->Current);
    if (!node) return;  // a view that is no node holds the focus
  }
  if (!node) return;
  if (CView* first = FirstFocusable(node)) first->Select();
}

}  // namespace

std::uint32_t CView::Exec() {
  ModalRun run{this};
  Runs().push_back(&run);
  SetPeerToModal(true);
  FocusFirstControl(this);
  ActivateTop(this);
  EnterDispatchLoop();
  while (!run.ended) {
    bool any = false;
    w32::MSG m;
    while (!run.ended && PeekMessageA(&m, nullptr, 0, 0, w32::PM_REMOVE)) {
      any = true;
      if (m.message == w32::WM_QUIT) {
        w32::PostQuitMessage(static_cast<int>(m.wParam));  // the top level sees it too
        run.result = vcore::cmCancel;
        run.ended = true;
        break;
      }
      DispatchMessageA(&m);
    }
    vcore::TEvent ev;
    while (!run.ended && vcore::PeekEventQueue(ev)) {
      any = true;
      DeliverEvent(ev);
    }
    // Ending, or a stop waits for the top level: the run ends as its cancel.
    if (!run.ended && (Terminating() || NestedLoopsEnding())) {
      run.result = vcore::cmCancel;
      run.ended = true;
    }
    // Out of work: the idle-time handlers first, as the top level has them.
    if (!any && !run.ended && ServeIdleHandlers()) continue;
    if (!any && !run.ended) {
      // Out of work: idle for the threads that wait for the GUI (the
      // kernel's timing), as at the top level.
      w32::SetEvent(IdleEvent);
      QTimer guard;
      guard.setSingleShot(true);
      guard.start(kModalWaitMs);
      ProcessQtEvents(true);
    }
  }
  LeaveDispatchLoop();
  Runs().erase(std::remove(Runs().begin(), Runs().end(), &run), Runs().end());
  if (Alive(this)) SetPeerToModal(false);
  return run.result;
}

void CView::Select() {
  if (IsDisabled() || !Owner) {
    if (!Owner) SetSelect(true);
    return;
  }
  if (Owner->Current != this) {
    CView* old = Owner->Current;
    Owner->Current = this;
    if (old && Alive(old) && old->IsSelected()) old->SetSelect(false);
  }
  // The owners up to the window follow, each its owner's current view, so
  // that the window's keys reach this view: an owner may still be marked
  // selected after a sibling of one of its owners took the selection.
  if (dynamic_cast<CBackground*>(Owner)) Owner->MoveToFirst(this);  // the active window is in front
  else if (!Owner->IsSelected() || !InFocusChain(Owner))
    Owner->Select();
  if (!IsSelected()) SetSelect(true);
}

void CView::Deselect() {
  if (Owner && Owner->Current == this) Owner->Current = nullptr;
  if (IsSelected()) SetSelect(false);
}

void CView::SetSelect(bool on) {
  const bool was = IsSelected();
  if (on) State |= sfSelected;
  else State &= ~sfSelected;
  if (was != on) PaintSelect();
}

void CView::Show() { SetVisible(true); }
void CView::Hide() { SetVisible(false); }

void CView::SetVisible(bool on) {
  const bool was = IsVisible();
  if (was == on) return;
  if (!on) InvalidateView();  // the area shows what lies under it
  if (on) State |= sfVisible;
  else State &= ~sfVisible;
  if (on) InvalidateView();
  if (Owner && dynamic_cast<CBackground*>(Owner)) SyncTop(this);
  if (!on && g_capture == this) g_capture = nullptr;
}

void CView::SetDisable(bool on) {
  if (on) State |= sfDisabled;
  else State &= ~sfDisabled;
}

void CView::SetPrinting(bool on) {
  if (on) State |= sfPrinting;
  else State &= ~sfPrinting;
}

void CView::SetPaintOnNewRect(bool on) {
  if (on) State |= sfPaintOnNewRect;
  else State &= ~sfPaintOnNewRect;
}

qk::BOOL CView::GetExposedRect(TRect& rect) {
  QRect frame, clip;
  if (!IsShown() || !FrameInTop(this, frame, clip) || clip.isEmpty()) {
    rect = TRect{};
    return 0;
  }
  std::int32_t px = 0, py = 0;
  PosInTop(px, py);
  rect = TRect{clip.x() - px, clip.y() - py, clip.width(), clip.height()};
  return 1;
}

void CView::GetFrameRect(TRect& rect) { rect = Rect; }

void CView::NewRect(const TRect& rect) {
  const TRect old = Rect;
  const bool repaint = (State & sfPaintOnNewRect) || old.x != rect.x || old.y != rect.y || old.w != rect.w ||
                       old.h != rect.h;
  if (repaint && Owner && IsVisible()) Owner->InvalidateRect(old);
  Rect = rect;
  if (Owner && dynamic_cast<CBackground*>(Owner)) SyncTop(this);
  if (repaint) InvalidateView();
}

void CView::CalcRect(std::int32_t oldOwnerW, std::int32_t oldOwnerH, std::int32_t newOwnerW,
                     std::int32_t newOwnerH) {
  TRect r = Rect;
  const std::int32_t dx = newOwnerW - oldOwnerW, dy = newOwnerH - oldOwnerH;
  if (Resize & rsCenterX) {
    r.x = oldOwnerW > 0 ? static_cast<std::int32_t>((static_cast<std::int64_t>(2 * Rect.x + Rect.w) * newOwnerW /
                                                      oldOwnerW - Rect.w) / 2)
                        : Rect.x + dx / 2;
  } else if (Resize & rsRight) {
    r.w = std::max(0, Rect.w + dx);
  }
  if (Resize & rsCenterY) {
    r.y = oldOwnerH > 0 ? static_cast<std::int32_t>((static_cast<std::int64_t>(2 * Rect.y + Rect.h) * newOwnerH /
                                                      oldOwnerH - Rect.h) / 2)
                        : Rect.y + dy / 2;
  } else if (Resize & rsBottom) {
    r.h = std::max(0, Rect.h + dy);
  }
  if (r.x != Rect.x || r.y != Rect.y || r.w != Rect.w || r.h != Rect.h) NewRect(r);
}

void CView::MoveView(std::int32_t x, std::int32_t y) { NewRect(TRect{x, y, Rect.w, Rect.h}); }

void CView::ZoomViewTL(std::int32_t dx, std::int32_t dy) {
  NewRect(TRect{Rect.x + dx, Rect.y + dy, std::max(0, Rect.w - dx), std::max(0, Rect.h - dy)});
}
void CView::ZoomViewTR(std::int32_t dx, std::int32_t dy) {
  NewRect(TRect{Rect.x, Rect.y + dy, std::max(0, Rect.w + dx), std::max(0, Rect.h - dy)});
}
void CView::ZoomViewBR(std::int32_t dx, std::int32_t dy) {
  NewRect(TRect{Rect.x, Rect.y, std::max(0, Rect.w + dx), std::max(0, Rect.h + dy)});
}
void CView::ZoomViewBL(std::int32_t dx, std::int32_t dy) {
  NewRect(TRect{Rect.x + dx, Rect.y, std::max(0, Rect.w - dx), std::max(0, Rect.h + dy)});
}

void CView::ShiftView(std::int32_t dx, std::int32_t dy) { ShiftRect(Local(this), dx, dy); }

void CView::ShiftRect(const TRect& rect, std::int32_t dx, std::int32_t dy) {
  TopWindow* top = TopOf(this);
  QRect frame, clip;
  std::int32_t px = 0, py = 0;
  if (!top || !IsShown() || !FrameInTop(this, frame, clip) || !PosInTop(px, py)) return;
  const QRect area = QRect(px + rect.x, py + rect.y, rect.w, rect.h).intersected(clip);
  if (area.isEmpty()) return;
  // What is pending there is painted before it moves; what is pending
  // elsewhere waits, so that no paint around both reaches into the area
  // while its view is in the middle of the shift.
  FlushTopWithin(GetTop(), area);
  const QImage copy = top->image.copy(area);
  {
    QPainter p(&top->image);
    p.setClipRect(area);
    p.drawImage(area.topLeft() + QPoint(dx, dy), copy);
  }
  // What did not come from inside the area is painted again.
  const QRect moved = area.translated(dx, dy).intersected(area);
  const QRect parts[] = {
      QRect(area.left(), area.top(), area.width(), std::max(0, moved.top() - area.top())),
      QRect(area.left(), moved.bottom() + 1, area.width(), std::max(0, area.bottom() - moved.bottom())),
      QRect(area.left(), moved.top(), std::max(0, moved.left() - area.left()), moved.height()),
      QRect(moved.right() + 1, moved.top(), std::max(0, area.right() - moved.right()), moved.height()),
  };
  // With ofShiftPaintNow the uncovered part is painted before the call
  // returns (a scroll that must show its new rows at once).
  const std::uint32_t how = (Options & ofShiftPaintNow) != 0 ? ivChildren | ivNow : ivChildren;
  if (moved.isEmpty()) {
    InvalidateRectEx(rect, how);
  } else {
    for (const QRect& r : parts) {
      if (!r.isEmpty()) InvalidateRectEx(TRect{r.x() - px, r.y() - py, r.width(), r.height()}, how);
    }
  }
  if (top->widget) top->widget->update(area);
}

void CView::ConvertToAbs(std::int32_t& x, std::int32_t& y) {
  for (CView* v = this; v && v->Owner; v = v->Owner) {
    std::int32_t cx = 0, cy = 0;
    v->GetClientOffset(cx, cy);
    x += v->Rect.x + cx;
    y += v->Rect.y + cy;
  }
}

void CView::ConvertToRel(std::int32_t& x, std::int32_t& y) {
  std::int32_t ax = 0, ay = 0;
  ConvertToAbs(ax, ay);
  x -= ax;
  y -= ay;
}

qk::BOOL CView::InitGC() { return InitGCRect(Local(this)); }

qk::BOOL CView::InitGCRect(const TRect& rect) {
  TopWindow* top = TopOf(this);
  QRect frame, clip;
  std::int32_t px = 0, py = 0;
  if (!top || top->image.isNull() || !IsShown() || !FrameInTop(this, frame, clip) || !PosInTop(px, py)) return 0;
  // The rectangle in the top window, cut to the clip with its edges taken
  // wide: a rectangle of a view may reach past the int range there.
  const auto cut = [](std::int64_t from, std::int32_t size, std::int32_t low, std::int32_t high, std::int32_t& at,
                      std::int32_t& length) {
    const std::int64_t a = std::max<std::int64_t>(from, low);
    const std::int64_t b = std::min<std::int64_t>(from + std::max(0, size), std::int64_t{high} + 1);
    at = static_cast<std::int32_t>(a);
    length = b > a ? static_cast<std::int32_t>(b - a) : 0;
  };
  std::int32_t x = 0, y = 0, w = 0, h = 0;
  cut(std::int64_t{px} + rect.x, rect.w, clip.left(), clip.right(), x, w);
  cut(std::int64_t{py} + rect.y, rect.h, clip.top(), clip.bottom(), y, h);
  if (w == 0 || h == 0) return 0;
  clip = QRect(x, y, w, h);
  vgr::InitDeviceGCRect(&top->image, px, py, clip.x(), clip.y(), clip.width(), clip.height());
  savedGcs_.push_back(vgr::EnterPaintContext(GetPGContext(GCKind)));
  if (top->widget) top->widget->update(clip);
  return 1;
}

void CView::DoneGC() {
  if (savedGcs_.empty()) return;
  vgr::DoneDeviceGC();
  vgr::LeavePaintContext(savedGcs_.back());
  savedGcs_.pop_back();
}

void CView::InvalidateRect(const TRect& rect) { InvalidateRectEx(rect, ivChildren); }

namespace {
InvalidateHook g_invalidateHook = nullptr;
}
void SetInvalidateHook(InvalidateHook hook) { g_invalidateHook = hook; }

void CView::InvalidateRectEx(const TRect& rect, std::uint32_t flags) {
  if (g_invalidateHook) g_invalidateHook(this, rect);
  TopWindow* top = TopOf(this);
  QRect frame, clip;
  std::int32_t px = 0, py = 0;
  if (!top || !IsShown() || !FrameInTop(this, frame, clip) || !PosInTop(px, py)) return;
  const QRect area = clip.intersected(QRect(px + rect.x, py + rect.y, std::max(0, rect.w), std::max(0, rect.h)));
  if (area.isEmpty()) return;
  top->dirty.push_back(area);
  CView* t = GetTop();
  if (flags & ivNow) {
    FlushTop(t);
    return;
  }
  if (!top->flushPosted && top->widget) {
    top->flushPosted = true;
    QTimer::singleShot(0, top->widget, [t] {
      if (Alive(t)) FlushTop(t);
    });
  }
}

void CView::InvalidateView() { InvalidateRect(Local(this)); }

void CView::Paint() { PaintWindow(Local(this)); }

void CView::PaintView() {
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
}

void CView::PaintSelect() {
  if (!InitGC()) return;
  PaintViewSelect();
  DoneGC();
}

void FocusMark(const TRect& r, bool on) {
  if (r.w <= 0 || r.h <= 0) return;
  vgr::TGContext* gc = vgr::GetPGraphicsContext();
  const vgr::TGContext saved = *gc;
  if (on) {
    gc->PaperMode = vgr::pmPattern;
    gc->Pattern = vgr::GetStockPattern(kFocusPattern);
    gc->PaperFColor = gc->InkColor;
    gc->WriteMode = vgr::wmCopy;
  } else {
    gc->PaperMode = vgr::pmSolid;
    gc->WriteMode = vgr::wmPaint;
  }
  vgr::Rectangle(r.x, r.y, r.w, 1);
  vgr::Rectangle(r.x, r.y + r.h - 1, r.w, 1);
  vgr::Rectangle(r.x, r.y + 1, 1, r.h - 2);
  vgr::Rectangle(r.x + r.w - 1, r.y + 1, 1, r.h - 2);
  *gc = saved;
}

void CView::PaintViewSelect() { FocusMark(TRect{0, 0, Rect.w, Rect.h}, IsSelected()); }

// Printing: vprint.cpp.

void CView::Render(vgr::TImage* image, std::int32_t x, std::int32_t y) {
  TopWindow* top = TopOf(this);
  QRect frame, clip;
  if (!image || !top || !IsShown() || !FrameInTop(this, frame, clip)) return;
  FlushTop(GetTop());
  Paint();
  CopyShown(this, image, x, y);
}

bool CopyShown(CView* v, vgr::TImage* image, std::int32_t x, std::int32_t y) {
  TopWindow* top = v ? TopOf(v) : nullptr;
  QRect frame, clip;
  if (!image || !top || !v->IsShown() || !FrameInTop(v, frame, clip)) return false;
  FlushTop(v->GetTop());
  QPainter p(image);
  p.drawImage(QPoint(x, y) + (clip.topLeft() - frame.topLeft()), top->image.copy(clip));
  return true;
}

namespace {
// The views over v in its window (visible, in front of v or of an owner),
// front-most last, with the place of each in the top window's image.
std::vector<std::pair<CView*, QRect>> ViewsOver(CView* v) {
  std::vector<std::pair<CView*, QRect>> over;
  for (CView* c = v; c->Owner && !dynamic_cast<CBackground*>(c->Owner); c = c->Owner) {
    CNodeView* owner = c->Owner;
    std::int32_t ox = 0, oy = 0;
    if (!owner->PosInTop(ox, oy)) break;
    const std::vector<CView*> children = owner->FrontToBack();
    const auto at = std::find(children.begin(), children.end(), c);
    for (auto it = at; it != children.begin();) {
      CView* s = *--it;
      if (Alive(s) && s->IsVisible()) over.emplace_back(s, QRect(ox + s->Rect.x, oy + s->Rect.y, s->Rect.w, s->Rect.h));
    }
  }
  return over;
}
}  // namespace

std::vector<TRect> ShownParts(CView* v) {
  std::vector<TRect> parts;
  QRect frame, clip;
  std::int32_t px = 0, py = 0;
  if (!v || !v->IsShown() || !FrameInTop(v, frame, clip) || !v->PosInTop(px, py)) return parts;
  QRegion shown(clip);
  for (const auto& [s, place] : ViewsOver(v)) shown -= place;
  for (const QRect& r : shown) parts.push_back(TRect{r.x() - px, r.y() - py, r.width(), r.height()});
  return parts;
}

void PaintWhatLiesOver(CView* v, const TRect& area) {
  std::int32_t px = 0, py = 0;
  if (!v || !v->IsShown() || !v->PosInTop(px, py)) return;
  const QRect painted(px + area.x, py + area.y, area.w, area.h);
  for (const auto& [s, place] : ViewsOver(v)) {
    const QRect meet = place.intersected(painted);
    std::int32_t sx = 0, sy = 0;
    if (meet.isEmpty() || !Alive(s) || !s->PosInTop(sx, sy)) continue;
    s->PaintWindow(TRect{meet.x() - sx, meet.y() - sy, meet.width(), meet.height()});
  }
}

vgr::TGContext* CView::GetPGContext(std::uint32_t kind) { return PGContext ? PGContext : vcore::GCArray(kind); }

std::uint32_t CView::ClassId() { return kViewClassId; }

bool CView::IsShown() {
  for (CView* v = this; v; v = v->Owner) {
    if (!v->IsVisible()) return false;
    if (v->Owner && dynamic_cast<CBackground*>(v->Owner)) return true;
  }
  return false;
}

vgr::TGContext* CView::MakeOwnContext(std::uint32_t kind) {
  if (PGContext && (PGContext->Flags & vgr::gcOwned)) return PGContext;
  PGContext = new vgr::TGContext(*vcore::GCArray(kind));
  PGContext->Flags |= vgr::gcOwned;
  return PGContext;
}

CView* CView::WindowedView() {
  CView* v = this;
  while (v->IsWindowLess() && v->Owner) v = v->Owner;
  return v;
}

bool CView::PosInTop(std::int32_t& x, std::int32_t& y) {
  std::int32_t cx = 0, cy = 0;
  GetClientOffset(cx, cy);
  if (!Owner) return false;
  if (dynamic_cast<CBackground*>(Owner)) {
    x = cx;
    y = cy;
    return true;
  }
  std::int32_t ox = 0, oy = 0;
  if (!Owner->PosInTop(ox, oy)) return false;
  x = ox + Rect.x + cx;
  y = oy + Rect.y + cy;
  return true;
}

// --- CNodeView ---------------------------------------------------------------------------------

CNodeView::CNodeView() = default;

CNodeView::~CNodeView() {
  for (CView* c : children_) {
    if (Alive(c)) c->Owner = nullptr;
  }
  children_.clear();
}

void CNodeView::Done() {
  // Children end with their owner.
  while (!children_.empty()) {
    CView* c = children_.front();
    c->Done();
    if (!children_.empty() && children_.front() == c) Forget(c);
  }
  CView::Done();
}

void CNodeView::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  // Broadcasts and settings notifications (a login change on the
  // background, for one) go down to every child until one takes them.
  if (event->Kind & (vcore::evBroadcast | vcore::evSettings)) {
    const std::vector<CView*> snapshot = children_;
    for (CView* c : snapshot) {
      if (!Alive(c) || c->Owner != this) continue;
      c->ReceiveEvent(event);
      if (event->Kind == 0) return;
    }
  }
  CView::ReceiveEvent(event);
}

void CNodeView::PaintWindow(const TRect& area) {
  const TRect a = vcore::Intersect(area, Local(this));
  if (vcore::IsEmpty(a) || !IsVisible()) return;
  CView::PaintWindow(a);
  const std::vector<CView*> snapshot = FrontToBack();
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
    CView* c = *it;
    if (!Alive(c) || c->Owner != this || !c->IsVisible()) continue;
    // The area in the child's coordinates (this view's are those of its
    // client area, where the child lies).
    std::int32_t ccx = 0, ccy = 0;
    c->GetClientOffset(ccx, ccy);
    const TRect ca{a.x - c->Rect.x - ccx, a.y - c->Rect.y - ccy, a.w, a.h};
    c->PaintWindow(ca);
  }
}

void CNodeView::Paint() { PaintWindow(Local(this)); }

void CNodeView::PaintViewSelect() {
  const bool body = Owner && Owner->GetTop() == Owner && Rect.x == 0 && Rect.y == 0;
  if (IsSelected() && body && Current && Alive(Current)) return;
  CView::PaintViewSelect();
}

void CNodeView::NewRect(const TRect& rect) {
  std::int32_t oldW = Rect.w, oldH = Rect.h;
  CView::NewRect(rect);
  if (oldW == rect.w && oldH == rect.h) return;
  // Children follow the size change (a window's frame keeps its width, so
  // its client area changes by as much).
  const std::vector<CView*> snapshot = children_;
  for (CView* c : snapshot) {
    if (Alive(c) && c->Owner == this && c->Resize) c->CalcRect(oldW, oldH, rect.w, rect.h);
  }
}

void CNodeView::Insert(CView* view, std::size_t at) {
  if (!view || view == this) return;
  if (view->Owner) view->Owner->Forget(view);
  at = std::min(at, children_.size());
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(at), view);
  view->Owner = this;
  if (dynamic_cast<CBackground*>(this)) AttachTop(view);
  view->InvalidateView();
}

void CNodeView::Register(CView* view) { Insert(view, children_.size()); }
void CNodeView::RegisterFirst(CView* view) { Insert(view, 0); }

void CNodeView::RegisterBefore(CView* view, CView* before) {
  if (before == view) return;
  if (view && view->Owner) view->Owner->Forget(view);
  auto it = std::find(children_.begin(), children_.end(), before);
  Insert(view, it == children_.end() ? children_.size() : static_cast<std::size_t>(it - children_.begin()));
}

void CNodeView::Forget(CView* view) {
  auto it = std::find(children_.begin(), children_.end(), view);
  if (it == children_.end()) return;
  if (view->IsVisible()) InvalidateRect(view->Rect);
  if (dynamic_cast<CBackground*>(this)) DetachTop(view);
  children_.erase(it);
  if (Current == view) Current = nullptr;
  if (g_capture == view) g_capture = nullptr;
  view->Owner = nullptr;
}

namespace {

// The desktop window a view lies in: the ancestor that is a child of the
// background (null for the background itself or a view not on it).
const CView* TopWindowOf(const CView* v) {
  for (; v != nullptr && v->Owner != nullptr; v = v->Owner)
    if (dynamic_cast<const CBackground*>(v->Owner) != nullptr) return v;
  return nullptr;
}

// The desktop's work area (the screen less its panels).
TRect WorkArea() {
  TRect area;
  vgr::GetWorkArea(area.x, area.y, area.w, area.h);
  return area;
}

// A rectangle of the screen centred over another, moved back inside the
// desktop's work area where the centre would leave part of it outside (a
// box bigger than the area keeps its top left corner in it).
TRect CentredOnScreen(TRect r, const TRect& over) {
  const TRect area = WorkArea();
  r.x = over.x + (over.w - r.w) / 2;
  r.y = over.y + (over.h - r.h) / 2;
  r.x = std::max(area.x, std::min(r.x, area.x + area.w - r.w));
  r.y = std::max(area.y, std::min(r.y, area.y + area.h - r.h));
  return r;
}

}  // namespace

std::uint32_t CNodeView::RunModal(CView* view, std::uint32_t mode) {
  if (!view || !Alive(view)) return vcore::cmCancel;
  // A window is a window of the desktop whichever view runs it: run from
  // inside another window it would be painted in that window and take no
  // input of its own. It runs from the background, where it lay on the
  // screen.
  if (PBackground && PBackground != this && dynamic_cast<CBackground*>(this) == nullptr &&
      view->Owner != this && dynamic_cast<vwin::CWindow*>(view) != nullptr) {
    // Centred on its owner, it is centred on the desktop window the
    // running view lies in (not on whichever window is first there).
    const CView* own = TopWindowOf(this);
    if (mode == rmCenterOwner && own != nullptr && own->IsVisible()) {
      if (view->Owner) view->Owner->Forget(view);
      view->NewRect(CentredOnScreen(view->Rect, own->Rect));
      return PBackground->RunModal(view, rmAsIs);
    }
    if (mode == rmAsIs) {
      std::int32_t ax = 0, ay = 0;
      ConvertToAbs(ax, ay);
      TRect r = view->Rect;
      r.x += ax;
      r.y += ay;
      if (view->Owner) view->Owner->Forget(view);
      view->NewRect(r);
    }
    return PBackground->RunModal(view, mode);
  }
  const bool background = dynamic_cast<CBackground*>(this) != nullptr;
  // The run belongs to the desktop window that is active as it begins:
  // that window takes no input while the run goes, and the window of the
  // run stays above it.
  CView* owner = background && Current != nullptr && Current != view && Alive(Current) && Current->IsVisible()
                     ? Current
                     : nullptr;
  // A window shown while one that stays on top shows would open behind
  // it on a desktop that keeps such windows above all others: it stays
  // on top itself for its run.
  const bool onTop = background && !(view->Options & ofStayOnTop) && StayOnTopShown();
  if (onTop) view->Options |= ofStayOnTop;
  const bool registered = view->Owner != this;
  // A window that comes to the desktop now comes hidden, and is shown once
  // its place, its flags and its owner are set: it is mapped once, as it
  // is meant to be (a window shown and then changed would be made again).
  if (registered && background && view->IsVisible()) view->State &= ~sfVisible;
  if (background) RunOwners()[view] = owner;
  if (registered) RegisterFirst(view);
  else MoveToFirst(view);
  TRect r = view->Rect;
  if (mode == rmCenterScreen || mode == rmCenterOwner) {
    // Over the window the run belongs to (else the first one shown), or
    // the screen's work area.
    TRect over = WorkArea();
    if (mode == rmCenterOwner && owner != nullptr) {
      over = owner->Rect;
    } else if (mode == rmCenterOwner && PBackground) {
      for (CView* w : PBackground->Children()) {
        if (w != view && w->IsVisible()) {
          over = w->Rect;
          break;
        }
      }
    }
    r = CentredOnScreen(r, over);
    if (dynamic_cast<CBackground*>(this) == nullptr) {
      std::int32_t ax = 0, ay = 0;
      ConvertToAbs(ax, ay);
      r.x -= ax;
      r.y -= ay;
    }
    view->NewRect(r);
  }
  view->Show();
  view->Select();
  const std::uint32_t result = view->Exec();
  if (background) RunOwners().erase(view);
  if (onTop && Alive(view)) view->Options &= ~ofStayOnTop;
  if (registered && Alive(view) && view->Owner == this) Forget(view);
  return result;
}

void CNodeView::MoveToFirst(CView* view) {
  auto it = std::find(children_.begin(), children_.end(), view);
  if (it == children_.end() || it == children_.begin()) return;
  children_.erase(it);
  children_.insert(children_.begin(), view);
  // A top window keeps its own picture: raised, nothing of it repaints.
  if (dynamic_cast<CBackground*>(this)) SyncTop(view);
  else view->InvalidateView();
}

void CNodeView::MoveToLast(CView* view) {
  auto it = std::find(children_.begin(), children_.end(), view);
  if (it == children_.end()) return;
  children_.erase(it);
  children_.push_back(view);
  InvalidateRect(view->Rect);
}

namespace {
// Draws a tracking rectangle's outline in exclusive-or: once shows it, once
// more takes it away.
void XorFrame(CNodeView* node, const TRect& r, vgr::TColor ink) {
  if (!node->InitGC()) return;
  vgr::TGContext* gc = vgr::GetPGraphicsContext();
  const vgr::TGContext saved = *gc;
  gc->WriteMode = vgr::wmXor;
  gc->InkColor = ink;
  vgr::Frame(r.x, r.y, r.w, r.h, 1);
  *gc = saved;
  node->DoneGC();
}
}  // namespace

void CNodeView::AddXorRect(const TRect& rect, vgr::TColor ink) {
  XorFrame(this, rect, ink);
  xorRects_.emplace_back(rect, ink);
}

void CNodeView::RemoveXorRect(const TRect& rect) {
  for (auto it = xorRects_.begin(); it != xorRects_.end(); ++it) {
    if (it->first.x == rect.x && it->first.y == rect.y && it->first.w == rect.w && it->first.h == rect.h) {
      const auto [r, ink] = *it;
      xorRects_.erase(it);
      XorFrame(this, r, ink);
      return;
    }
  }
}

void CNodeView::OffXorRect(const TRect& area) {
  std::vector<TRect> crossing;
  for (const auto& [r, ink] : xorRects_) {
    if (!vcore::IsEmpty(vcore::Intersect(r, area))) crossing.push_back(r);
  }
  for (const TRect& r : crossing) RemoveXorRect(r);
}

CView* CNodeView::ChildAt(std::int32_t x, std::int32_t y) {
  for (CView* c : FrontToBack()) {
    if (c->IsVisible() && !c->IsDisabled() && vcore::Contains(c->Rect, x, y)) return c;
  }
  return nullptr;
}

std::vector<CView*> CNodeView::FrontToBack() const {
  std::vector<CView*> order = children_;
  // A frame goes behind the last of the views it surrounds (those that
  // reach into it without holding all of it): a view that holds the whole
  // frame (a page behind it) stays behind it.
  const auto surrounds = [](const CView* frame, const CView* v) {
    const TRect& f = frame->Rect;
    const TRect& r = v->Rect;
    return !vcore::IsEmpty(vcore::Intersect(f, r)) && !(r.x <= f.x && r.y <= f.y && r.x + r.w >= f.x + f.w &&
                                                         r.y + r.h >= f.y + f.h);
  };
  for (CView* frame : children_) {
    if (!(frame->Options & ofBehindSiblings)) continue;
    const auto at = std::find(order.begin(), order.end(), frame);
    auto last = order.end();
    for (auto it = at + 1; it != order.end(); ++it)
      if (!((*it)->Options & ofBehindSiblings) && surrounds(frame, *it)) last = it;
    if (last == order.end()) continue;
    std::rotate(at, at + 1, last + 1);
  }
  return order;
}

// --- CBackground -------------------------------------------------------------------------------

CBackground::CBackground() {
  Rect = TRect{0, 0, vcore::ScreenWidth, vcore::ScreenDepth};
  Options &= ~ofSelectable;
  if (!PBackground) PBackground = this;
}

CBackground::~CBackground() {
  while (!Children().empty()) Forget(Children().front());
  if (PBackground == this) PBackground = nullptr;
}

void CBackground::Done() {
  while (!Children().empty()) Forget(Children().front());
  if (PBackground == this) PBackground = nullptr;
  CView::Done();
}

CView* CBackground::ActiveWindow() {
  if (Current && Current->IsVisible()) return Current;
  for (CView* c : Children()) {
    if (c->IsVisible() && !dynamic_cast<vbubble::CBubble*>(c)) return c;
  }
  return nullptr;
}

// --- Event hooks -------------------------------------------------------------------------------

void RegisterEventHook(CEventHandler* handler, std::uint32_t mask) {
  if (!handler) return;
  for (Hook& h : Hooks()) {
    if (h.handler == handler) {
      h.mask = mask;
      return;
    }
  }
  Hooks().push_back(Hook{handler, mask});
}

void ForgetEventHook(CEventHandler* handler) {
  auto& h = Hooks();
  h.erase(std::remove_if(h.begin(), h.end(), [handler](const Hook& k) { return k.handler == handler; }), h.end());
}

bool HookedEvent() { return g_hooked > 0; }

void CallEventHooks(vcore::TEvent* event) {
  const std::vector<Hook> snapshot = Hooks();
  for (const Hook& h : snapshot) {
    if (event->Kind == 0) return;
    if (!(event->Kind & h.mask)) continue;
    // A hook forgotten by an earlier one is skipped.
    const auto& now = Hooks();
    if (std::none_of(now.begin(), now.end(), [&](const Hook& k) { return k.handler == h.handler; })) continue;
    vcore::TEvent copy = *event;
    ++g_hooked;
    h.handler->ReceiveEvent(&copy);
    --g_hooked;
    if (copy.Kind == 0) event->Kind = 0;
  }
}

}  // namespace view

namespace vbubble {

namespace {
constexpr std::int32_t kPad = 3;
constexpr std::int32_t kGap = 2;
}  // namespace

void CBubble::Init(const vcore::TRect& rect, const char* text) {
  text_ = text ? text : "";
  const vgr::HFONT f = vgr::SmallFont();
  const std::int32_t w = vgr::GetTextW(f, 0xFFFF, text_.c_str()) + 2 * kPad;
  const std::int32_t h = vgr::GetTextD(f) + 2 * kPad;
  std::int32_t x = rect.x, y = rect.y + rect.h + kGap;
  x = std::clamp(x, 0, std::max(0, vcore::ScreenWidth - w));
  if (y + h > vcore::ScreenDepth) y = std::max(0, rect.y - h - kGap);
  CView::Init(vcore::TRect{x, y, w, h});
  Options &= ~view::ofSelectable;
  vgr::TGContext* gc = MakeOwnContext(view::gckDefault);
  gc->PaperColor = vcore::WindowsColor[vcore::wcInfoBk];
  gc->TextColor = vcore::WindowsColor[vcore::wcInfoText];
  gc->InkColor = vcore::WindowsColor[vcore::wcInfoText];
  gc->Font = f;
  gc->TextJustify = 1;
}

void CBubble::PaintView() {
  vgr::Box(0, 0, Rect.w, Rect.h);
  vgr::OutTextXY(kPad, kPad, 0xFFFF, text_.c_str());
}

}  // namespace vbubble
