// Test helpers of the remote-data protocol: a stream without a socket that
// keeps what it sends and is fed received frames as its connection feeds
// them, and a handler whose own operations record every call.
#pragma once

#include <string>
#include <vector>

#include "ipclink/buffers.h"
#include "ipclink/netstatus.h"
#include "qk_net/adphandler.h"

namespace qk_adp_test {

using qk::BYTE;
using qk::DWORD;
// The stream classes and records that the operations take.
using namespace qk_clnt;
using Bytes = std::vector<std::uint8_t>;

// Sends are kept one entry a Send call; a receive error ends the stream
// through the connection's own error path, and its end reaches the friends
// as the stream manager passes it on.
class CaptureStream : public qk_adp::CADPStream {
 public:
  std::vector<Bytes> sent;
  bool ended = false;
  DWORD endError = 0;

  CaptureStream() {
    options = 0;  // unframed, no cipher: Send queues exactly the bytes given
    status.store(vnet::csConnected | vnet::csReady);
  }
  DWORD LeaveSend(vnet::CIOBuffer* buffer, bool lockHeld, bool) override {
    std::uint8_t* p = nullptr;
    DWORD n = 0;
    sent.push_back(buffer->Get(p, n) ? Bytes(p, p + n) : Bytes());
    if (sendQueue.Locate(buffer)) sendQueue.Remove();
    vnet::ReleaseBuffer(buffer);
    if (!lockHeld) Leave();
    return 0;
  }
  DWORD TerminateInternal(DWORD reason, DWORD error, bool afterError, bool) override {
    ended = true;
    endError = error;
    FriendNotifyTerminateConnection(reason, error, afterError);
    return vnet::stTerminated;
  }
  // One whole frame, as the connection hands it over; an error ends the
  // stream as the connection's receive path does.
  DWORD Feed(const Bytes& frame) {
    DWORD consumed = 0;
    const DWORD n = static_cast<DWORD>(frame.size());
    const DWORD r = DataReceived(frame.data(), n, n, consumed);
    if (vnet::IsError(r)) HandleFlowError(vnet::foReceive, r);
    return r;
  }
};

struct Recorded {
  std::string name;
  qk_adp::TADPCall call;
  Bytes first, second;  // the streams handed over, header included
  bool hasFirst = false, hasSecond = false;
};

// Serves every operation itself and records it.
class RecordingHandler : public qk_clnt::CADPHandler {
 public:
  std::vector<Recorded> calls;
  int terminations = 0;

  void TerminateConnection(DWORD operation, DWORD code, bool afterError) override {
    ++terminations;
    qk_clnt::CADPHandler::TerminateConnection(operation, code, afterError);
  }

// Each operation is recorded as the call record of its message.
#define QK_ADP_RECORD(c, n, form, params, args)                   \
  DWORD r##n params override {                                    \
    qk_adp::TADPCall call;                                        \
    qk_clnt::CCommonStream* streams[2] = {nullptr, nullptr};      \
    qk_clnt::TADPPacker(c, call, streams) args;                   \
    Record(#n, call, streams[0], streams[1]);                     \
    return qk_clnt::CADPHandler::r##n args;                       \
  }
  QK_ADP_MESSAGES(QK_ADP_RECORD, QK_ADP_RECORD)
#undef QK_ADP_RECORD

 private:
  void Record(const char* name, const qk_adp::TADPCall& call, qk_clnt::CCommonStream* s1,
              qk_clnt::CCommonStream* s2) {
    Recorded r{name, call, {}, {}, s1 != nullptr, s2 != nullptr};
    if (s1) r.first.assign(s1->Bytes(), s1->Bytes() + s1->Length());
    if (s2) r.second.assign(s2->Bytes(), s2->Bytes() + s2->Length());
    calls.push_back(std::move(r));
  }
};

inline void Put32(Bytes& b, std::size_t at, DWORD v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline DWORD Get32(const Bytes& b, std::size_t at) {
  DWORD v = 0;
  for (int i = 0; i < 4; ++i) v |= DWORD{b[at + i]} << (8 * i);
  return v;
}

}  // namespace qk_adp_test
