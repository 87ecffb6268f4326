// Test harness of the HTTP server: a server running on a thread of its own
// with a message loop (as the GUI thread runs one for an instrument), a
// content source that records every call into a shared log, and waiting
// for the log with a time limit.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "httplink/httplink.h"
#include "testkit/time_scale.h"
#include "utilkit/storage_new.h"
#include "w32/message.h"
#include "w32/sync.h"
#include "w32/thread.h"

namespace httptest {

// What the recording content source does, and what it saw. Shared by the
// test thread and the connection threads under its lock.
struct TScript {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::string> calls;  // "OpenGet /uri", "Get 64511", "CloseGet", ...
  std::string posted;              // the POST and PUT bytes, in order
  std::string user, password;      // the credentials OpenGet saw last
  int cleanups = 0;
  int cleanupDelayMs = 0;  // Cleanup (on the connection's thread) takes this long

  // OpenGet's behaviour.
  std::int32_t answer = httplink::kGetServe;
  std::int32_t status = 200;
  std::int32_t putAnswer = httplink::kPutRefuse;
  std::string realm;
  std::size_t bodyLength = 5;  // the body is bodyLength bytes of Pattern()
  qk::DWORD piece = httplink::kGetCapacity;
  vlist::CList* responseFields = nullptr;  // owned by the test

  static char Pattern(std::size_t i) { return static_cast<char>('a' + i % 26); }

  void Record(std::string call) {
    std::lock_guard<std::mutex> g(lock);
    calls.push_back(std::move(call));
    changed.notify_all();
  }
  // Waits until some call starts with prefix; false after the limit (times
  // the suite's time scale).
  bool WaitFor(const std::string& prefix, int timeoutMs = 5000) {
    std::unique_lock<std::mutex> g(lock);
    return changed.wait_for(g, testkit::Scaled(std::chrono::milliseconds(timeoutMs)),
                            [&] { return CountLocked(prefix) > 0; });
  }
  bool WaitForCleanups(int count, int timeoutMs = 5000) {
    std::unique_lock<std::mutex> g(lock);
    return changed.wait_for(g, testkit::Scaled(std::chrono::milliseconds(timeoutMs)), [&] { return cleanups >= count; });
  }
  int Count(const std::string& prefix) {
    std::lock_guard<std::mutex> g(lock);
    return CountLocked(prefix);
  }
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> g(lock);
    return calls;
  }

 private:
  int CountLocked(const std::string& prefix) const {
    int n = 0;
    for (const std::string& c : calls)
      if (c.compare(0, prefix.size(), prefix) == 0) ++n;
    return n;
  }
};

// A content source that plays the script. It is freed without a destructor,
// so it holds only plain fields.
class CRecordingSource : public httplink::CDataSource {
 public:
  explicit CRecordingSource(TScript* script) : script_(script) {}

  void Init(qk::DWORD, const char* text1, qk::DWORD, const char* text2) override {
    script_->Record(std::string("Init ") + text1 + "|" + text2);
  }
  std::int32_t OpenGet(qk::DWORD, const char* uri, qk::DWORD, qk::DWORD, const char* user, qk::DWORD,
                       const char* password, const w32::SYSTEMTIME&, vlist::CList&, std::int32_t* contentLength,
                       qk::DWORD realmHigh, char* realm, vlist::CList** responseFields, std::int32_t* status,
                       bool head) override {
    {
      std::lock_guard<std::mutex> g(script_->lock);
      script_->user = user;
      script_->password = password;
      *status = script_->status;
      *contentLength = static_cast<std::int32_t>(script_->bodyLength);
      *responseFields = script_->responseFields;
      std::snprintf(realm, realmHigh + 1, "%s", script_->realm.c_str());
      answer_ = script_->answer;
      piece_ = script_->piece;
      length_ = script_->bodyLength;
    }
    sent_ = 0;
    script_->Record(std::string("OpenGet ") + uri + (head ? " HEAD" : ""));
    return answer_;
  }
  bool Get(char* buffer, qk::DWORD capacity, qk::DWORD* count) override {
    std::size_t n = std::min<std::size_t>({piece_, capacity, length_ - sent_});
    for (std::size_t i = 0; i < n; ++i) buffer[i] = TScript::Pattern(sent_ + i);
    sent_ += n;
    *count = static_cast<qk::DWORD>(n);
    script_->Record("Get " + std::to_string(n));
    return sent_ == length_;
  }
  void CloseGet() override { script_->Record("CloseGet"); }
  void OpenPost(std::int32_t length, qk::DWORD, const char* uri, qk::DWORD, const char* type, qk::DWORD) override {
    script_->Record("OpenPost " + std::to_string(length) + " " + uri + " " + type);
  }
  void Post(const char* data, qk::DWORD count) override {
    {
      std::lock_guard<std::mutex> g(script_->lock);
      script_->posted.append(data, count);
    }
    script_->Record("Post " + std::to_string(count));
  }
  void ClosePost(qk::DWORD, const char* uri) override { script_->Record(std::string("ClosePost ") + uri); }
  std::int32_t OpenPut(qk::DWORD, const char* uri, qk::DWORD, vlist::CList&, std::int32_t* length,
                       std::int32_t* status) override {
    script_->Record(std::string("OpenPut ") + uri + " " + std::to_string(*length) + " " + std::to_string(*status));
    std::lock_guard<std::mutex> g(script_->lock);
    return script_->putAnswer;
  }
  void Put(const char* data, qk::DWORD count) override {
    {
      std::lock_guard<std::mutex> g(script_->lock);
      script_->posted.append(data, count);
    }
    script_->Record("Put " + std::to_string(count));
  }
  void ClosePut() override { script_->Record("ClosePut"); }
  void Cleanup() override {
    int delay = 0;
    {
      std::lock_guard<std::mutex> g(script_->lock);
      delay = script_->cleanupDelayMs;
    }
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    {
      std::lock_guard<std::mutex> g(script_->lock);
      ++script_->cleanups;
    }
    script_->Record("Cleanup");
  }
  void LogMessage(qk::DWORD, const char* text) override { script_->Record(std::string("Log ") + text); }

 private:
  TScript* script_;
  std::int32_t answer_ = 0;
  qk::DWORD piece_ = 0;
  std::size_t length_ = 0;
  std::size_t sent_ = 0;
};

class CRecordingServer : public httplink::CHTTPServer {
 public:
  explicit CRecordingServer(TScript* script) : script_(script) {}
  httplink::CDataSource* CreateDataSource() override { return utilkit::StorageNew<CRecordingSource>(script_); }

 private:
  TScript* script_;
};

// A hidden window on the server's thread that runs posted calls: a window
// message also reaches it inside the nested loops of the server (a thread
// message would be lost there).
class CCallWindow : public view::CEventHandler {
 public:
  static constexpr qk::UINT kMsgCall = w32::WM_USER + 77;
  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override {
    if (msg != kMsgCall) return view::CEventHandler::ReceiveMsg(msg, wParam, lParam, result);
    (*reinterpret_cast<std::function<void()>*>(wParam))();
    result = 0;
    return 1;
  }
};

// Runs a server on its own thread with a message loop; the destructor ends
// it with Done. Server state is read through OnServer, on that thread.
template <class TServer>
class CServerThread {
 public:
  // make builds the server on the server's thread; setup adjusts it before Init.
  CServerThread(std::function<TServer*()> make, std::function<void(TServer&)> setup = {},
                qk::DWORD maxConnections = httplink::kDefaultMaxConnections) {
    stop_ = w32::CreateEventW(nullptr, 1, 0, nullptr);
    std::promise<void> ready;
    auto started = ready.get_future();
    thread_ = std::thread([&, make, setup, maxConnections] {
      w32::MSG m{};
      w32::PeekMessageW(&m, nullptr, 0, 0, w32::PM_NOREMOVE);
      calls_.CreatePeerWindow();
      server_ = make();
      if (setup) setup(*server_);
      char error[256] = {};
      ok_ = server_->Init(0, 0x0100007F, maxConnections, 9, "root dir", 9, "index.htm", 255, error);
      error_ = error;
      port_ = static_cast<std::uint16_t>(server_->Port);
      ready.set_value();
      Loop();
      server_->Done();
      delete server_;
      calls_.Done();
    });
    started.wait();
  }
  ~CServerThread() {
    w32::SetEvent(stop_);
    thread_.join();
    w32::CloseHandle(stop_);
  }
  bool Ok() const { return ok_; }
  const std::string& Error() const { return error_; }
  std::uint16_t Port() const { return port_; }

  // Runs fn on the server's thread and waits for it.
  template <class F>
  auto OnServer(F fn) -> decltype(fn(std::declval<TServer&>())) {
    using R = decltype(fn(std::declval<TServer&>()));
    std::packaged_task<R()> task([&] { return fn(*server_); });
    auto result = task.get_future();
    std::function<void()> call = [&] { task(); };
    w32::PostMessageW(calls_.GetHWnd(), CCallWindow::kMsgCall, reinterpret_cast<qk::WPARAM>(&call), 0);
    return result.get();
  }

 private:
  void Loop() {
    for (;;) {
      const qk::DWORD why = w32::MsgWaitForMultipleObjects(1, &stop_, 0, w32::INFINITE, w32::QS_ALLINPUT);
      if (why == w32::WAIT_OBJECT_0) return;
      w32::MSG m{};
      while (w32::PeekMessageW(&m, nullptr, 0, 0, w32::PM_REMOVE)) {
        w32::DispatchMessageW(&m);
      }
    }
  }
  std::thread thread_;
  w32::HANDLE stop_ = nullptr;
  CCallWindow calls_;
  TServer* server_ = nullptr;
  bool ok_ = false;
  std::string error_;
  std::uint16_t port_ = 0;
};

inline std::string Request(const std::string& line, const std::string& headers = "") {
  return line + "\r\n" + headers + "\r\n";
}

}  // namespace httptest
