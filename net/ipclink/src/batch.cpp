// The batch connection: events as messages or queued records, and frame
// bodies held in the receive buffer until the owner fetches them.

#include "ipclink/batch.h"

#include <cstring>

#include "ipclink/buffers.h"
#include "ipclink/dbgout.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "w32/sync.h"

namespace vnet {

namespace {

void DisposeQueue(vlist::CList& queue) {
  vlist::CListElem* e = nullptr;
  while (queue.GetFirst(e)) {
    queue.Remove();
    rtbase::StorageFree(e);
  }
}

CNotifyData* NewRecord(CBatchConnection* c, w32::SOCKET s, TNotifyEvent event, DWORD value) {
  CNotifyData* r = utilkit::StorageNew<CNotifyData>();
  r->connection = c;
  r->socket = s;
  r->event = event;
  r->value = value;
  return r;
}

void Post(w32::HWND window, UINT message, CNotifyData* record) {
  // A window that is gone cannot release the record: do it here.
  if (!w32::PostMessageW(window, message, 0, reinterpret_cast<qk::LPARAM>(record)))
    rtbase::StorageFree(record);
}

}  // namespace

// --- Parameters ------------------------------------------------------------------------

void CBatchConnection::ReleaseParameters() {
  TNotifyParameters* p = notifyParameters;
  if (p == nullptr) return;
  notifyParameters = nullptr;
  DisposeQueue(p->queue);
  p->~TNotifyParameters();
  rtbase::StorageFree(p);
}

void CBatchConnection::SetNotifyParameters(DWORD events, w32::HWND window, UINT message,
                                           w32::HANDLE event) {
  Enter();
  if (window != nullptr || event != nullptr) {
    if (notifyParameters == nullptr) notifyParameters = utilkit::StorageNew<TNotifyParameters>();
    TNotifyParameters* p = notifyParameters;
    DisposeQueue(p->queue);
    p->flags = (events & kNotifyEventMask) | (window != nullptr ? nfWindow : 0) |
               (event != nullptr ? nfEvent : 0);
    p->window = window;
    p->message = message;
    p->event = event;
    p->pending = 0;
  } else {
    ReleaseParameters();
  }
  Leave();
}

bool CBatchConnection::Selected(TNotifyEvent event) {
  Enter();
  bool on = notifyParameters != nullptr && (notifyParameters->flags & NotifyBit(event)) != 0;
  Leave();
  return on;
}

void CBatchConnection::Notify(TNotifyEvent event, DWORD value) {
  Enter();
  TNotifyParameters* p = notifyParameters;
  if (p == nullptr) {
    Leave();
    return;
  }
  if (event == neReceived)
    value = p->pending;
  else if (event != neTerminated)
    value = 0;
  CNotifyData* record = NewRecord(this, socket, event, value);
  if (p->flags & nfEvent) {
    if (p->queue.count >= kNotifyQueueLimit) {
      // The owner does not keep up: the oldest report is lost.
      static constexpr char kLine[] = "ipclink: batch: notify queue full: FALSE";
      vwthread::DbgOutSA(sizeof kLine - 1, kLine);
      vlist::CListElem* oldest = nullptr;
      if (p->queue.GetFirst(oldest)) {
        p->queue.Remove();
        rtbase::StorageFree(oldest);
      }
    }
    p->queue.Append(record);
    w32::SetEvent(p->event);
    if (p->flags & nfWindow) Post(p->window, p->message, NewRecord(this, socket, event, value));
  } else if (p->flags & nfWindow) {
    Post(p->window, p->message, record);
  } else {
    rtbase::StorageFree(record);
  }
  Leave();
}

bool CBatchConnection::GetNotifyData(CNotifyData& out) {
  Enter();
  bool found = false;
  vlist::CListElem* e = nullptr;
  if (notifyParameters != nullptr && notifyParameters->queue.GetFirst(e)) {
    notifyParameters->queue.Remove();
    auto* r = static_cast<CNotifyData*>(e);
    out.connection = r->connection;
    out.socket = r->socket;
    out.event = r->event;
    out.value = r->value;
    rtbase::StorageFree(r);
    found = true;
  }
  Leave();
  return found;
}

// --- Receiving ------------------------------------------------------------------------------

DWORD CBatchConnection::DataReceived(const std::uint8_t*, DWORD length, DWORD remainder,
                                     DWORD& consumed) {
  consumed = 0;
  // An empty body has nothing to hand over.
  if (remainder == 0) return stProcessed;
  // A body larger than the receive buffer may grow is refused: waiting for
  // it would stop reception for good, and growing without a limit would let
  // a peer take any amount of memory.
  if (remainder > kBatchReceiveLimit) return kFrameTooLarge;
  if (length < remainder) return stNeedMore;
  Enter();
  if (notifyParameters != nullptr && (notifyParameters->flags & NotifyBit(neReceived)))
    notifyParameters->pending = remainder;
  Leave();
  return stReceiverKeeps;
}

void CBatchConnection::MakeRoomForBody() {
  Enter();
  CFlatBuffer* b = receiveBuffer;
  if (b != nullptr && parseState == psUserData && frameRemainder <= kBatchReceiveLimit &&
      b->capacity < frameRemainder && b->Occupied() < frameRemainder) {
    // The unread bytes are the start of the body: grow the buffer so that
    // the whole body fits (Allocate keeps them; Free gives the room back).
    const DWORD more = frameRemainder - b->Occupied();
    std::uint8_t* place = nullptr;
    if (b->Allocate(more, place)) b->Free(more);
  }
  Leave();
}

DWORD CBatchConnection::DoReceive() {
  DWORD r = AbleToReceiveBuffer();
  if (r != 0) return r;
  MakeRoomForBody();
  r = CConnection::DoReceive();
  Enter();
  TNotifyParameters* p = notifyParameters;
  const bool have = p != nullptr;
  const DWORD pending = have ? p->pending : 0;
  const bool report = have && (p->flags & NotifyBit(neReceived)) != 0;
  Leave();
  if (have) {
    if (pending == 0)
      SetFlowStatus(foReceive, faDrained);
    else if (r == stReceiverKeeps && report)
      Notify(neReceived, 0);
  }
  return r;
}

void CBatchConnection::GetReceivedData(void* buffer, DWORD length, DWORD& count) {
  count = 0;
  Enter();
  TNotifyParameters* p = notifyParameters;
  if (p == nullptr) {
    Leave();
    return;
  }
  if (length == 0) {
    count = p->pending;
    Leave();
    return;
  }
  std::uint8_t* place = nullptr;
  DWORD unread = 0;
  if (buffer != nullptr && receiveBuffer != nullptr && receiveBuffer->Get(place, unread)) {
    DWORD n = p->pending;
    if (n > unread) n = unread;
    if (n > length) n = length;
    std::memcpy(buffer, place, n);
    receiveBuffer->Remove(n);
    p->pending -= n;
    count = n;
    // The bytes taken count as consumed by the frame parser.
    if (parseState == psUserData) {
      frameRemainder -= n < frameRemainder ? n : frameRemainder;
      if (frameRemainder == 0) parseState = psHeader;
    }
  }
  // Reception goes on only once the whole body is gone: the parser must
  // not take the rest of a body for the next frame's header.
  const bool resume = p->pending == 0 || unread == 0;
  Leave();
  if (resume) SetFlowStatus(foReceive, faResume);
}

// --- Events of the connection -------------------------------------------------------------------

DWORD CBatchConnection::Connected(bool sameThread) {
  DWORD r = CConnection::Connected(sameThread);
  if ((!IsError(r) || r == 10035) && Selected(neConnected)) Notify(neConnected, 0);
  return r;
}

DWORD CBatchConnection::InitFinished() {
  DWORD r = CConnection::InitFinished();
  if (!IsError(r) && Selected(neReady)) Notify(neReady, 0);
  return r;
}

bool CBatchConnection::SetFlowStatus(DWORD direction, DWORD action) {
  bool answer = CConnection::SetFlowStatus(direction, action);
  if (direction == foSend && action == faDrained) {
    if (Selected(neSent)) Notify(neSent, 0);
    if (Selected(neWritten)) Notify(neWritten, 0);
  }
  return answer;
}

void CBatchConnection::Ended(DWORD reason, DWORD error, bool afterError) {
  // The take-down calls this once for each end of the connection.
  if (Selected(neTerminated)) Notify(neTerminated, error);
  CConnection::Ended(reason, error, afterError);
}

void CBatchConnection::DelayedDone() {
  if (Selected(neDone)) Notify(neDone, 0);
  CConnection::DelayedDone();
}

DWORD CBatchConnection::Terminate(DWORD reason, bool keep, bool notify) {
  if (!notify) {
    Enter();
    if (notifyParameters != nullptr)
      notifyParameters->flags &= ~(NotifyBit(neTerminated) | NotifyBit(neDone));
    Leave();
  }
  return CConnection::Terminate(reason, keep);
}

void CBatchConnection::Finalize() {
  Enter();
  ReleaseParameters();
  Leave();
  CConnection::Finalize();
}

}  // namespace vnet
