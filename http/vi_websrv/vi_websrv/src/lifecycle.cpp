// The httpd instrument's life (vi_websrv/httpd.h): construction, start and
// stop of its server, sweeper thread, hidden window and statistics timer,
// the messages of that window, the request protocol through which
// connection threads have the GUI thread do their work, the statistics and
// the output buffer of procedure pages.
#include <atomic>
#include <cstring>
#include <new>

#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "vi_websrv/httpd.h"
#include "vi_websrv/server.h"
#include "views/view.h"
#include "w32/message.h"
#include "w32/thread.h"
#include "w32/timer.h"

namespace vi_websrv {

// The instrument's hidden window: its messages of the request protocol and
// the statistics timer go to the instrument.
class CHttpdWindow : public view::CEventHandler {
 public:
  explicit CHttpdWindow(CHttpd* instrument) : instrument_(instrument) {}

  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override {
    const bool ours = (msg >= kMsgEvaluatePage && msg <= kMsgFormDataEvent) ||
                      (msg == kMsgTimer && wParam == kStatisticsTimer);
    if (ours) return instrument_->ReceiveMsg(msg, wParam, lParam, result);
    return view::CEventHandler::ReceiveMsg(msg, wParam, lParam, result);
  }

 private:
  CHttpd* instrument_;
};

httplink::CDataSource* CHttpdServer::CreateDataSource() { return PInstrument->CreateDataSource(); }

namespace {

// Waits for a thread to end while the calling (GUI) thread keeps serving its
// messages, so that what the ending thread still posts is done.
void WaitDispatching(w32::HANDLE thread) {
  view::EnterDispatchLoop();
  for (;;) {
    const DWORD r = w32::MsgWaitForMultipleObjects(1, &thread, 0, w32::INFINITE, w32::QS_ALLINPUT);
    if (r == w32::WAIT_OBJECT_0) break;
    w32::MSG msg{};
    while (view::PeekMessageA(&msg, nullptr, 0, 0, w32::PM_REMOVE)) view::DispatchMessageA(&msg);
  }
  view::LeaveDispatchLoop();
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void DecodeFormData(const char* data, DWORD length, std::string& out) {
  out.clear();
  out.reserve(length);
  for (DWORD i = 0; i < length; ++i) {
    const char c = data[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      if (i + 2 >= length) break;
      const int hi = HexValue(data[i + 1]), lo = HexValue(data[i + 2]);
      if (hi < 0 || lo < 0) {
        out += c;
        continue;
      }
      out += char(hi * 16 + lo);
      i += 2;
    } else {
      out += c;
    }
  }
}

qk_vinst::CInstrument* MakeHttpd() { return new CHttpd; }

CHttpd::CHttpd() {
  DoneEvent = w32::CreateEventW(nullptr, 0, 0, nullptr);
  StopEvent = w32::CreateEventW(nullptr, 1, 0, nullptr);
  w32::InitializeCriticalSection(&RequestLock);
  w32::InitializeCriticalSection(&CacheLock);
  w32::InitializeCriticalSection(&StatisticsLock);
  ResetSettings();
}

CHttpd::~CHttpd() {
  // Done normally ran; a failed construction path ends here alone.
  if (DoneEvent != nullptr) Done();
}

void CHttpd::Done() {
  Finalize(false);
  if (DoneEvent != nullptr) {
    w32::CloseHandle(DoneEvent);
    DoneEvent = nullptr;
    w32::CloseHandle(StopEvent);
    StopEvent = nullptr;
    ResetSettings();
    w32::DeleteCriticalSection(&RequestLock);
    w32::DeleteCriticalSection(&CacheLock);
    w32::DeleteCriticalSection(&StatisticsLock);
  }
  if (Output != nullptr) rtbase::StorageFree(Output);
  OutputCapacity = OutputLength = 0;
  CInstrument::Done();
}

qk::BOOL CHttpd::ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) {
  // While the instrument stops, the connection that asked has stopped
  // waiting: its request is not done (and its values are gone).
  if (msg >= kMsgEvaluatePage && msg <= kMsgFormDataEvent && Stopping()) {
    result = 0;
    return 1;
  }
  switch (msg) {
    case kMsgEvaluatePage:
      ApplyFormResults();
      // Connection threads set the form bits of the same word meanwhile.
      std::atomic_ref<DWORD>(Flags).fetch_or(hfPageWaits);
      SendSelf(0);
      break;
    case kMsgRenderPicture:
      ApplyFormResults();
      RenderPicture();
      break;
    case kMsgPageProcedure:
      ApplyFormResults();
      RunPageProcedure();
      break;
    case kMsgFormResults:
      ApplyFormResults();
      break;
    case kMsgPostFileEvent:
      RunFormEvent(OnPostFileId, reinterpret_cast<qk_def::TValue*>(lParam));
      break;
    case kMsgFormDataEvent:
      RunFormEvent(OnFormDataId, reinterpret_cast<qk_def::TValue*>(lParam));
      break;
    case kMsgTimer:
      if (wParam != kStatisticsTimer) return CInstrument::ReceiveMsg(msg, wParam, lParam, result);
      UpdateStatistics();
      break;
    default:
      return CInstrument::ReceiveMsg(msg, wParam, lParam, result);
  }
  result = 0;
  return 1;
}

// Page evaluation runs in the instrument's activations (the content side
// does the work).
void CHttpd::Prepare(DWORD reasons) { PreparePage(reasons); }

void CHttpd::Action(DWORD reasons) { ActionPage(reasons); }


bool CHttpd::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  if (!CInstrument::Initialize(state, errHigh, errBuf)) return false;
  w32::ResetEvent(StopEvent);
  if (SweeperThread == nullptr) {
    SweeperStop = w32::CreateEventW(nullptr, 1, 0, nullptr);
    SweeperThread = w32::CreateThread(nullptr, 0, &CHttpd::SweeperMain, this, 0, nullptr);
    if (SweeperThread != nullptr) w32::SetThreadPriority(SweeperThread, w32::THREAD_PRIORITY_LOWEST);
  }
  if (PWindow == nullptr) {
    PWindow = new CHttpdWindow(this);
    PWindow->CreatePeerWindow();
  }
  for (DWORD c = 0; c < kCounterCount; ++c) {
    Statistics.Counter[c].store(0, std::memory_order_relaxed);
    Statistics.LastSecond[c] = 0;
    Statistics.Total[c] = 0;
  }
  w32::SetTimer(PWindow->GetHWnd(), kStatisticsTimer, kStatisticsPeriodMs, nullptr);
  if (PServer != nullptr) {
    // Started again without a Finalize between: the old server goes first.
    PServer->Done();
    delete PServer;
  }
  // Every file a connection opens is checked against the root's resolved form.
  ResolveRoot();
  PServer = new CHttpdServer(this);
  return PServer->Init(Port, Address, Connections, kPathHigh, RootDir, kPathHigh, IndexFile, errHigh, errBuf);
}

void CHttpd::Finalize(bool failure) {
  // Connection threads waiting for the GUI thread go on (and answer) now:
  // the stopping kernel runs no more evaluations for them.
  if (StopEvent != nullptr) w32::SetEvent(StopEvent);
  if (PServer != nullptr) {
    PServer->Done();
    delete PServer;
    PServer = nullptr;
  }
  if (SweeperThread != nullptr) {
    w32::SetEvent(SweeperStop);
    w32::SetThreadPriority(SweeperThread, w32::THREAD_PRIORITY_NORMAL);
    WaitDispatching(SweeperThread);
    w32::CloseHandle(SweeperThread);
    w32::CloseHandle(SweeperStop);
    SweeperThread = SweeperStop = nullptr;
  }
  if (PWindow != nullptr) {
    w32::KillTimer(PWindow->GetHWnd(), kStatisticsTimer);
    PWindow->Done();
    delete PWindow;
    PWindow = nullptr;
  }
  CInstrument::Finalize(failure);
}

DWORD CHttpd::SweeperMain(void* instrument) {
  auto* self = static_cast<CHttpd*>(instrument);
  constexpr DWORD kSweepPauseMs = 100;
  while (w32::WaitForSingleObject(self->SweeperStop, kSweepPauseMs) != w32::WAIT_OBJECT_0)
    if (!self->SweepCache(self->SweeperStop)) break;
  return 0;
}

bool CHttpd::PostToWindow(DWORD message, qk::LPARAM lParam) {
  return PWindow != nullptr && w32::PostMessageW(PWindow->GetHWnd(), message, 0, lParam) != 0;
}

bool CHttpd::RequestGUI(DWORD message, const TCurrentRequest& request, const char* query, DWORD queryLength,
                        void (*processPending)(void* context), void* context) {
  w32::EnterCriticalSection(&RequestLock);
  Current = request;
  HasURLData = query != nullptr && queryLength > 0;
  if (HasURLData) DecodeFormData(query, queryLength, URLData);
  if (processPending != nullptr) processPending(context);
  // Without the window nobody would answer: the request goes on undone.
  bool done = true;
  if (Stopping()) done = false;
  else if (PostToWindow(message, 0)) done = WaitForGUI();
  Current = TCurrentRequest{};
  URLData.clear();
  HasURLData = false;
  w32::LeaveCriticalSection(&RequestLock);
  return done;
}

void CHttpd::SignalDone() { w32::SetEvent(DoneEvent); }

bool CHttpd::WaitForGUI() {
  const w32::HANDLE events[2] = {DoneEvent, StopEvent};
  return w32::WaitForMultipleObjects(2, events, 0, w32::INFINITE) == w32::WAIT_OBJECT_0;
}

void CHttpd::AddBytes(TCounter counter, qk::ULONGLONG bytes) {
  w32::EnterCriticalSection(&StatisticsLock);
  Statistics.Counter[counter].fetch_add(DWORD(bytes), std::memory_order_relaxed);
  w32::LeaveCriticalSection(&StatisticsLock);
}

void CHttpd::UpdateStatistics() {
  w32::EnterCriticalSection(&StatisticsLock);
  for (DWORD c = 0; c < kCounterCount; ++c) {
    Statistics.LastSecond[c] = Statistics.Counter[c].exchange(0, std::memory_order_relaxed);
    Statistics.Total[c] += Statistics.LastSecond[c];
  }
  w32::LeaveCriticalSection(&StatisticsLock);
}

DWORD CHttpd::CurrentConnections() { return PServer != nullptr ? DWORD(PServer->ConnectionCount) : 0; }

void CHttpd::AppendOutput(const void* bytes, DWORD count) {
  if (!Generating || count == 0) return;
  const qk::ULONGLONG needed = qk::ULONGLONG(OutputLength) + count;
  if (needed > OutputCapacity) {
    const qk::ULONGLONG capacity = (needed + kOutputGrain - 1) / kOutputGrain * kOutputGrain;
    void* block = Output;
    if (block == nullptr) rtbase::StorageAllocate(block, std::size_t(capacity));
    else rtbase::StorageReallocate(block, std::size_t(capacity));
    Output = static_cast<BYTE*>(block);
    OutputCapacity = DWORD(capacity);
  }
  std::memcpy(Output + OutputLength, bytes, count);
  OutputLength += count;
}

BYTE* CHttpd::TakeOutput(DWORD& length) {
  BYTE* block = Output;
  length = OutputLength;
  Output = nullptr;
  OutputCapacity = OutputLength = 0;
  return block;
}

}  // namespace vi_websrv
