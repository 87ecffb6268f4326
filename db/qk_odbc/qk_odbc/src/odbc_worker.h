// CEngineWorker: the thread on which an ODBC archive engine's records go
// into their tables while the application's steps go on. It is odbclink's
// request queue and worker (odbc.h) with no connection of its own: each
// job is a user action of that queue and works on the engine's one
// connection, so that jobs run one at a time in the order posted and the
// engine's own reads, waiting for the queue first (WaitIdle), come after
// every record posted before them.
//
// Ownership: the engine owns the worker (new and delete); the worker owns
// its queued jobs and the outcomes not yet taken.
//
// Threads: Start, Post, WaitIdle, TakeOutcomes and Stop are the engine's
// (the GUI thread); jobs run on the worker thread and call SetRunning
// there. The outcomes are guarded by a lock of their own; the queue by
// odbclink's QueueLock.
//
// Errors: Start false when no thread could be made (the engine then
// writes itself). A job answers its own outcome; a job the stop gave up is
// named by its table in Stop's answer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qk_odbc::detail {

// What became of one record: written, or lost with the reasons; of
// another job (Record false): whether it changed the tables.
struct TJobOutcome {
  bool Record = true;
  bool Written = false;
  std::string Table;
  std::vector<std::string> Reasons;
};

class CEngineWorker {
 public:
  using TJob = std::function<TJobOutcome()>;

  CEngineWorker();
  ~CEngineWorker();
  CEngineWorker(const CEngineWorker&) = delete;
  CEngineWorker& operator=(const CEngineWorker&) = delete;

  bool Start();
  // The job goes to the end of the queue; table names its record if the
  // stop gives it up (empty: the job is no record).
  void Post(const std::string& table, TJob job);
  // The jobs queued or running.
  std::uint32_t Queued();
  // Waits up to ms (kWaitForever: without limit) until no job is queued or
  // running; true when none is.
  bool WaitIdle(std::uint32_t ms);
  // The outcomes of the jobs run since the last call, in their order.
  std::vector<TJobOutcome> TakeOutcomes();
  // The statement the running job executes (null: none), cancelled by a
  // stop that cannot wait for it.
  void SetRunning(void* stmt);
  // Whether a stop waits for the running job (from a job: give up).
  bool Stopping();
  // Ends the thread after the running job (its statement cancelled after
  // a second) and answers the tables of the jobs that did not run, which
  // are released.
  std::vector<std::string> Stop();

  static constexpr std::uint32_t kWaitForever = 0xFFFFFFFFu;

 private:
  class CQueue;
  CQueue* Queue;
};

}  // namespace qk_odbc::detail
