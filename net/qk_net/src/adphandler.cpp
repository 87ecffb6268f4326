// The protocol handler: forwarding to the interfaces, the state word, the
// decoding of received messages with their streams into typed operations,
// and the network interfaces that encode operations as messages.
#include "qk_net/adphandler.h"

#include <cstring>
#include <tuple>

#include "ipclink/auth.h"
#include "ipclink/dbgout.h"
#include "ipclink/frame.h"
#include "qk_ipc/module.h"
#include "qk_ipc/streams.h"
#include "w32/winsock.h"

namespace qk_clnt {

using namespace qk_adp;
using vnet::GetLE32;
using vnet::PutLE32;

namespace {

constexpr DWORD kDebugLevel3 = 3;
// Debug lines of a handler whose connection ends.
constexpr char kClosedLine[] = "ADPS FTRM cbClosed";
constexpr char kCloseLine[] = "ADPS FTRM clClose";
// cbOpened's words in the call record: refusal, options, handle, open word.
constexpr DWORD kOpenedRefusalWord = 0, kOpenedOptionsWord = 1, kOpenedHandleWord = 2, kOpenedOpenWord = 3;
// A hint's words: kind, then (in the operation) the count.
constexpr DWORD kHintKindWord = 0, kHintCountWord = 1;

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
template <DWORD code, class... A>
DWORD RDefault(const A&... args) {
  Unused(args...);
  if constexpr (code == adp_cbOpened || code == adp_cbStartQueryElementsResponse ||
                code == adp_cbQueryElementsResponse || code == adp_cbDataChanged ||
                code == adp_cbStartUpdatingChangedData || code == adp_cbUpdateChangedData ||
                code == adp_cbStartConfirmWrittenData || code == adp_cbConfirmWrittenData ||
                code == adp_cbDisconnected) {
    return 0;
  } else if constexpr (code == adp_cbQueryElementsResponseDone || code == adp_cbChangedDataUpdated ||
                       code == adp_cbWrittenDataConfirmed || code == adp_cbClosed) {
    // The result argument (the reason word of cbClosed): the last.
    return static_cast<DWORD>(std::get<sizeof...(A) - 1>(std::forward_as_tuple(args...)));
  } else if constexpr (code == adp_cbConnected) {
    return static_cast<DWORD>(std::get<0>(std::forward_as_tuple(args...)));
  } else {
    return stNotImplemented;
  }
}

// Calls a handler operation with the arguments of a received message.
template <class... A>
void Invoke(CADPHandler& h, DWORD (CADPHandler::*fn)(A...), TADPUnpacker& u) {
  // Braced: the arguments are taken in order.
  std::tuple<A...> args{u.Get<A>()...};
  std::apply([&](auto&... a) { (h.*fn)(a...); }, args);
}

// Up to 63 units of a dynamic wide string.
void CopyName(const vdstr::TDStringW* from, qk_adp::TWStr63& to) {
  std::memset(to, 0, sizeof to);
  if (from == nullptr) return;
  const DWORD n = from->length < qk_adp::kNameUnits - 1 ? from->length : qk_adp::kNameUnits - 1;
  std::memcpy(to, from->Chars(), n * sizeof(char16_t));
}

}  // namespace

// --- Call records ---------------------------------------------------------------------------------
TADPPacker::TADPPacker(DWORD code, TADPCall& call, CCommonStream* (&streams)[2])
    : code_(code), call_(call), streams_(streams) {
  call_.code = code;
}
void TADPPacker::Put(const qk_adp::TWStr63& name) {
  // Up to the zero unit, at most 63 units.
  char16_t* to = call_.names[n_++];
  for (DWORD k = 0; k + 1 < qk_adp::kNameUnits && name[k] != 0; ++k) to[k] = name[k];
}
void TADPPacker::Put(const TAttributeSet& set) { std::memcpy(call_.set, set.bits, kSetBytes); }
void TADPPacker::PutStream(CCommonStream* stream) {
  if (s_ < 2) streams_[s_] = stream;
  if (stream != nullptr && s_ < 2) {
    call_.streamKind[s_] = stream->Kind();
    call_.streamLength[s_] = stream->Length();
  }
  ++s_;
}
void TADPPacker::Finish() {
  if (code_ == adp_cbOpened) {
    // (handle, open word, options) in the message's order.
    const DWORD handle = call_.words[0], open = call_.words[1], options = call_.words[2];
    call_.words[kOpenedRefusalWord] = 0;
    call_.words[kOpenedOptionsWord] = options;
    call_.words[kOpenedHandleWord] = handle;
    call_.words[kOpenedOpenWord] = open;
  } else if (HasVariablePart(code_)) {
    call_.count = call_.words[kHintCountWord];
    call_.words[kHintCountWord] = 0;
  }
}

TADPReceivedStreams::TADPReceivedStreams(std::uint8_t* first, DWORD firstLength, std::uint8_t* second,
                                         DWORD secondLength)
    : bytes_{first, second}, length_{firstLength, secondLength} {}

TADPUnpacker::TADPUnpacker(const TADPCall& call, TADPReceivedStreams& streams) : call_(call), streams_(streams) {
  std::memcpy(set_.bits, call.set, kSetBytes);
  if (call.code == adp_cbOpened) {
    call_.words[0] = call.words[kOpenedHandleWord];
    call_.words[1] = call.words[kOpenedOpenWord];
    call_.words[2] = call.words[kOpenedOptionsWord];
  } else if (HasVariablePart(call.code)) {
    call_.words[kHintCountWord] = call.count;
  } else if (call.code == adp_clClose) {
    // A close from the peer is final and releases nothing here.
    call_.flag = 1;
    call_.release = false;
  } else if (call.code == adp_cbClosed) {
    call_.release = false;
  }
}

// --- Interfaces ----------------------------------------------------------------------------------
// The handler's requests come from the application's threads as well as
// the connection's: each send holds the stream it goes to, which its end
// waits for.
DWORD CADPInterface::ADPSend(const std::uint8_t* msg, bool push) {
  if (owner == nullptr) return stNoStream;
  CHeldStream s(owner->stream);
  if (!s) return stNoStream;
  return s->ADPSend(msg, 0, push);
}
DWORD CADPInterface::ADPSendSingleStream(std::uint8_t* msg, CCommonStream* s, DWORD place, bool push) {
  if (owner == nullptr) return stNoStream;
  CHeldStream to(owner->stream);
  if (!to) return stNoStream;
  if (place == 0) place = kSingleKind;
  PutLE32(msg + place, s->Kind());
  PutLE32(msg + place + 4, s->Length());
  return to->ADPSendStreams(msg, s, nullptr, push);
}
DWORD CADPInterface::ADPSendUserIdStreams(std::uint8_t* msg, CCommonStream* first, CCommonStream* second,
                                          bool push) {
  if (owner == nullptr) return stNoStream;
  CHeldStream to(owner->stream);
  if (!to) return stNoStream;
  PutLE32(msg + kFirstKind, first->Kind());
  PutLE32(msg + kFirstLength, first->Length());
  PutLE32(msg + kSecondKind, second != nullptr ? second->Kind() : 0);
  PutLE32(msg + kSecondLength, second != nullptr ? second->Length() : 0);
  return to->ADPSendStreams(msg, first, second, push);
}

DWORD CADPInterface::SendCall(DWORD code, TADPCall& call, CCommonStream* s1, CCommonStream* s2) {
  CADPHandler* h = owner;
  if (h == nullptr || h->stream == nullptr) return stNoStream;
  call.code = code;
  if (IsStreamed(code) && s1 == nullptr) return stProtocolError;
  // Built on this call's own stack: a handler's requests come from more
  // than one thread (a step's writes from the kernel's, a read asked by a
  // change notice from the connection's), and the stream queues each whole
  // under its lock.
  std::uint8_t msg[kMessageArea] = {};
  if (BuildADPMessage(call, msg, kMessageArea) == 0) return stProtocolError;
  if (!IsStreamed(code)) return ADPSend(msg, true);
  const bool push = PushesStreams(code);
  if (IsStreamedSingle(code)) return ADPSendSingleStream(msg, s1, kSingleKind, push);
  return ADPSendUserIdStreams(msg, s1, IsStreamedTwiceUserId(code) ? s2 : nullptr, push);
}

DWORD CADPRequestInterface::clCheckUser(const qk_adp::TWStr63&, const qk_adp::TWStr63&) { return stNotImplemented; }
DWORD CADPCallbackInterface::cbAuthorize(DWORD, DWORD) { return stNotImplemented; }

// The base interfaces serve nothing; the network ones send the message.
#define QK_ADP_BASE(cls, c, n, params, args) \
  DWORD cls::n params {                      \
    Unused args;                             \
    return stNotImplemented;                 \
  }
#define QK_ADP_NET(cls, c, n, params, args)         \
  DWORD cls::n params {                             \
    TADPCall call;                                  \
    CCommonStream* streams[2] = {nullptr, nullptr}; \
    TADPPacker(c, call, streams) args;              \
    return Send(c, call, streams[0], streams[1]);   \
  }
#define QK_ADP_REQUEST_BASE(c, n, form, params, args) QK_ADP_BASE(CADPRequestInterface, c, n, params, args)
#define QK_ADP_CALLBACK_BASE(c, n, form, params, args) QK_ADP_BASE(CADPCallbackInterface, c, n, params, args)
#define QK_ADP_REQUEST_NET(c, n, form, params, args) QK_ADP_NET(CADPNetworkRequestInterface, c, n, params, args)
#define QK_ADP_CALLBACK_NET(c, n, form, params, args) QK_ADP_NET(CADPNetworkCallbackInterface, c, n, params, args)
#define QK_ADP_NONE(c, n, form, params, args)
QK_ADP_MESSAGES(QK_ADP_REQUEST_BASE, QK_ADP_CALLBACK_BASE)
QK_ADP_MESSAGES(QK_ADP_REQUEST_NET, QK_ADP_NONE)
QK_ADP_MESSAGES(QK_ADP_NONE, QK_ADP_CALLBACK_NET)
#undef QK_ADP_BASE
#undef QK_ADP_NET
#undef QK_ADP_REQUEST_BASE
#undef QK_ADP_CALLBACK_BASE
#undef QK_ADP_REQUEST_NET
#undef QK_ADP_CALLBACK_NET
#undef QK_ADP_NONE

DWORD CADPNetworkRequestInterface::Send(DWORD code, TADPCall& call, CCommonStream* s1, CCommonStream* s2) {
  if (owner == nullptr) return stNoStream;
  if (NeedsConnection(code) && !(owner->state.load() & asConnected)) return stNoStream;
  call.receiver = code == adp_clOpen ? owner->Handle() : receiver;
  return SendCall(code, call, s1, s2);
}

DWORD CADPNetworkCallbackInterface::Send(DWORD code, TADPCall& call, CCommonStream* s1, CCommonStream* s2) {
  if (owner == nullptr) return stNoStream;
  call.receiver = receiver;
  if (code != adp_cbClosed) return SendCall(code, call, s1, s2);
  // The close goes out, then this handler lets go of its stream (which may
  // end it: the stream is held only while it is read here).
  vnet::CConnectionCreator* creator = nullptr;
  DWORD address = 0, port = 0;
  {
    CHeldStream s(owner->stream);
    if (!s) return stNoStream;
    s->Enter();
    creator = s->manager;
    address = s->remoteAddress.sin_addr.s_addr;
    port = w32::ntohs(s->remoteAddress.sin_port);
    s->Leave();
  }
  const DWORD r = SendCall(code, call, s1, s2);
  if (auto* m = dynamic_cast<qk_ipc::CStreamManager*>(creator)) {
    // Once through the table's lock: a stream being handed out settles first.
    m->Enter();
    m->Leave();
    m->ReleaseStream(owner->Handle(), address, port, call.release);
  }
  return r;
}

DWORD CADPNetworkCallbackInterface::cbAuthorize(DWORD item, DWORD context) {
  if (owner == nullptr) return stNoStream;
  CHeldStream s(owner->stream);
  if (!s) return stNoStream;
  if (s->PAuthorizer == nullptr) return stNotImplemented;
  vnet::TAuthorizeData data;
  data.connection = s.get();
  data.scope = kAuthorizeScope;
  data.item = item;
  data.context = context;
  s->PAuthorizer->srvAuthorizeInternal(data);
  return 0;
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

// --- Text ----------------------------------------------------------------------------------------------
TTextForm CADPHandler::TextForm() const {
  const CADPStream* s = stream.load();
  return s != nullptr ? s->TextForm() : TTextForm{false, kSystemCodePage};
}
bool CADPHandler::HToNInfo(DWORD& charSize) const {
  if (const CADPStream* s = stream.load(); s != nullptr) return s->HToNInfo(charSize);
  charSize = 1;
  return false;
}
bool CADPHandler::NToHInfo(DWORD& charSize) const {
  if (const CADPStream* s = stream.load(); s != nullptr) return s->NToHInfo(charSize);
  charSize = 1;
  return false;
}
bool CADPHandler::HToN(const char* text, DWORD count, const void*& wire, DWORD& wireCount, DWORD& bytes,
                       DWORD& kind, char* buffer, DWORD capacity) const {
  if (const CADPStream* s = stream.load(); s != nullptr) return s->HToN(text, count, wire, wireCount, bytes, kind);
  kind = wvAnsiText;
  if (buffer != nullptr) {
    const DWORD n = count < capacity ? count : capacity;
    std::memcpy(buffer, text, n);
    wire = buffer;
    count = n;
  } else {
    wire = text;
  }
  wireCount = count;
  bytes = count;
  return false;
}
bool CADPHandler::NToH(const void* wire, DWORD count, const char*& text, DWORD& textCount, DWORD& bytes,
                       char* buffer, DWORD capacity) const {
  if (const CADPStream* s = stream.load(); s != nullptr) return s->NToH(wire, count, text, textCount, bytes);
  if (buffer != nullptr) {
    const DWORD n = count < capacity ? count : capacity;
    std::memcpy(buffer, wire, n);
    text = buffer;
    count = n;
  } else {
    text = static_cast<const char*>(wire);
  }
  textCount = count;
  bytes = count;
  return false;
}

// --- Operations ----------------------------------------------------------------------------------------
void CADPHandler::BeforeForwarding(DWORD code) {
  const bool rearm = (state.load() & aoRearmNotify) != 0;
  switch (code) {
    case adp_cbDataChanged:
      state.fetch_or(asDataChanged);
      state.fetch_and(~asNotifyRequested);
      break;
    case adp_clUpdateRequestNotify: state.fetch_or(asNotifyRequested); break;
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
    case adp_cbChangedDataUpdated: state.fetch_and(~asValuesArriving); break;
    default: break;
  }
}

#define QK_ADP_PUBLIC_CL_G(c, n, params, args)                 \
  DWORD CADPHandler::n params {                                \
    BeforeForwarding(c);                                       \
    return request != nullptr ? request->n args : r##n args;   \
  }
#define QK_ADP_PUBLIC_CB_G(c, n, params, args)                 \
  DWORD CADPHandler::n params {                                \
    BeforeForwarding(c);                                       \
    return callback != nullptr ? callback->n args : r##n args; \
  }
#define QK_ADP_PUBLIC_CL_S(c, n, params, args)
#define QK_ADP_PUBLIC_CB_S(c, n, params, args)
#define QK_ADP_PUBLIC_CL(c, n, form, params, args) QK_ADP_PUBLIC_CL_##form(c, n, params, args)
#define QK_ADP_PUBLIC_CB(c, n, form, params, args) QK_ADP_PUBLIC_CB_##form(c, n, params, args)
QK_ADP_MESSAGES(QK_ADP_PUBLIC_CL, QK_ADP_PUBLIC_CB)
#undef QK_ADP_PUBLIC_CL_G
#undef QK_ADP_PUBLIC_CB_G
#undef QK_ADP_PUBLIC_CL_S
#undef QK_ADP_PUBLIC_CB_S
#undef QK_ADP_PUBLIC_CL
#undef QK_ADP_PUBLIC_CB

DWORD CADPHandler::cbOpened(DWORD handle, DWORD open, DWORD options) {
  state.fetch_or(asOpened | (options & asOptions));
  peerHandle = handle;
  openWord = open;
  const DWORD r = rcbOpened(handle, open, options);
  if (r != 0) return r;
  return callback != nullptr ? callback->cbOpened(peerHandle, openWord, options) : 0;
}

DWORD CADPHandler::ConnectRefusal() const {
  if (state.load() & asConnected) return stAlreadyConnected;
  if (openWord.load() == 0) return stNotOpened;
  return 0;
}

DWORD CADPHandler::clConnect(DWORD options) {
  if (const DWORD r = ConnectRefusal()) return r;
  // The whole state word goes on, with the requested options.
  const DWORD word = state.fetch_or(options & asOptions) | (options & asOptions);
  return request != nullptr ? request->clConnect(word) : rclConnect(word);
}
DWORD CADPHandler::clStartConnectElements(DWORD options) {
  if (const DWORD r = ConnectRefusal()) return r;
  const DWORD word = state.fetch_or(options & asOptions) | (options & asOptions);
  return request != nullptr ? request->clStartConnectElements(word) : rclStartConnectElements(word);
}
DWORD CADPHandler::clStartConnectAttributes(const TAttributeSet& attributes) {
  if (const DWORD r = ConnectRefusal()) return r;
  return request != nullptr ? request->clStartConnectAttributes(attributes) : rclStartConnectAttributes(attributes);
}

DWORD CADPHandler::cbConnected(DWORD result, DWORD connectionState) {
  if (result == 0 && connectionState == kConnectedState) state.fetch_or(asConnected);
  return callback != nullptr ? callback->cbConnected(result, connectionState) : rcbConnected(result, connectionState);
}

DWORD CADPHandler::cbClosed(BYTE flag, bool release, DWORD reason) {
  if (state.load() & asConnected) cbDisconnected(flag, reason);
  const DWORD r = callback != nullptr ? callback->cbClosed(flag, release, reason) : rcbClosed(flag, release, reason);
  state.fetch_and(~asOpened);
  return r;
}

DWORD CADPHandler::cbDisconnected(BYTE flag, DWORD reason) {
  const DWORD r = callback != nullptr ? callback->cbDisconnected(flag, reason) : rcbDisconnected(flag, reason);
  state.fetch_and(~asConnected);
  return r;
}

DWORD CADPHandler::clOpen2(DWORD kind, const vdstr::TDStringW* owner, const vdstr::TDStringW* name) {
  qk_adp::TWStr63 o, n;
  CopyName(owner, o);
  CopyName(name, n);
  return clOpen(kind, o, n);
}

DWORD CADPHandler::clCheckUser(const qk_adp::TWStr63& user, const qk_adp::TWStr63& password) {
  return request != nullptr ? request->clCheckUser(user, password) : rclCheckUser(user, password);
}
DWORD CADPHandler::cbAuthorize(DWORD item, DWORD context) {
  return callback != nullptr ? callback->cbAuthorize(item, context) : rcbAuthorize(item, context);
}
DWORD CADPHandler::rclCheckUser(const qk_adp::TWStr63&, const qk_adp::TWStr63&) { return stNotImplemented; }
DWORD CADPHandler::rcbAuthorize(DWORD, DWORD) { return stNotImplemented; }

#define QK_ADP_LOCAL(c, n, form, params, args) \
  DWORD CADPHandler::r##n params { return RDefault<c> args; }
QK_ADP_MESSAGES(QK_ADP_LOCAL, QK_ADP_LOCAL)
#undef QK_ADP_LOCAL

void CADPHandler::TerminateConnection(DWORD, DWORD code, bool) {
  FinishFriendStreamReceiving();
  if (flags & ffClientSide) {
    if (qk_ipc::IfDebugEnabled(kDebugLevel3))
      vwthread::DbgOutSA(sizeof kClosedLine - 1, kClosedLine);
    cbClosed(0, true, code);
  } else {
    if (qk_ipc::IfDebugEnabled(kDebugLevel3)) vwthread::DbgOutSA(sizeof kCloseLine - 1, kCloseLine);
    clClose(0, true, code);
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

// --- Decoding ----------------------------------------------------------------------------------------------
DWORD CADPHandler::ADPMessageToMethodCall(const std::uint8_t* msg, DWORD length) {
  const DWORD code = GetLE32(msg + kMsgCode);
  if (!IsStreamed(code)) return Dispatch(msg, length, nullptr, 0, nullptr, 0);
  const bool single = IsStreamedSingle(code);
  const DWORD kind1 = GetLE32(msg + (single ? kSingleKind : kFirstKind));
  const DWORD length1 = GetLE32(msg + (single ? kSingleLength : kFirstLength));
  const bool twice = IsStreamedTwiceUserId(code);
  const DWORD kind2 = twice ? GetLE32(msg + kSecondKind) : 0;
  const DWORD length2 = twice ? GetLE32(msg + kSecondLength) : 0;
  CADPStream* s = stream.load();
  if (s == nullptr) return stNoStream;
  if (flags & ffReceiving1) {
    FinishFriendStreamReceiving();
    std::uint8_t* b1 = s->SlotBytes(0);
    std::uint8_t* b2 = s->SlotBytes(1);
    PutLE32(b1, kind1);
    PutLE32(b1 + 4, length1);
    PutLE32(b2, kind2);
    PutLE32(b2 + 4, length2);
    return Dispatch(msg, length, b1, length1, b2, length2);
  }
  if (flags & ffReceiving0) {
    FinishFriendStreamReceiving();
    if (twice && length2 != 0) {
      if (CheckADPStream(code, 1, kind2, length2) != 0) return stProtocolError;
      return PrepareFriendStreamReceiving(msg, length, 1, length2);
    }
    std::uint8_t* b1 = s->SlotBytes(0);
    PutLE32(b1, kind1);
    PutLE32(b1 + 4, length1);
    return Dispatch(msg, length, b1, length1, nullptr, 0);
  }
  if (CheckADPStream(code, 0, kind1, length1) != 0) return stProtocolError;
  // The second stream is checked now too: nothing is received for a
  // message that cannot be completed.
  if (twice && length2 != 0 && CheckADPStream(code, 1, kind2, length2) != 0) return stProtocolError;
  return PrepareFriendStreamReceiving(msg, length, 0, length1);
}

DWORD CADPHandler::Dispatch(const std::uint8_t* msg, DWORD length, std::uint8_t* first, DWORD firstLength,
                            std::uint8_t* second, DWORD secondLength) {
  TADPCall call;
  ParseADPMessage(msg, length, call);
  if (call.code < adp_clOpen || call.code > kADPLastCode) return 0;
  TADPReceivedStreams streams(first, firstLength, second, secondLength);
  TADPUnpacker args(call, streams);
  switch (call.code) {
#define QK_ADP_CALL(c, n, ...) \
  case c: Invoke(*this, &CADPHandler::n, args); break;
    QK_ADP_MESSAGES(QK_ADP_CALL, QK_ADP_CALL)
#undef QK_ADP_CALL
    default: break;
  }
  // The operations' own results are not the stream's business.
  return 0;
}

}  // namespace qk_clnt
