// The DDE client's object, request table and thread: construction and
// start, registering and releasing requests, the thread's loop, sending the
// pending requests and the time-out check.
#include <cstring>
#include <new>

#include "dbgcon/dbgcon.h"
#include "ddelink/ddelink.h"
#include "rtbase/case.h"
#include "rtbase/str.h"
#include "views/vcore.h"
#include "w32/process.h"
#include "w32/sync.h"
#include "w32/thread.h"

namespace ddelink {
namespace {

// The 64-byte step that holds `bytes`.
DWORD Rounded(DWORD bytes) { return (bytes + kBufferStep - 1) / kBufferStep * kBufferStep; }

// Grows a buffer to hold `bytes`; false when memory runs out (the old
// buffer then stays).
template <class T>
bool Grow(T*& buffer, DWORD& capacity, DWORD bytes) {
  // A missing buffer counts as too small whatever the capacity says, so success always leaves a
  // buffer that can be written to.
  if (bytes <= capacity && buffer) return true;
  // The capacity goes in steps of 64: 1 and 64 bytes both give 64, 65 gives 128. Requests of
  // similar size can then reuse a slot without a new allocation.
  const DWORD size = Rounded(bytes);
  T* grown = new (std::nothrow) T[size];
  if (!grown) return false;
  // The old buffer goes only once the new one exists. Its contents are not copied, so the caller
  // must write the whole value afterwards.
  delete[] buffer;
  buffer = grown;
  capacity = size;
  return true;
}

void FreeBuffers(TClientRequest& r) {
  delete[] r.Name;
  delete[] r.Data;
  r.Name = nullptr;
  r.Data = nullptr;
  // The capacities must fall to zero together with the pointers, or a later Grow would take the
  // slot for one that still has room.
  r.NameCapacity = r.DataCapacity = r.DataLength = 0;
}

// Gives back what the server held of a slot.
void DropHeld(TClientRequest& r) {
  // The exchange takes the handle out of the slot in one step, so two callers can never both give
  // back the same atom or block.
  if (w32::ATOM atom = r.Atom.exchange(0)) w32::GlobalDeleteAtom(atom);
  if (w32::HGLOBAL mem = r.Memory.exchange(nullptr)) w32::GlobalFree(mem);
}

}  // namespace

DWORD Now() { return vcore::GetTimeMS(); }

CDDEClient::CDDEClient() = default;

CDDEClient::~CDDEClient() {
  // An owner that did not call Done still gets its thread ended and its
  // table and events back.
  CloseThread();
  // Only after the thread has ended, as it reads the table without a lock; the events follow last
  // because the thread waits on them.
  FreeTable();
  for (w32::HANDLE* h : {&WakeUpEvent, &RequestEvent, &CloseEvent, &StartedEvent}) {
    if (*h) w32::CloseHandle(*h);
    *h = nullptr;
  }
}

// From 86399000 to 500 the clock has passed midnight: 500 + 86400000 - 86399000 = 1500 ms. Spans
// of a day or more cannot be told from shorter ones.
DWORD CDDEClient::Elapsed(DWORD start, DWORD now) { return now >= start ? now - start : now + kDayMs - start; }

// Must not run beside the client thread. Capacity keeps its old value, since the loop needs it;
// Done and InitClient set it afterwards.
void CDDEClient::FreeTable() {
  if (!Table) return;
  for (DWORD i = 0; i < Capacity; ++i) {
    DropHeld(Table[i]);
    FreeBuffers(Table[i]);
  }
  delete[] Table;
  Table = nullptr;
  Used = 0;
}

// --- Settings and names ------------------------------------------------------------

void CDDEClient::SetDefaultOprTimeout(DWORD ms) { OprTimeout = ms; }
// RegisterRequest copies the value into the slot, so requests already registered keep their old
// time-out. A closing thread, however, reads it anew on each check.
void CDDEClient::SetDefaultConnectTimeout(DWORD ms) { ConnectTimeout = ms; }
// Read at each expiry of a connect, so a change also counts for a connect that is under way.
void CDDEClient::SetDefaultConnectAttempts(DWORD count) { ConnectAttempts = count; }

// Writes a default but still answers 0, so InitClient fails until a subclass overrides this and
// answers nonzero. The other two names work the same way, each with its own error code.
BOOL CDDEClient::GetDDEServiceName(DWORD high, char* buffer) {
  rtbase::StrAssign(high, buffer, sizeof kDefaultServiceName - 1, kDefaultServiceName);
  Error = errServiceName;
  return 0;
}

BOOL CDDEClient::GetDDEClientName(DWORD high, char* buffer) {
  rtbase::StrConcat(high, buffer, sizeof kDefaultServiceName - 1, kDefaultServiceName, sizeof kClientNameSuffix - 1,
                    kClientNameSuffix);
  Error = errClientName;
  return 0;
}

BOOL CDDEClient::GetDDEInitiateTopic(DWORD high, char* buffer) {
  rtbase::StrAssign(high, buffer, sizeof kDefaultTopic - 1, kDefaultTopic);
  Error = errTopic;
  return 0;
}

// Fetches the names again and ignores the answers, so a name that is refused leaves in its field
// whatever the operation wrote there.
void CDDEClient::AskNames() {
  GetDDEServiceName(kServiceNameHigh, ServiceName);
  GetDDEClientName(kClientNameHigh, ClientName);
  GetDDEInitiateTopic(kTopicHigh, Topic);
}

void CDDEClient::WakeUpClient() {
  // The event resets itself when the thread wakes, so several calls before that lead to a single
  // ClientAction.
  if (WakeUpEvent) w32::SetEvent(WakeUpEvent);
}

DWORD CDDEClient::GetError() { return Error; }

int CDDEClient::CompareEx(DWORD high1, const char* s1, DWORD high2, const char* s2) {
  return CaseSensitive ? rtbase::StrCompare(high1, s1, high2, s2) : rtbase::StrCollateNoCase(high1, s1, high2, s2);
}

void CDDEClient::ClientError(DWORD) {}
void CDDEClient::ClientAction() {}

BOOL CDDEClient::RunService() {
  // ServiceName doubles as the command line, so a service whose program is called otherwise needs
  // an override.
  return w32::WinExec(ServiceName, w32::SW_SHOWMINNOACTIVE) > kWinExecFailedMax;
}

void CDDEClient::RequestCompleted(DWORD, DWORD, const char*, const void*, DWORD, WORD, DWORD, DWORD) {}

BOOL CDDEClient::DataAdvised(DWORD, const char*, const void*, DWORD, WORD, DWORD) { return 0; }

// --- Start ---------------------------------------------------------------------------

BOOL CDDEClient::InitClient(DWORD capacity) {
  // A second call changes nothing: the first capacity stays until Done clears the flag.
  if (Flags & cfInitialised) return 1;
  for (w32::HANDLE* h : {&WakeUpEvent, &RequestEvent, &CloseEvent}) {
    // Auto-reset: the wait that sees the event also clears it. Events made by an earlier failed
    // call are kept and used again.
    if (!*h) *h = w32::CreateEventW(nullptr, 0, 0, nullptr);
    if (!*h) {
      Error = errEvent;
      return 0;
    }
  }
  // Manual-reset, unlike the others: it stays set while the thread runs and is reset explicitly.
  if (!StartedEvent) StartedEvent = w32::CreateEventW(nullptr, 1, 0, nullptr);
  if (capacity == 0) capacity = 1;
  // An earlier call may have made a table and then failed over a name; that table goes before the
  // new one comes.
  FreeTable();
  Table = new TClientRequest[capacity];
  Capacity = capacity;
  // Stops at the first name refused, so Error still tells which one it was.
  const BOOL named = GetDDEServiceName(kServiceNameHigh, ServiceName) &&
                     GetDDEClientName(kClientNameHigh, ClientName) && GetDDEInitiateTopic(kTopicHigh, Topic);
  if (named) Flags |= cfInitialised;
  return named;
}

DWORD CDDEClient::ThreadBody(void* self) {
  static_cast<CDDEClient*>(self)->ClientThread();
  return 0;
}

BOOL CDDEClient::OpenThread() {
  std::lock_guard<std::mutex> lock(threadLock_);
  if (ThreadHandle) return 1;
  if (!StartedEvent) return 0;
  // Servers of the user's other processes are reached through the DDE bus;
  // a process that cannot join it still talks with its own windows.
  w32::DdeJoinBus();
  // Clears a signal left over from before, so that the wait below cannot end until the new thread
  // has set the event itself.
  w32::ResetEvent(StartedEvent);
  DWORD id = 0;
  ThreadHandle = w32::CreateThread(nullptr, 0, &CDDEClient::ThreadBody, this, 0, &id);
  if (!ThreadHandle) return 0;
  ThreadId = id;
  // On return the thread has its message queue and has tried to create its window, so PostThread
  // can reach it and GetHWnd shows whether there is a window.
  w32::WaitForSingleObject(StartedEvent, w32::INFINITE);
  return 1;
}

BOOL CDDEClient::CloseThread() {
  std::lock_guard<std::mutex> lock(threadLock_);
  if (!ThreadHandle || !CloseEvent) return 1;
  // Stays set until the thread clears it on its way out.
  Flags |= cfClosing;
  // The thread releases the requests itself when it sees the close event,
  // so that no buffer goes while it still reads it.
  w32::SetEvent(CloseEvent);
  // Waits without a limit of its own; the thread's loop bounds the time by giving up on an
  // unanswered terminate after the connect time-out.
  w32::WaitForSingleObject(ThreadHandle, w32::INFINITE);
  w32::CloseHandle(ThreadHandle);
  ThreadHandle = nullptr;
  ThreadId = 0;
  return 1;
}

BOOL CDDEClient::PostThread(UINT msg, WPARAM wParam, LPARAM lParam) {
  return ThreadId ? w32::PostThreadMessageW(ThreadId, msg, wParam, lParam) : 0;
}

void CDDEClient::Done() {
  // Sent before the thread is closed, so the thread finds the state csTerminating and merely waits
  // for the answer.
  if (State == csConnected) SendTerminate();
  CloseThread();
  FreeTable();
  // Must come after FreeTable, which walks the slots up to Capacity.
  Capacity = 0;
  // The name atoms go only when the thread, which uses them in its messages, has ended.
  if (AppAtom) w32::GlobalDeleteAtom(AppAtom);
  if (TopicAtom) w32::GlobalDeleteAtom(TopicAtom);
  AppAtom = TopicAtom = 0;
  Flags &= ~cfInitialised;
  view::CEventHandler::Done();
}

// --- The thread ---------------------------------------------------------------------

void CDDEClient::ClientThread() {
  w32::ResetEvent(StartedEvent);
  w32::MSG m;
  // Removes nothing: the call makes the system create this thread's message queue, without which a
  // message posted early would be lost.
  w32::PeekMessageW(&m, nullptr, 0, 0, w32::PM_NOREMOVE);
  // A window's messages go to the thread that created it, so the window must be made here and not
  // by the caller of OpenThread.
  CreatePeerWindow();
  bool closing = false;
  DWORD wait = w32::INFINITE;
  w32::SetEvent(StartedEvent);
  // The order fixes the constants below. When several events are set the lowest index is reported,
  // so a wake-up comes before requests, and a close is seen after both.
  const w32::HANDLE events[] = {WakeUpEvent, RequestEvent, CloseEvent};
  constexpr DWORD kWakeUp = w32::WAIT_OBJECT_0;
  constexpr DWORD kRequest = w32::WAIT_OBJECT_0 + 1;
  constexpr DWORD kClose = w32::WAIT_OBJECT_0 + 2;
  constexpr DWORD kInput = w32::WAIT_OBJECT_0 + 3;
  do {
    // When the wait runs out the result matches no branch below and the pass goes straight on to
    // the time-out check.
    const DWORD why = w32::MsgWaitForMultipleObjects(3, events, 0, wait, w32::QS_ALLINPUT);
    if (why == kWakeUp) {
      ClientAction();
    } else if (why == kRequest) {
      SendPending();
    } else if (why == kClose) {
      // The event has reset itself by now, so this flag remembers the close for all later passes.
      closing = true;
      ReleaseRequests(0, 0, 1);
    } else if (why == kInput) {
      // Empties the whole queue, because the wait reports only input that is new since the last
      // look; a message left behind could lie there unnoticed.
      while (w32::PeekMessageW(&m, nullptr, 0, 0, w32::PM_REMOVE)) {
        // A quit message does not end the thread; only the close event does, so the conversation
        // is always wound up first.
        if (m.message == w32::WM_QUIT) continue;
        // Messages from PostThread carry no window. With the hidden window filled in, they reach
        // the same handler as those from the server.
        m.hwnd = GetHWnd();
        w32::DispatchMessageW(&m);
      }
    }
    // This first check completes what has expired and so frees slots that ClientAction can fill at
    // once. The second, further down, takes in what was registered or sent meanwhile and gives the
    // time to sleep.
    wait = CheckTimeouts();
    // Calls ClientAction after every pass that leaves a free slot, except after a wake-up, which
    // has called it already.
    if (!closing && why != kWakeUp && Used < Capacity) {
      ClientAction();
    } else if (closing) {
      CloseConversation();
      if (State == csDisconnected) State = csClosed;
    }
    wait = CheckTimeouts();
    if (closing && State == csTerminating) {
      const DWORD waited = Elapsed(TerminateTime, Now());
      const DWORD limit = ConnectTimeout;
      // With a limit of 2000 and 500 ms gone, the thread sleeps 1500 at most. At or past the limit
      // it does not sleep, and the next CloseConversation ends the conversation.
      wait = std::min<DWORD>(wait, waited < limit ? limit - waited : 0);
    }
    // With no request left to time, the thread would otherwise sleep until a message came; this
    // makes it look at the state again every second.
    if (closing && wait == w32::INFINITE) wait = kClosingPollMs;
  } while (!(closing && State == csClosed));
  // A window can be destroyed only by the thread that created it, so this cannot be left to
  // CloseThread.
  DeletePeerWindow();
  w32::ResetEvent(StartedEvent);
  Flags &= ~cfClosing;
}

// A closing thread brings the conversation to its end: a connected one
// sends its terminate, one without a server has nothing to end, and a
// terminate that the server has not answered within the connect time-out
// counts as answered.
void CDDEClient::CloseConversation() {
  const DWORD state = State;
  if (state == csConnected) {
    SendTerminate();
  } else if (state == csIdle || state == csConnecting || state == csInitiated || state == csStartingServer) {
    State = csDisconnected;
  } else if (state == csTerminating && Elapsed(TerminateTime, Now()) >= ConnectTimeout) {
    State = csDisconnected;
  }
}

// --- Registering and releasing ---------------------------------------------------------

DWORD CDDEClient::GetRequestsFree() {
  if (Flags & cfReleasing) return 0;
  // Read once, so that the comparison and the subtraction use the same number and the result
  // cannot wrap below zero.
  const DWORD used = Used;
  return used < Capacity ? Capacity - used : 0;
}

void CDDEClient::DecrementUsed() {
  DWORD used = Used.load();
  // A failed exchange loads the current count into used and the loop tries again. At zero it
  // stops, so the count never wraps to a huge value that would make the table look full.
  while (used > 0 && !Used.compare_exchange_weak(used, used - 1)) {
  }
}

BOOL CDDEClient::RegisterRequest(BYTE kind, DWORD identifier, DWORD nameHigh, const char* name, const void* data,
                                 DWORD length, DWORD timeoutMs, WORD format, BYTE ackReq) {
  // Only a quick refusal: Used can change right after it. What decides is the claim of a slot
  // further down.
  if ((Flags & cfReleasing) || !Table || Used >= Capacity) return 0;
  if (kind == rkConnect) {
    if (timeoutMs == 0) timeoutMs = ConnectTimeout;
    bool running;
    {
      // Held just for this look, since OpenThread and CloseThread take the same mutex, which a
      // thread cannot lock twice.
      std::lock_guard<std::mutex> lock(threadLock_);
      running = ThreadHandle != nullptr;
    }
    if (!running) {
      if (!OpenThread()) return 0;
    } else if (!GetHWnd()) {
      // A thread whose window could not be created can receive no answers, so it is ended and the
      // connect refused; a later connect starts a new one.
      CloseThread();
      return 0;
    }
  } else if (kind < rkDisconnect || kind > rkWait) {
    return 0;
  }
  // Every kind but connect and wait needs a conversation that is already open; they are refused
  // and not kept for later.
  if (State != csConnected && kind != rkConnect && kind != rkWait) return 0;

  DWORD index = 0;
  for (; index < Capacity; ++index) {
    BYTE expected = kSlotFree;
    // kSlotFilling keeps the others away: the client thread and the release operations act only on
    // slots marked kSlotInUse, and registering threads only on free ones.
    if (Table[index].InUse.compare_exchange_strong(expected, kSlotFilling)) break;
  }
  if (index == Capacity) return 0;
  TClientRequest& r = Table[index];
  const bool named = kind >= rkRequest && kind <= rkPoke;
  const bool withData = kind == rkPoke || kind == rkExecute;
  const DWORD nameLength = named && name ? rtbase::StrLength(nameHigh, name) : 0;
  // An empty value still gets one byte, so that Data is never null for a poke or command.
  const DWORD dataBytes = withData ? (length ? length : 1) : 0;
  if ((named && !Grow(r.Name, r.NameCapacity, nameLength + 1)) ||
      (withData && !Grow(r.Data, r.DataCapacity, dataBytes)) || (withData && length && !data)) {
    // Used has not been raised yet, so giving back the byte is enough. Buffers that did grow stay
    // for the next request.
    r.InUse.store(kSlotFree);
    return 0;
  }
  ++Used;
  r.Kind = kind;
  r.Active = 0;
  r.StartTime = 0;
  r.Atom = 0;
  r.Memory = nullptr;
  if (timeoutMs == 0) timeoutMs = kind == rkConnect ? ConnectTimeout.load() : OprTimeout.load();
  r.Identifier = identifier;
  r.Timeout = timeoutMs;
  r.AckReq = ackReq;
  r.Format = format;
  r.DataLength = 0;
  if (named) {
    if (nameLength) std::memcpy(r.Name, name, nameLength);
    r.Name[nameLength] = '\0';
  }
  if (withData) {
    if (length) std::memcpy(r.Data, data, length);
    r.DataLength = length;
  }
  // Must come after all the fields: whoever reads kSlotInUse from this store also sees what was
  // written before it.
  r.InUse.store(kSlotInUse);
  // Nothing is sent here; the event makes the client thread pick the slot up in SendPending.
  w32::SetEvent(RequestEvent);
  return 1;
}

void CDDEClient::ReleaseRequest(DWORD index) {
  if (!Table || index >= Capacity) return;
  TClientRequest& r = Table[index];
  BYTE expected = kSlotInUse;
  // Of two threads releasing the same slot only one passes. The slot stays claimed until its atom
  // and block are given back, so no new request can get in between; name and data buffers stay for
  // reuse.
  if (!r.InUse.compare_exchange_strong(expected, kSlotFilling)) return;
  DecrementUsed();
  r.Active = 0;
  DropHeld(r);
  r.InUse.store(kSlotFree);
}

BOOL CDDEClient::ReleaseRequests(BOOL keepActive, BOOL notify, BOOL freeBuffers) {
  if (!Table) return 1;
  // Remembers whether an outer call had set the flag. A nested call, say from within
  // RequestCompleted, then leaves it set, and only the outermost one lets registering go on.
  const bool wasReleasing = (Flags.fetch_or(cfReleasing) & cfReleasing) != 0;
  for (DWORD i = 0; i < Capacity; ++i) {
    TClientRequest& r = Table[i];
    // A caller that wants its own request spared marks it active first, as SendPending does for a
    // connect and a disconnect.
    if (keepActive && r.Active && r.InUse == kSlotInUse) continue;
    BYTE expected = kSlotInUse;
    const bool won = r.InUse.compare_exchange_strong(expected, kSlotFilling);
    if (won) {
      if (notify) {
        // The slot is still claimed during the call, so its name and data stay valid, and a
        // ReleaseRequest on it from inside does nothing.
        RequestCompleted(r.Identifier, kItemNameHigh, NameOf(r), r.Data, r.DataLength, r.Format, ccCancelled, Now());
      }
      r.Active = 0;
      DecrementUsed();
    } else {
      // A free slot is held while its buffers go, so that nobody claims it
      // meanwhile; a slot another thread fills is left alone.
      expected = kSlotFree;
      if (!freeBuffers || !r.InUse.compare_exchange_strong(expected, kSlotFilling)) continue;
    }
    if (freeBuffers) FreeBuffers(r);
    DropHeld(r);
    r.InUse.store(kSlotFree);
  }
  if (!wasReleasing) Flags &= ~cfReleasing;
  return 1;
}

const char* CDDEClient::NameOf(const TClientRequest& r) {
  // A slot keeps its name buffer between requests, so a wait or a command could find an older
  // request's name there; the kind decides whether the name counts.
  const bool named = r.Kind >= rkRequest && r.Kind <= rkPoke;
  return named && r.Name ? r.Name : "";
}

void CDDEClient::Complete(DWORD index, DWORD code, DWORD timeMs) {
  TClientRequest& r = Table[index];
  if (r.Kind == rkConnect || r.Kind == rkDisconnect) {
    RequestCompleted(r.Identifier, 0, "", nullptr, 0, 0, code, timeMs);
  } else {
    RequestCompleted(r.Identifier, kItemNameHigh, NameOf(r), r.DataLength ? r.Data : nullptr, r.DataLength,
                     r.Format, code, timeMs);
  }
  // Released after the report, because RequestCompleted gets pointers into the slot's own buffers.
  ReleaseRequest(index);
}

// --- Sending the pending requests ---------------------------------------------------------

void CDDEClient::SendPending() {
  if (!Table) return;
  for (DWORD i = 0; i < Capacity; ++i) {
    TClientRequest& r = Table[i];
    if (r.InUse != kSlotInUse || r.Active) continue;
    const DWORD now = Now();
    if (r.Kind == rkWait) {
      // A wait sends nothing: it only starts its clock, and CheckTimeouts ends it with ccTimeout,
      // which for this kind is the normal end.
      r.AckReq = 1;
      r.StartTime = now;
      r.Active = 1;
      continue;
    }
    if (State == csConnected) {
      switch (r.Kind) {
        case rkDisconnect:
          r.AckReq = 1;
          State = csDisconnecting;
          r.StartTime = now;
          r.Active = 1;
          // The disconnect is active by now and survives; requests not yet sent are reported as
          // cancelled before the terminate leaves.
          ReleaseRequests(1, 1, 0);
          if (SendTerminate()) {
            // The cancelling above ran the subclass's code, which may have taken time; the server
            // gets its full time-out from here.
            r.StartTime = Now();
          } else {
            State = csDisconnected;
            Complete(i, ccNotPosted, now);
          }
          break;
        case rkRequest:
        case rkAdvise:
        case rkAdviseData:
        case rkUnadvise:
        case rkPoke:
        case rkExecute: {
          r.AckReq = 1;
          BOOL posted = 0;
          if (r.Kind == rkRequest) posted = SendRequest(r);
          else if (r.Kind == rkUnadvise) posted = SendUnadvise(r);
          else if (r.Kind == rkPoke) posted = SendPokeData(r);
          else if (r.Kind == rkExecute) posted = SendExecute(r);
          else posted = SendAdvise(r);
          if (posted) {
            r.StartTime = now;
            r.Active = 1;
          } else {
            Complete(i, ccNotPosted, now);
          }
          break;
        }
        default:  // a connect while connected waits until it is released
          break;
      }
      continue;
    }
    // Without a conversation only a connect can be acted on; other kinds stay in their slots.
    if (r.Kind != rkConnect) continue;
    r.AckReq = 1;
    DWORD state = State;
    if (state == csIdle || state == csDisconnected) {
      AttemptCounter = 0;
      Flags &= ~cfServiceStarted;
      r.StartTime = now;
      r.Active = 1;
      // The connect was made active just before, so this cancels only what was left unsent from
      // the time before it.
      ReleaseRequests(1, 1, 0);
      State = state = csConnecting;
    }
    if (state == csConnecting) {
      ++AttemptCounter;
      r.Active = 1;
      r.StartTime = now;
      if (!SendInitiate()) {
        State = csDisconnected;
        // Servers answer inside SendInitiate, so the slot may have been completed and released by
        // then; the test avoids reporting it twice.
        if (r.InUse == kSlotInUse) Complete(i, ccNotPosted, Now());
      }
    } else {
      // A second connect registered while the first still waits for a server ends here with
      // ccBusy.
      Complete(i, state == csClosed ? ccEnded : ccBusy, now);
    }
  }
}

// --- The time-out check ------------------------------------------------------------------

DWORD CDDEClient::CheckTimeouts() {
  DWORD result = w32::INFINITE;
  if (!Table) return result;
  const DWORD now = Now();
  for (DWORD i = 0; i < Capacity; ++i) {
    TClientRequest& r = Table[i];
    if (r.InUse != kSlotInUse || !r.Active) continue;
    if (r.StartTime == kNeverTimesOut || r.Timeout == kNeverTimesOut) continue;
    const DWORD elapsed = Elapsed(r.StartTime, now);
    if (elapsed < r.Timeout) {
      // With a time-out of 2000 and 1200 gone, 800 remain. The smallest remainder of all slots
      // becomes the thread's sleep; INFINITE is left when nothing is being timed.
      result = std::min(result, r.Timeout - elapsed);
      continue;
    }
    if (r.Kind == rkDisconnect) {
      const DWORD state = State;
      if (state == csTerminating) {
        const DWORD id = r.Identifier;
        ReleaseRequests(0, 1, 0);
        State = csDisconnected;
        RequestCompleted(id, 0, "", nullptr, 0, 0, ccTimeout, now);
      } else if (state == csDisconnecting) {
        // Set aside while the others are cancelled, then back in its slot.
        BYTE expected = kSlotInUse;
        // Taken through kSlotFilling so that a release on another thread cannot count the slot
        // down as well.
        if (!r.InUse.compare_exchange_strong(expected, kSlotFilling)) continue;
        r.Active = 0;
        DecrementUsed();
        r.InUse = kSlotFree;
        const DWORD id = r.Identifier;
        ReleaseRequests(0, 1, 0);
        if (SendTerminate()) {
          expected = kSlotFree;
          if (r.InUse.compare_exchange_strong(expected, kSlotFilling)) {
            r.Identifier = id;
            r.StartTime = Now();
            r.Active = 1;
            Used = 1;
            r.InUse = kSlotInUse;
          }
          return r.Timeout;
        }
        RequestCompleted(id, 0, "", nullptr, 0, 0, ccNotPosted, now);
        State = csDisconnected;
      } else {
        result = std::min(result, r.Timeout);
      }
      continue;
    }
    if (r.Kind == rkConnect) {
      // True means that the connect's clock was started again, so its whole time-out counts
      // towards the sleep.
      if (CheckConnect(i, now)) result = std::min(result, r.Timeout);
      continue;
    }
    Complete(i, ccTimeout, now);
  }
  return result;
}

// An expired connect request; true when it waits a full time-out again.
bool CDDEClient::CheckConnect(DWORD index, DWORD now) {
  TClientRequest& r = Table[index];
  // Each pass reads the state anew, since the branches change it and go round again instead of
  // calling one another.
  for (;;) {
    const DWORD state = State;
    if (state == csIdle || state == csDisconnected) {
      AttemptCounter = 0;
      State = csConnecting;
      r.StartTime = now;
      continue;
    }
    if (state == csConnecting || state == csInitiated) {
      // With 3 attempts, SendPending makes the first and the first two expiries make the others;
      // the third expiry goes on to starting the server program.
      if (AttemptCounter < ConnectAttempts) {
        r.StartTime = now;
        State = csConnecting;
        ++AttemptCounter;
        if (!SendInitiate()) {
          State = csDisconnected;
          if (r.InUse == kSlotInUse) Complete(index, ccNotPosted, Now());
          return false;
        }
        // An answer inside SendInitiate may already have completed the connect; then there is
        // nothing left to wait for.
        return r.InUse == kSlotInUse && r.Active;
      }
      // The program was started once already in this connect, or the subclass forbids it, so the
      // connect ends here. This keeps the loop from starting the program again and again.
      if (Flags & (cfServiceStarted | cfNoServiceStart)) {
        Flags &= ~cfServiceStarted;
        State = csDisconnected;
        ClientError(ceNoServer);
        Complete(index, ccTimeout, now);
        return false;
      }
      State = csStartingServer;
      const BOOL started = RunService();
      State = csConnecting;
      if (!started) {
        State = csDisconnected;
        ClientError(ceNoServer);
        Complete(index, ccTimeout, now);
        return false;
      }
      Flags |= cfServiceStarted;
      // Sends the loop through the branch for csDisconnected, which sets the counter to zero: the
      // started server gets a full set of attempts, the first of them at once.
      State = csDisconnected;
      continue;  // a new cycle begins
    }
    if (state == csConnected || state == csDisconnecting || state == csClosed) {
      Complete(index, ccTimeout, now);
      return false;
    }
    return true;  // terminating or starting the server: examined again next time
  }
}

void Init_() {
  static std::once_flag once;
  // Threads that arrive during the first call wait until it has finished, so on return both
  // modules are ready for every caller.
  std::call_once(once, [] {
    view::Init_();
    dbgcon::Init_();
  });
}

}  // namespace ddelink
