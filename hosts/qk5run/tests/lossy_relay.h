// A slow and lossy link for tests across processes: a TCP relay of the
// loopback that listens on one address at the given ports and hands each
// connection to the same port of another address, delaying what it carries
// as a long link with losses does.
//
// What a loss does to a TCP stream: the stream never loses or reorders a
// byte, but a lost segment is sent again only after the sender's
// retransmission time-out, and every byte behind it waits for it (the
// receiver hands bytes over in order). The relay cuts what it reads into
// segments of at most one segment size; each goes over after the one-way
// delay with its jitter, and with the loss rate it is lost, once or again,
// and goes over only after the retransmission time-out, doubled at each
// further loss (as TCP's back-off does). No segment overtakes an earlier
// one, so a lost one stalls the direction behind it. The draws are seeded,
// so a run can be repeated.
//
// A held relay stands for a link cut without a word (every packet
// dropped, no end and no reset): it reads, sends, accepts and ends
// nothing, so the bytes wait in the sockets, senders' writes fill their
// buffers and new connections wait unaccepted; mended, everything held
// goes on in order.
//
// A resetting relay stands for a server that fails while a client opens
// it: the connection ends with a reset at a given turn of the client's.
// Reset at once, it stands for a link whose state is flushed (a
// firewall's or a NAT's): every connection it carries then ends with a
// reset both ways, whatever it held on its way, and new ones are taken as
// before.
//
// Ownership: the caller owns the relay; Stop (or the destructor) closes
// every socket and joins every thread. Its sockets are not inherited by
// the programs the test starts (a child holding the relay's listening
// socket would keep its port taken and its connections open). Threads: one accepting thread and
// two for each relayed connection (one each way); the public operations
// are for the owner's thread, Hold, Mend and ResetAll for any. Errors: Start answers false (with errno's
// text in Error()) when a port cannot be listened on; a connection whose
// far end cannot be reached is closed at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qk5run_test {

// The link the relay stands for. Times in ms.
struct TLinkModel {
  int OneWayMs = 100;        // each direction's delay ...
  int JitterMs = 25;         // ... give or take this (evenly drawn)
  double LossRate = 0.05;    // the share of segments lost
  int RetransmitMs = 400;    // the first retransmission time-out
  int SegmentBytes = 1460;   // the largest segment
  std::uint32_t Seed = 304;  // the draws' seed
  // A server that fails: on each of the first ResetConnections
  // connections, the client's ResetAtClientTurn'th turn (what it sends
  // between two answers of the server) is not carried, and the connection
  // ends with a reset both ways (0: none).
  int ResetAtClientTurn = 0;
  int ResetConnections = 0;
};

class CLossyRelay {
 public:
  CLossyRelay();
  ~CLossyRelay();
  CLossyRelay(const CLossyRelay&) = delete;
  CLossyRelay& operator=(const CLossyRelay&) = delete;

  // Listens on listenAddress at each port, relaying to targetAddress at
  // the same port (dotted IPv4 addresses).
  bool Start(const std::string& listenAddress, const std::string& targetAddress, const std::vector<int>& ports,
             const TLinkModel& model);
  void Stop();
  std::string Error() const;
  // Segments relayed and segments lost (each loss of a retransmission
  // counts again), both directions of every connection together.
  std::uint64_t Segments() const;
  std::uint64_t Losses() const;
  // Connections ended with a reset.
  std::uint64_t Resets() const;
  // Connections relayed at the port so far.
  std::uint64_t Connections(int port) const;
  // Holds every byte and connection where it is until Mend (any thread).
  void Hold();
  void Mend();
  // Resets every connection it carries now (any thread): each connection's
  // pumps reset it within their wait of a stop check, counted in Resets.
  void ResetAll();

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

}  // namespace qk5run_test
