// The protocol handler of the remote-data protocol: one user of a stream
// (the client end of one opened section or module, or the server end of
// one client). Every protocol operation is a call record (TADPCall, with
// the message's streams as views); each operation goes to the attached
// request interface (cl operations) or callback interface (cb operations)
// and, when none is attached, to the handler's own overridable operation
// of the same name with r in front. The handler keeps the exchange's state
// word and turns every received message back into the call of its
// operation (ADPMessageToMethodCall), receiving its streams first.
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

#include "qk/types.h"
#include "qk_net/adpdata.h"
#include "qk_net/adpmsg.h"
#include "qk_net/adpstream.h"

namespace qk_clnt {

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

inline constexpr DWORD stAlreadyConnected = 0x61200C07;
inline constexpr DWORD stNotOpened = 0xE1200C04;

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
};

class CADPRequestInterface : public CADPInterface {
 public:
  // Not a protocol message: served by the server's own handler.
  virtual DWORD clCheckUser(TADPCall&) { return qk_adp::stNotImplemented; }
#define QK_ADP_DECLARE(c, n) virtual DWORD n(TADPCall& call, CCommonStream* s1, CCommonStream* s2);
#define QK_ADP_SKIP(c, n)
  QK_ADP_MESSAGES(QK_ADP_DECLARE, QK_ADP_SKIP)
};

class CADPCallbackInterface : public CADPInterface {
 public:
  // Not a protocol message: the connection's authoriser answers it.
  virtual DWORD cbAuthorize(DWORD, DWORD) { return qk_adp::stNotImplemented; }
  QK_ADP_MESSAGES(QK_ADP_SKIP, QK_ADP_DECLARE)
};

// Requests as messages to the peer handler named by the receiver word.
class CADPNetworkRequestInterface : public CADPRequestInterface {
 public:
  DWORD receiver = 0;
  void SetHReceiver(DWORD r) { receiver = r; }
#define QK_ADP_OVERRIDE(c, n) DWORD n(TADPCall& call, CCommonStream* s1, CCommonStream* s2) override;
  QK_ADP_MESSAGES(QK_ADP_OVERRIDE, QK_ADP_SKIP)

 private:
  DWORD Send(DWORD code, TADPCall& call, CCommonStream* s1, CCommonStream* s2);
};

// Callbacks as messages to the client handler named by the receiver word.
class CADPNetworkCallbackInterface : public CADPCallbackInterface {
 public:
  DWORD receiver = 0;
  void SetHcbReceiver(DWORD r) { receiver = r; }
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
  // The stream's text form; one byte a character without a stream.
  TTextForm TextForm() const;

  // One operation per message: call's code is set here; the result is the
  // serving operation's.
#define QK_ADP_OPERATION(c, n) DWORD n(TADPCall& call, CCommonStream* s1 = nullptr, CCommonStream* s2 = nullptr);
  QK_ADP_MESSAGES(QK_ADP_OPERATION, QK_ADP_OPERATION)
  // Other names of the change-reading operations.
  DWORD clMark(TADPCall& call) { return clCheckUpdates(call); }
  DWORD clStartMarking(TADPCall& call) { return clStartCheckUpdatesOfElements(call); }
  DWORD clMarkElements(TADPCall& call, CCommonStream* s1) { return clCheckUpdatesOfElements(call, s1); }
  DWORD clMarkingDone(TADPCall& call) { return clCheckUpdatesOfElementsDone(call); }

  // Operations when no interface serves them.
#define QK_ADP_LOCAL(c, n) virtual DWORD r##n(TADPCall& call, CCommonStream* s1, CCommonStream* s2);
  QK_ADP_MESSAGES(QK_ADP_LOCAL, QK_ADP_LOCAL)

  void TerminateConnection(DWORD operation, DWORD code, bool afterError) override;
  void Done(bool flag) override;
  DWORD ADPMessageToMethodCall(const std::uint8_t* msg, DWORD length) override;

 private:
  DWORD Perform(TADPCall& call, CCommonStream* s1, CCommonStream* s2);
  DWORD Route(TADPCall& call, CCommonStream* s1, CCommonStream* s2);
  DWORD Dispatch(const std::uint8_t* msg, DWORD length, CCommonStream* s1, CCommonStream* s2);
};

#undef QK_ADP_DECLARE
#undef QK_ADP_SKIP
#undef QK_ADP_OVERRIDE
#undef QK_ADP_OPERATION
#undef QK_ADP_LOCAL

}  // namespace qk_clnt
