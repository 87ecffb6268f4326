// The event log: one UTF-8 line per event on stderr.
#include <cstdio>
#include <memory>
#include <string>

#include "w32/codepage.h"
#include "w32/service.h"

namespace w32 {

namespace {

class EventSource : public KernelObject {
 public:
  std::u16string name;
};

const char* TypeName(WORD type) {
  switch (type) {
    case EVENTLOG_ERROR_TYPE: return "error";
    case EVENTLOG_WARNING_TYPE: return "warning";
    case EVENTLOG_INFORMATION_TYPE: return "information";
    default: return "success";
  }
}

}  // namespace

HANDLE RegisterEventSourceW(const WCHAR* serverName, const WCHAR* sourceName) {
  if (serverName != nullptr || sourceName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto source = std::make_shared<EventSource>();
  source->name = reinterpret_cast<const char16_t*>(sourceName);
  return AllocHandle(source);
}

BOOL ReportEventW(HANDLE eventLog, WORD type, WORD, DWORD, void*, WORD numStrings, DWORD,
                  const WCHAR** strings, void*) {
  auto source = ReferenceHandleAs<EventSource>(eventLog);
  if (!source) return qk::FALSE_;
  std::string line = Utf16ToUtf8(source->name) + ": " + TypeName(type) + ":";
  for (WORD i = 0; i < numStrings && strings != nullptr; ++i) {
    if (strings[i] == nullptr) continue;
    line += ' ';
    line += Utf16ToUtf8(reinterpret_cast<const char16_t*>(strings[i]));
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  return qk::TRUE_;
}

BOOL DeregisterEventSource(HANDLE eventLog) {
  if (!ReferenceHandleAs<EventSource>(eventLog)) return qk::FALSE_;
  return CloseHandle(eventLog);
}

}  // namespace w32
