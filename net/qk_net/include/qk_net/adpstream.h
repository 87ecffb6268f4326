// Remote-data streams: one framed connection that carries the remote-data
// protocol for several protocol handlers (its friends), the hello exchange
// that fixes the text form, sending a message with its streams, receiving
// stream bytes into the stream's two slots, and the stream manager that
// shares one stream per remote endpoint.
//
// Receiver handles: every friend gets a 32-bit handle from one process-wide
// table when it is made; a message names its receiver by that handle, and
// a handle that is not (or no longer) a friend of the receiving stream is
// dropped with stFriendNotFound. Handles are never pointers.
//
// Threads: a stream runs on its connection's worker thread; its friend
// list shares the connection's lock, which registration, removal and the
// notifications take. A message with streams is sent under that lock so
// that its parts stay together. The handle table has its own lock.
//
// Bad input: every message, length and stream descriptor from the peer is
// checked before anything is allocated or copied; a bad one ends the
// connection with stProtocolError (as a bad frame) and every friend learns
// of the end through TerminateConnection.
//
// Ownership: streams are made by the manager from the storage service and
// released by it; friends belong to their users and are forgotten at the
// stream by Done.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "ipclink/buffers.h"
#include "ipclink/connection.h"
#include "qk/types.h"
#include "qk_ipc/records.h"
#include "qk_ipc/streams.h"
#include "qk_net/adpdata.h"
#include "qk_net/adpmsg.h"
#include "utilkit/locked.h"

namespace qk_adp {

using qk::DWORD;

struct TadpVersion {
  DWORD version;
  DWORD flags;
  friend bool operator==(const TadpVersion&, const TadpVersion&) = default;
};
// Version flag bits.
inline constexpr DWORD vfUnicode = 0x2;
inline constexpr DWORD vfProposeAnsi = 0x40000000;
inline constexpr DWORD vfProposeUnicode = 0x80000000;

inline constexpr TadpVersion svSecureLevel5U{1, 0x3};
inline constexpr TadpVersion svSecureLevel5UN{1, 0x80000001};
inline constexpr TadpVersion svSecureLevel5A{1, 0x1};
inline constexpr TadpVersion svSecureLevel5AN{1, 0x40000001};
inline constexpr TadpVersion svSecureLevel1U{1, 0x3};
inline constexpr TadpVersion svSecureLevel1A{1, 0x1};
inline constexpr TadpVersion svUnsecure{1, 0x0};

// ADP Options bits.
inline constexpr DWORD aoAnswerAnsiWithUnicode = 0x1;
inline constexpr DWORD aoRefuseUnicode = 0x2;
extern std::atomic<DWORD> ADPOptions;
// Reads "ADP Options" of section "Networking" of the user's settings; the
// options are 0 when it cannot be read.
bool FetchADPOptions();
void SetADPOptions(DWORD options);
// Run once: starts ipclink, the connections and qk_ipc, then reads the
// options; later calls only count.
void Init_();

// Status codes.
inline constexpr DWORD stFriendNotFound = 0xE1201008;
inline constexpr DWORD stUnexpectedPeer = 0xE1201009;
inline constexpr DWORD stStreamBusy = 10035;
inline constexpr DWORD stNoStream = 10057;
using qk_clnt::stNotImplemented;  // E_NOTIMPL

inline constexpr vnet::TStreamClass kADPStreamClass = 10;
inline constexpr DWORD kADPSetOptions = vnet::coCipher | vnet::coKeepAlive | vnet::coTimeouts;  // 0x601
inline constexpr DWORD kADPClearOptions = vnet::coSelfRelease;
// The code page of this computer's ANSI text.
inline constexpr DWORD kSystemCodePage = 1250;

// Friend flags.
inline constexpr DWORD ffServerSide = 0x1;
inline constexpr DWORD ffClientSide = 0x2;
inline constexpr DWORD ffReceiving0 = 0x4;
inline constexpr DWORD ffReceiving1 = 0x8;
inline constexpr DWORD ffHandler = 0x10;
// Stream flags.
inline constexpr DWORD sfSlot0Busy = 0x1;
inline constexpr DWORD sfSlot1Busy = 0x2;
inline constexpr DWORD sfForward = 0x4;

class CADPStream;

// A receive buffer that takes no more than its limit: a stream slot is
// filled with exactly the bytes its message announced.
class CAuxFlatBuffer : public vnet::CFlatBuffer {
 public:
  DWORD limit = 0;
  // The smaller of the capacity and the limit, less the bytes held (whole:
  // without that subtraction).
  DWORD AbleToStore(bool whole) override;
  // Refuses (false, nothing changed) what would pass the limit.
  bool Allocate(DWORD n, qk::BYTE*& place) override;
  // Empty, with room for exactly limit bytes, the first header bytes
  // occupied (zero) as room for the stream's header.
  void Prepare(DWORD newLimit, DWORD header);
};

// A friend's stream is set and cleared under the stream's friend-list lock
// on whichever thread registers or forgets it (the connection's own when
// the connection ends), and read on any thread: it is atomic. A friend that
// leaves its stream on its own (Done, its destructor, registering with
// another stream) and a stream that lets its friends go as it ends meet
// under one process-wide lock: the friend either finds no stream or a
// stream that waits for it before its lock and memory go. The stream's
// calls into a friend (messages, the end, the notifications) run inside
// the friend's call lock, and Done waits on it: a call that forgot the
// friend at the stream itself (a closing handler detaching) has left the
// friend before Done returns, so that its owner may free it. A friend that
// uses its stream from a thread of its own (a request the application's
// thread sends) holds it for that use (CHeldStream) under the same lock:
// the stream, ending, waits for the use before its connection goes.
class CADPStreamFriend : public vlist::CListElem {
 public:
  DWORD flags = 0;
  std::atomic<CADPStream*> stream{nullptr};

  CADPStreamFriend();
  virtual ~CADPStreamFriend();
  CADPStreamFriend(const CADPStreamFriend&) = delete;
  CADPStreamFriend& operator=(const CADPStreamFriend&) = delete;

  // This friend's receiver handle.
  DWORD Handle() const { return handle_; }

  virtual void SetStream(CADPStream* s) { stream.store(s); }
  virtual DWORD Connected() { return 0; }
  virtual DWORD InitFinished() { return 0; }
  // The peer answered the connection's validation (the connection's
  // thread): the stream's hello follows.
  virtual void Validated() {}
  virtual DWORD ProcessReceivedData(const std::uint8_t* msg, DWORD length, bool& handled);
  // Finishes any stream receiving.
  virtual void TerminateConnection(DWORD operation, DWORD code, bool afterError);
  // Forgets the friend at its stream, then waits for a call of the
  // stream's thread still inside this friend (on that thread itself it
  // does not wait).
  virtual void Done(bool flag);
  virtual DWORD ADPMessageToMethodCall(const std::uint8_t* msg, DWORD length);
  // The stream's peer left a keep-alive probe unanswered past the next
  // probe (the link may be cut without an end: nothing comes, nothing
  // fails), and later answers again. Each is told once per change, on the
  // stream's thread; nothing by default.
  virtual void PeerSilent() {}
  virtual void PeerAnswersAgain() {}

  // 10057 without a stream.
  DWORD ADPSend(const std::uint8_t* msg, bool push);
  // Starts receiving a stream of length bytes (header included) into slot
  // 0 or 1 for msg; 10035 when this friend already receives.
  DWORD PrepareFriendStreamReceiving(const std::uint8_t* msg, DWORD length, DWORD slot, DWORD streamLength);
  void FinishFriendStreamReceiving();

  // A call of the stream into this friend, held while it runs. The lock
  // outlives the friend while a call holds it: a server's stub may end and
  // be freed by its own call.
  class CCall {
   public:
    explicit CCall(CADPStreamFriend* f) : lock_(f->calls_) { lock_->lock(); }
    ~CCall() { lock_->unlock(); }
    CCall(const CCall&) = delete;
    CCall& operator=(const CCall&) = delete;

   private:
    std::shared_ptr<std::recursive_mutex> lock_;
  };

 private:
  friend class CADPStream;
  // Returns once no call of another thread is inside this friend.
  void WaitForCalls();
  // Forgets the friend at its stream, if it has one that has not let its
  // friends go.
  void LeaveStream();

  DWORD handle_ = 0;
  std::shared_ptr<std::recursive_mutex> calls_ = std::make_shared<std::recursive_mutex>();
};

// The friend of a handle, or null.
CADPStreamFriend* FriendOfHandle(DWORD handle);

// A friend's stream held for one use from any thread (see above): null
// when the friend has none, or its stream let its friends go.
class CHeldStream {
 public:
  explicit CHeldStream(const std::atomic<CADPStream*>& link);
  ~CHeldStream();
  CHeldStream(const CHeldStream&) = delete;
  CHeldStream& operator=(const CHeldStream&) = delete;
  CADPStream* get() const { return stream_; }
  CADPStream* operator->() const { return stream_; }
  explicit operator bool() const { return stream_ != nullptr; }

 private:
  CADPStream* stream_ = nullptr;
};

// A friend's messages that leave together: for the scope its stream is
// held (as CHeldStream holds it) and the stream's connection lock is
// taken, so that the connection's thread sends nothing of what the friend
// queues meanwhile before the scope ends, and then all of it in one write
// (a call's deadline and the call). Any thread; nothing without a stream.
// The friend's sends inside take the same lock again.
class CSendTogether {
 public:
  explicit CSendTogether(CADPStreamFriend& f);
  ~CSendTogether();
  CSendTogether(const CSendTogether&) = delete;
  CSendTogether& operator=(const CSendTogether&) = delete;

 private:
  CHeldStream stream_;
};

class CADPStream : public vnet::CConnection {
 public:
  vlist::CLockedList friends;
  DWORD streamFlags = 0;
  // Set by the hello on the stream's thread, read by senders on any thread.
  std::atomic<DWORD> version{svSecureLevel5AN.version};
  std::atomic<DWORD> versionFlags{svSecureLevel5AN.flags};
  qk_ipc::TUniqueId uniqueId = qk_ipc::undefUniqueId;  // the peer installation this stream is for
  qk_ipc::TUniqueId ownId = qk_ipc::undefUniqueId;     // sent in the hello
  DWORD codePage = kSystemCodePage;
  std::uint8_t saved[kMessageArea] = {};
  DWORD savedLength = 0;
  struct TSlot {
    CADPStreamFriend* owner = nullptr;
    CAuxFlatBuffer buffer;  // header room, then the stream's bytes as they arrive
  } slots[2];
  DWORD lastCode = 0;
  DWORD previousCode = 0;

  CADPStream();
  ~CADPStream() override;

  DWORD Init(bool initialise, const qk_ipc::TUniqueId& peer, vnet::CAuthorizer* authorizer);

  // --- Connection events ---------------------------------------------------------
  DWORD Connected(bool sameThread) override;
  DWORD InitFinished() override;
  DWORD DataReceived(const std::uint8_t* data, DWORD length, DWORD remainder, DWORD& consumed) override;
  DWORD TerminateConnection(DWORD reason, DWORD error, bool afterError, bool sameThread) override;
  void Finalize() override;
  void Done() override;
  virtual DWORD ProcessReceivedData(const std::uint8_t* msg, DWORD length, bool& handled);
  // The keep-alive: a failure tells every friend PeerSilent once, the next
  // answer PeerAnswersAgain (and resets the watchdog, as every answer does).
  void KeepAliveFailure() override;
  void KeepAliveResponse() override;

  // --- Sending ------------------------------------------------------------------------
  DWORD ADPSend(const std::uint8_t* msg, DWORD hint, bool push);
  // The fixed part, then the bytes of each stream from offset 8, under the
  // connection's lock; empty streams send nothing.
  DWORD ADPSendStreams(const std::uint8_t* msg, const qk_clnt::CCommonStream* first,
                       const qk_clnt::CCommonStream* second, bool push);

  // --- Text form ------------------------------------------------------------------------
  bool IsUnicode() const { return (versionFlags.load() & vfUnicode) != 0; }
  qk_clnt::TTextForm TextForm() const { return {IsUnicode(), codePage}; }
  // The character size on the wire (2 in UTF-16 form, 1 in ANSI form);
  // true when text is converted.
  bool HToNInfo(DWORD& charSize) const;
  bool NToHInfo(DWORD& charSize) const;
  // ANSI text for the wire. UTF-16 form: the text converted with the code
  // page into a new block (the caller releases it with rtbase::StorageFree),
  // kind 17, true. ANSI form: the text itself, kind 16, false.
  bool HToN(const char* text, DWORD count, const void*& wire, DWORD& wireCount, DWORD& bytes, DWORD& kind) const;
  // The reverse: wire holds count characters of the stream's form (UTF-16
  // need not be aligned). UTF-16 form: a new block, true; ANSI form: the
  // text itself, false.
  bool NToH(const void* wire, DWORD count, const char*& text, DWORD& textCount, DWORD& bytes) const;

  // --- Friends ---------------------------------------------------------------------------
  void FriendRegister(CADPStreamFriend* f);
  bool FriendForget(CADPStreamFriend* f);
  void FriendForgetAll();
  bool IsFriend(CADPStreamFriend* f);
  void FriendNotifyConnected();
  void FriendNotifyInitFinished();
  void FriendNotifyValidated();
  DWORD FriendNotifyProcessReceivedData(const std::uint8_t* msg, DWORD length, bool& handled);
  // Told once per end of the connection.
  void FriendNotifyTerminateConnection(DWORD operation, DWORD code, bool afterError);
  void FriendNotifyDone();

  // --- Receiving streams --------------------------------------------------------------------
  DWORD PrepareFriendStreamReceiving(const std::uint8_t* msg, DWORD length, CADPStreamFriend* f, DWORD slot,
                                     DWORD streamLength);
  void FinishFriendStreamReceiving(CADPStreamFriend* f);
  // The received bytes of a slot (header included).
  std::uint8_t* SlotBytes(DWORD slot) { return slots[slot].buffer.data; }

 private:
  friend class CHeldStream;
  // The uses of friends from their own threads under way (CHeldStream):
  // forgetting themselves here, or sending.
  std::atomic<int> heldBy_{0};

  // The friends go for good as the stream ends: after this no friend
  // reaches the stream any more.
  void LetFriendsGo();
  DWORD ReceiveHello(const std::uint8_t* msg, bool reply);
  DWORD SendHello(DWORD code, const TadpVersion& v);
  // A slot has its bytes: the saved message is processed again.
  DWORD SlotFilled();
  int receivingSlot_ = -1;
  bool endTold_ = false;
  // A keep-alive failure was told and no answer came since (the stream's
  // thread).
  bool peerSilent_ = false;
};

class CADPStreamManager : public qk_ipc::CStreamManager {
 public:
  DWORD AllocateStream(vnet::CConnection*& connection) override;
  // key: the friend's handle.
  DWORD AttachAction(DWORD key, bool isNew, bool connectNow, const qk_ipc::TUniqueId& owner,
                     vnet::CConnection* connection) override;
  DWORD DetachAction(DWORD key, bool lastUser, bool notify, vnet::CConnection* connection) override;
  void ConnectionTerminated(vnet::CConnection* connection, DWORD reason, DWORD error, bool afterError) override;
  // Opens the section or module named by a clOpen: 0 when a server-side
  // handler was opened (and has answered), else the refusal code.
  virtual DWORD OpenLocalServer(CADPStream* stream, const std::uint8_t* msg, DWORD& out1, DWORD& out2);
};

}  // namespace qk_adp
