// The log of refused peers, folded per address and minute, and the
// service's warning lines in its event log.
#include "qk_ipc/refusals.h"

#include <algorithm>

#include "qk_ipc/browser.h"
#include "w32/codepage.h"
#include "w32/service.h"

namespace qk_ipc {

CRefusalLog::~CRefusalLog() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stop_ = true;
  }
  wake_.notify_all();
  if (timer_.joinable()) timer_.join();
}

std::string CRefusalLog::FoldedText(const TPeer& peer) {
  std::string text;
  if (peer.folded != 0) text = std::to_string(peer.folded) + " more refusals";
  if (peer.foldedHeld != 0)
    text += (text.empty() ? "" : " and ") + std::to_string(peer.foldedHeld) + " held logins";
  return text + " of this address in the minute before";
}

void CRefusalLog::WriteFoldedLocked(TClock::time_point now, bool all, std::uint32_t except) {
  for (auto it = peers_.begin(); it != peers_.end();) {
    TPeer& p = it->second;
    const bool folded = p.folded != 0 || p.foldedHeld != 0;
    if (it->first != except && folded && (all || now - p.written >= kFoldWindow)) {
      if (sink_) sink_("refused " + DottedAddress(it->first) + ": " + FoldedText(p));
      p.folded = 0;
      p.foldedHeld = 0;
    }
    if (now - p.written > kForgetAfter && p.folded == 0 && p.foldedHeld == 0) it = peers_.erase(it);
    else ++it;
  }
}

void CRefusalLog::MakeRoomLocked() {
  if (peers_.size() < kMostAddresses) return;
  auto oldest = peers_.begin();
  for (auto it = peers_.begin(); it != peers_.end(); ++it)
    if (it->second.written < oldest->second.written) oldest = it;
  if (oldest == peers_.end()) return;
  if ((oldest->second.folded != 0 || oldest->second.foldedHeld != 0) && sink_)
    sink_("refused " + DottedAddress(oldest->first) + ": " + FoldedText(oldest->second));
  peers_.erase(oldest);
}

void CRefusalLog::Flush() {
  std::lock_guard<std::mutex> hold(lock_);
  WriteFoldedLocked(TClock::now(), true, 0);
}

// Wakes when the window of the earliest address with folded refusals ends.
void CRefusalLog::TimerLoop() {
  std::unique_lock<std::mutex> hold(lock_);
  while (!stop_) {
    TClock::time_point due = TClock::time_point::max();
    for (const auto& [address, peer] : peers_)
      if (peer.folded != 0 || peer.foldedHeld != 0) due = std::min(due, peer.written + kFoldWindow);
    if (due == TClock::time_point::max()) wake_.wait(hold);
    else wake_.wait_until(hold, due);
    if (!stop_) WriteFoldedLocked(TClock::now(), false, 0);
  }
}

void CRefusalLog::Refused(std::uint32_t address, const std::string& user, const std::string& reason,
                          TClock::time_point now) {
  Note(address, user, reason, false, now);
}

void CRefusalLog::Note(std::uint32_t address, const std::string& user, const std::string& reason, bool held,
                       TClock::time_point now) {
  std::lock_guard<std::mutex> hold(lock_);
  // Folded refusals of addresses whose window has ended are written now,
  // so that a burst that stopped is still counted in the log.
  WriteFoldedLocked(now, false, address);
  auto found = peers_.find(address);
  const bool known = found != peers_.end();
  if (known && now - found->second.written < kFoldWindow) {
    // The timer writes the count once the window is over.
    TPeer& peer = found->second;
    const bool first = peer.folded == 0 && peer.foldedHeld == 0;
    ++(held ? peer.foldedHeld : peer.folded);
    if (first) {
      if (!timer_.joinable()) timer_ = std::thread([this] { TimerLoop(); });
      wake_.notify_all();
    }
    return;
  }
  std::string line = "refused " + DottedAddress(address);
  if (!user.empty()) line += " user \"" + user + "\"";
  line += ": " + reason;
  if (known && (found->second.folded != 0 || found->second.foldedHeld != 0))
    line += " (and " + FoldedText(found->second) + ")";
  if (!known) MakeRoomLocked();
  TPeer& peer = peers_[address];
  peer.written = now;
  peer.folded = 0;
  peer.foldedHeld = 0;
  if (sink_) sink_(line);
}

void ServiceWarning(const std::string& line) {
  static const w32::HANDLE source = w32::RegisterEventSourceW(nullptr, u"qksvc");
  const std::u16string text = w32::Utf8ToUtf16(line);
  const char16_t* strings[] = {text.c_str()};
  w32::ReportEventW(source, w32::EVENTLOG_WARNING_TYPE, 0, 0, nullptr, 1, 0, strings, nullptr);
}

CRefusalLog& ServiceRefusals() {
  static CRefusalLog log(ServiceWarning);
  return log;
}

}  // namespace qk_ipc
