// The profiler of the history database and the trace text of a time stamp.
#include "qk_db/profiler.h"

#include <cstdio>
#include <string>

#include "odbclink/sqltext.h"
#include "qk_net/utc.h"
#include "rtbase/str.h"
#include "rtbase/timing.h"
#include "utilkit/storage_new.h"
#include "w32/path.h"

namespace qk_db {

// This global starts with no bit set, and nothing in the profiler methods below reads it.
DWORD DebugSwitches = 0;
CProfiler Profiler;

namespace {
constexpr const char* kDefaultLogName = "c:\\profiler.txt";
constexpr DWORD kNoSequenceWord = 0xFFFFFFFF;
} // namespace

// Gives the log a default name, so that Done has a file to write even when Init was not called.
CProfiler::CProfiler() {
  rtbase::StrAssign(sizeof FileName - 1, FileName, 259, kDefaultLogName);
}

CProfiler::~CProfiler() {
  Clear();
}

void CProfiler::Init(const char* fileName) {
  rtbase::StrAssign(sizeof FileName - 1, FileName, 259, fileName);
}

// The handle is the 1-based position of the new measurement in the list: 1 after the first Start
// on an empty list, 2 after the next. Clear and Done empty the list, so a handle must not be kept
// across them.
void CProfiler::Start(DWORD& handle, const char* name) {
  auto* m = utilkit::StorageNew<TMeasurement>();
  rtbase::StrAssign(sizeof m->Name - 1, m->Name, 255, name);
  Measurements.Append(m);
  handle = Measurements.count;
  // The counter is read last, so that the allocation, the copy of the name and the append do not
  // count as measured time.
  m->Start = rtbase::ReadCounter();
}

void CProfiler::Stop(DWORD handle, const char* text) {
  // Read before the search, so that the walk through a long list does not lengthen the result.
  const qk::LONGLONG now = rtbase::ReadCounter();
  DWORD n = 0;
  // A handle of 0, or one beyond the end of the list, matches no element and the call changes
  // nothing.
  for (vlist::CListElem* e = Measurements.first; e != nullptr; e = e->next)
    if (++n == handle) {
      auto* m = static_cast<TMeasurement*>(e);
      m->Elapsed = now - m->Start;
      rtbase::StrAssign(sizeof m->Text - 1, m->Text, 255, text);
      return;
    }
}

void CProfiler::Done() {
  // Binary mode, because the lines bring their own CR LF, which text mode on Windows would turn
  // into CR CR LF.
  std::FILE* f = std::fopen(w32::MapPathA(FileName).c_str(), "wb");
  if (f != nullptr) {
    for (vlist::CListElem* e = Measurements.first; e != nullptr; e = e->next) {
      auto* m = static_cast<TMeasurement*>(e);
      std::fprintf(f, "%12.6f | %-30s | %s\r\n", rtbase::CounterToMsReal(m->Elapsed), m->Name,
                   m->Text);
    }
    std::fclose(f);
  }
  // Runs even if the file could not be opened: the measurements are dropped then, and handles
  // start again at 1.
  Clear();
}

void CProfiler::Clear() {
  Measurements.DisposeList();
}

void DBTimeToString(double julianDate, INT utcBias, INT dstBias, DWORD sequence, DWORD high,
                    char* text) {
  qk_def::TDateTime dt{};
  qk_def::JDToZonalDateTime(julianDate, dt, utcBias, dstBias);
  char buf[96];
  int n = std::snprintf(buf, sizeof buf, "%02d.%02d.%04d | %02d:%02d:%02d,%03d:", dt.Day, dt.Month,
                        dt.Year, dt.Hour, dt.Minute, dt.Second, dt.Millisecond);
  // The sequence follows the colon with at least three digits: 7 gives "...,250:007". The value
  // 0xFFFFFFFF means that there is none and leaves the text ending at the colon.
  if (sequence != kNoSequenceWord && n > 0)
    std::snprintf(buf + n, sizeof buf - std::size_t(n), "%03u", static_cast<unsigned>(sequence));
  rtbase::StrAssign(high, text, sizeof buf - 1, buf);
}

} // namespace qk_db
