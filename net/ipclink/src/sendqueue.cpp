// The send queue: user data and internal messages queued from any thread
// under the connection's lock, sent from the connection's thread.
#include <chrono>
#include <cstring>
#include <thread>

#include "ipclink/buffers.h"
#include "ipclink/cipherer.h"
#include "ipclink/connection.h"
#include "utilkit/storage_new.h"

namespace vnet {

namespace {

// The most a record of a site key's link carries (TLS's own limit).
constexpr DWORD kSealPiece = 16384;

bool IsHeld(const CIOBuffer* b) { return (b->flags & kHeldBufferFlag) != 0; }

// A held buffer becomes an ordinary one of the ready connection: its data,
// stored plain, are ciphered now (under the connection's lock).
void ReleaseHeld(CConnection& c, CIOBuffer* b) {
  b->flags &= ~kHeldBufferFlag;
  std::uint8_t* place;
  DWORD count;
  if ((c.options & coCipher) && c.cipherer != nullptr && b->Get(place, count)) {
    c.cipherer->CipherAndStore(place, place, count);
  }
}

// Once the connection is ready, the user data held for the handshake go
// first: they are released, in queue order, before anything is queued
// behind them. Data queued afterwards then neither overtake them on the
// wire nor take the cipher's stream ahead of them.
void ReleaseAllHeld(CConnection& c) {
  if (!(c.status.load() & csReady)) return;
  vlist::CListElem* e;
  for (bool ok = c.sendQueue.GetFirst(e); ok; ok = c.sendQueue.GetNext(e)) {
    CIOBuffer* b = static_cast<CIOBuffer*>(e);
    if (IsHeld(b)) ReleaseHeld(c, b);
  }
}

// Whether user data held for the handshake wait in the queue.
bool HoldsData(CConnection& c) {
  vlist::CListElem* e;
  for (bool ok = c.sendQueue.GetFirst(e); ok; ok = c.sendQueue.GetNext(e)) {
    if (IsHeld(static_cast<CIOBuffer*>(e))) return true;
  }
  return false;
}

}  // namespace

DWORD CConnection::Send(const void* data, DWORD length, DWORD total, bool immediate) {
  if (data == nullptr && length != 0) return 87;
  if (!(options & coFramed)) return SendBufferInternal(true, data, length, total, immediate, false);
  std::uint8_t header[kMaxFrameHeader];
  const DWORD hs = EncodeUserHeader(length, header);
  DWORD reserve = total + hs;
  if (total > length) reserve += 5;
  Enter();
  // A message is queued whole or not at all: the header must not stay
  // queued when the body is refused.
  DWORD limit = 0x100000;
  if (!GetParameter(piSendQueueLimit, 4, &limit)) limit = 0x100000;
  const bool held = !(status.load() & csReady);
  std::uint64_t queued = 0;
  vlist::CListElem* e;
  for (bool ok = sendQueue.GetFirst(e); ok; ok = sendQueue.GetNext(e)) {
    CIOBuffer* b = static_cast<CIOBuffer*>(e);
    if (IsHeld(b) == held) queued += b->Occupied();
  }
  DWORD r;
  if (queued + hs > limit) {
    r = stQueueFull;
  } else {
    // The header is only stored; sending starts once the body has joined
    // it, so that the message leaves in one send call instead of two.
    CIOBuffer* buffer = nullptr;
    std::uint8_t* place = nullptr;
    r = AllocateSendBuffer(held, hs, reserve, buffer, place);
    if (r == stPlaceGiven) {
      if (!held && (options & coCipher) && cipherer != nullptr) {
        cipherer->CipherAndStore(header, place, hs);
      } else {
        std::memcpy(place, header, hs);
      }
      r = SendBufferInternal(true, data, length, length, immediate, true);
    }
  }
  Leave();
  return r;
}

DWORD CConnection::EnterSend(bool lockHeld) {
  if (!lockHeld) Enter();
  return 0;
}

DWORD CConnection::SendBufferInternal(bool userData, const void* data, DWORD length, DWORD reserve,
                                      bool immediate, bool lockHeld) {
  EnterSend(lockHeld);
  const bool held = userData && !(status.load() & csReady);
  CIOBuffer* buffer = nullptr;
  std::uint8_t* place = nullptr;
  DWORD r = AllocateSendBuffer(held, length, reserve < length ? length : reserve, buffer, place);
  if (r != stPlaceGiven) {
    if (!lockHeld) Leave();
    return r;
  }
  if (length != 0) {
    if (held) {
      std::memcpy(place, data, length);
      immediate = false;
    } else if ((options & coCipher) && cipherer != nullptr) {
      cipherer->CipherAndStore(data, place, length);
    } else {
      std::memcpy(place, data, length);
    }
  }
  if (held) immediate = false;
  return LeaveSend(buffer, lockHeld, immediate);
}

DWORD CConnection::SendClear(const void* data, DWORD length) {
  EnterSend(false);
  CIOBuffer* buffer = nullptr;
  std::uint8_t* place = nullptr;
  DWORD r = AllocateSendBuffer(false, length, length, buffer, place);
  if (r != stPlaceGiven) {
    Leave();
    return r;
  }
  std::memcpy(place, data, length);
  return LeaveSend(buffer, false, true);
}

DWORD CConnection::AllocateSendBuffer(bool held, DWORD length, DWORD reserve, CIOBuffer*& buffer,
                                      std::uint8_t*& place) {
  DWORD limit = 0x100000;
  if (!GetParameter(piSendQueueLimit, 4, &limit)) limit = 0x100000;
  // Before the connection is ready, data not held (the handshake's own
  // messages) go in front of the held user data; after it, no buffer is
  // held any more and everything joins the end of the queue.
  if (!held) ReleaseAllHeld(*this);
  std::uint64_t sum = 0;
  CIOBuffer* firstHeld = nullptr;
  vlist::CListElem* e;
  for (bool ok = sendQueue.GetFirst(e); ok; ok = sendQueue.GetNext(e)) {
    CIOBuffer* b = static_cast<CIOBuffer*>(e);
    if (IsHeld(b) != held) {
      if (!held && firstHeld == nullptr) firstHeld = b;
      continue;
    }
    sum += b->Occupied();
    if (sum > limit) return stQueueFull;
  }
  CIOBuffer* last = static_cast<CIOBuffer*>(sendQueue.last);
  if (last != nullptr && last != sendInFlight && IsHeld(last) == held && last->AbleToStore(false) >= reserve &&
      last->Allocate(length, place)) {
    buffer = last;
    return stPlaceGiven;
  }
  CIOBuffer* b;
  if (reserve <= CCradleBuffer::kSize) {
    b = utilkit::StorageNew<CCradleBuffer>();
  } else {
    b = utilkit::StorageNew<CFlatBuffer>();
    // Room for the whole reserve at once, so that the later pieces of the
    // message join this one.
    std::uint8_t* p;
    if (b->Allocate(reserve, p)) b->Clear();
  }
  if (held) {
    b->flags |= kHeldBufferFlag;
    sendQueue.Append(b);
  } else if (firstHeld != nullptr && sendQueue.Locate(firstHeld)) {
    sendQueue.Insert(b);
  } else {
    sendQueue.Append(b);
  }
  if (!b->Allocate(length, place)) {
    // Cannot happen for a fresh buffer of the right kind; keep the queue sound.
    sendQueue.Locate(b);
    sendQueue.Remove();
    ReleaseBuffer(b);
    return stQueueFull;
  }
  buffer = b;
  return stPlaceGiven;
}

DWORD CConnection::LeaveSend(CIOBuffer*, bool lockHeld, bool immediate) {
  SetFlowStatus(foSend, faPending);
  DWORD r = 0;
  if (!immediate && (options & coDelayedSend)) {
    if (CStatusChangeIfNot(csSendDelay, csSendDelay, 0)) PostMessageA(cmSendDelay, 0, 0);
  } else if (options & (coZeroCopy | coImmediateSend)) {
    // Sent now by the calling thread, from the front of the queue so that
    // nothing queued earlier is overtaken. The data are queued either way:
    // what the socket does not take now leaves with the next write
    // notification, so only a failure of the connection is reported.
    r = DoSend();
    if (!IsError(r) || r == 10035 || r == 10036 || r == 10055) r = 0;
  } else if (!kickPosted.exchange(true)) {
    if (!PostMessageA(cmTimerTick, tiSend, 0)) kickPosted.store(false);
  }
  if (!lockHeld) Leave();
  return r;
}

DWORD CConnection::DoSend() {
  Enter();
  // One walk at a time: a walk in progress (its send calls run outside the
  // lock) also takes what is queued meanwhile.
  if (sendWalking) {
    Leave();
    return 0;
  }
  sendWalking = true;
  if (Seals()) {
    // What the link made on its own (its hello, the handshake) and what
    // an earlier walk left go first.
    const DWORD s = SendSealedOutput(true);
    if (s != 0) {
      sendWalking = false;
      const DWORD r = IsError(s) ? HandleFlowError(foSend, s) : s;
      Leave();
      return r;
    }
  }
  vlist::CListElem* e = sendQueue.first;
  while (e != nullptr) {
    CIOBuffer* b = static_cast<CIOBuffer*>(e);
    if (IsHeld(b)) {
      if (!(status.load() & csReady)) {
        e = e->next;
        continue;
      }
      ReleaseHeld(*this, b);
    }
    DWORD s;
    do {
      s = DoSendBuffer(b);
    } while (s == stBufferPartly);
    if (s != stBufferDone) {
      sendWalking = false;
      if (s == stLinkBroken) {
        const DWORD r = LinkFailed(foSend);
        Leave();
        return r;
      }
      // Still under the lock, so that a write notification handled by
      // another thread cannot clear the blocked state before it is set.
      DWORD r = IsError(s) ? HandleFlowError(foSend, s) : s;
      Leave();
      return r;
    }
    vlist::CListElem* next = e->next;  // read under the lock: sends may have queued more
    if ((options & coReleaseSent) && e != sendQueue.first) {
      sendQueue.Locate(e);
      sendQueue.Remove();
      ReleaseBuffer(b);
    }
    e = next;
  }
  sendWalking = false;
  // Data held for the handshake wait for the connection to become ready,
  // which kicks them then; they may stand behind a sent buffer kept at the
  // front of the queue.
  if (!(status.load() & csReady) && HoldsData(*this)) {
    SetFlowStatus(foSend, faDefer);
  } else {
    SetFlowStatus(foSend, faDrained);
  }
  Leave();
  return 0;
}

DWORD CConnection::SendQueued() {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSendQueuedWaitMs);
  Enter();
  // The walk under way takes what was queued before it reads its next
  // buffer; once it is over, this thread walks with the lock held, so no
  // other walk starts before this one has sent what it could.
  while (sendWalking && !InOwnThread() && std::chrono::steady_clock::now() < end) {
    Leave();
    std::this_thread::yield();
    Enter();
  }
  DWORD r = DoSend();
  Leave();
  if (!IsError(r) || r == 10035 || r == 10036 || r == 10055) r = 0;
  return r;
}

DWORD CConnection::DoSendBuffer(CIOBuffer* buffer) {
  DWORD a = AbleToSendBuffer();
  if (a == stNothingToSend) return stBufferDone;
  if (a != 0) return a;
  std::uint8_t* place;
  DWORD count;
  if (Seals()) {
    // Until the link is keyed nothing is sealed: the walk waits (the keys
    // kick it again).
    if (cipherer->AwaitsPeerHello()) return stNothingToSend;
    if (buffer->IsEmpty() || !buffer->Get(place, count)) return stBufferDone;
    if (count > kSealPiece) count = kSealPiece;
    if (!cipherer->SealRecords(place, count)) return stLinkBroken;
    buffer->Remove(count);
    const DWORD s = SendSealedOutput(true);
    if (s != 0) return s;
    // The sealed bytes left the buffer before the send, which runs outside
    // the lock in the connection's thread: another thread may have queued
    // into this same buffer meanwhile, and its send found this walk under
    // way. So the buffer is looked at again, not told done by what it held.
    return buffer->IsEmpty() ? stBufferDone : stBufferPartly;
  }
  if (buffer->IsEmpty()) return stBufferDone;
  if (!buffer->Get(place, count)) return stBufferDone;
  if (count > 0x40000000) count = 0x40000000;
  // In the connection's thread the send call runs outside the lock, so that
  // other threads can queue meanwhile; the buffer in flight is neither
  // reused nor moved until it returns. The socket is closed only in this
  // thread, so it stays valid.
  const bool unlock = InOwnThread();
  const w32::SOCKET s = socket;
  sendInFlight = buffer;
  if (unlock) Leave();
  int n = w32::send(s, reinterpret_cast<const char*>(place), static_cast<int>(count), 0);
  DWORD error = n == w32::SOCKET_ERROR ? static_cast<DWORD>(w32::WSAGetLastError()) : 0;
  if (unlock) Enter();
  sendInFlight = nullptr;
  if (n == w32::SOCKET_ERROR) return error;
  IncrementStatistics(skBytesSent, static_cast<DWORD>(n), 1);
  IncrementStatistics(skSendCalls, 1, 2);
  if (n == 0) return stBufferPartly;
  return buffer->Remove(static_cast<DWORD>(n));
}

bool CConnection::Seals() { return (options & coCipher) && cipherer != nullptr && cipherer->Seals(); }

DWORD CConnection::SendSealedOutput(bool unlockAllowed) {
  const std::uint8_t* bytes = nullptr;
  for (DWORD count = cipherer->SealedOutput(bytes); count != 0; count = cipherer->SealedOutput(bytes)) {
    if (socket == w32::INVALID_SOCKET) return 10038;
    const DWORD st = status.load();
    if (!(st & csConnected)) return 10057;
    if (st & (csSendPaused | csSendBlocked)) return 10035;
    if (count > 0x40000000) count = 0x40000000;
    // The bytes stay where they are until the send returns: only the walk
    // of the queue adds to them, and it is this one.
    const bool unlock = unlockAllowed && InOwnThread();
    const w32::SOCKET s = socket;
    if (unlock) Leave();
    const int n = w32::send(s, reinterpret_cast<const char*>(bytes), static_cast<int>(count), 0);
    const DWORD error = n == w32::SOCKET_ERROR ? static_cast<DWORD>(w32::WSAGetLastError()) : 0;
    if (unlock) Enter();
    if (n == w32::SOCKET_ERROR) return error;
    IncrementStatistics(skBytesSent, static_cast<DWORD>(n), 1);
    IncrementStatistics(skSendCalls, 1, 2);
    cipherer->SealedSent(static_cast<DWORD>(n));
  }
  return 0;
}

DWORD CConnection::AbleToSendBuffer() {
  if (socket == w32::INVALID_SOCKET) return 10038;
  const DWORD s = status.load();
  if (!(s & csConnected)) return 10057;
  if (s & (csSendPaused | csSendBlocked)) return 10035;
  if (s & csSendPending) return 0;
  return stNothingToSend;
}

void CConnection::IncrementStatistics(DWORD, DWORD, DWORD phase) {
  if (statisticsLock == nullptr) return;
  if (phase == 0) {
    w32::EnterCriticalSection(statisticsLock);
    w32::LeaveCriticalSection(statisticsLock);
  } else if (phase == 1) {
    w32::EnterCriticalSection(statisticsLock);
  } else if (phase == 2) {
    w32::LeaveCriticalSection(statisticsLock);
  }
}

}  // namespace vnet
