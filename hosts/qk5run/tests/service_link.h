// The link between the administration services of two simulated machines,
// for tests that cut it: each end listens on one machine's loopback address
// at a port of the link's own and carries what comes there to the service's
// port on that address, from the other machine's address, so that each
// service sees its peer as it would without the link.
//
// Threads: the link carries on a thread of its own from construction to
// destruction; Cut, Mend and Carried may be called from any thread.
// Its sockets are closed on exec, so that the children the test starts
// hold none of them (a cut closes them for good).
// Errors: an end that cannot listen is a test failure; a connection the
// link cannot carry on is closed, as a link that is down closes it.
//
// The mute port stands for a service that hangs: it accepts every
// connection on its address and port, reads what comes and never answers,
// and counts the connections it accepted and those their peers ended.
// With closeAtOnce it stands for one that ends every connection as it
// takes it, before it says anything. Threads and sockets as the link's.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace qk5run_test {

class CServiceLink {
 public:
  struct TEnd {
    std::string Address;  // where the end listens, and the service's address
    std::string From;     // the address the carried connection comes from
  };
  CServiceLink(const std::vector<TEnd>& ends, int port, int servicePort);
  ~CServiceLink();
  CServiceLink(const CServiceLink&) = delete;
  CServiceLink& operator=(const CServiceLink&) = delete;
  // Ends every carried connection and closes each new one at once.
  void Cut();
  // Carries new connections again.
  void Mend();
  // The connections carried since the start.
  size_t Carried() const;
  // The carried connections that cuts ended.
  size_t Ended() const;

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

class CMutePort {
 public:
  CMutePort(const std::string& address, int port, bool closeAtOnce = false);
  ~CMutePort();
  CMutePort(const CMutePort&) = delete;
  CMutePort& operator=(const CMutePort&) = delete;
  // The connections accepted since the start.
  size_t Accepted() const;
  // The connections their peers ended (closed or reset) since the start.
  size_t Ended() const;

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

}  // namespace qk5run_test
