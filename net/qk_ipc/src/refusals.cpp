// The log of refused peers, folded per address and minute, and the
// service's warning lines in its event log.
#include "qk_ipc/refusals.h"

#include "qk_ipc/browser.h"
#include "w32/codepage.h"
#include "w32/service.h"

namespace qk_ipc {

namespace {

constexpr int kRefusalSort = 0, kHeldSort = 1;

}  // namespace

CRefusalLog::CRefusalLog(TSink sink)
    : log_(std::move(sink),
           [](std::uint32_t address, const std::string&, const vnet::CFoldedLog::TFolded& folded) {
             return "refused " + DottedAddress(address) + ": " + FoldedText(folded);
           },
           &CRefusalLog::FoldedText) {}

std::string CRefusalLog::FoldedText(const vnet::CFoldedLog::TFolded& folded) {
  std::string text;
  if (folded.count[kRefusalSort] != 0) text = std::to_string(folded.count[kRefusalSort]) + " more refusals";
  if (folded.count[kHeldSort] != 0)
    text += (text.empty() ? "" : " and ") + std::to_string(folded.count[kHeldSort]) + " held logins";
  return text + " of this address in the minute before";
}

void CRefusalLog::Note(std::uint32_t address, const std::string& user, const std::string& reason, bool held,
                       TClock::time_point now) {
  std::string line = "refused " + DottedAddress(address);
  if (!user.empty()) line += " user \"" + user + "\"";
  line += ": " + reason;
  // One kind for every refusal of an address.
  log_.Note(address, std::string(), line, held ? kHeldSort : kRefusalSort, now);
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
