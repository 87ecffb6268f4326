// The sql instrument's life (construction, Done) and the events its jobs
// and reports fire.
#include <algorithm>
#include <cstring>

#include "qk_comp/compiler.h"
#include "qk_main/log.h"
#include "qk_net/value.h"
#include "rtbase/str.h"
#include "vi_query/sql_instrument.h"

namespace vi_query {

namespace {

constexpr DWORD kEventErrorHigh = 255;
constexpr DWORD kDatabaseNameHigh = 259;

}  // namespace

CSQLInstrument::CSQLInstrument() {
  Connection = new vi_odbc::CODBC;
  std::fill(std::begin(EventIds), std::end(EventIds), kNoEvent);
  w32::InitializeCriticalSection(&TraceLock);
  EventHandler.Attach(this);
}

CSQLInstrument::~CSQLInstrument() {
  if (Connection != nullptr) CSQLInstrument::Done();
}

void CSQLInstrument::Done() {
  for (vlist::CBListElem* e = Recordsets.first; e != nullptr; e = e->next) {
    auto* r = static_cast<vi_odbc::CRecordset*>(e);
    Connection->Finish(r->Statement);
    r->Done();
  }
  // The recordsets were made with new by the jobs.
  while (Recordsets.first != nullptr) {
    vlist::CBListElem* e = Recordsets.first;
    Recordsets.Locate(e);
    Recordsets.Remove();
    delete static_cast<vi_odbc::CRecordset*>(e);
  }
  delete Connection;
  Connection = nullptr;
  EventHandler.Done();
  {
    w32::EnterCriticalSection(&TraceLock);
    ClearTraceList(TraceList, false);
    ClearTraceList(ErrorTraceList, false);
    w32::LeaveCriticalSection(&TraceLock);
  }
  w32::DeleteCriticalSection(&TraceLock);
  qk_vinst::CInstrument::Done();
}

void CSQLInstrument::CallEvent(int event, qk_def::TValue* arguments, DWORD count) {
  const std::int32_t id = EventIds[event];
  if (id != kNoEvent) {
    qk_def::TValue result{};
    char text[kEventErrorHigh + 1] = {};
    if (!Invoke(DWORD(id), arguments, result, kEventErrorHigh, text))
      qk_main::RuntimeError(PCompiler, sizeof Name.Text - 1, Name.Text, rtbase::StrLength(kEventErrorHigh, text),
                            text);
    qk_def::DoneValue(&result);
  }
  for (DWORD i = 0; i < count; ++i) qk_def::DoneValue(&arguments[i]);
}

void CSQLInstrument::CallOnOpenDatabase() {
  char name[kDatabaseNameHigh + 1] = {};
  Connection->GetDatabaseName(kDatabaseNameHigh, name);
  qk_def::TValue a[1] = {};
  qk_def::SetValueString(&a[0], kDatabaseNameHigh, name);
  CallEvent(evOpenDatabase, a, 1);
}

void CSQLInstrument::CallOnOpenRecordset(DWORD high, const char* name) {
  qk_def::TValue a[1] = {};
  qk_def::SetValueString(&a[0], high, name);
  CallEvent(evOpenRecordset, a, 1);
}

void CSQLInstrument::CallOnExecuteCommand(DWORD high, const char* name) {
  qk_def::TValue a[1] = {};
  qk_def::SetValueString(&a[0], high, name);
  CallEvent(evExecuteCommand, a, 1);
}

void CSQLInstrument::CallOnError(DWORD code, DWORD high, const char* text) {
  qk_def::TValue a[2] = {};
  qk_def::SetValueCard32(&a[0], code);
  qk_def::SetValueString(&a[1], high, text);
  CallEvent(evError, a, 2);
}

}  // namespace vi_query
