// The watch on this process standing still (qk_main/stall_watch.h).
#include "qk_main/stall_watch.h"

namespace qk_main {

namespace {

constexpr qk::DWORD kNoLimit = 0xFFFFFFFF;

}  // namespace

void CStallWatch::Start(qk::DWORD limitMs) {
  Stop();
  if (limitMs == kNoLimit) return;
  limit_ = std::chrono::milliseconds(limitMs);
  stalled_ = false;
  lastTick_ = Clock::now().time_since_epoch().count();
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
}

void CStallWatch::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> g(lock_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

bool CStallWatch::TakeStall() {
  if (!thread_.joinable()) return false;
  // The thread may not have run yet since the process went on: the age of
  // its last tick tells as well as its mark.
  const Clock::rep now = Clock::now().time_since_epoch().count();
  const bool late = now - lastTick_.load() > limit_.count();
  const bool marked = stalled_.exchange(false);
  if (late) lastTick_ = now;
  return late || marked;
}

void CStallWatch::Run() {
  std::unique_lock<std::mutex> g(lock_);
  while (!stop_) {
    wake_.wait_for(g, std::chrono::milliseconds(kTickMs));
    const Clock::rep now = Clock::now().time_since_epoch().count();
    if (now - lastTick_.load() > limit_.count()) stalled_ = true;
    lastTick_ = now;
  }
}

}  // namespace qk_main
