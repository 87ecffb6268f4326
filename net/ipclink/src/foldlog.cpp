// Lines about peers folded per address and kind (see ipclink/foldlog.h).
#include "ipclink/foldlog.h"

#include <algorithm>
#include <cstdlib>

namespace vnet {

namespace {

constexpr long kMinuteSeconds = 60;

}  // namespace

CFoldedLog::TClock::duration CFoldedLog::Window() {
  static const TClock::duration window = [] {
    const char* text = std::getenv(kFoldSecondsSetting);
    char* end = nullptr;
    const long seconds = text != nullptr ? std::strtol(text, &end, 10) : 0;
    const bool given = text != nullptr && *text != 0 && *end == 0 && seconds >= 1 && seconds <= kMinuteSeconds;
    return TClock::duration(std::chrono::seconds(given ? seconds : kMinuteSeconds));
  }();
  return window;
}

CFoldedLog::CFoldedLog(TSink sink, TFoldedLine line, TFoldedText text)
    : window_(Window()), sink_(std::move(sink)), line_(std::move(line)), text_(std::move(text)) {}

CFoldedLog::~CFoldedLog() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stop_ = true;
  }
  wake_.notify_all();
  if (timer_.joinable()) timer_.join();
}

void CFoldedLog::WriteLocked(const TKey& key, TEntry& entry) {
  if (sink_ && line_) sink_(line_(key.first, key.second, entry.folded));
  entry.folded = {};
}

void CFoldedLog::WriteFoldedLocked(TClock::time_point now, bool all, const TKey* except) {
  for (auto it = keys_.begin(); it != keys_.end();) {
    TEntry& e = it->second;
    if ((except == nullptr || it->first != *except) && e.folded.Any() && (all || now - e.written >= window_))
      WriteLocked(it->first, e);
    if (now - e.written > kForgetAfterWindows * window_ && !e.folded.Any()) it = keys_.erase(it);
    else ++it;
  }
}

void CFoldedLog::MakeRoomLocked() {
  if (keys_.size() < kMostKeys) return;
  auto oldest = keys_.begin();
  for (auto it = keys_.begin(); it != keys_.end(); ++it)
    if (it->second.written < oldest->second.written) oldest = it;
  if (oldest == keys_.end()) return;
  if (oldest->second.folded.Any()) WriteLocked(oldest->first, oldest->second);
  keys_.erase(oldest);
}

void CFoldedLog::Flush() {
  std::lock_guard<std::mutex> hold(lock_);
  WriteFoldedLocked(TClock::now(), true, nullptr);
}

std::size_t CFoldedLog::Keys() {
  std::lock_guard<std::mutex> hold(lock_);
  return keys_.size();
}

void CFoldedLog::SetSink(TSink sink) {
  std::lock_guard<std::mutex> hold(lock_);
  sink_ = std::move(sink);
}

// Wakes when the window of the earliest key with folded lines ends.
void CFoldedLog::TimerLoop() {
  std::unique_lock<std::mutex> hold(lock_);
  while (!stop_) {
    TClock::time_point due = TClock::time_point::max();
    for (const auto& [key, entry] : keys_)
      if (entry.folded.Any()) due = std::min(due, entry.written + window_);
    if (due == TClock::time_point::max()) wake_.wait(hold);
    else wake_.wait_until(hold, due);
    if (!stop_) WriteFoldedLocked(TClock::now(), false, nullptr);
  }
}

bool CFoldedLog::Note(std::uint32_t address, const std::string& kind, const std::string& line, int sort,
                      TClock::time_point now) {
  std::lock_guard<std::mutex> hold(lock_);
  const TKey key{address, kind};
  // Folded lines of keys whose window has ended are written now, so that
  // a burst that stopped is still counted in the log.
  WriteFoldedLocked(now, false, &key);
  auto found = keys_.find(key);
  const bool known = found != keys_.end();
  if (known && now - found->second.written < window_) {
    // The timer writes the count once the window is over.
    TEntry& e = found->second;
    const bool first = !e.folded.Any();
    ++e.folded.count[sort == 0 ? 0 : 1];
    if (first) {
      if (!timer_.joinable()) timer_ = std::thread([this] { TimerLoop(); });
      wake_.notify_all();
    }
    return false;
  }
  std::string written = line;
  if (known && found->second.folded.Any() && text_) written += " (and " + text_(found->second.folded) + ")";
  if (!known) MakeRoomLocked();
  TEntry& e = keys_[key];
  e.written = now;
  e.folded = {};
  if (sink_) sink_(written);
  return true;
}

}  // namespace vnet
