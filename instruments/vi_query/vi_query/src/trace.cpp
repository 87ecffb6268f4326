// The sql instrument's debug trace (two queues of labelled lines written to
// the debug log as one block) and its SQL error report.
#include <cstring>
#include <string>

#include "qk_main/log.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "vi_query/sql_instrument.h"
#include "vi_query_/texts.h"

namespace vi_query {

namespace {

// Collects labelled trace lines in two queues while Debug is on and writes them to the debug log
// under one heading. Lines are appended under TraceLock, and FlushTrace later writes out and
// empties both queues, ordinary lines before error lines. ReportSQLError queues the connection's
// diagnostics as error lines and, with or without Debug, passes the error on through CallOnError.
// Text lengths handed to the log are highest indexes, one less than the character count.
constexpr DWORD kLogTextHigh = 16383;
constexpr DWORD kNameHigh = 63;
constexpr DWORD kStateHigh = 31;
constexpr DWORD kMessageHigh = 511;
constexpr const char* kIndent = "  ";

// Holds the critical section for the enclosing scope, early returns included. Copying is deleted
// because a copy would leave the section a second time.
class CTraceLock {
 public:
  explicit CTraceLock(w32::CRITICAL_SECTION& cs) : cs_(cs) { w32::EnterCriticalSection(&cs_); }
  ~CTraceLock() { w32::LeaveCriticalSection(&cs_); }
  CTraceLock(const CTraceLock&) = delete;
  CTraceLock& operator=(const CTraceLock&) = delete;

 private:
  w32::CRITICAL_SECTION& cs_;
};

std::string TextOf(const utilkit::TDStringA* s) {
  const char* c = nullptr;
  DWORD n = 0;
  utilkit::DStrGet(s, c, n);
  return n ? std::string(c, n) : std::string();
}

void AddLine(CSQLInstrument& i, const char* label, const std::string& text) {
  i.AddTrace(DWORD(std::strlen(label)), label, DWORD(text.size()), text.c_str(), true);
}

}  // namespace

// Debug lines alone are diverted to the debug log; other kinds take the base class's path.
void CSQLInstrument::AddLogMessage(DWORD kind, bool flag, DWORD high, const char* text) {
  if (kind == qk_vinst::lkDebug) {
    qk_main::AddLogDebug(flag ? 1 : 0, high, text);
    return;
  }
  qk_vinst::CInstrument::AddLogMessage(kind, flag, high, text);
}

void CSQLInstrument::AddTrace(DWORD labelHigh, const char* label, DWORD textHigh, const char* text,
                              bool toErrorList) {
  if (!Debug) return;
  auto* item = utilkit::StorageNew<CTraceItem>();
  utilkit::DStrAssignArray(item->Label, labelHigh, label);
  // A null text leaves Text unset, and the line is then written as its label only.
  if (text != nullptr) utilkit::DStrAssignArray(item->Text, textHigh, text);
  // The item is filled before the lock is taken, so the lock covers just the append.
  CTraceLock lock(TraceLock);
  (toErrorList ? ErrorTraceList : TraceList).Append(item);
}

void CSQLInstrument::AddTraceDString(DWORD labelHigh, const char* label, const utilkit::TDStringA* text,
                                     bool toErrorList) {
  if (!Debug) return;
  auto* item = utilkit::StorageNew<CTraceItem>();
  utilkit::DStrAssignArray(item->Label, labelHigh, label);
  utilkit::DStrAssign(item->Text, text);
  CTraceLock lock(TraceLock);
  (toErrorList ? ErrorTraceList : TraceList).Append(item);
}

// The lock is not taken here; FlushTrace holds it around both calls. With write false the items
// are dropped unwritten.
void CSQLInstrument::ClearTraceList(vlist::CList& list, bool write) {
  for (vlist::CListElem* e = list.first; e != nullptr; e = e->next) {
    auto* item = static_cast<CTraceItem*>(e);
    if (write) {
      std::string line = std::string(kIndent) + TextOf(item->Label);
      if (item->Text != nullptr) line += ' ' + TextOf(item->Text);
      // At most 16384 characters remain, giving a highest index of 16383. The indent keeps the
      // line from being empty, so size() - 1 cannot wrap around.
      if (line.size() > kLogTextHigh + 1) line.resize(kLogTextHigh + 1);
      AddLogMessage(qk_vinst::lkDebug, false, DWORD(line.size() - 1), line.c_str());
    }
    utilkit::DStrAssign(item->Label, nullptr);
    utilkit::DStrAssign(item->Text, nullptr);
  }
  list.DisposeList();
}

void CSQLInstrument::FlushTrace() {
  if (!Debug) return;
  {
    CTraceLock lock(TraceLock);
    if (TraceList.IsEmpty() && ErrorTraceList.IsEmpty()) return;
  }
  const std::string head = "sql " + std::string(Name.Text, rtbase::StrLength(kNameHigh, Name.Text)) + ":";
  AddLogMessage(qk_vinst::lkDebug, true, DWORD(head.size() - 1), head.c_str());
  CTraceLock lock(TraceLock);
  // The queues are written one after the other, not merged by time, so an error line may follow
  // ordinary lines that were added later.
  ClearTraceList(TraceList, true);
  ClearTraceList(ErrorTraceList, true);
}

void CSQLInstrument::ReportSQLError(DWORD code) {
  if (Debug) {
    // LastError serves only when there are no diagnostic records. The lines are merely queued here
    // and reach the log with the next FlushTrace.
    if (!Connection->Diagnostics.IsEmpty()) {
      for (vlist::CListElem* e = Connection->Diagnostics.first; e != nullptr; e = e->next) {
        auto* d = static_cast<vi_odbc::CDiagnosticElem*>(e);
        AddLine(*this, "SQL error", "");
        AddLine(*this, "  State:", std::string(d->SQLState, rtbase::StrLength(kStateHigh, d->SQLState)));
        AddLine(*this, "  Message:", std::string(d->Message, rtbase::StrLength(kMessageHigh, d->Message)));
        AddLine(*this, "  Code:", std::to_string(d->NativeError));
      }
    } else if (Connection->LastError[0] != 0) {
      AddLine(*this, "  Message:", Connection->LastError);
    }
  }
  char text[kMessageHigh + 1] = {};
  Connection->GetLastError(kMessageHigh, text);
  CallOnError(code, kMessageHigh, text);
  // The loss of the connection is a second report, made after the original error so that its code
  // and message are delivered first.
  if (!Connection->IsConnected())
    CallOnError(vi_query_::kErrConnectionLost, DWORD(std::strlen(vi_query_::_ConnectionLost) - 1),
                vi_query_::_ConnectionLost);
}

}  // namespace vi_query
