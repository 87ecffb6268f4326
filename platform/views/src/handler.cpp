/*
 * Links event handlers to hidden w32 windows and to the framework's event queue. A window message
 * finds its handler through the window's user data and is offered to ReceiveMsg, while MakeEvent
 * queues an event with the handler as target. The link is kept on both sides, in hwnd_ and in the
 * user data, so the functions that make or cut it have to update both.
 */
#include <mutex>

#include "app_internal.h"
#include "view_internal.h"
#include "views/view.h"
#include "w32/errors.h"
#include "w32/thread.h"
#include "w32/window.h"

namespace view {

namespace {

const qk::WCHAR kPeerClass[] = u"QkViewsPeerWindow";

LRESULT PeerProc(w32::HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == w32::WM_NCCREATE) {
    const auto* cs = reinterpret_cast<const w32::CREATESTRUCTW*>(lParam);
    w32::SetWindowLongPtrW(hwnd, w32::GWLP_USERDATA, reinterpret_cast<w32::LONG_PTR>(cs->lpCreateParams));
    return 1;
  }
  auto* h = reinterpret_cast<CEventHandler*>(w32::GetWindowLongPtrW(hwnd, w32::GWLP_USERDATA));
  // Without a handler in the user data (not yet stored, or already cleared) a message gets the
  // default handling, as does WM_NCDESTROY, the last one a window receives.
  if (h && msg != w32::WM_NCDESTROY) {
    LRESULT result = 0;
    if (h->ReceiveMsg(msg, wParam, lParam, result)) return result;
  }
  return w32::DefWindowProcW(hwnd, msg, wParam, lParam);
}

bool IsPeerWindow(w32::HWND hwnd) {
  return w32::GetWindowLongPtrW(hwnd, w32::GWLP_WNDPROC) == reinterpret_cast<w32::LONG_PTR>(&PeerProc);
}

bool RegisterPeerClass() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] {
    w32::WNDCLASSW wc{};
    wc.lpfnWndProc = &PeerProc;
    wc.lpszClassName = kPeerClass;
    // A class that is already registered counts as success. The outcome is kept for the life of
    // the process, so a failure is not retried.
    ok = w32::RegisterClassW(&wc) != 0 || w32::GetLastError() == w32::ERROR_CLASS_ALREADY_EXISTS;
  });
  return ok;
}

}  // namespace

CEventHandler::CEventHandler() = default;

CEventHandler::~CEventHandler() { Cleanup(); }

qk::BOOL CEventHandler::ReceiveMsg(UINT, WPARAM, LPARAM, LRESULT& result) {
  result = 0;
  return 0;
}

qk::BOOL CEventHandler::CreatePeerWindow() {
  // A live window is kept; a handle whose window has gone is replaced by a new one.
  if (hwnd_ && w32::IsWindow(hwnd_)) return 1;
  if (!RegisterPeerClass()) return 0;
  // A hidden top-level window, so that broadcasts (a set clock) reach the handler.
  hwnd_ = w32::CreateWindowExW(0, kPeerClass, u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, this);
  return hwnd_ != nullptr;
}

void CEventHandler::DeletePeerWindow() {
  if (!hwnd_) return;
  w32::HWND h = hwnd_;
  hwnd_ = nullptr;
  // Messages still queued for the window must not reach this object.
  w32::SetWindowLongPtrW(h, w32::GWLP_USERDATA, 0);
  // With the user data cleared, PeerProc passes that WM_CLOSE to DefWindowProcW, which destroys
  // the window on its own thread.
  if (!w32::DestroyWindow(h)) {
    // Another thread owns it: it closes the window when it next reads its queue.
    w32::PostMessageW(h, w32::WM_CLOSE, 0, 0);
  }
}

void RegisterViewHWnd(CEventHandler* view, w32::HWND hwnd) {
  if (view == nullptr || !w32::IsWindow(hwnd)) return;
  if (!IsPeerWindow(hwnd) || (view->hwnd_ != nullptr && view->hwnd_ != hwnd)) return;
  // Unlinks the previous handler first, or its hwnd_ would still name this window and its cleanup
  // would destroy it.
  ForgetViewHWnd(hwnd);
  view->hwnd_ = hwnd;
  w32::SetWindowLongPtrW(hwnd, w32::GWLP_USERDATA, reinterpret_cast<w32::LONG_PTR>(view));
}

void ForgetViewHWnd(w32::HWND hwnd) {
  if (!w32::IsWindow(hwnd)) return;
  auto* h = reinterpret_cast<CEventHandler*>(w32::GetWindowLongPtrW(hwnd, w32::GWLP_USERDATA));
  w32::SetWindowLongPtrW(hwnd, w32::GWLP_USERDATA, 0);
  if (h != nullptr && h->hwnd_ == hwnd) h->hwnd_ = nullptr;
}

void CEventHandler::Done() { Cleanup(); }

// Reached from both Done and the destructor, so it must bear running twice: with hwnd_ null the
// window step does nothing.
void CEventHandler::Cleanup() {
  DeletePeerWindow();
  PurgeHandler(this);
}

void CEventHandler::ReceiveEvent(vcore::TEvent*) {}

void CEventHandler::MakeEvent(std::uint32_t kind, std::uint32_t code, std::int32_t y, std::uint32_t info, void* data) {
  vcore::TEvent ev;
  ev.Kind = kind;
  ev.Code = code;
  ev.Y = y;
  ev.Info = info;
  ev.Data = data;
  ev.Target = this;
  QueueEvent(ev);
}

void CEventHandler::MakeEvent(const vcore::TEvent& event) {
  vcore::TEvent ev = event;
  ev.Target = this;
  QueueEvent(ev);
}

// Bypasses the queue: the target's ReceiveEvent has run on the calling thread by the time this
// returns.
void CEventHandler::Send(CEventHandler* target, std::uint32_t kind, std::uint32_t code) {
  if (!target) return;
  vcore::TEvent ev;
  ev.Kind = kind;
  ev.Code = code;
  ev.Target = target;
  target->ReceiveEvent(&ev);
}

bool CEventHandler::GetEvent(vcore::TEvent& event) { return vcore::PeekEventQueue(event); }

bool CEventHandler::WaitForEvent(vcore::TEvent& event, std::uint32_t timeoutMs) {
  return WaitForEventOf(this, event, timeoutMs);
}

}  // namespace view
