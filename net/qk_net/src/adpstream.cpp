// Remote-data streams, their friends and handles, the hello exchange, the
// receive path with its checks, and the stream manager.
#include "qk_net/adpstream.h"

#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ipclink/dbgout.h"
#include "ipclink/frame.h"
#include "qk_ipc/module.h"
#include "qk_ipc/registry.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "w32/sync.h"

namespace qk_adp {

using vnet::GetLE32;
using vnet::PutLE32;

std::atomic<DWORD> ADPOptions{0};

namespace {

const char kValueADPOptions[] = "ADP Options";
constexpr DWORD kRegistryNumber = 4;  // a 4-byte number
constexpr DWORD kHelloVersion = 4, kHelloFlags = 8, kHelloCodePage = 12, kHelloId = 16;
constexpr DWORD kOpenedOptions = 12;
constexpr DWORD kDebugLevel3 = 3;
// Debug lines of the stream.
constexpr char kTerminateLine[] = "ADPS TRM ";
constexpr char kFriendNotFoundLine[] = "ADPS: friend not found ";

// Where friends that leave their streams on their own meet streams that
// let their friends go (adpstream.h): a friend reads its stream and counts
// itself as leaving it in one step, and the stream reads that count under
// it. Held for a moment only, never with another lock.
std::mutex& LinkLock() {
  static std::mutex lock;
  return lock;
}

// Process-wide receiver handles of friends.
struct THandleTable {
  std::mutex lock;
  std::unordered_map<DWORD, CADPStreamFriend*> friends;
  DWORD next = 1;
};
THandleTable& Handles() {
  static THandleTable t;
  return t;
}

std::atomic<DWORD> initCalls{0};

// Tells every friend in the list, each inside its call lock and all under
// the list's lock, what notify says; nothing when the list was never set up.
template <typename Notify>
void NotifyEveryFriend(vlist::CLockedList& friends, Notify notify) {
  if (friends.lock == nullptr) return;
  friends.Lock();
  vlist::CListElem* e = nullptr;
  for (bool ok = friends.GetFirst(e); ok; ok = friends.GetNext(e)) {
    auto* f = static_cast<CADPStreamFriend*>(e);
    CADPStreamFriend::CCall call(f);
    notify(*f);
  }
  friends.Unlock();
}

}  // namespace

bool FetchADPOptions() {
  DWORD v = 0;
  const bool ok = qk_ipc::GetCURdkRegistryData(sizeof qk_ipc::sectionNetworking - 1, qk_ipc::sectionNetworking,
                                               sizeof kValueADPOptions - 1, kValueADPOptions, kRegistryNumber, &v);
  ADPOptions.store(ok ? v : 0);
  return ok;
}
void SetADPOptions(DWORD options) { ADPOptions.store(options); }
void Init_() {
  if (initCalls.fetch_add(1) != 0) return;
  qk_ipc::Init_();
  FetchADPOptions();
}

// --- Friends -----------------------------------------------------------------------------------
CADPStreamFriend::CADPStreamFriend() {
  THandleTable& t = Handles();
  std::lock_guard<std::mutex> g(t.lock);
  while (t.next == 0 || t.friends.count(t.next) != 0) ++t.next;
  handle_ = t.next++;
  t.friends[handle_] = this;
}
CADPStreamFriend::~CADPStreamFriend() {
  LeaveStream();
  {
    THandleTable& t = Handles();
    std::lock_guard<std::mutex> g(t.lock);
    t.friends.erase(handle_);
  }
  WaitForCalls();
}
void CADPStreamFriend::WaitForCalls() {
  std::lock_guard<std::recursive_mutex> wait(*calls_);
}
CADPStreamFriend* FriendOfHandle(DWORD handle) {
  THandleTable& t = Handles();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.friends.find(handle);
  return it == t.friends.end() ? nullptr : it->second;
}

DWORD CADPStreamFriend::ProcessReceivedData(const std::uint8_t* msg, DWORD length, bool& handled) {
  handled = true;
  return ADPMessageToMethodCall(msg, length);
}
void CADPStreamFriend::TerminateConnection(DWORD, DWORD, bool) { FinishFriendStreamReceiving(); }
CHeldStream::CHeldStream(const std::atomic<CADPStream*>& link) {
  std::lock_guard<std::mutex> g(LinkLock());
  stream_ = link.load();
  if (stream_ != nullptr) ++stream_->heldBy_;
}
CHeldStream::~CHeldStream() {
  if (stream_ != nullptr) --stream_->heldBy_;  // the last touch: the stream may go at once
}

CSendTogether::CSendTogether(CADPStreamFriend& f) : stream_(f.stream) {
  if (stream_) stream_->Enter();
}
CSendTogether::~CSendTogether() {
  if (stream_) stream_->Leave();
}

void CADPStreamFriend::LeaveStream() {
  CHeldStream s(stream);
  if (s) s->FriendForget(this);
}
void CADPStreamFriend::Done(bool) {
  LeaveStream();
  // A call of the stream's thread that is still inside (it may have made
  // the friend leave the stream itself) ends first.
  WaitForCalls();
}
DWORD CADPStreamFriend::ADPMessageToMethodCall(const std::uint8_t*, DWORD) { return stNotImplemented; }

DWORD CADPStreamFriend::ADPSend(const std::uint8_t* msg, bool push) {
  CHeldStream s(stream);
  if (!s) return stNoStream;
  return s->ADPSend(msg, 0, push);
}
DWORD CADPStreamFriend::PrepareFriendStreamReceiving(const std::uint8_t* msg, DWORD length, DWORD slot,
                                                     DWORD streamLength) {
  if (flags & (ffReceiving0 | ffReceiving1)) return stStreamBusy;
  CADPStream* s = stream.load();
  if (s == nullptr) return stNoStream;
  flags |= slot == 0 ? ffReceiving0 : ffReceiving1;
  const DWORD r = s->PrepareFriendStreamReceiving(msg, length, this, slot, streamLength);
  if (r != 0 && r != vnet::stProcessed) flags &= ~(ffReceiving0 | ffReceiving1);
  return r;
}
void CADPStreamFriend::FinishFriendStreamReceiving() {
  const bool was = (flags & (ffReceiving0 | ffReceiving1)) != 0;
  flags &= ~(ffReceiving0 | ffReceiving1);
  if (CADPStream* s = stream.load(); was && s != nullptr) s->FinishFriendStreamReceiving(this);
}

// --- Receive buffers -----------------------------------------------------------------------------
DWORD CAuxFlatBuffer::AbleToStore(bool whole) {
  const DWORD room = capacity < limit ? capacity : limit;
  if (whole) return room;
  const DWORD held = Occupied();
  return held < room ? room - held : 0;
}

bool CAuxFlatBuffer::Allocate(DWORD n, qk::BYTE*& place) {
  if (std::uint64_t{Occupied()} + n > limit) return false;
  return vnet::CFlatBuffer::Allocate(n, place);
}

void CAuxFlatBuffer::Prepare(DWORD newLimit, DWORD header) {
  Clear();
  limit = newLimit;
  std::uint8_t* place = nullptr;
  // Grows an owned block to the limit (exactly), then empties it again.
  if (capacity < newLimit) Allocate(newLimit, place);
  Clear();
  if (Allocate(header, place)) std::memset(place, 0, header);
}

// --- Stream -------------------------------------------------------------------------------------
CADPStream::CADPStream() {
  // The friend list shares the connection's lock from the start.
  if (lock == nullptr) {
    lock = utilkit::StorageNew<w32::CRITICAL_SECTION>();
    w32::InitializeCriticalSection(lock);
  }
  friends.InitLock(lock);
}
CADPStream::~CADPStream() {
  if (friends.lock != nullptr) {
    LetFriendsGo();
    friends.DoneLock();
  }
  for (TSlot& s : slots) s.buffer.Done();
  // A stream that was never ended releases the lock it made.
  if (lock != nullptr) {
    w32::DeleteCriticalSection(lock);
    void* p = lock;
    rtbase::StorageFree(p);
    lock = nullptr;
  }
}

DWORD CADPStream::Init(bool initialise, const qk_ipc::TUniqueId& peer, vnet::CAuthorizer* authorizer) {
  uniqueId = peer;
  if (!initialise) return 0;
  return vnet::CConnection::Init(nullptr, kADPStreamClass, 0, 0, nullptr, nullptr, kADPSetOptions,
                                 kADPClearOptions, nullptr, authorizer);
}

DWORD CADPStream::Connected(bool sameThread) {
  const DWORD r = vnet::CConnection::Connected(sameThread);
  FriendNotifyConnected();
  return r;
}

DWORD CADPStream::InitFinished() {
  const DWORD r = vnet::CConnection::InitFinished();
  endTold_ = false;
  if (r == 0 && !(status.load() & vnet::csServerSide)) {
    FriendNotifyValidated();
    return SendHello(adpHello, {version.load(), versionFlags.load()});
  }
  return r;
}

DWORD CADPStream::SendHello(DWORD code, const TadpVersion& v) {
  std::uint8_t m[24] = {};
  PutLE32(m + kMsgCode, code);
  PutLE32(m + kHelloVersion, v.version);
  PutLE32(m + kHelloFlags, v.flags);
  PutLE32(m + kHelloCodePage, codePage);
  qk_ipc::PutUniqueId(m, kHelloId, ownId);
  return ADPSend(m, 0, true);
}

DWORD CADPStream::ReceiveHello(const std::uint8_t* msg, bool reply) {
  if (reply) {
    version = GetLE32(msg + kHelloVersion);
    versionFlags = GetLE32(msg + kHelloFlags);
    FriendNotifyInitFinished();
    return 0;
  }
  const qk_ipc::TUniqueId peer = qk_ipc::GetUniqueId(msg, kHelloId);
  if (qk_ipc::IsDefined(uniqueId) && !(uniqueId == peer)) return stUnexpectedPeer;
  const DWORD peerFlags = GetLE32(msg + kHelloFlags);
  const DWORD options = ADPOptions.load();
  TadpVersion choice;
  if (peerFlags & vfProposeAnsi) {
    choice = (options & aoAnswerAnsiWithUnicode) ? svSecureLevel5U : svSecureLevel5A;
  } else if ((peerFlags & vfProposeUnicode) && !(options & aoRefuseUnicode)) {
    choice = svSecureLevel5U;
  } else {
    choice = svSecureLevel5A;
  }
  if (!(choice.flags & vfUnicode) && GetLE32(msg + kHelloCodePage) != codePage) choice = svSecureLevel5U;
  version = choice.version;
  versionFlags = choice.flags;
  const DWORD r = SendHello(adpHelloReply, choice);
  FriendNotifyInitFinished();
  return r;
}

DWORD CADPStream::DataReceived(const std::uint8_t* data, DWORD length, DWORD remainder, DWORD& consumed) {
  consumed = 0;
  if (receivingSlot_ >= 0) {
    // Stream bytes: each stream travels in a frame of exactly its bytes.
    CAuxFlatBuffer& b = slots[receivingSlot_].buffer;
    const DWORD wanted = b.AbleToStore(false);
    if (remainder != 0 && remainder != wanted && b.Occupied() == qk_clnt::kStreamHeader) return stProtocolError;
    const DWORD n = length < wanted ? length : wanted;
    std::uint8_t* place = nullptr;
    if (n != 0 && b.Allocate(n, place)) {
      std::memcpy(place, data, n);
      consumed = n;
    }
    if (b.AbleToStore(false) == 0) {
      receivingSlot_ = -1;
      const DWORD r = SlotFilled();
      if (r == stProtocolError) return r;
    }
    return consumed == remainder || remainder == 0 ? vnet::stProcessed : vnet::stNeedMore;
  }
  // A message: the whole frame is the message.
  if (remainder > kMaxMessage) return stProtocolError;
  if (length >= 4 && GetLE32(data) > kADPLastCode) return stProtocolError;
  if (length < 4 || length < remainder || remainder == 0) return vnet::stNeedMore;
  if (CheckADPMessage(data, remainder) != 0) return stProtocolError;
  consumed = remainder;
  bool handled = false;
  const DWORD r = ProcessReceivedData(data, remainder, handled);
  if (r == stProtocolError || r == stUnexpectedPeer) return r;
  // A message for a friend that left is dropped; the others go on.
  return vnet::stProcessed;
}

DWORD CADPStream::ProcessReceivedData(const std::uint8_t* msg, DWORD length, bool& handled) {
  handled = true;
  const DWORD code = GetLE32(msg + kMsgCode);
  switch (code) {
    case adpHello: return ReceiveHello(msg, false);
    case adpHelloReply: return ReceiveHello(msg, true);
    case adp_clOpen: {
      DWORD r = stNotImplemented, out1 = 0, out2 = 0;
      if (auto* m = dynamic_cast<CADPStreamManager*>(manager)) r = m->OpenLocalServer(this, msg, out1, out2);
      if (r == 0) return 0;
      std::uint8_t answer[24] = {};
      PutLE32(answer + kMsgCode, adp_cbOpened);
      PutLE32(answer + kMsgReceiver, GetLE32(msg + kMsgReceiver));
      PutLE32(answer + kOpenedRefusal, r);
      return ADPSend(answer, 0, true);
    }
    default:
      if (!(streamFlags & sfForward)) {
        handled = false;
        return 0;
      }
      ResetWatchDog();
      return FriendNotifyProcessReceivedData(msg, length, handled);
  }
}

DWORD CADPStream::SlotFilled() {
  bool handled = false;
  // The saved message is processed again; its friend finishes receiving.
  std::uint8_t again[kMessageArea];
  std::memcpy(again, saved, savedLength);
  return ProcessReceivedData(again, savedLength, handled);
}

DWORD CADPStream::TerminateConnection(DWORD reason, DWORD error, bool afterError, bool sameThread) {
  if (error == 0 && (status.load() & vnet::csConnected) &&
      (status.load() & (vnet::csSendPending | vnet::csSendAfterReady))) {
    return vnet::stTerminateDeferred;
  }
  if (qk_ipc::IfDebugEnabled(kDebugLevel3))
    vwthread::DbgOutSCCA(sizeof kTerminateLine - 1, kTerminateLine, reason, error);
  const DWORD r = vnet::CConnection::TerminateConnection(reason, error, afterError, sameThread);
  // Without a manager to tell them, the friends hear of the end here.
  if (manager == nullptr || !(options & vnet::coNotifyManager)) {
    FriendNotifyTerminateConnection(reason, error, afterError);
  }
  return r;
}

void CADPStream::KeepAliveFailure() {
  if (peerSilent_) return;
  peerSilent_ = true;
  NotifyEveryFriend(friends, [](CADPStreamFriend& f) { f.PeerSilent(); });
}

void CADPStream::KeepAliveResponse() {
  vnet::CConnection::KeepAliveResponse();
  if (!peerSilent_) return;
  peerSilent_ = false;
  NotifyEveryFriend(friends, [](CADPStreamFriend& f) { f.PeerAnswersAgain(); });
}

void CADPStream::Finalize() {
  // Out of its thread first: a termination report running there reads the
  // slots (the friends it ends leave them), and finishes before they are
  // taken away here.
  vnet::CConnection::Finalize();
  for (TSlot& s : slots) {
    s.buffer.Done();
    s.owner = nullptr;
  }
}

void CADPStream::Done() {
  if (friends.lock != nullptr) {
    FriendNotifyDone();
    LetFriendsGo();
    // The connection releases its lock: the list lets go of it first.
    friends.DoneLock();
  }
  vnet::CConnection::Done();
}

DWORD CADPStream::ADPSend(const std::uint8_t* msg, DWORD hint, bool push) {
  const DWORD code = GetLE32(msg + kMsgCode);
  DWORD length = adpGetLength(code);
  if (length == 0) return stProtocolError;
  if (HasVariablePart(code)) {
    const DWORD n = GetLE32(msg + kVarCount);
    if (n > kVarMax) return stProtocolError;
    length += n;
  }
  return Send(msg, length, hint, push);
}

DWORD CADPStream::ADPSendStreams(const std::uint8_t* msg, const qk_clnt::CCommonStream* first,
                                 const qk_clnt::CCommonStream* second, bool push) {
  const DWORD code = GetLE32(msg + kMsgCode);
  const DWORD length = adpGetLength(code);
  if (length == 0 || first == nullptr) return stProtocolError;
  const DWORD n1 = first->Length() - qk_clnt::kStreamHeader;
  const DWORD n2 = second != nullptr ? second->Length() - qk_clnt::kStreamHeader : 0;
  // Room for all three frames at once, so that they leave in one write.
  const DWORD total = length + n1 + n2 + (n2 != 0 ? vnet::kMaxFrameHeader : 0);
  Enter();
  DWORD r = Send(msg, length, total, false);
  if (r == 0 && n1 != 0) r = Send(first->Bytes() + qk_clnt::kStreamHeader, n1, n1, push && n2 == 0);
  if (r == 0 && n2 != 0) r = Send(second->Bytes() + qk_clnt::kStreamHeader, n2, n2, push);
  Leave();
  return r;
}

// --- Text form ----------------------------------------------------------------------------------
bool CADPStream::HToNInfo(DWORD& charSize) const {
  const bool unicode = IsUnicode();
  charSize = unicode ? sizeof(char16_t) : 1;
  return unicode;
}
bool CADPStream::NToHInfo(DWORD& charSize) const { return HToNInfo(charSize); }

bool CADPStream::HToN(const char* text, DWORD count, const void*& wire, DWORD& wireCount, DWORD& bytes,
                      DWORD& kind) const {
  if (!IsUnicode()) {
    wire = text;
    wireCount = count;
    bytes = count;
    kind = qk_clnt::wvAnsiText;
    return false;
  }
  DWORD n = 0;
  char16_t* wide = qk_clnt::AnsiToUnicode(codePage, text, count, n);
  wire = wide;
  wireCount = n;
  bytes = n * sizeof(char16_t);
  kind = qk_clnt::wvUnicodeText;
  return true;
}

bool CADPStream::NToH(const void* wire, DWORD count, const char*& text, DWORD& textCount, DWORD& bytes) const {
  if (!IsUnicode()) {
    text = static_cast<const char*>(wire);
    textCount = count;
    bytes = count;
    return false;
  }
  DWORD n = 0;
  char* narrow = qk_clnt::UnicodeToAnsi(codePage, wire, count, n);
  text = narrow;
  textCount = n;
  bytes = n;
  return true;
}

void CADPStream::FriendRegister(CADPStreamFriend* f) {
  if (f == nullptr || f->stream.load() == this || friends.lock == nullptr) return;
  f->LeaveStream();
  friends.Lock();
  friends.Append(f);
  AddRef();
  f->SetStream(this);
  if (f->flags & ffHandler) streamFlags |= sfForward;
  friends.Unlock();
}

bool CADPStream::FriendForget(CADPStreamFriend* f) {
  if (friends.lock == nullptr) return true;
  friends.Lock();
  if (f != nullptr && friends.Locate(f)) {
    if (slots[0].owner == f || slots[1].owner == f) {
      for (DWORD i = 0; i < 2; ++i) {
        if (slots[i].owner == f) {
          slots[i].owner = nullptr;
          streamFlags &= ~(i == 0 ? sfSlot0Busy : sfSlot1Busy);
          if (receivingSlot_ == static_cast<int>(i)) receivingSlot_ = -1;
        }
      }
    }
    Release();
    // Out of the list before the link is let go: a friend that finds its
    // link empty (LeaveStream) takes no lock and may be freed at once.
    friends.Remove();
    f->SetStream(nullptr);
  }
  vlist::CListElem* first = nullptr;
  const bool empty = !friends.GetFirst(first);
  friends.Unlock();
  return empty;
}

void CADPStream::LetFriendsGo() {
  FriendForgetAll();
  // No friend finds the stream any more; one that found it before may
  // still be inside FriendForget, or sending.
  for (;;) {
    {
      std::lock_guard<std::mutex> g(LinkLock());
      if (heldBy_.load() == 0) return;
    }
    std::this_thread::yield();
  }
}

void CADPStream::FriendForgetAll() {
  if (friends.lock == nullptr) return;
  friends.Lock();
  vlist::CListElem* e = nullptr;
  while (friends.GetFirst(e)) FriendForget(static_cast<CADPStreamFriend*>(e));
  friends.Unlock();
}

bool CADPStream::IsFriend(CADPStreamFriend* f) {
  if (friends.lock == nullptr) return false;
  friends.Lock();
  const bool is = f != nullptr && friends.Locate(f);
  friends.Unlock();
  return is;
}

void CADPStream::FriendNotifyValidated() {
  NotifyEveryFriend(friends, [](CADPStreamFriend& f) { f.Validated(); });
}

void CADPStream::FriendNotifyConnected() {
  NotifyEveryFriend(friends, [](CADPStreamFriend& f) { f.Connected(); });
}

void CADPStream::FriendNotifyInitFinished() {
  NotifyEveryFriend(friends, [](CADPStreamFriend& f) { f.InitFinished(); });
}

DWORD CADPStream::FriendNotifyProcessReceivedData(const std::uint8_t* msg, DWORD length, bool& handled) {
  const DWORD code = GetLE32(msg + kMsgCode);
  const DWORD receiver = GetLE32(msg + kMsgReceiver);
  if (friends.lock == nullptr) return stFriendNotFound;
  // The friend is looked up and served under the list's lock, so that it
  // cannot leave (and be destroyed) while its message is handed to it.
  friends.Lock();
  CADPStreamFriend* f = FriendOfHandle(receiver);
  if (f == nullptr || !friends.Locate(f)) {
    friends.Unlock();
    vwthread::DbgOutSCCA(sizeof kFriendNotFoundLine - 1, kFriendNotFoundLine, code, receiver);
    handled = false;
    return stFriendNotFound;
  }
  previousCode = lastCode;
  lastCode = code;
  DWORD r = 0;
  {
    CADPStreamFriend::CCall call(f);
    r = f->ProcessReceivedData(msg, length, handled);
  }
  friends.Unlock();
  return r;
}

void CADPStream::FriendNotifyTerminateConnection(DWORD operation, DWORD code, bool afterError) {
  if (friends.lock == nullptr) return;
  friends.Lock();
  if (endTold_) {
    friends.Unlock();
    return;
  }
  endTold_ = true;
  streamFlags &= ~(sfSlot0Busy | sfSlot1Busy);
  receivingSlot_ = -1;
  // The friends are taken first: a friend may leave during its call.
  std::vector<CADPStreamFriend*> told;
  vlist::CListElem* e = nullptr;
  for (bool ok = friends.GetFirst(e); ok; ok = friends.GetNext(e)) told.push_back(static_cast<CADPStreamFriend*>(e));
  for (CADPStreamFriend* f : told) {
    if (!friends.Locate(f)) continue;
    CADPStreamFriend::CCall call(f);
    f->TerminateConnection(operation, code, afterError);
  }
  friends.Unlock();
}

void CADPStream::FriendNotifyDone() {
  friends.Lock();
  vlist::CListElem* e = nullptr;
  while (friends.GetFirst(e)) {
    auto* f = static_cast<CADPStreamFriend*>(e);
    f->Done(true);
    vlist::CListElem* now = nullptr;
    if (friends.GetFirst(now) && now == f) FriendForget(f);
  }
  friends.Unlock();
}

DWORD CADPStream::PrepareFriendStreamReceiving(const std::uint8_t* msg, DWORD length, CADPStreamFriend* f,
                                               DWORD slot, DWORD streamLength) {
  if (slot > 1 || (streamFlags & (sfSlot0Busy | sfSlot1Busy)) || receivingSlot_ >= 0) return stStreamBusy;
  if (length > kMessageArea || streamLength < qk_clnt::kStreamHeader) return stProtocolError;
  if (msg != saved) std::memmove(saved, msg, length);
  savedLength = length;
  TSlot& s = slots[slot];
  s.buffer.Prepare(streamLength, qk_clnt::kStreamHeader);
  s.owner = f;
  streamFlags |= slot == 0 ? sfSlot0Busy : sfSlot1Busy;
  if (s.buffer.AbleToStore(false) == 0) {
    // An empty stream travels without bytes.
    return SlotFilled();
  }
  receivingSlot_ = static_cast<int>(slot);
  return 0;
}

void CADPStream::FinishFriendStreamReceiving(CADPStreamFriend* f) {
  const DWORD slot = (streamFlags & sfSlot0Busy) ? 0 : 1;
  streamFlags &= ~(slot == 0 ? sfSlot0Busy : sfSlot1Busy);
  if (slots[slot].owner == f) slots[slot].owner = nullptr;
  if (receivingSlot_ == static_cast<int>(slot)) receivingSlot_ = -1;
}

// --- Manager -------------------------------------------------------------------------------------------
DWORD CADPStreamManager::AllocateStream(vnet::CConnection*& connection) {
  connection = utilkit::StorageNew<CADPStream>();
  return 0;
}

DWORD CADPStreamManager::AttachAction(DWORD key, bool isNew, bool connectNow, const qk_ipc::TUniqueId& owner,
                                      vnet::CConnection* connection) {
  auto* s = static_cast<CADPStream*>(connection);
  s->options |= vnet::coNotifyManager;
  s->ownId = ownerId;
  if (isNew) {
    // An accepted stream (no connect) serves any peer installation.
    const DWORD r = s->Init(connectNow, connectNow ? owner : qk_ipc::undefUniqueId, authorizer);
    if (r >= qk_ipc::kFirstAttachError) return r;
  }
  s->FriendRegister(FriendOfHandle(key));
  return 0;
}

DWORD CADPStreamManager::DetachAction(DWORD key, bool lastUser, bool notify, vnet::CConnection* connection) {
  auto* s = static_cast<CADPStream*>(connection);
  if (key != 0) {
    s->FriendForget(FriendOfHandle(key));
  } else {
    s->FriendForgetAll();
  }
  return qk_ipc::CStreamManager::DetachAction(key, lastUser, notify, connection);
}

void CADPStreamManager::ConnectionTerminated(vnet::CConnection* connection, DWORD reason, DWORD error,
                                             bool afterError) {
  if (auto* s = dynamic_cast<CADPStream*>(connection)) s->FriendNotifyTerminateConnection(reason, error, afterError);
  qk_ipc::CStreamManager::ConnectionTerminated(connection, reason, error, afterError);
}

DWORD CADPStreamManager::OpenLocalServer(CADPStream*, const std::uint8_t*, DWORD&, DWORD&) {
  return stNotImplemented;
}

}  // namespace qk_adp
