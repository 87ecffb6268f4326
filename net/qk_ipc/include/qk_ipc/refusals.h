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
// Ownership: the log owns its sink, its table of addresses and its timer
// thread (started with the first folded refusal, ended by the destructor,
// which writes nothing).
// Threads: Refused and Flush may be called from any thread; the sink is
// called with the log's lock held, from those threads and from the timer's,
// so it must not call back into the log.
// Errors: none; a sink that fails loses the line, nothing more.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace qk_ipc {

class CRefusalLog {
 public:
  using TSink = std::function<void(const std::string& line)>;
  using TClock = std::chrono::steady_clock;

  // Refusals of one address within this window after its last written
  // line are counted, not written.
  static constexpr std::chrono::seconds kFoldWindow{60};
  // Addresses whose window ended this long ago are forgotten.
  static constexpr std::chrono::seconds kForgetAfter{600};
  // The most addresses the log keeps, whatever their number within that
  // time (a peer that refuses from many addresses grows the table no
  // further): a new one takes the place of the one written longest ago,
  // whose folded count is written first.
  static constexpr std::size_t kMostAddresses = 1024;

  explicit CRefusalLog(TSink sink) : sink_(std::move(sink)) {}
  ~CRefusalLog();
  CRefusalLog(const CRefusalLog&) = delete;
  CRefusalLog& operator=(const CRefusalLog&) = delete;

  // A refusal of the peer at address (network order) that gave user (may
  // be empty); reason says why. Writes a line unless the address was
  // written within the window; the line after a folded stretch says how
  // many refusals it folded.
  void Refused(std::uint32_t address, const std::string& user, const std::string& reason) {
    Refused(address, user, reason, TClock::now());
  }
  void Refused(std::uint32_t address, const std::string& user, const std::string& reason, TClock::time_point now);
  // A login of the peer that was held and never checked; reason says so.
  // Written and folded as a refusal, counted apart.
  void Held(std::uint32_t address, const std::string& user, const std::string& reason) {
    Note(address, user, reason, true, TClock::now());
  }
  void Held(std::uint32_t address, const std::string& user, const std::string& reason, TClock::time_point now) {
    Note(address, user, reason, true, now);
  }

  // Writes the count of every address's folded refusals now.
  void Flush();

  // The addresses the log keeps now.
  std::size_t Addresses() {
    std::lock_guard<std::mutex> hold(lock_);
    return peers_.size();
  }

  // Where the lines go from now on (tests read them).
  void SetSink(TSink sink) {
    std::lock_guard<std::mutex> hold(lock_);
    sink_ = std::move(sink);
  }

 private:
  struct TPeer {
    TClock::time_point written{};
    std::uint32_t folded = 0;      // refusals counted, not written
    std::uint32_t foldedHeld = 0;  // held logins counted, not written
  };
  void Note(std::uint32_t address, const std::string& user, const std::string& reason, bool held,
            TClock::time_point now);
  // "N more refusals and M held logins of this address in the minute
  // before" (the parts that are not 0).
  static std::string FoldedText(const TPeer& peer);
  // Writes the folded counts of the addresses whose window ended by now
  // (every address with all), except the one given; lock held.
  void WriteFoldedLocked(TClock::time_point now, bool all, std::uint32_t except);
  // Room for one more address (kMostAddresses); lock held.
  void MakeRoomLocked();
  void TimerLoop();
  std::mutex lock_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread timer_;
  TSink sink_;
  std::map<std::uint32_t, TPeer> peers_;
};

// A warning line (UTF-8) in the event log of the service.
void ServiceWarning(const std::string& line);

// The process's own refusal log of the administration service: lines go
// to the event log of the service ("warning").
CRefusalLog& ServiceRefusals();

}  // namespace qk_ipc
