// The protocol handler: forwarding to the interfaces, the state word, the
// decoding of received messages with their streams, and the network
// interfaces that encode operations as messages.
#include "qk_net/adphandler.h"

#include <cstring>

#include "ipclink/dbgout.h"
#include "ipclink/frame.h"
#include "qk_ipc/module.h"

namespace qk_clnt {

using namespace qk_adp;
using vnet::GetLE32;
using vnet::PutLE32;

namespace {

constexpr DWORD kDebugLevel3 = 3;

// Requests sent only while connected.
bool NeedsConnection(DWORD code) {
  return (code >= adp_clUpdateRequestNotify && code <= adp_clCheckUpdatesOfElementsDone) ||
         (code >= adp_clStartUpdatingChangedData && code <= adp_clAlarmConfirmed) || code == adp_clDataHint ||
         code == adp_cldbGetTableValue || (code >= adp_cliException && code <= adp_cliFinishCall) ||
         code == adp_clDisconnect;
}

// Stream messages whose last part is pushed.
bool PushesStreams(DWORD code) {
  return code == adp_cbUpdateChangedData || code == adp_cbConfirmWrittenData || code == adp_cbdbGetTableValue;
}

// What an operation gives when nobody serves it.
DWORD DefaultResult(const TADPCall& call) {
  switch (call.code) {
    case adp_cbOpened:
    case adp_cbStartQueryElementsResponse:
    case adp_cbQueryElementsResponse:
    case adp_cbDataChanged:
    case adp_cbStartUpdatingChangedData:
    case adp_cbUpdateChangedData:
    case adp_cbStartConfirmWrittenData:
    case adp_cbConfirmWrittenData:
    case adp_cbDisconnected: return 0;
    case adp_cbQueryElementsResponseDone:  // result
    case adp_cbClosed:                     // reason
    case adp_cbConnected:                  // result
      return call.words[0];
    case adp_cbChangedDataUpdated:
    case adp_cbWrittenDataConfirmed: return call.words[1];  // after the user id
    default: return stNotImplemented;
  }
}

// Sends call as message code through an interface: descriptors from the
// streams, the single-stream place or the two user-id places.
DWORD SendCall(CADPInterface& itf, DWORD code, TADPCall& call, CCommonStream* s1, CCommonStream* s2) {
  CADPHandler* h = itf.owner;
  if (h == nullptr || h->stream == nullptr) return stNoStream;
  call.code = code;
  std::uint8_t* msg = h->message;
  if (IsStreamed(code)) {
    if (s1 == nullptr) return stProtocolError;
    call.streamKind[0] = s1->Kind();
    call.streamLength[0] = s1->Length();
    call.streamKind[1] = s2 != nullptr ? s2->Kind() : 0;
    call.streamLength[1] = s2 != nullptr ? s2->Length() : 0;
  }
  if (BuildADPMessage(call, msg, kMessageArea) == 0) return stProtocolError;
  if (!IsStreamed(code)) return itf.ADPSend(msg, true);
  const bool push = PushesStreams(code);
  if (IsStreamedSingle(code)) return itf.ADPSendSingleStream(msg, s1, kSingleKind, push);
  return itf.ADPSendUserIdStreams(msg, s1, IsStreamedTwiceUserId(code) ? s2 : nullptr, push);
}

}  // namespace

// --- Interfaces ----------------------------------------------------------------------------------
DWORD CADPInterface::ADPSend(const std::uint8_t* msg, bool push) {
  if (owner == nullptr || owner->stream == nullptr) return stNoStream;
  return owner->stream->ADPSend(msg, 0, push);
}
DWORD CADPInterface::ADPSendSingleStream(std::uint8_t* msg, CCommonStream* s, DWORD place, bool push) {
  if (owner == nullptr || owner->stream == nullptr) return stNoStream;
  if (place == 0) place = kSingleKind;
  PutLE32(msg + place, s->Kind());
  PutLE32(msg + place + 4, s->Length());
  return owner->stream->ADPSendStreams(msg, s, nullptr, push);
}
DWORD CADPInterface::ADPSendUserIdStreams(std::uint8_t* msg, CCommonStream* first, CCommonStream* second,
                                          bool push) {
  if (owner == nullptr || owner->stream == nullptr) return stNoStream;
  PutLE32(msg + kFirstKind, first->Kind());
  PutLE32(msg + kFirstLength, first->Length());
  PutLE32(msg + kSecondKind, second != nullptr ? second->Kind() : 0);
  PutLE32(msg + kSecondLength, second != nullptr ? second->Length() : 0);
  return owner->stream->ADPSendStreams(msg, first, second, push);
}

#define QK_ADP_BASE(c, n) \
  DWORD CADPRequestInterface::n(TADPCall&, CCommonStream*, CCommonStream*) { return stNotImplemented; }
#define QK_ADP_NONE(c, n)
QK_ADP_MESSAGES(QK_ADP_BASE, QK_ADP_NONE)
#undef QK_ADP_BASE
#define QK_ADP_BASE(c, n) \
  DWORD CADPCallbackInterface::n(TADPCall&, CCommonStream*, CCommonStream*) { return stNotImplemented; }
QK_ADP_MESSAGES(QK_ADP_NONE, QK_ADP_BASE)
#undef QK_ADP_BASE

#define QK_ADP_NET(c, n)                                                                         \
  DWORD CADPNetworkRequestInterface::n(TADPCall& call, CCommonStream* s1, CCommonStream* s2) { \
    return Send(c, call, s1, s2);                                                              \
  }
QK_ADP_MESSAGES(QK_ADP_NET, QK_ADP_NONE)
#undef QK_ADP_NET
#define QK_ADP_NET(c, n)                                                                          \
  DWORD CADPNetworkCallbackInterface::n(TADPCall& call, CCommonStream* s1, CCommonStream* s2) { \
    return Send(c, call, s1, s2);                                                               \
  }
QK_ADP_MESSAGES(QK_ADP_NONE, QK_ADP_NET)
#undef QK_ADP_NET

DWORD CADPNetworkRequestInterface::Send(DWORD code, TADPCall& call, CCommonStream* s1, CCommonStream* s2) {
  if (owner == nullptr) return stNoStream;
  if (NeedsConnection(code) && !(owner->state.load() & asConnected)) return stNoStream;
  call.receiver = code == adp_clOpen ? owner->Handle() : receiver;
  return SendCall(*this, code, call, s1, s2);
}

DWORD CADPNetworkCallbackInterface::Send(DWORD code, TADPCall& call, CCommonStream* s1, CCommonStream* s2) {
  if (owner == nullptr) return stNoStream;
  call.receiver = receiver;
  return SendCall(*this, code, call, s1, s2);
}

// --- Handler ------------------------------------------------------------------------------------------
CADPHandler::~CADPHandler() { Done(false); }

void CADPHandler::Init(bool clientSide, TADPFlags kind, CADPRequestInterface* req, CADPCallbackInterface* cb) {
  flags |= clientSide ? ffClientSide : ffServerSide;
  state |= 1u << kind;
  SetRequestInterface(req);
  SetCallbackInterface(cb);
}
void CADPHandler::SetRequestInterface(CADPRequestInterface* req) {
  request = req;
  if (req != nullptr) req->SetOwningHandler(this);
}
void CADPHandler::SetCallbackInterface(CADPCallbackInterface* cb) {
  callback = cb;
  if (cb != nullptr) cb->SetOwningHandler(this);
}
TTextForm CADPHandler::TextForm() const {
  return stream != nullptr ? stream->TextForm() : TTextForm{false, kSystemCodePage};
}

#define QK_ADP_OPERATION(c, n)                                                \
  DWORD CADPHandler::n(TADPCall& call, CCommonStream* s1, CCommonStream* s2) { \
    call.code = c;                                                            \
    return Perform(call, s1, s2);                                             \
  }
QK_ADP_MESSAGES(QK_ADP_OPERATION, QK_ADP_OPERATION)
#undef QK_ADP_OPERATION

#define QK_ADP_LOCAL(c, n) \
  DWORD CADPHandler::r##n(TADPCall& call, CCommonStream*, CCommonStream*) { return DefaultResult(call); }
QK_ADP_MESSAGES(QK_ADP_LOCAL, QK_ADP_LOCAL)
#undef QK_ADP_LOCAL

DWORD CADPHandler::Route(TADPCall& call, CCommonStream* s1, CCommonStream* s2) {
  switch (call.code) {
#define QK_ADP_CL(c, n) \
  case c: return request != nullptr ? request->n(call, s1, s2) : r##n(call, s1, s2);
#define QK_ADP_CB(c, n) \
  case c: return callback != nullptr ? callback->n(call, s1, s2) : r##n(call, s1, s2);
    QK_ADP_MESSAGES(QK_ADP_CL, QK_ADP_CB)
#undef QK_ADP_CL
#undef QK_ADP_CB
    default: return stNotImplemented;
  }
}

DWORD CADPHandler::Perform(TADPCall& call, CCommonStream* s1, CCommonStream* s2) {
  const bool rearm = (state.load() & aoRearmNotify) != 0;
  switch (call.code) {
    case adp_cbOpened: {
      // words: refusal, options, server handle, open word.
      state |= asOpened | (call.words[1] & asOptions);
      peerHandle = call.words[2];
      openWord = call.words[3];
      const DWORD r = rcbOpened(call, s1, s2);
      if (r != 0) return r;
      return callback != nullptr ? callback->cbOpened(call, s1, s2) : 0;
    }
    case adp_clConnect:
    case adp_clStartConnectElements:
    case adp_clStartConnectAttributes:
      if (state.load() & asConnected) return stAlreadyConnected;
      if (openWord.load() == 0) return stNotOpened;
      if (call.code != adp_clStartConnectAttributes) {
        state |= call.words[0] & asOptions;
        call.words[0] = state.load();
      }
      return Route(call, s1, s2);
    case adp_cbConnected: {
      if (call.words[0] == 0 && call.words[1] == kConnectedState) state |= asConnected;
      return Route(call, s1, s2);
    }
    case adp_cbDataChanged:
      state.fetch_or(asDataChanged);
      state.fetch_and(~asNotifyRequested);
      break;
    case adp_clUpdateRequestNotify: state |= asNotifyRequested; break;
    case adp_clCheckUpdates:
      state.fetch_and(~asDataChanged);
      state.fetch_or(asReadingChanges | (rearm ? asNotifyRequested : 0));
      break;
    case adp_clStartCheckUpdatesOfElements: 
      state.fetch_and(~asDataChanged);
      state.fetch_or(asChoosingElements);
      break;
    case adp_clCheckUpdatesOfElementsDone:
      state.fetch_and(~asChoosingElements);
      state.fetch_or(asReadingChanges | (rearm ? asNotifyRequested : 0));
      break;
    case adp_cbStartUpdatingChangedData:
      state.fetch_and(~asReadingChanges);
      state.fetch_or(asValuesArriving);
      if (rearm) state.fetch_and(~asNotifyRequested);
      break;
    case adp_cbChangedDataUpdated: state &= ~asValuesArriving; break;
    case adp_cbClosed: {
      if (state.load() & asConnected) {
        TADPCall d = call;
        cbDisconnected(d);
        call.code = adp_cbClosed;
      }
      const DWORD r = Route(call, s1, s2);
      state &= ~asOpened;
      return r;
    }
    case adp_cbDisconnected: {
      const DWORD r = Route(call, s1, s2);
      state &= ~asConnected;
      return r;
    }
    default: break;
  }
  return Route(call, s1, s2);
}

void CADPHandler::TerminateConnection(DWORD, DWORD code, bool) {
  FinishFriendStreamReceiving();
  TADPCall call;
  call.words[0] = code;
  call.flag = 0;
  if (flags & ffClientSide) {
    if (qk_ipc::IfDebugEnabled(kDebugLevel3)) vwthread::DbgOutSA(0, "ADPS FTRM cbClosed");
    cbClosed(call);
  } else {
    if (qk_ipc::IfDebugEnabled(kDebugLevel3)) vwthread::DbgOutSA(0, "ADPS FTRM clClose");
    clClose(call);
  }
}

void CADPHandler::Done(bool flag) {
  // Forgotten at the stream first: once that has taken the friend list's
  // lock, no message is being served, and none will be.
  CADPStreamFriend::Done(flag);
  if (request != nullptr) request->Done();
  if (callback != nullptr) callback->Done();
  request = nullptr;
  callback = nullptr;
}

DWORD CADPHandler::ADPMessageToMethodCall(const std::uint8_t* msg, DWORD length) {
  const DWORD code = GetLE32(msg + kMsgCode);
  if (!IsStreamed(code)) return Dispatch(msg, length, nullptr, nullptr);
  const bool single = IsStreamedSingle(code);
  const DWORD kind1 = GetLE32(msg + (single ? kSingleKind : kFirstKind));
  const DWORD length1 = GetLE32(msg + (single ? kSingleLength : kFirstLength));
  const bool twice = IsStreamedTwiceUserId(code);
  const DWORD kind2 = twice ? GetLE32(msg + kSecondKind) : 0;
  const DWORD length2 = twice ? GetLE32(msg + kSecondLength) : 0;
  if (stream == nullptr) return stNoStream;
  if (flags & ffReceiving1) {
    FinishFriendStreamReceiving();
    std::uint8_t* b1 = stream->SlotBytes(0);
    std::uint8_t* b2 = stream->SlotBytes(1);
    PutLE32(b1, kind1);
    PutLE32(b1 + 4, length1);
    PutLE32(b2, kind2);
    PutLE32(b2 + 4, length2);
    CCommonStream v1(b1, length1), v2(b2, length2);
    return Dispatch(msg, length, &v1, &v2);
  }
  if (flags & ffReceiving0) {
    FinishFriendStreamReceiving();
    if (twice && length2 != 0) {
      if (CheckADPStream(code, 1, kind2, length2) != 0) return stProtocolError;
      return PrepareFriendStreamReceiving(msg, length, 1, length2);
    }
    std::uint8_t* b1 = stream->SlotBytes(0);
    PutLE32(b1, kind1);
    PutLE32(b1 + 4, length1);
    CCommonStream v1(b1, length1);
    return Dispatch(msg, length, &v1, nullptr);
  }
  if (CheckADPStream(code, 0, kind1, length1) != 0) return stProtocolError;
  // The second stream is checked now too: nothing is received for a
  // message that cannot be completed.
  if (IsStreamedTwiceUserId(code) && length2 != 0 && CheckADPStream(code, 1, kind2, length2) != 0) {
    return stProtocolError;
  }
  return PrepareFriendStreamReceiving(msg, length, 0, length1);
}

DWORD CADPHandler::Dispatch(const std::uint8_t* msg, DWORD length, CCommonStream* s1, CCommonStream* s2) {
  TADPCall call;
  ParseADPMessage(msg, length, call);
  if (call.code < adp_clOpen || call.code > kADPLastCode) return 0;
  // A close from the peer is final.
  if (call.code == adp_clClose) call.flag = 1;
  switch (call.code) {
#define QK_ADP_CALL(c, n) \
  case c: n(call, s1, s2); break;
    QK_ADP_MESSAGES(QK_ADP_CALL, QK_ADP_CALL)
#undef QK_ADP_CALL
    default: break;
  }
  return 0;
}

}  // namespace qk_clnt
