// The log of refused peers, folded per address and minute, and the
// service's warning lines in its event log.
#include "qk_ipc/refusals.h"

#include "qk_ipc/browser.h"
#include "w32/codepage.h"
#include "w32/service.h"

namespace qk_ipc {

void CRefusalLog::Refused(std::uint32_t address, const std::string& user, const std::string& reason,
                          TClock::time_point now) {
  std::lock_guard<std::mutex> hold(lock_);
  // Folded refusals of addresses whose window has ended are written now,
  // so that a burst that stopped is still counted in the log.
  for (auto it = peers_.begin(); it != peers_.end();) {
    TPeer& p = it->second;
    if (it->first != address && p.folded != 0 && now - p.written >= kFoldWindow) {
      if (sink_)
        sink_("refused " + DottedAddress(it->first) + ": " + std::to_string(p.folded) +
              " more refusals of this address in the minute before");
      p.folded = 0;
    }
    if (now - p.written > kForgetAfter && p.folded == 0) it = peers_.erase(it);
    else ++it;
  }
  auto found = peers_.find(address);
  const bool known = found != peers_.end();
  if (known && now - found->second.written < kFoldWindow) {
    ++found->second.folded;
    return;
  }
  std::string line = "refused " + DottedAddress(address);
  if (!user.empty()) line += " user \"" + user + "\"";
  line += ": " + reason;
  if (known && found->second.folded != 0)
    line += " (and " + std::to_string(found->second.folded) + " more refusals of this address in the minute before)";
  TPeer& peer = peers_[address];
  peer.written = now;
  peer.folded = 0;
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
