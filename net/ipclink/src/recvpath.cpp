// The receive path: reading what the socket offers into the receive buffer,
// handing it to the frame parser (or, raw, to the receiver), and receiving
// frame bodies straight into a caller's memory.
#include <cstring>

#include "ipclink/buffers.h"
#include "ipclink/cipherer.h"
#include "ipclink/connection.h"
#include "ipclink/linkkey.h"
#include "utilkit/storage_new.h"

namespace vnet {

namespace {
// Room of the receive buffer: 4096 bytes at first; a connection whose
// receive calls keep filling the whole room gets a larger one (up to 256
// KiB), so that moving big messages needs few receive calls. Reading stops
// while the buffer is full.
constexpr DWORD kReceiveBufferSize = 4096;
constexpr DWORD kMaxReceiveBufferSize = 0x40000;
// Bounds of the reads done for one read notification.
constexpr int kReadsPerNotification = 16;
constexpr DWORD kBytesPerNotification = 0x100000;
}  // namespace

DWORD CConnection::DoReceiveInternal() {
  CStatusChange(csInReceive, 0);
  DWORD r = DoReceive();
  Enter();
  DWORD s = status.load() & ~csInReceive;
  bool again = (s & csReceiveAgain) && !(s & csReceiving);
  if (again) s &= ~csReceiveAgain;
  status.store(s);
  Leave();
  if (again) PostMessageA(cmReceiveAgain, 0, 0);
  return r;
}

DWORD CConnection::AbleToReceiveBuffer() {
  if (socket == w32::INVALID_SOCKET) return 10038;
  const DWORD s = status.load();
  if (!(s & csConnected)) return 10057;
  if (s & (csReceivePaused | csReceiveBlocked)) return 10035;
  return 0;
}

DWORD CConnection::AllocateReceiveBuffer(DWORD wanted, std::uint8_t*& place, DWORD& size) {
  if (receiveBuffer == nullptr) {
    receiveBuffer = utilkit::StorageNew<CFlatBuffer>();
    receiveRoom = kReceiveBufferSize;
  }
  if (receiveBuffer->capacity < receiveRoom) {
    // Grow to the room wanted, keeping what the buffer holds.
    std::uint8_t* p;
    DWORD more = receiveRoom - receiveBuffer->Occupied();
    if (receiveBuffer->Allocate(more, p)) receiveBuffer->Free(more);
  }
  DWORD room = receiveBuffer->AbleToStore(false);
  size = wanted < room ? wanted : room;
  if (size == 0 || !receiveBuffer->Allocate(size, place)) {
    size = 0;
    place = nullptr;
  }
  return size == wanted ? stPlaceGiven : stPlaceSmaller;
}

DWORD CConnection::ProcessReceived() {
  if (receiveBuffer == nullptr) return 0;
  std::uint8_t* data;
  DWORD count;
  if (!receiveBuffer->Get(data, count)) {
    SetFlowStatus(foReceive, faDrained);
    return 0;
  }
  DWORD consumed = 0;
  DWORD r;
  if (options & coFramed) {
    r = ParseReceivedData(data, count, consumed);
  } else {
    r = DataReceivedInternal(data, count, 0, consumed);
  }
  if (consumed > count) consumed = count;
  if (flags.load() & vwthread::wfFinalized) return r;
  if (r == stProcessed) {
    receiveBuffer->Clear();
    SetFlowStatus(foReceive, faDrained);
    return 0;
  }
  if (r == stReceiverKeeps) {
    if (consumed != 0) receiveBuffer->Remove(consumed);
    SetFlowStatus(foReceive, faPause);
    return r;
  }
  if (r == stNeedMore) {
    if (consumed != 0) receiveBuffer->Remove(consumed);
    // Nothing more can be done until more bytes arrive: a close of the peer
    // may go ahead now.
    SetFlowStatus(foReceive, faDrained);
    return 0;
  }
  if (!IsError(r)) return r;
  return HandleFlowError(foReceive, r);
}

DWORD CConnection::DoReceive() {
  DWORD r = AbleToReceiveBuffer();
  if (r != 0) return r;
  if ((status.load() & csReceiving) && receiveBuffer != nullptr && !receiveBuffer->IsEmpty()) {
    // Bytes left from before; a partial frame among them waits for the
    // bytes read below.
    r = ProcessReceived();
    if (r != 0) return r;
  }
  // One read notification reads on until the socket has nothing more, so
  // that a steady stream does not pay a notification per receive call; the
  // reads are bounded, so that the other connections of the thread get
  // their turn (a later notification picks up what is left).
  // Once the peer has closed, its close waits only for the bytes at hand:
  // then a single read is done.
  const bool closing = (status.load() & csClosePending) != 0;
  DWORD taken = 0;
  for (int reads = 0; reads < kReadsPerNotification && taken < kBytesPerNotification; ++reads) {
    if (reads != 0) {
      if (closing) return 0;
      r = AbleToReceiveBuffer();
      if (r != 0) return 0;  // paused, blocked or gone: the next notification resumes
      if (flags.load() & vwthread::wfFinalized) return 0;
      SetFlowStatus(foReceive, faPending);
    }
    std::uint8_t* place = nullptr;
    DWORD size = 0;
    AllocateReceiveBuffer(kMaxReceiveBufferSize, place, size);
    if (size == 0) return 0;
    const bool sealed = Seals();
    // What a sealing link still holds from earlier reads comes before
    // anything the socket has.
    int n = 0;
    // The first bytes of the peer on this connection are read now.
    const bool first = !peerSpoke;
    if (!sealed || !cipherer->HoldsOpened()) {
      n = w32::recv(socket, reinterpret_cast<char*>(place), static_cast<int>(size), 0);
      if (n == w32::SOCKET_ERROR) {
        DWORD e = static_cast<DWORD>(w32::WSAGetLastError());
        receiveBuffer->Free(size);
        if (e == 10035) {
          // Nothing waiting: everything was taken by earlier reads (a
          // notification may still arrive for those bytes and finds nothing).
          // The recv call has re-armed the read notification.
          SetFlowStatus(foReceive, faDrained);
          return 0;
        }
        return HandleFlowError(foReceive, e);
      }
      if (n == 0) {
        receiveBuffer->Free(size);
        SetFlowStatus(foReceive, faDrained);
        return 0;
      }
      taken += static_cast<DWORD>(n);
      peerSpoke = true;
    }
    DWORD kept = static_cast<DWORD>(n);
    bool keyed = false;
    if (sealed) {
      // The records are opened in place: what they hold is never longer
      // than they are, and what does not fit stays in the link.
      Enter();
      const bool awaited = cipherer->AwaitsPeerHello();
      const bool ok = cipherer->OpenRecords(place, kept, place, size, kept);
      keyed = ok && awaited && !cipherer->AwaitsPeerHello();
      Leave();
      if (!ok) {
        receiveBuffer->Free(size);
        return LinkFailed(foReceive);
      }
      // The handshake's answers go now.
      r = DoSend();
      if (IsError(r) && r != 10035 && r != 10036 && r != 10055) return r;
    } else {
      // A peer with a site key opens with its hello, which this end,
      // without one, cannot answer.
      if (first && (options & coCipher) && n >= int(kLinkHelloVersionByte) &&
          std::memcmp(place, kLinkHello, kLinkHelloVersionByte) == 0) {
        receiveBuffer->Free(size);
        return KeyedPeerWithoutKey((status.load() & csServerSide) != 0);
      }
      // The peer's hello of a cipher keyed in an exchange comes first, in
      // clear: it is taken out of the stream, and what follows it is
      // enciphered under the keys it makes.
      DWORD clear = 0;
      if ((options & coCipher) && cipherer != nullptr && cipherer->AwaitsPeerHello()) {
        Enter();
        clear = cipherer->TakePeerHello(place, static_cast<DWORD>(n));
        if (clear > static_cast<DWORD>(n)) clear = static_cast<DWORD>(n);
        keyed = !cipherer->AwaitsPeerHello();
        Leave();
      }
      kept = static_cast<DWORD>(n) - clear;
      if ((options & coCipher) && cipherer != nullptr && kept != 0) cipherer->DecryptInPlace(place + clear, kept);
      if (clear != 0 && kept != 0) std::memmove(place, place + clear, kept);
    }
    if (kept < size) {
      receiveBuffer->Free(size - kept);
    } else if (size == receiveBuffer->capacity && receiveRoom < kMaxReceiveBufferSize) {
      receiveRoom *= 4;  // the socket had at least a whole buffer waiting
    }
    if (keyed) {
      // A framed client's version record goes out now.
      r = Keyed();
      if (IsError(r)) return HandleFlowError(foSend, r);
    }
    if (AbleToReceiveBuffer() != 0) return 0;
    r = ProcessReceived();
    if (r != 0) return r;
  }
  // Opened bytes the reads' bound left in the link get no notification of
  // the socket: they are asked for again.
  if (Seals() && cipherer->HoldsOpened()) PostMessageA(cmReceiveAgain, 0, 0);
  return 0;
}

DWORD CConnection::DataReceivedInternal(const std::uint8_t* data, DWORD length, DWORD remainder,
                                        DWORD& consumed) {
  consumed = 0;
  const DWORD s = status.load();
  if (!(s & csReceiveInto)) return DataReceived(data, length, remainder, consumed);
  CFlatBuffer* target = (s & csReceiveIntoCaller) ? callerReceiveBuffer : receiveWindow;
  if (target == nullptr) return DataReceived(data, length, remainder, consumed);
  // On a raw connection there are no frames: everything at hand counts.
  DWORD limit = remainder != 0 ? remainder : length;
  DWORD n = length < limit ? length : limit;
  DWORD room = target->AbleToStore(false);
  if (n > room) n = room;
  std::uint8_t* place;
  if (n != 0 && target->Allocate(n, place)) {
    std::memcpy(place, data, n);
    consumed = n;
  }
  if (target->AbleToStore(false) == 0) {
    if (s & csReceiveIntoCaller) {
      CStatusChange(0, csReceiveInto | csReceiveIntoCaller);
      CFlatBuffer* b = callerReceiveBuffer;
      callerReceiveBuffer = nullptr;
      BufferReceived(b);
    } else {
      CStatusChange(0, csReceiveInto);
      BufferReceived2(receiveWindow->data, receiveWindow->capacity);
    }
  }
  if (remainder == 0) return consumed == length ? stProcessed : stNeedMore;
  return consumed == remainder ? stProcessed : stNeedMore;
}

DWORD CConnection::DataReceived(const std::uint8_t*, DWORD length, DWORD, DWORD& consumed) {
  consumed = length;
  return stProcessed;
}

DWORD CConnection::ReceiveIntoBuffer(CFlatBuffer* buffer) {
  if (status.load() & csReceiveInto) return 10035;  // "FALSE"
  callerReceiveBuffer = buffer;
  CStatusChange(csReceiveInto | csReceiveIntoCaller, 0);
  return 0;
}

DWORD CConnection::ReceiveIntoBuffer2(void* block, DWORD length) {
  if (status.load() & csReceiveInto) return 10035;  // "FALSE"
  if (receiveWindow == nullptr) receiveWindow = utilkit::StorageNew<CFlatBuffer>();
  receiveWindow->SetBuffer(static_cast<std::uint8_t*>(block), length);
  CStatusChange(csReceiveInto, csReceiveIntoCaller);
  return 0;
}

DWORD CConnection::BufferReceived(CFlatBuffer*) { return 0; }
DWORD CConnection::BufferReceived2(void*, DWORD) { return 0; }

}  // namespace vnet
