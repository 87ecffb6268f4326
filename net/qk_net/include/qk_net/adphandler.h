// The protocol handler of the remote-data protocol: one user of a stream
// (the client end of one opened section or module, or the server end of
// one client). Every message has one operation with the message's fields
// as its arguments (QK_ADP_MESSAGES); each operation goes to the attached
// request interface (cl operations) or callback interface (cb operations)
// and, when none is attached, to the handler's own overridable operation
// of the same name with r in front. The handler keeps the exchange's state
// word, converts text for the wire, and turns every received message back
// into the call of its operation (ADPMessageToMethodCall), receiving its
// streams first.
//
// The network interfaces encode the operations as messages on the
// handler's stream.
//
// Threads: messages arrive and are dispatched on the stream's worker
// thread; requests may come from other threads (a message with streams is
// sent under the connection's lock).
//
// Ownership: interfaces belong to their makers; the handler detaches them
// in Done. Streams handed to a received operation are views of the
// stream's receive slots, valid only during the call.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <variant>

#include "qk/types.h"
#include "qk_net/adpdata.h"
#include "qk_net/adpmsg.h"
#include "qk_net/adpstream.h"

namespace qk_clnt {

using qk::BYTE;
using qk::DWORD;
using qk_adp::TADPCall;

// Handler kinds (the state bit of that number).
enum TADPFlags : DWORD { afSection = 9, afModule = 10, afNetworkClient = 11 };

// State word.
inline constexpr DWORD asOptions = 0x1FF;
inline constexpr DWORD aoRearmNotify = 0x4;  // option: the change notification re-arms itself
inline constexpr DWORD asOpened = 1u << 12;
inline constexpr DWORD asConnected = 1u << 14;
inline constexpr DWORD asNotifyRequested = 1u << 15;
inline constexpr DWORD asDataChanged = 1u << 17;
inline constexpr DWORD asReadingChanges = 1u << 18;
inline constexpr DWORD asChoosingElements = 1u << 19;
inline constexpr DWORD asValuesArriving = 1u << 20;
inline constexpr DWORD asOwnRequestInterface = 1u << 22;
// The connection state of cbConnected that means connected.
inline constexpr DWORD kConnectedState = 6;
// The scope of the server-side authorisation that cbAuthorize starts.
inline constexpr DWORD kAuthorizeScope = 1;

inline constexpr DWORD stAlreadyConnected = 0x61200C07;
inline constexpr DWORD stNotOpened = 0xE1200C04;

// Arguments that a message does not carry.
template <class... A>
constexpr void Unused(const A&...) {}

// --- Operations as call records ---------------------------------------------------------
// Packs the arguments of a code's operation into a call record (in the
// order of QK_ADP_MESSAGES: each argument goes to the next field of its
// kind) and its streams into streams[0..1].
class TADPPacker {
 public:
  TADPPacker(DWORD code, TADPCall& call, CCommonStream* (&streams)[2]);
  template <class... A>
  void operator()(const A&... args) {
    (Put(args), ...);
    Finish();
  }

 private:
  void Put(DWORD w) { call_.words[w_++] = w; }
  void Put(std::int32_t w) { call_.words[w_++] = static_cast<DWORD>(w); }
  void Put(BYTE flag) { call_.flag = flag; }
  void Put(bool release) { call_.release = release; }
  void Put(const qk_def::CUTC& t) { call_.times[t_++] = t; }
  void Put(const qk_adp::TWStr63& name);
  void Put(const TAttributeSet& set);
  void Put(const BYTE* bytes) { call_.bytes = bytes; }
  template <class S>
    requires std::is_base_of_v<CCommonStream, S>
  void Put(S* stream) {
    PutStream(stream);
  }
  void PutStream(CCommonStream* stream);
  void Finish();

  DWORD code_;
  TADPCall& call_;
  CCommonStream* (&streams_)[2];
  DWORD w_ = 0, t_ = 0, n_ = 0, s_ = 0;
};

// The streams of a received message as the classes its operation takes.
class TADPReceivedStreams {
 public:
  TADPReceivedStreams(std::uint8_t* first, DWORD firstLength, std::uint8_t* second, DWORD secondLength);
  // A view of slot 0 or 1 as S, or null when the message has no such stream.
  template <class S>
  S* View(DWORD slot);

 private:
  std::uint8_t* bytes_[2];
  DWORD length_[2];
  std::variant<std::monostate, CCommonStream, CChunkedStream, CBitStream, CIndexStream, C2IndexStream, CValueStream,
               CUTCStream, CAlarmEventStream, CValueArrayStream>
      views_[2];
};

// Takes the arguments of a code's operation back out of a call record (the
// reverse of TADPPacker).
class TADPUnpacker {
 public:
  TADPUnpacker(const TADPCall& call, TADPReceivedStreams& streams);
  template <class A>
  A Get() {
    using T = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<T, DWORD>) {
      return call_.words[w_++];
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
      return static_cast<std::int32_t>(call_.words[w_++]);
    } else if constexpr (std::is_same_v<T, BYTE>) {
      return call_.flag;
    } else if constexpr (std::is_same_v<T, bool>) {
      return call_.release;
    } else if constexpr (std::is_same_v<T, qk_def::CUTC>) {
      return call_.times[t_++];
    } else if constexpr (std::is_same_v<T, qk_adp::TWStr63>) {
      return call_.names[n_++];
    } else if constexpr (std::is_same_v<T, TAttributeSet>) {
      return set_;
    } else if constexpr (std::is_same_v<T, const BYTE*>) {
      return call_.bytes;
    } else {
      static_assert(std::is_pointer_v<T>, "an argument kind of the messages");
      return streams_.View<std::remove_pointer_t<T>>(s_++);
    }
  }

 private:
  TADPCall call_;
  TAttributeSet set_;
  TADPReceivedStreams& streams_;
  DWORD w_ = 0, t_ = 0, n_ = 0, s_ = 0;
};

class CADPHandler;

class CADPInterface {
 public:
  CADPHandler* owner = nullptr;
  virtual ~CADPInterface() = default;
  virtual void SetOwningHandler(CADPHandler* handler) { owner = handler; }
  virtual void Done() { owner = nullptr; }

  // Through the owning handler's stream; 10057 without one.
  DWORD ADPSend(const std::uint8_t* msg, bool push);
  // Writes the descriptor(s) into msg (single: at place, 8 unless given;
  // two: at 12 and 20, zeros for a missing second stream), then sends the
  // message and its streams.
  DWORD ADPSendSingleStream(std::uint8_t* msg, CCommonStream* stream, DWORD place, bool push);
  DWORD ADPSendUserIdStreams(std::uint8_t* msg, CCommonStream* first, CCommonStream* second, bool push);

 protected:
  // Builds the call's message in a buffer of the call's own and sends it
  // with its streams (any thread).
  DWORD SendCall(DWORD code, TADPCall& call, CCommonStream* s1, CCommonStream* s2);
};

#define QK_ADP_DECLARE(c, n, form, params, args) virtual DWORD n params;
#define QK_ADP_SKIP(c, n, form, params, args)

class CADPRequestInterface : public CADPInterface {
 public:
  // Not a protocol message: served by the server's own handler.
  virtual DWORD clCheckUser(const qk_adp::TWStr63& user, const qk_adp::TWStr63& password);
  QK_ADP_MESSAGES(QK_ADP_DECLARE, QK_ADP_SKIP)
};

class CADPCallbackInterface : public CADPInterface {
 public:
  // Not a protocol message: the connection's authoriser answers it.
  virtual DWORD cbAuthorize(DWORD item, DWORD context);
  // Not a protocol message: the server answered a step of the connection's
  // opening below the protocol (its validation, the stream's hello), on
  // the connection's thread.
  virtual void cbServerAnswered() {}
  QK_ADP_MESSAGES(QK_ADP_SKIP, QK_ADP_DECLARE)
};

#define QK_ADP_OVERRIDE(c, n, form, params, args) DWORD n params override;

// Requests as messages to the peer handler named by the receiver word.
class CADPNetworkRequestInterface : public CADPRequestInterface {
 public:
  DWORD receiver = 0;
  void SetHReceiver(DWORD r) { receiver = r; }
  QK_ADP_MESSAGES(QK_ADP_OVERRIDE, QK_ADP_SKIP)

 private:
  DWORD Send(DWORD code, TADPCall& call, CCommonStream* s1, CCommonStream* s2);
};

// Callbacks as messages to the client handler named by the receiver word.
class CADPNetworkCallbackInterface : public CADPCallbackInterface {
 public:
  DWORD receiver = 0;
  void SetHcbReceiver(DWORD r) { receiver = r; }
  // Starts the server-side authorisation of the stream's authoriser.
  DWORD cbAuthorize(DWORD item, DWORD context) override;
  QK_ADP_MESSAGES(QK_ADP_SKIP, QK_ADP_OVERRIDE)

 private:
  DWORD Send(DWORD code, TADPCall& call, CCommonStream* s1, CCommonStream* s2);
};

class CADPHandler : public qk_adp::CADPStreamFriend {
 public:
  // Changed on the stream's thread by received messages and on requesting
  // threads by requests; read from any thread.
  std::atomic<DWORD> state{0};
  std::atomic<DWORD> peerHandle{0};
  std::atomic<DWORD> openWord{0};
  CADPRequestInterface* request = nullptr;
  CADPCallbackInterface* callback = nullptr;
  DWORD userWords[2] = {0xFFFFFFFF, 0xFFFFFFFF};

  CADPHandler() { flags = qk_adp::ffHandler; }
  ~CADPHandler() override;

  void Init(bool clientSide, TADPFlags kind, CADPRequestInterface* req, CADPCallbackInterface* cb);
  void SetRequestInterface(CADPRequestInterface* req);
  void SetCallbackInterface(CADPCallbackInterface* cb);

  // --- Text on the wire --------------------------------------------------------------
  // The stream's (CADPStream::HToN ...) when the handler has a stream.
  // Without one: one byte a character, no conversion; HToN and NToH copy
  // into the caller's buffer when one is given (at most its capacity in
  // characters), else hand back the text itself; HToN reports kind 16.
  TTextForm TextForm() const;
  bool HToNInfo(DWORD& charSize) const;
  bool NToHInfo(DWORD& charSize) const;
  bool HToN(const char* text, DWORD count, const void*& wire, DWORD& wireCount, DWORD& bytes, DWORD& kind,
            char* buffer = nullptr, DWORD capacity = 0) const;
  bool NToH(const void* wire, DWORD count, const char*& text, DWORD& textCount, DWORD& bytes, char* buffer = nullptr,
            DWORD capacity = 0) const;

  // --- Operations -----------------------------------------------------------------------
  // One per message, with that message's fields; the result is the serving
  // operation's.
#define QK_ADP_OPERATION(c, n, form, params, args) DWORD n params;
  QK_ADP_MESSAGES(QK_ADP_OPERATION, QK_ADP_OPERATION)
#undef QK_ADP_OPERATION
  // Copies at most 63 characters of each name, then clOpen.
  DWORD clOpen2(DWORD kind, const vdstr::TDStringW* owner, const vdstr::TDStringW* name);
  DWORD clCheckUser(const qk_adp::TWStr63& user, const qk_adp::TWStr63& password);
  DWORD cbAuthorize(DWORD item, DWORD context);
  // Other names of the change-reading operations.
  DWORD clMark(DWORD userId) { return clCheckUpdates(userId); }
  DWORD clStartMarking(DWORD userId) { return clStartCheckUpdatesOfElements(userId); }
  DWORD clMarkElements(DWORD userId, C2IndexStream* elements) { return clCheckUpdatesOfElements(userId, elements); }
  DWORD clMarkingDone(DWORD userId, DWORD result) { return clCheckUpdatesOfElementsDone(userId, result); }

  // --- Serving without an interface ---------------------------------------------------------
  virtual DWORD rclCheckUser(const qk_adp::TWStr63& user, const qk_adp::TWStr63& password);
  virtual DWORD rcbAuthorize(DWORD item, DWORD context);
#define QK_ADP_LOCAL(c, n, form, params, args) virtual DWORD r##n params;
  QK_ADP_MESSAGES(QK_ADP_LOCAL, QK_ADP_LOCAL)
#undef QK_ADP_LOCAL

  void TerminateConnection(DWORD operation, DWORD code, bool afterError) override;
  void Done(bool flag) override;
  DWORD ADPMessageToMethodCall(const std::uint8_t* msg, DWORD length) override;

 private:
  // State changes of a forwarded operation before it goes on.
  void BeforeForwarding(DWORD code);
  // A connect request: 0 when it may go on.
  DWORD ConnectRefusal() const;
  DWORD Dispatch(const std::uint8_t* msg, DWORD length, std::uint8_t* first, DWORD firstLength, std::uint8_t* second,
                 DWORD secondLength);
};

#undef QK_ADP_DECLARE
#undef QK_ADP_SKIP
#undef QK_ADP_OVERRIDE

// --- Templates ----------------------------------------------------------------------------------
template <class S>
S* TADPReceivedStreams::View(DWORD slot) {
  if (slot > 1 || bytes_[slot] == nullptr) return nullptr;
  if constexpr (std::is_same_v<S, CValueStream>) {
    // Values with a trailing word each when only that form fits the length.
    const DWORD width = IndexWidth(vnet::GetLE32(bytes_[slot]));
    const DWORD body = length_[slot] - kStreamHeader;
    const bool trailing = width != 0 && body % (width + kWireValue) != 0 && body % (width + kWireValue + 4) == 0;
    return &views_[slot].template emplace<CValueStream>(bytes_[slot], length_[slot], trailing);
  } else {
    return &views_[slot].template emplace<S>(bytes_[slot], length_[slot]);
  }
}

}  // namespace qk_clnt
