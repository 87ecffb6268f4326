// Driver timers: created and destroyed from any thread, started, ticking
// and released on the GUI thread by the timer manager, which takes the
// start and stop messages in its system window.
#include <atomic>

#include "dapi_internal.h"
#include "qk_dapi/qk_dapi.h"
#include "views/view.h"
#include "w32/message.h"

namespace qk_dapi {

namespace {

// The manager's messages; the timer is the second parameter.
constexpr qk::UINT kMsgStartTimer = 0x12B5;
constexpr qk::UINT kMsgStopTimer = 0x12B6;

class CDriverTimer : public view::CEventHandler {
 public:
  CDriverTimer(void* userData, TDriverTimerProc callback, std::uint32_t period, std::uint32_t sequence)
      : Callback(callback), Period(period), UserData(userData), Sequence(sequence) {}
  // A tick calls the driver while the callback is set.
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event->Kind != vcore::evTimer) return view::CEventHandler::ReceiveEvent(event);
    if (TDriverTimerProc proc = Callback.load()) proc(UserData, this);
  }
  // Cleared by DestroyDriverTimer on any thread.
  std::atomic<TDriverTimerProc> Callback;
  const std::uint32_t Period;
  void* const UserData;
  const std::uint32_t Sequence;
};

class CDriverTimerManager : public view::CEventHandler {
 public:
  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM, qk::LPARAM lParam, qk::LRESULT& result) override {
    auto* timer = reinterpret_cast<CDriverTimer*>(lParam);
    if (msg == kMsgStartTimer) {
      if (timer != nullptr && timer->Callback.load() != nullptr) {
        timer->CreatePeerWindow();
        view::RegisterTimer(timer, timer->Period);
      }
    } else if (msg == kMsgStopTimer) {
      if (timer != nullptr) {
        view::ForgetTimer(timer);
        timer->Done();
        delete timer;
      }
    } else {
      return 0;
    }
    result = 0;
    return 1;
  }
};

// The manager exists between Init and Done (GUI thread); the posting
// functions read it from any thread.
std::atomic<CDriverTimerManager*> g_manager{nullptr};
std::atomic<std::uint32_t> g_sequence{0};

}  // namespace

void ResetTimers() {
  g_manager = nullptr;
  g_sequence = 0;
}

void Init() {
  if (g_manager.load() != nullptr) return;
  auto* manager = new CDriverTimerManager;
  manager->CreatePeerWindow();
  g_manager = manager;
}

void Done() {
  if (CDriverTimerManager* manager = g_manager.exchange(nullptr)) {
    // Timers started or destroyed before Done are started and released
    // first, so that none is left behind in the manager's queue.
    w32::MSG msg;
    while (view::PeekMessageA(&msg, manager->GetHWnd(), kMsgStartTimer, kMsgStopTimer, w32::PM_REMOVE))
      view::DispatchMessageA(&msg);
    manager->Done();
    delete manager;
  }
}

// The sequence number of a timer (for the driver's tests and logs).
qk::DWORD TimerSequence(TDriverTimer timer) {
  return timer ? static_cast<CDriverTimer*>(timer)->Sequence : 0;
}

}  // namespace qk_dapi

extern "C" {

TDriverTimer CreateDriverTimer(void* userData, TDriverTimerProc callback, std::uint32_t period) {
  qk_dapi::CDriverTimerManager* manager = qk_dapi::g_manager.load();
  if (manager == nullptr || callback == nullptr) return nullptr;
  auto* timer = new qk_dapi::CDriverTimer(userData, callback, period, ++qk_dapi::g_sequence);
  w32::PostMessageW(manager->GetHWnd(), qk_dapi::kMsgStartTimer, 0, reinterpret_cast<qk::LPARAM>(timer));
  return timer;
}

void DestroyDriverTimer(TDriverTimer timer) {
  qk_dapi::CDriverTimerManager* manager = qk_dapi::g_manager.load();
  if (manager == nullptr || timer == nullptr) return;
  static_cast<qk_dapi::CDriverTimer*>(timer)->Callback = nullptr;
  w32::PostMessageW(manager->GetHWnd(), qk_dapi::kMsgStopTimer, 0, reinterpret_cast<qk::LPARAM>(timer));
}

}  // extern "C"
