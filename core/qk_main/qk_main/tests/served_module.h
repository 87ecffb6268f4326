// A local module that serves the remote-module tests: its instrument
// answers procedure names from a table, its calls queue for the test's
// thread to perform, and a call made on a thread of its own as the
// application's procedures run. Shared by the in-process and the TCP
// tests of the remote module.
#pragma once

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "qk_main/client_stubs.h"
#include "qk_main/elements.h"
#include "qk_main/remote_calls.h"
#include "qk_vinst/methods.h"
#include "rtbase/str.h"
#include "testkit/time_scale.h"

namespace rmtest {

using qk::DWORD;
using qk_main::CClientCodeStub;
using qk_main::CLocalModule;
using qk_main::CRPCServerStackElem;

// A served instrument whose procedures are a table: requested name ->
// id and the signature it reports.
class CServedTable : public qk_vinst::CInstrument {
 public:
  std::map<std::string, std::pair<DWORD, std::string>> Procedures;
  DWORD GetIdOfName(DWORD nameHigh, const char* name, bool, DWORD sigHigh, char* declared) override {
    auto it = Procedures.find(std::string(name, std::strlen(name) < nameHigh ? std::strlen(name) : nameHigh));
    if (it == Procedures.end()) return qk_vinst::kNoMethod;
    rtbase::StrAssign(sigHigh, declared, DWORD(it->second.second.size()), it->second.second.c_str());
    return it->second.first;
  }
};

// The calls a served module received, performed by the test's thread.
struct TServedCalls {
  std::mutex Lock;
  std::vector<CRPCServerStackElem*> Queue;
  std::vector<std::string> Requests;  // "Call" or "StartCall", as they came
  std::vector<std::string> Exceptions;  // "handle reasons delay", as they came
  CRPCServerStackElem* Next(int timeoutMs = 20000) {
    const auto end = std::chrono::steady_clock::now() + testkit::Scaled(std::chrono::milliseconds(timeoutMs));
    while (std::chrono::steady_clock::now() < end) {
      {
        std::lock_guard<std::mutex> g(Lock);
        if (!Queue.empty()) {
          CRPCServerStackElem* c = Queue.front();
          Queue.erase(Queue.begin());
          return c;
        }
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return nullptr;
  }
};

// A local module whose calls go to the test (ended by the manager's tree:
// no owning members).
class CServingModule : public CLocalModule {
 public:
  TServedCalls* Calls = nullptr;
  // How far the module's call clock runs off this computer's tick count,
  // as another computer's does.
  DWORD Skew = 0;
  DWORD ClockNow() const override { return CLocalModule::ClockNow() + Skew; }

  // Run when a client's procedure names arrive, before they are matched
  // and answered (what the client does while its matching is on its way).
  std::function<void()> WhileMatchingMethods;
  DWORD QueryAndMatchMethods(CClientCodeStub* stub, qk_clnt::CChunkedStream* names) override {
    if (WhileMatchingMethods) WhileMatchingMethods();
    return CLocalModule::QueryAndMatchMethods(stub, names);
  }

  DWORD Call(CClientCodeStub* stub, DWORD requestId, DWORD handle, DWORD method, bool hasResult) override {
    Note("Call");
    return CLocalModule::Call(stub, requestId, handle, method, hasResult);
  }
  DWORD Exception(CClientCodeStub* stub, DWORD code, DWORD flags, DWORD detail) override {
    {
      std::lock_guard<std::mutex> g(Calls->Lock);
      Calls->Exceptions.push_back(std::to_string(code) + " " + std::to_string(flags) + " " + std::to_string(detail));
    }
    return CLocalModule::Exception(stub, code, flags, detail);
  }
  DWORD StartCall(CClientCodeStub* stub, DWORD requestId, DWORD handle, DWORD method, DWORD countWord) override {
    // A single call starts itself; only a start of its own is noted.
    if (noting_) Note("StartCall");
    noting_ = true;
    return CLocalModule::StartCall(stub, requestId, handle, method, countWord);
  }

 private:
  void Note(const char* request) {
    std::lock_guard<std::mutex> g(Calls->Lock);
    Calls->Requests.push_back(request);
    noting_ = std::strcmp(request, "Call") != 0;
  }
  bool noting_ = true;

 protected:
  bool QueueCall(CRPCServerStackElem* call) override {
    std::lock_guard<std::mutex> g(Calls->Lock);
    Calls->Queue.push_back(call);
    return true;
  }
};

// A call made on a thread of its own, as the application's procedures run.
struct TCallThread {
  std::thread Thread;
  std::atomic<bool> Done{false};
  DWORD Code = 0xFFFFFFFF;
  std::chrono::steady_clock::time_point Start, End;
  template <class F>
  explicit TCallThread(F call) {
    Start = std::chrono::steady_clock::now();
    Thread = std::thread([this, call] {
      Code = call();
      End = std::chrono::steady_clock::now();
      Done = true;
    });
  }
  ~TCallThread() {
    if (Thread.joinable()) Thread.join();
  }
  long Millis() const { return long(std::chrono::duration_cast<std::chrono::milliseconds>(End - Start).count()); }
};

}  // namespace rmtest
