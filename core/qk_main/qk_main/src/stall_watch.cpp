// The watch on this process standing still (qk_main/stall_watch.h).
#include "qk_main/stall_watch.h"

namespace qk_main {

namespace {

constexpr qk::DWORD kNoLimit = 0xFFFFFFFF;

}  // namespace

void CStallWatch::Start(qk::DWORD limitMs) {
  // Ends an earlier watch first: assigning to a std::thread that is still joinable would terminate
  // the program. With kNoLimit this is all Start does.
  Stop();
  if (limitMs == kNoLimit) return;
  limit_ = std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(limitMs)).count();
  stalled_ = false;
  lastStandstill_ = 0;
  // Set before the thread starts, so the first gap is measured from here.
  lastTick_ = Clock::now().time_since_epoch().count();
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
  watching_ = true;
}

void CStallWatch::Stop() {
  watching_ = false;
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> g(lock_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

// Stays true after a recorded standstill until the next Start or Stop. The second test catches one
// still going on, which Run has not yet recorded.
bool CStallWatch::Stalled() const {
  if (!watching_.load()) return false;
  const Clock::rep now = Clock::now().time_since_epoch().count();
  return stalled_.load() || now - lastTick_.load() > limit_.load();
}

bool CStallWatch::StoodStillWithin(qk::DWORD withinMs) const {
  if (!watching_.load()) return false;
  const Clock::rep now = Clock::now().time_since_epoch().count();
  if (now - lastTick_.load() > limit_.load()) return true;
  const Clock::rep last = lastStandstill_.load();
  const Clock::rep within = std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(withinMs)).count();
  // Zero means none recorded. With withinMs 5000, a standstill recorded 4 s ago counts and one 6 s
  // ago does not.
  return last != 0 && now - last <= within;
}

// The thread is its own probe: if it wakes later than limit_ after its last tick, it was held up.
// The limit must therefore exceed kTickMs, or ordinary waits would count as standstills.
void CStallWatch::Run() {
  std::unique_lock<std::mutex> g(lock_);
  while (!stop_) {
    wake_.wait_for(g, std::chrono::milliseconds(kTickMs));
    const Clock::rep now = Clock::now().time_since_epoch().count();
    if (now - lastTick_.load() > limit_.load()) {
      stalled_ = true;
      lastStandstill_ = now;
    }
    lastTick_ = now;
  }
}

}  // namespace qk_main
