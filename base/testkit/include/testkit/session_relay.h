// A relay of the loopback that records the sessions it carries, and the
// replay of a recorded client's side: what someone who taps the wire of a
// login can keep and send again.
//
//   testkit::CRecordingRelay relay;
//   relay.Start("127.0.0.2", "127.0.0.1", "127.0.0.3", {adminPort, dataPort});
//   ... a client names 127.0.0.2 as its server ...
//   const auto sessions = relay.Sessions();
//   testkit::TReplay r = testkit::ReplayClient(sessions[0], "127.0.0.4", sessions[0].ClientPort,
//                                              "127.0.0.1", dataPort);
//
// The relay listens on one address at the given ports and hands each
// connection to the same port of the target address, from a third address
// and from the port the client itself connected from, so that both ends
// see the same two port numbers (a peer that keys its stream by the ports
// reads the relayed stream as the direct one). It keeps each session's
// bytes in the order they crossed, as turns: each turn is what one side
// sent before the other answered.
//
// A relay can also do one thing wrong on purpose (Tamper): on a site
// key's link (a session whose side opens with "QKLINK") it forwards that
// side's records whole, and the next record that side sends once a fault
// is armed (on whichever session) gets it: a bit of its body flipped, the
// record sent twice, dropped, or replaced by the last record the same side
// sent on another session (spliced). Someone in the wire without the key
// can do each of these.
//
// A replay connects to the target from an address of its own (from the
// given port, 0: any) and sends the recorded client's turns in order, each
// once the target has sent as many bytes as it had sent before that turn
// in the recording (as the recorded client waited for its answers); once
// the target falls behind (it has sent nothing for the quiet time), the
// turns left go without waiting. Then it reads until the target has been
// quiet again, or has closed, and keeps what it received.
//
// Ownership: the caller owns the relay; Stop (or the destructor) closes
// every socket and joins every thread. Its sockets are not inherited by the
// programs the test starts. Threads: one accepting thread and one for each
// relayed connection; Sessions is for any thread. Errors: Start answers
// false, with errno's text in Error(), when a port cannot be listened on;
// a connection whose far end cannot be reached is closed at once; a replay
// that cannot connect answers Connected false.
#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testkit {

struct TSessionTurn {
  bool FromClient = false;
  std::vector<std::uint8_t> Bytes;
};

struct TRecordedSession {
  unsigned Port = 0;        // the relayed port (the server's)
  unsigned ClientPort = 0;  // the port the client connected from
  std::vector<TSessionTurn> Turns;
  // All that one side sent, in order.
  std::vector<std::uint8_t> ClientBytes() const;
  std::vector<std::uint8_t> ServerBytes() const;
};

// What Tamper does to one record.
enum class TTamper { kFlipBit, kRepeat, kDrop, kSplice };

class CRecordingRelay {
 public:
  CRecordingRelay();
  ~CRecordingRelay();
  CRecordingRelay(const CRecordingRelay&) = delete;
  CRecordingRelay& operator=(const CRecordingRelay&) = delete;

  // Dotted IPv4 addresses: where it listens, where it hands the
  // connections, and the address it connects from.
  bool Start(const std::string& listenAddress, const std::string& targetAddress, const std::string& fromAddress,
             const std::vector<unsigned>& ports);
  void Stop();
  std::string Error() const;
  // The sessions so far (those under way as far as they got), in the order
  // they were accepted.
  std::vector<TRecordedSession> Sessions() const;
  // Arms one fault for the next record the client's side (fromClient) or
  // the server's sends on a link of the relayed port (0: any); a splice
  // waits for a record of another session to take. Tampered counts the
  // faults done.
  void Tamper(TTamper what, bool fromClient, unsigned port = 0);
  int Tampered() const;

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

struct TReplay {
  bool Connected = false;
  std::vector<std::uint8_t> Received;
};

// quiet: how long the target may send nothing before it counts as behind
// (at the test kit's time scale).
TReplay ReplayClient(const TRecordedSession& session, const std::string& fromAddress, unsigned fromPort,
                     const std::string& targetAddress, unsigned targetPort,
                     std::chrono::milliseconds quiet = std::chrono::milliseconds(1500));

// What the tests' relays share: the IPv4 address of a dotted text and a
// port (false for a text that is none), and a send of every byte (false
// when the connection fails first).
bool ToSocketAddress(const std::string& dotted, unsigned port, sockaddr_in& address);
bool SendAllBytes(int fd, const std::uint8_t* bytes, std::size_t count);

}  // namespace testkit
