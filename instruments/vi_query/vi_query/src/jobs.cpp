// Asynchronous jobs of the sql instrument: the worker, the hidden window
// that brings the job back, and the completion on the GUI thread.
#include <chrono>
#include <cstring>
#include <mutex>

#include "vi_query/sql_instrument.h"
#include "vi_query/sql_sheet.h"
#include "w32/handle.h"
#include "w32/message.h"
#include "w32/thread.h"
#include "utilkit/storage_new.h"

namespace vi_query {

namespace {

constexpr const char* kTrue = "true";
constexpr const char* kFalse = "false";
// How long an instrument that ends waits for the job it cancelled before
// it leaves the job to its worker, and how often it cancels again.
constexpr DWORD kLeaveJobWaitMs = 2000;
// With 2000 ms in steps of 100 ms, LeaveJob cancels and waits at most 20 times.
constexpr DWORD kCancelRepeatMs = 100;

// Zeroes the full buffer of kJobTextHigh + 1 bytes, so it may only be given one of the job's text
// fields.
void Wipe(char* text) { std::memset(text, 0, kJobTextHigh + 1); }

}  // namespace

// Runs on the GUI thread for a job that came back, and on the worker for one that was left. The
// caller must not hold the job's lock, since it is taken here and then destroyed with the job.
void FreeJob(TSQLJob* job) {
  if (job == nullptr) return;
  // The worker is done with the job once it let go of the lock.
  { std::lock_guard<std::mutex> hold(job->Lock); }
  utilkit::DStrAssign(job->SQL, nullptr);
  // The recordset goes before the connection, which may be needed to finish its statement. What
  // CompleteJob took over has been set to null in the job and so is not freed here.
  FreeRecordset(job->Connection, job->NewRecordset);
  delete job->NewConnection;
  if (job->OwnsConnection) delete job->Connection;
  Wipe(job->Text3);
  delete job;
}

// The thread function of a job. It works on the job and its connection and leaves the sheet alone;
// results reach the instrument through the posted message. An unknown kind ends as a failure.
DWORD RunSQLJob(void* parameter) {
  auto* job = static_cast<TSQLJob*>(parameter);
  vi_odbc::CODBC* connection = job->Connection;
  switch (job->Kind) {
    case jkOpenDatabase:
      job->Result = job->NewConnection->Init(false, kJobTextHigh, job->Text1, kJobTextHigh, job->Text2, kJobTextHigh,
                                             job->Text3, job->Instrument);
      Wipe(job->Text3);
      break;
    case jkOpenRecordset: {
      vi_odbc::CRecordset* r = job->NewRecordset;
      // The statement stays open in the recordset, because the sheet later reads its rows through
      // it. The plain commands below finish theirs at once.
      job->Result = connection->Execute(job->SQL, &r->Columns, true, true, r->Statement, r->RecordCount,
                                        job->Parameters);
      break;
    }
    case jkExecute:
    case jkExecuteCommand: {
      void* statement = nullptr;
      std::uint32_t rows = 0;
      job->Result = connection->Execute(job->SQL, nullptr, false, false, statement, rows, job->Parameters);
      if (job->Result) connection->Finish(statement);
      break;
    }
    default:
      job->Result = false;
      break;
  }
  // Ended and Left are both set under this lock, so exactly one side gets the job: either LeaveJob
  // sees it ended, or the worker sees it left and frees it.
  std::unique_lock<std::mutex> hold(job->Lock);
  if (job->Left) {
    // The instrument is gone: nobody hears of the job.
    hold.unlock();
    FreeJob(job);
    return 0;
  }
  job->Ended = true;
  // Posted under the lock, so LeaveJob cannot return in between and let Done destroy the window
  // first. After the lock is released the worker must not touch the job, as the GUI thread may
  // free it.
  w32::PostMessageW(job->Window, kJobDoneMessage, 0, reinterpret_cast<qk::LPARAM>(job));
  job->EndSignal.notify_all();
  return 0;
}

void CSQLEventHandler::Attach(CSQLInstrument* instrument) {
  instrument_ = instrument;
  CreatePeerWindow();
}

// On false the job stays with the caller, who must free it. On true it belongs to the worker and
// the completion. Window and connection are set before the thread starts, because the worker reads
// them without a lock.
bool CSQLEventHandler::StartJob(TSQLJob* job) {
  job->Window = GetHWnd();
  if (job->Kind != jkOpenDatabase && instrument_ != nullptr) job->Connection = instrument_->Connection;
  w32::HANDLE thread = w32::CreateThread(nullptr, 0, RunSQLJob, job, 0, nullptr);
  if (thread == nullptr) return false;
  // Closing the handle does not end the thread. Its end is learnt from the job's Ended flag and
  // signal, not from the handle.
  w32::CloseHandle(thread);
  if (instrument_ != nullptr) instrument_->RunningJob = job;
  return true;
}

// Turns the posted message into an event for the instrument, with the job as its data. Without an
// instrument nobody else would take the job, so it is freed here.
qk::BOOL CSQLEventHandler::ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) {
  if (msg != kJobDoneMessage) return view::CEventHandler::ReceiveMsg(msg, wParam, lParam, result);
  vcore::TEvent event;
  event.Kind = kJobEventKind;
  event.Code = kJobEventCode;
  event.Data = reinterpret_cast<void*>(lParam);
  if (instrument_ != nullptr) {
    instrument_->ReceiveEvent(&event);
  } else {
    FreeJob(static_cast<TSQLJob*>(event.Data));
  }
  result = 0;
  return 1;
}

void CSQLInstrument::ReceiveEvent(vcore::TEvent* event) {
  if (event->Kind == kJobEventKind && event->Code == kJobEventCode) {
    CompleteJob(static_cast<TSQLJob*>(event->Data));
    StopEvent(event);
    return;
  }
  qk_vinst::CInstrument::ReceiveEvent(event);
}

// Of the job's texts only Text1 is traced. Text3, which holds the password of an open, is left
// out.
void CSQLInstrument::TraceJob(const char* label, const TSQLJob& job) {
  AddTrace(DWORD(std::strlen(label)), label, kJobTextHigh, job.Text1, false);
  if (job.Kind != jkOpenDatabase) {
    static const char kCommand[] = "SQL command:";
    AddTraceDString(DWORD(sizeof kCommand - 1), kCommand, job.SQL, false);
  }
  static const char kResult[] = "Result:";
  const char* word = job.Result ? kTrue : kFalse;
  AddTrace(DWORD(sizeof kResult - 1), kResult, DWORD(std::strlen(word)), word, false);
}

// Returns the job if it ended in time; the caller frees it once the window is gone. Null means
// that there was no job or that the worker now frees it.
TSQLJob* CSQLInstrument::LeaveJob() {
  TSQLJob* job = RunningJob;
  RunningJob = nullptr;
  if (job == nullptr) return nullptr;
  const bool onConnection = job->Kind != jkOpenDatabase;
  std::unique_lock<std::mutex> hold(job->Lock);
  for (DWORD waited = 0; !job->Ended && waited < kLeaveJobWaitMs; waited += kCancelRepeatMs) {
    // Again while it runs: a cancel that comes before the driver waits is lost.
    if (onConnection && job->Connection != nullptr) job->Connection->CancelRunning();
    // The wait releases the lock, which lets the worker set Ended. Each round counts as a full 100
    // ms even if it wakes early, so the total may be shorter than the limit.
    job->EndSignal.wait_for(hold, std::chrono::milliseconds(kCancelRepeatMs));
  }
  if (job->Ended) return job;
  job->Left = true;
  if (onConnection && job->Connection == Connection) {
    // The running worker still uses the connection, so it passes to the job and is deleted with
    // it. Instrument and sheet forget it, so that their clean-up cannot touch it from this thread.
    // An open job needs none of this: its NewConnection is its own already.
    job->OwnsConnection = true;
    Connection = nullptr;
    if (Sheet != nullptr) Sheet->Connection = nullptr;
  }
  return nullptr;
}

void CSQLInstrument::CompleteJob(TSQLJob* job) {
  if (job == RunningJob) RunningJob = nullptr;
  switch (job->Kind) {
    case jkOpenDatabase: {
      // The new connection takes the place of the old, which is closed.
      delete Connection;
      // Taken over even when the open failed, so the instrument always has a connection object.
      // The sheet is pointed to it straight away, because its old pointer is no longer valid.
      Connection = job->NewConnection;
      job->NewConnection = nullptr;
      if (Sheet != nullptr) Sheet->Connection = Connection;
      TraceJob("OpenDatabase:", *job);
      if (job->Result && Debug) {
        char name[kJobTextHigh + 1] = {};
        Connection->GetDatabaseName(kJobTextHigh, name);
        static const char kName[] = "Database name";
        AddTrace(DWORD(sizeof kName - 1), kName, kJobTextHigh, name, false);
      }
      FlushTrace();
      // Cleared before the sheet is filled and the event fired, since the sheet fetches nothing
      // while a job counts as running.
      Busy &= ~bsJobRunning;
      if (job->Result) {
        DatabaseOpened();
        CallOnOpenDatabase();
      } else {
        if (Sheet != nullptr) Sheet->Clear();
        InvalidateView();
        ReportSQLError(kErrOpenDatabase);
      }
      break;
    }
    case jkOpenRecordset:
      TraceJob("OpenRecordsetAsync:", *job);
      FlushTrace();
      Busy &= ~bsJobRunning;
      if (job->Result && Sheet != nullptr) {
        vi_odbc::CRecordset* r = job->NewRecordset;
        // The sheet owns the recordset from here on. Were the pointer left in the job, FreeJob
        // below would free a recordset the sheet still shows.
        job->NewRecordset = nullptr;
        Sheet->AdoptRecordset(r);
        ReadRecordsetSettings(vi_odbc::kNameHigh, r->Name);
        CallOnOpenRecordset(vi_odbc::kNameHigh, r->Name);
      } else {
        ReportSQLError(kErrOpenRecordset);
      }
      break;
    case jkExecute:
    case jkExecuteCommand:
      TraceJob(job->Kind == jkExecute ? "ExecuteAsync:" : "ExecCommandAsync:", *job);
      FlushTrace();
      Busy &= ~bsJobRunning;
      if (job->Result) {
        CallOnExecuteCommand(kJobTextHigh, job->Text1);
      } else {
        ReportSQLError(kErrExecute);
      }
      break;
    default:
      break;
  }
  // Comes after the events, which still read the job's texts, and releases whatever was not taken
  // over, such as the recordset of a failed open.
  FreeJob(job);
}

}  // namespace vi_query
