// The subclass of the DDE client the tests drive: fixed names, and every
// completion, advise, and error recorded for the test to wait for and read.
// Threads: the client thread records; the test thread reads under the lock.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testkit/time_scale.h"
#include "dde/dde.h"
#include "ddelink/ddelink.h"

namespace ddelinktest {

using ddelink::BOOL;
using ddelink::BYTE;
using ddelink::DWORD;
using ddelink::WORD;

// Every wait's bound: 5 s times the suite's time scale.
inline const DWORD kWaitMs = static_cast<DWORD>(testkit::ScaledMs(5000));
// A request to a silent item has to time out by itself well before WaitFor gives up. Unlike
// kWaitMs, this value does not follow the time scale.
constexpr DWORD kShortTimeout = 150;

// `high` is the highest index of the buffer, not its size, so the buffer must hold high + 1 bytes.
// With high 3, "Plant" becomes "Pla" and the terminator goes to index 3.
inline void CopyName(DWORD high, char* buffer, const std::string& text) {
  const std::size_t n = std::min<std::size_t>(high, text.size());
  text.copy(buffer, n);
  buffer[n] = '\0';
}

struct Completion {
  DWORD id;
  std::string name;
  std::string data;
  WORD format;
  DWORD code;
  DWORD time;
  DWORD freeDuring;  // GetRequestsFree() while it was reported
};

class TestClient : public ddelink::CDDEClient {
 public:
  // A test that stops early still ends the thread before this object goes.
  ~TestClient() override { Done(); }
  // The name callbacks read these two without the lock, so a test sets them before InitClient, as
  // the fixture does with the service.
  std::string service = "QkTest";
  std::string topic = "Plant";

  BOOL GetDDEServiceName(DWORD high, char* buffer) override {
    CopyName(high, buffer, service);
    return 1;
  }
  BOOL GetDDEClientName(DWORD high, char* buffer) override {
    CopyName(high, buffer, "QkTest.Client");
    return 1;
  }
  BOOL GetDDEInitiateTopic(DWORD high, char* buffer) override {
    CopyName(high, buffer, topic);
    return 1;
  }
  void RequestCompleted(DWORD id, DWORD high, const char* name, const void* data, DWORD length, WORD format,
                        DWORD code, DWORD time) override {
    // Built before the lock is taken, so GetRequestsFree is not called with mu_ held. The name may
    // fill all high + 1 characters without a terminator, and null data becomes an empty string.
    Completion c{id, std::string(name, strnlen(name, high + 1)),
                 data ? std::string(static_cast<const char*>(data), length) : std::string(), format, code, time,
                 GetRequestsFree()};
    // Text may arrive with its terminator counted in the length: the five bytes of "42.5" and its
    // nul are cut to four, so tests can compare plain strings.
    if (auto nul = c.data.find('\0'); nul != std::string::npos) c.data.resize(nul);
    std::lock_guard<std::mutex> lock(mu_);
    completions_.push_back(c);
    cv_.notify_all();
  }
  // Null data is stored as "<notice>", which keeps a notice apart from an update with empty text.
  // The answer is read under the same lock that SetAdviseAnswer takes.
  BOOL DataAdvised(DWORD high, const char* name, const void* data, DWORD length, WORD, DWORD) override {
    std::lock_guard<std::mutex> lock(mu_);
    advised_.emplace_back(std::string(name, strnlen(name, high + 1)),
                          data ? std::string(static_cast<const char*>(data), strnlen(static_cast<const char*>(data), length))
                               : std::string("<notice>"));
    cv_.notify_all();
    return adviseAnswer_;
  }
  void ClientError(DWORD code) override {
    std::lock_guard<std::mutex> lock(mu_);
    errors_.push_back(code);
    cv_.notify_all();
  }

  // The first completion of the identifier, waiting for it.
  std::optional<Completion> WaitFor(DWORD id, DWORD ms = kWaitMs) {
    std::unique_lock<std::mutex> lock(mu_);
    std::optional<Completion> found;
    // The condition is checked before the first sleep, so a completion recorded earlier is
    // returned at once. When the time runs out the result stays empty.
    cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
      for (const auto& c : completions_)
        if (c.id == id) {
          found = c;
          return true;
        }
      return false;
    });
    return found;
  }
  bool WaitCount(std::size_t n, DWORD ms = kWaitMs) {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return completions_.size() >= n; });
  }
  // Returns a copy, so the test can index it while the client thread goes on recording.
  std::vector<Completion> Completions() {
    std::lock_guard<std::mutex> lock(mu_);
    return completions_;
  }
  std::vector<DWORD> Errors() {
    std::lock_guard<std::mutex> lock(mu_);
    return errors_;
  }
  // Returns every update recorded so far, which is fewer than n when the wait runs out; the caller
  // checks the size.
  std::vector<std::pair<std::string, std::string>> Advised(std::size_t n, DWORD ms = kWaitMs) {
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return advised_.size() >= n; });
    return advised_;
  }
  void SetAdviseAnswer(bool on) {
    std::lock_guard<std::mutex> lock(mu_);
    adviseAnswer_ = on;
  }
  // Only the completions are cleared; recorded errors and updates stay.
  void Forget() {
    std::lock_guard<std::mutex> lock(mu_);
    completions_.clear();
  }

  // The data's length leaves out the terminator: "17" is passed as 2 bytes. A missing item is
  // passed as an empty string, not as null.
  bool Register(BYTE kind, DWORD id, const std::string& item = "", const std::string& data = "",
                DWORD timeout = 0, WORD format = w32::CF_TEXT) {
    return RegisterRequest(kind, id, 255, item.c_str(), data.data(), static_cast<DWORD>(data.size()), timeout, format, 1);
  }

 private:
  // Guards all the recorded lists and adviseAnswer_.
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<Completion> completions_;
  std::vector<DWORD> errors_;
  std::vector<std::pair<std::string, std::string>> advised_;
  bool adviseAnswer_ = true;
};

// What a conversation may leave behind in the process.
struct Leftovers {
  // The initialisers take the counts at construction, so an object made before the conversation
  // holds the baseline. Expect asks for equality, so a block freed twice in the counts fails just
  // as a leaked one does.
  std::size_t blocks = w32::GlobalBlockCount();
  std::size_t pairs = w32::PackedDDElParamCount();
  void Expect() const {
    EXPECT_EQ(w32::GlobalBlockCount(), blocks);
    EXPECT_EQ(w32::PackedDDElParamCount(), pairs);
  }
};

// GlobalFindAtomA answers 0 when no atom has the name.
inline void ExpectNoAtom(const std::string& name) { EXPECT_EQ(w32::GlobalFindAtomA(name.c_str()), 0) << name; }


}  // namespace ddelinktest
