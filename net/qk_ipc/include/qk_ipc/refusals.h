// The log of refused peers, and the service's warning lines (ServiceWarning,
// which the synchronisation writes its journal with too): every refused
// login, address, access level or request leaves a line naming the peer's
// address, the user it gave (never a password) and the reason. A peer
// that is refused again and again within a minute is folded into one line
// a minute, so that someone guessing passwords is seen without the log
// growing with every guess: the count of what was folded is written with
// the address's next line, by the log's own timer once the minute is over,
// and by Flush (at stop), whichever comes first. A login that the guess
// brake held and that was never checked (its client left first) is
// counted the same way, as held:
//
//   refused 127.0.0.1 user "op": wrong password
//   refused 127.0.0.1: 199 more refusals and 12 held logins of this address in the minute before
//
//   qk_ipc::CRefusalLog log([](const std::string& line) { ... });
//   log.Refused(peerAddress, "op", "wrong password");
//   log.Held(peerAddress, "op", "held while guesses are slowed, never checked");
//   ...
//   log.Flush();  // the service or server stops
//
// The folding is the network layer's (ipclink/foldlog.h), of one kind per
// address; its window is the minute (a test setting may shorten it).
//
// Ownership: the log owns its sink, its table of addresses and its timer
// thread (started with the first folded refusal, ended by the destructor,
// which writes nothing).
// Threads: Refused and Flush may be called from any thread; the sink is
// called with the log's lock held, from those threads and from the timer's,
// so it must not call back into the log.
// Errors: none; a sink that fails loses the line, nothing more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "ipclink/foldlog.h"

namespace qk_ipc {

class CRefusalLog {
 public:
  using TSink = vnet::CFoldedLog::TSink;
  using TClock = vnet::CFoldedLog::TClock;

  // The most addresses the log keeps, whatever their number within the
  // time it keeps them (a peer that refuses from many addresses grows the
  // table no further): a new one takes the place of the one written
  // longest ago, whose folded count is written first.
  static constexpr std::size_t kMostAddresses = vnet::CFoldedLog::kMostKeys;

  explicit CRefusalLog(TSink sink);
  CRefusalLog(const CRefusalLog&) = delete;
  CRefusalLog& operator=(const CRefusalLog&) = delete;

  // A refusal of the peer at address (network order) that gave user (may
  // be empty); reason says why. Writes a line unless the address was
  // written within the window; the line after a folded stretch says how
  // many refusals it folded.
  void Refused(std::uint32_t address, const std::string& user, const std::string& reason) {
    Refused(address, user, reason, TClock::now());
  }
  void Refused(std::uint32_t address, const std::string& user, const std::string& reason, TClock::time_point now) {
    Note(address, user, reason, false, now);
  }
  // A login of the peer that was held and never checked; reason says so.
  // Written and folded as a refusal, counted apart.
  void Held(std::uint32_t address, const std::string& user, const std::string& reason) {
    Note(address, user, reason, true, TClock::now());
  }
  void Held(std::uint32_t address, const std::string& user, const std::string& reason, TClock::time_point now) {
    Note(address, user, reason, true, now);
  }

  // Writes the count of every address's folded refusals now.
  void Flush() { log_.Flush(); }

  // The addresses the log keeps now.
  std::size_t Addresses() { return log_.Keys(); }

  // Where the lines go from now on (tests read them).
  void SetSink(TSink sink) { log_.SetSink(std::move(sink)); }

 private:
  void Note(std::uint32_t address, const std::string& user, const std::string& reason, bool held,
            TClock::time_point now);
  // "N more refusals and M held logins of this address in the minute
  // before" (the parts that are not 0).
  static std::string FoldedText(const vnet::CFoldedLog::TFolded& folded);
  vnet::CFoldedLog log_;
};

// A warning line (UTF-8) in the event log of the service.
void ServiceWarning(const std::string& line);

// The process's own refusal log of the administration service: lines go
// to the event log of the service ("warning").
CRefusalLog& ServiceRefusals();

}  // namespace qk_ipc
