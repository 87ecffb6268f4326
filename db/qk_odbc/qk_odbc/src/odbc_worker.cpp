// The worker of the ODBC archive engine: odbclink's request queue running
// the engine's jobs as user actions, their outcomes, the wait for an empty
// queue and the stop that gives up what did not run.
#include "odbc_worker.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "odbclink/connection.h"

namespace qk_odbc::detail {

namespace {

// How often a wait for the queue looks again.
constexpr auto kIdlePoll = std::chrono::milliseconds(5);

// One job as the queue's user data, released by the queue when done.
class CJob : public odbclink::CUserData {
 public:
  CJob(const std::string& table, CEngineWorker::TJob run) : Table(table), Run(std::move(run)) {}
  std::string Table;
  CEngineWorker::TJob Run;
};

}  // namespace

class CEngineWorker::CQueue : public odbclink::CConnection {
 public:
  std::mutex OutcomeLock;
  std::vector<TJobOutcome> Outcomes;

  bool UserAction(std::uint32_t, std::uint32_t, odbclink::CUserData* userData) override {
    auto* job = dynamic_cast<CJob*>(userData);
    if (job == nullptr) return false;
    TJobOutcome outcome = job->Run();
    const bool written = outcome.Written;
    std::lock_guard<std::mutex> g(OutcomeLock);
    Outcomes.push_back(std::move(outcome));
    return written;
  }

  void Post(CJob* job) { ExecuteUserAction(Handle, 0, job, nullptr, 0); }

  std::uint32_t Count() {
    Lock();
    const std::uint32_t n = ExecuteQueue.count;
    Unlock();
    return n;
  }

  bool Idle() {
    Lock();
    const bool idle = ExecuteQueue.IsEmpty() && !(Status & odbclink::stProcessing);
    Unlock();
    return idle;
  }

  bool Running() { return HasStatus(odbclink::stThreadRunning); }
  bool Stopping() { return HasStatus(odbclink::stStopRequested); }

  void SetRunning(void* stmt) {
    Lock();
    RunningStmt = stmt;
    Unlock();
  }

  // After the thread ended: the tables of the jobs still queued.
  std::vector<std::string> Left() {
    std::vector<std::string> tables;
    Lock();
    for (vlist::CBListElem* e = ExecuteQueue.first; e != nullptr; e = e->next) {
      auto* job = dynamic_cast<CJob*>(static_cast<odbclink::TExecuteRequest*>(e)->PUserData);
      if (job != nullptr) tables.push_back(job->Table);
    }
    Unlock();
    return tables;
  }
};

CEngineWorker::CEngineWorker() : Queue(new CQueue) {}

CEngineWorker::~CEngineWorker() {
  Stop();
  delete Queue;
}

bool CEngineWorker::Start() { return Queue->InitThread(); }

void CEngineWorker::Post(const std::string& table, TJob job) { Queue->Post(new CJob(table, std::move(job))); }

std::uint32_t CEngineWorker::Queued() { return Queue->Count(); }

bool CEngineWorker::WaitIdle(std::uint32_t ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!Queue->Idle()) {
    if (ms != kWaitForever && std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(kIdlePoll);
  }
  return true;
}

std::vector<TJobOutcome> CEngineWorker::TakeOutcomes() {
  std::lock_guard<std::mutex> g(Queue->OutcomeLock);
  std::vector<TJobOutcome> taken;
  taken.swap(Queue->Outcomes);
  return taken;
}

void CEngineWorker::SetRunning(void* stmt) { Queue->SetRunning(stmt); }

bool CEngineWorker::Stopping() { return Queue->Stopping(); }

std::vector<std::string> CEngineWorker::Stop() {
  if (!Queue->Running()) return {};
  Queue->StopExecuteQueue();
  std::vector<std::string> left = Queue->Left();
  Queue->FreeExecuteQueue();
  Queue->DoneThread();
  return left;
}

}  // namespace qk_odbc::detail
