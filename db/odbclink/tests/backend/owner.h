// Test helper: an event handler whose peer window lives in a thread of its
// own that pumps its messages, recording every result message of the
// library (15000 and above) with its parameters.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "views/view.h"
#include "w32/message.h"
#include "w32/thread.h"

namespace qkt {

// Records the messages an event handler receives on a thread of its own, so that a test can wait
// for them. The constructor returns once that thread has made its window and stored its id.
// ReceiveMsg appends notes and wakes the waiters, while Take removes the first match, so what is
// left over at the end was never expected. The mutex mu_ guards the notes and the start-up state.
struct Note {
  qk::UINT msg;
  qk::WPARAM wParam;
  qk::LPARAM lParam;
  bool operator==(const Note& o) const { return msg == o.msg && wParam == o.wParam && lParam == o.lParam; }
};

class Recorder : public view::CEventHandler {
 public:
  Recorder() {
    thread_ = std::thread([this] { Run(); });
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait(lock, [this] { return ready_; });
  }
  // WM_QUIT makes GetMessageW return 0, so Run leaves its loop and deletes the window on the
  // thread that made it. The join keeps the members alive until then.
  ~Recorder() override {
    w32::PostThreadMessageW(tid_, w32::WM_QUIT, 0, 0);
    thread_.join();
  }

  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override {
    result = 0;
    if (msg < 15000) return 0;
    std::lock_guard<std::mutex> lock(mu_);
    notes_.push_back(Note{msg, wParam, lParam});
    cv_.notify_all();
    return 1;
  }

  // Waits (bounded) until a note matches; the note is taken from the record.
  bool Take(const std::function<bool(const Note&)>& match, Note* out = nullptr, int ms = 30000) {
    // The predicate runs with mu_ held, so match must not call back into this recorder. Notes
    // recorded before the call count too.
    std::unique_lock<std::mutex> lock(mu_);
    bool found = cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
      for (auto it = notes_.begin(); it != notes_.end(); ++it)
        if (match(*it)) {
          if (out) *out = *it;
          notes_.erase(it);
          return true;
        }
      return false;
    });
    return found;
  }
  bool TakeMsg(qk::UINT msg, Note* out = nullptr, int ms = 30000) {
    return Take([msg](const Note& n) { return n.msg == msg; }, out, ms);
  }
  std::vector<Note> All() {
    std::lock_guard<std::mutex> lock(mu_);
    return notes_;
  }
  std::size_t Count(const std::function<bool(const Note&)>& match) {
    std::lock_guard<std::mutex> lock(mu_);
    std::size_t n = 0;
    for (const Note& x : notes_) n += match(x) ? 1 : 0;
    return n;
  }

 private:
  void Run() {
    // A window's messages go to the queue of the thread that created it, so it is created here,
    // and before ready_ lets the constructor return.
    CreatePeerWindow();
    {
      std::lock_guard<std::mutex> lock(mu_);
      tid_ = w32::GetCurrentThreadId();
      ready_ = true;
    }
    cv_.notify_all();
    w32::MSG m;
    while (w32::GetMessageW(&m, nullptr, 0, 0) > 0) w32::DispatchMessageW(&m);
    DeletePeerWindow();
  }

  std::thread thread_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool ready_ = false;
  qk::DWORD tid_ = 0;
  std::vector<Note> notes_;
};

}  // namespace qkt
