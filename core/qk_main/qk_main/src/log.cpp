// The log sink of run-time errors and error-log entries.
#include "qk_main/log.h"

#include <mutex>

#include "qk_main/project.h"
#include "rtbase/str.h"

namespace qk_main {

namespace {

struct TSink {
  std::mutex lock;
  std::vector<TLogEntry> entries;
  DWORD stops = 0;
};

TSink& Sink() {
  static TSink* sink = new TSink;  // reachable until the process ends
  return *sink;
}

std::string Text(DWORD high, const char* text) {
  return text ? std::string(text, rtbase::StrLength(high, text)) : std::string();
}

}  // namespace

void RuntimeError(qk_expr::CExpressionEngine* engine, DWORD nameHigh, const char* name, DWORD textHigh,
                  const char* text) {
  if (CProjectManager* manager = GetProjectManager()) {
    manager->RuntimeError(engine, nameHigh, name, textHigh, text);
    return;
  }
  const std::string t = Text(textHigh, text);
  TSink& s = Sink();
  std::lock_guard guard(s.lock);
  if (t != kStopApplication) s.entries.push_back(TLogEntry{kLogRuntimeError, Text(nameHigh, name) + ", " + t, engine});
  ++s.stops;
}

void AddLogError(DWORD flag, DWORD high, const char* text) {
  TSink& s = Sink();
  std::lock_guard guard(s.lock);
  s.entries.push_back(TLogEntry{flag, Text(high, text), nullptr});
}

void AddLogMessage(DWORD flag, DWORD high, const char* text) {
  TSink& s = Sink();
  std::lock_guard guard(s.lock);
  s.entries.push_back(TLogEntry{flag | kLogMessage, Text(high, text), nullptr});
}

std::vector<TLogEntry> TakeLogEntries() {
  TSink& s = Sink();
  std::lock_guard guard(s.lock);
  std::vector<TLogEntry> out;
  out.swap(s.entries);
  return out;
}

DWORD TakeStopRequests() {
  TSink& s = Sink();
  std::lock_guard guard(s.lock);
  const DWORD n = s.stops;
  s.stops = 0;
  return n;
}

}  // namespace qk_main
