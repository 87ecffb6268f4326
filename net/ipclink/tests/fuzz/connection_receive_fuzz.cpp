// Fuzz target: the receive side of the framed connection. The bytes of the
// input arrive, in pieces whose sizes the input chooses, at the frame
// parser to which the socket reader hands what it read, on a connection
// that is client or server, validated or not, ready or not, with a
// receiver that takes everything, takes part, or keeps the data and pauses.
// The parser never takes more than it was given, hands the receiver no
// more user data than arrived, and ends each call; the connection answers
// internal messages through its send path (where the answers are counted
// and released) and ends itself on a bad frame.
#include <cstdint>
#include <vector>

#include "ipclink/buffers.h"
#include "ipclink/connection.h"
#include "ipclink/netstatus.h"
#include "qk_fuzz.h"

namespace {

using vnet::DWORD;

class FuzzConnection : public vnet::CConnection {
 public:
  enum Receiver { kTakeAll, kTakeHalf, kKeep };
  Receiver receiver = kTakeAll;
  std::size_t userBytes = 0;
  std::size_t answers = 0;
  bool terminated = false;

  DWORD DataReceived(const std::uint8_t*, DWORD length, DWORD remainder, DWORD& consumed) override {
    QK_FUZZ_CHECK(length <= remainder || remainder == 0);
    switch (receiver) {
      case kTakeAll: consumed = length; break;
      case kTakeHalf: consumed = length > 1 ? length / 2 : length; break;
      case kKeep: consumed = length / 3; break;
    }
    userBytes += consumed;
    if (receiver == kKeep && consumed < length) return vnet::stReceiverKeeps;
    return consumed == remainder ? vnet::stProcessed : vnet::stNeedMore;
  }
  // Answers go nowhere: they are counted, taken off the send queue and
  // released.
  DWORD LeaveSend(vnet::CIOBuffer* buffer, bool lockHeld, bool) override {
    ++answers;
    QK_FUZZ_CHECK(sendQueue.Locate(buffer));
    sendQueue.Remove();
    vnet::ReleaseBuffer(buffer);
    if (!lockHeld) Leave();
    return 0;
  }
  DWORD TerminateInternal(DWORD, DWORD, bool, bool) override {
    terminated = true;
    return vnet::stTerminated;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t how = data[0];
  std::uint8_t pieces = data[1];
  data += 2;
  size -= 2;

  FuzzConnection c;
  c.options = vnet::coFramed;
  DWORD status = vnet::csConnected;
  if (how & 1) status |= vnet::csServerSide;
  if (how & 2) status |= vnet::csValidated;
  if (how & 4) status |= vnet::csReady;
  c.status.store(status);
  c.receiver = FuzzConnection::Receiver((how >> 3) % 3);

  // What the socket reader holds: bytes read and not yet taken.
  std::vector<std::uint8_t> held;
  std::size_t fed = 0, calls = 0;
  bool stop = false;
  while (!stop && (fed < size || !held.empty())) {
    QK_FUZZ_CHECK(++calls <= 4 * size + 16);
    const std::size_t piece = fed < size ? 1 + (pieces = std::uint8_t(pieces * 33 + 7)) % 97 : 0;
    const std::size_t take = piece < size - fed ? piece : size - fed;
    held.insert(held.end(), data + fed, data + fed + take);
    fed += take;
    DWORD consumed = 0;
    const DWORD r = c.ParseReceivedData(held.data(), DWORD(held.size()), consumed);
    QK_FUZZ_CHECK(consumed <= held.size());
    held.erase(held.begin(), held.begin() + std::ptrdiff_t(consumed));
    QK_FUZZ_CHECK(c.userBytes <= fed);
    if (r == vnet::stReceiverKeeps) {
      // Reception resumes at once, as after the owner's resume.
      c.receiver = FuzzConnection::kTakeAll;
      continue;
    }
    if (r != vnet::stProcessed && r != vnet::stNeedMore) stop = true;
    if (take == 0 && (consumed == 0 || r == vnet::stNeedMore)) stop = true;  // nothing more will come
  }
  QK_FUZZ_CHECK(c.answers <= fed / vnet::kDetectBytes + 1);
  return 0;
}
