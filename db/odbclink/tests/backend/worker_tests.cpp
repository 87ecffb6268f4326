// The request worker: messages of every request kind, time-outs, silent
// removal, retries and the lost connection, with a recording owner window.
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "backend.h"
#include "odbclink/connection.h"
#include "odbclink/filedsn.h"
#include "owner.h"
#include "testkit/time_scale.h"
#include "w32/thread.h"

namespace {

using namespace odbclink;
using qkt::Note;
using qkt::Recorder;
using Clock = std::chrono::steady_clock;

// Drives the connection's worker thread against SQLite or PostgreSQL and checks what it posts,
// keeps and hands over. A test queues requests on the fixture's connection, mostly with a distinct
// number as user pointer; the worker runs them and posts the results to the recorder, from which
// Expect takes them one at a time. Requests may be queued before InitThread starts the worker,
// which several tests use to fix the order of events. The overrides collect user pointers in plain
// vectors without a lock, so the tests read them after DoneThread.
class TestConnection : public CConnection {
 public:
  // The value picks the outcome: 1 gives the done message and 2, as used below, the failed one.
  bool UserAction(std::uint32_t, std::uint32_t value, CUserData*) override { return value == 1; }
  void NotExecutedCommand(CCommand* command) override { notExecuted.push_back(command->UserPointer); }
  void RefusedCommand(CCommand* command) override { refused.push_back(command->UserPointer); }
  std::vector<std::uint32_t> notExecuted;
  std::vector<std::uint32_t> refused;
};

class WorkerTest : public ::testing::Test {
 protected:
  // PostgreSQL that nobody configured through QK_TEST_POSTGRES skips the test. A backend that was
  // asked for, or SQLite, must be there, so its absence is a failure.
  void SetUp() override {
    auto& b = qkt::Backend::Get();
    if (!b.available()) {
      if (qkt::OnPostgres() && std::getenv("QK_TEST_POSTGRES") == nullptr) GTEST_SKIP() << b.Reason();
      FAIL() << b.Reason();
    }
    cs = b.ConnectionString();
  }
  void TearDown() override { c.CloseConnection(); }

  // The worker changes the flags while it runs, so they are read under the queue's lock. The
  // command must still exist: do not call this after DeleteCommand.
  std::uint32_t Flags(CCommand* cmd) {
    w32::EnterCriticalSection(&c.QueueLock);
    std::uint32_t f = cmd->Flags;
    w32::LeaveCriticalSection(&c.QueueLock);
    return f;
  }
  static bool Is(const Note& n, qk::UINT msg, qk::WPARAM w, qk::LPARAM l) { return n == Note{msg, w, l}; }
  // All three values must match. The note is taken out, so a second identical message stays behind
  // for a later Count or All to find.
  bool Expect(qk::UINT msg, qk::WPARAM w, qk::LPARAM l) {
    return owner.Take([&](const Note& n) { return Is(n, msg, w, l); });
  }

  std::string cs;
  TestConnection c;
  Recorder owner;
};

TEST_F(WorkerTest, EveryKindPostsItsMessage) {
  ASSERT_TRUE(c.InitThread());
  w32::HANDLE thread = c.ThreadHandle;
  ASSERT_TRUE(c.InitThread());  // a second call starts no second thread
  EXPECT_EQ(c.ThreadHandle, thread);
  // Connection messages carry the connection's handle in lParam and not the user pointer, so 1, 51
  // and 52 never show up below. Messages of commands, recordsets and user actions carry the user
  // pointer there.
  const qk::LPARAM self = qk::LPARAM(c.Handle);

  ASSERT_TRUE(c.AsyncOpenStringConnection(cs.c_str(), &owner, 1));
  ASSERT_TRUE(Expect(msgConnectionOpened, 0, self));
  c.ExecuteSQL("DROP TABLE IF EXISTS w", &owner, 10, false, false, nullptr);
  ASSERT_TRUE(Expect(msgCommandDone, 0, 10));
  ASSERT_TRUE(c.ExecuteSQL("CREATE TABLE w (id INTEGER)", &owner, 11, false, false, nullptr));
  ASSERT_TRUE(Expect(msgCommandDone, 0, 11));
  ASSERT_TRUE(c.ExecuteSQL("INSERT INTO w (id) VALUES (1)", &owner, 12, false, true, nullptr));
  ASSERT_TRUE(Expect(msgCommandDone, 0, 12));
  ASSERT_TRUE(c.ExecuteSQL("no such statement", &owner, 13, false, false, nullptr));
  ASSERT_TRUE(Expect(msgCommandFailed, 0, 13));
  // Empty and null statements are turned down when queued, so no message with 14 follows; the
  // check for an empty record at the end would catch one.
  EXPECT_FALSE(c.ExecuteSQL("", &owner, 14, false, false, nullptr));
  EXPECT_FALSE(c.ExecuteSQL(nullptr, &owner, 14, false, false, nullptr));

  CCommand* cmd = nullptr;
  ASSERT_TRUE(c.AddCommand("ins", "INSERT INTO w (id) VALUES (2)", &owner, 21, cmd));
  ASSERT_TRUE(c.ExecuteCommand(cmd->Handle, false, false));
  ASSERT_TRUE(Expect(msgCommandDone, 0, 21));
  // Equality, not a bit test: no queued or executing flag may be left once the done message has
  // arrived.
  EXPECT_EQ(Flags(cmd), cfSucceeded);
  EXPECT_TRUE(c.IsExecuted(cmd->Handle));
  EXPECT_FALSE(c.ExecuteCommand(kNoHandle, false, false));

  CRecordset* rs = nullptr;
  ASSERT_TRUE(c.AddRecordset("rs", 1, "SELECT id FROM w ORDER BY id", &owner, 31, rs));
  const qk::WPARAM h = rs->Handle;
  // The order matters, since each move starts from where the last one left the cursor. With the
  // two rows inserted above it goes to the first, the second, the first, the last and then
  // position 2. Waiting for each message before queueing the next step ties every result to its
  // own request.
  struct Step {
    std::function<bool()> queue;
    qk::UINT msg;
  } steps[] = {
      {[&] { return c.OpenRecordset(rs->Handle); }, 15124},
      {[&] { return c.MoveToFirst(rs->Handle); }, 15134},
      {[&] { return c.MoveToNext(rs->Handle); }, 15154},
      {[&] { return c.MoveToPrev(rs->Handle); }, 15144},
      {[&] { return c.MoveToLast(rs->Handle); }, 15164},
      {[&] { return c.MoveToPos(rs->Handle, 2); }, 15174},
      {[&] { return c.RecordsetSearch(rs->Handle); }, 15185},      // the base search answers false
      {[&] { return c.RecordsetAction(rs->Handle, 5); }, 15195},   // so does the base action
  };
  for (const Step& s : steps) {
    ASSERT_TRUE(s.queue()) << s.msg;
    ASSERT_TRUE(Expect(s.msg, h, 31)) << s.msg;
  }
  // The failed search and action that followed MoveToPos must have left the position alone.
  EXPECT_EQ(rs->Position, 2);
  EXPECT_FALSE(c.OpenRecordset(h + 1000));

  ASSERT_TRUE(c.ExecuteUserAction(77, 1, new CUserData, &owner, 41));
  ASSERT_TRUE(Expect(msgUserActionDone, 1, 41));
  ASSERT_TRUE(c.ExecuteUserAction(77, 2, nullptr, &owner, 42));
  ASSERT_TRUE(Expect(msgUserActionFailed, 2, 42));

  ASSERT_TRUE(c.AsyncReconnect(&owner, 51));
  ASSERT_TRUE(Expect(msgReconnected, 0, self));
  ASSERT_TRUE(c.AsyncCloseConnection(&owner, 52));
  ASSERT_TRUE(Expect(msgConnectionClosed, 0, self));
  ASSERT_TRUE(c.AsyncOpenStringConnection("DRIVER=No Such Driver;", &owner, 53));
  // For a failed open wParam names the kind of request, which tells a connection string from a
  // file DSN.
  ASSERT_TRUE(Expect(msgConnectionFailed, rkOpenString, self));
  ASSERT_TRUE(c.AsyncOpenFileConnection("/nonexistent/dir/x.dsn", "user", "secret", &owner, 54));
  ASSERT_TRUE(Expect(msgConnectionFailed, rkOpenFile, self));
  c.DoneThread();
  EXPECT_EQ(c.HDbc, nullptr);
  EXPECT_EQ(c.Status & stConnected, 0u);
  // Every expected message was taken above, so anything left is a duplicate or a message nobody
  // asked for.
  EXPECT_TRUE(owner.All().empty());
}

TEST_F(WorkerTest, TimeOutFailsAQueuedOpen) {
  ASSERT_TRUE(c.OpenStringConnection(cs.c_str()));
  CRecordset* rs = nullptr;
  ASSERT_TRUE(c.AddRecordset("late", 1, "SELECT 1", &owner, 5, rs));
  c.SetTimeout(1000);
  // Taken before the open is queued, so the 1100 ms wait leaves 100 ms for the queueing itself and
  // the 1000 ms deadline has passed when the worker starts.
  auto start = Clock::now();
  ASSERT_TRUE(c.ExecuteSQL("SELECT 1", &owner, 1, false, false, nullptr));
  ASSERT_TRUE(c.OpenRecordset(rs->Handle));
  // The purge follows the first request processed after the deadline.
  while (Clock::now() - start < std::chrono::milliseconds(1100)) w32::Sleep(20);
  ASSERT_TRUE(c.InitThread());
  ASSERT_TRUE(c.ExecuteSQL("SELECT 2", &owner, 2, false, false, nullptr));
  ASSERT_TRUE(Expect(msgRecordsetBase + kMsgTimedOutOffset, rs->Handle, 5));
  // This command waited as long as the recordset did and still runs: the time-out fails the queued
  // open, not the statement.
  ASSERT_TRUE(Expect(msgCommandDone, 0, 1));
  ASSERT_TRUE(Expect(msgCommandDone, 0, 2));
  EXPECT_TRUE(c.IsExecuted(rs->Handle));  // it may be queued again
  c.SetTimeout(kNoTimeoutMs);
  EXPECT_EQ(c.Timeout, kNoTimeout);
  c.DoneThread();
  EXPECT_EQ(owner.Count([](const Note&) { return true; }), 0u);
}

TEST_F(WorkerTest, RemovedRequestsPostNothing) {
  ASSERT_TRUE(c.OpenStringConnection(cs.c_str()));
  CCommand* q = nullptr;
  ASSERT_TRUE(c.AddCommand("q", "SELECT 1", &owner, 60, q));
  // Queued while no worker runs.
  ASSERT_TRUE(c.ExecuteCommand(q->Handle, false, false));
  // A command can be in the queue once; it is refused until it has run or been removed.
  EXPECT_FALSE(c.ExecuteCommand(q->Handle, false, false));
  EXPECT_FALSE(c.IsExecuted(q->Handle));
  c.RemoveRequestFromExecuteQueue(q->Handle);
  // The queue is read without its lock here, which is fine while no worker has been started.
  EXPECT_TRUE(c.ExecuteQueue.IsEmpty());
  EXPECT_TRUE(c.IsExecuted(q->Handle));
  ASSERT_TRUE(c.ExecuteCommand(q->Handle, false, false));
  c.DeleteCommand(q->Handle);
  EXPECT_TRUE(c.ExecuteQueue.IsEmpty());
  EXPECT_FALSE(c.CommandNameExists("q"));

  // Executing: the command leaves the named objects at once and the worker
  // releases it after its statement, silently.
  const char* slow = qkt::OnPostgres()
                         ? "SELECT pg_sleep(1)"
                         : "WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < 1000000) "
                           "SELECT count(*) FROM s";
  CCommand* s = nullptr;
  ASSERT_TRUE(c.AddCommand("slow", slow, &owner, 61, s));
  // Kept apart because the worker may release the command once it is deleted; after DeleteCommand
  // the test uses the handle and no longer touches s.
  std::uint32_t sh = s->Handle;
  ASSERT_TRUE(c.InitThread());
  ASSERT_TRUE(c.ExecuteCommand(sh, false, false));
  // The poll's own result is not checked. The assertion after it reads the flag again, so a
  // statement that ended too early fails the test with a clear text instead of passing by luck.
  testkit::PollUntil([&] { return (Flags(s) & cfExecuting) != 0; }, testkit::ScaledMs(10000), 1);
  ASSERT_TRUE(Flags(s) & cfExecuting) << "the statement ended before it was seen running";
  c.DeleteCommand(sh);
  CCommand* found = nullptr;
  EXPECT_FALSE(c.GetPCommandHandle(sh, found));
  ASSERT_TRUE(c.ExecuteSQL("SELECT 1", &owner, 62, false, false, nullptr));
  // The worker takes requests in order, so once 62 is done the slow statement is over and a
  // message for 61 would already have been posted. Without this the count below could be zero
  // merely because it came too soon.
  ASSERT_TRUE(Expect(msgCommandDone, 0, 62));
  EXPECT_EQ(owner.Count([](const Note& n) { return n.lParam == 61; }), 0u);
}

TEST_F(WorkerTest, FailingRetryPausesKeepsOrderAndStopsPromptly) {
  ASSERT_TRUE(c.OpenStringConnection(cs.c_str()));
  CCommand* bad = nullptr;
  ASSERT_TRUE(c.AddCommand("bad", "INSERT INTO no_such_table (x) VALUES (1)", &owner, 71, bad));
  ASSERT_TRUE(c.InitThread());
  auto start = Clock::now();
  // The true asks for retries. A missing table is not a refusal of the statement's content, so the
  // command stays at the head of the queue and fails again and again.
  ASSERT_TRUE(c.ExecuteCommand(bad->Handle, true, false));
  ASSERT_TRUE(c.ExecuteSQL("SELECT 1", &owner, 72, false, false, nullptr));
  auto failed = [](const Note& n) { return n.msg == msgCommandFailed && n.lParam == 71; };
  ASSERT_TRUE(owner.Take(failed));
  ASSERT_TRUE(owner.Take(failed));
  // The second try came after a pause, not at once, and the request
  // behind it still waits.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(900));
  EXPECT_EQ(owner.Count([](const Note& n) { return n.lParam == 72; }), 0u);
  EXPECT_FALSE(c.IsExecuted(bad->Handle));
  auto stop = Clock::now();
  c.DoneThread();
  // The stop must interrupt the pause between two tries rather than sit through further ones.
  EXPECT_LT(Clock::now() - stop, std::chrono::milliseconds(1500));
  // Both are still queued and listed: the retried one waits for its next
  // try and is not executing.
  c.ListNotExecutedCommands();
  EXPECT_EQ(c.notExecuted, (std::vector<std::uint32_t>{71, 72}));
  EXPECT_EQ(c.refused, std::vector<std::uint32_t>{});
}

// Another connection holds the table's lock: a stop gives the statement
// under way up (cancelled, or between two of the SQLite driver's busy
// slices) and keeps it with the one behind it, and says nothing of it.
TEST_F(WorkerTest, AStopGivesUpTheStatementThatWaitsForALockAndKeepsIt) {
  // The option is added straight behind cs, so the backend's connection string has to end with a
  // separator. For SQLite it bounds one wait for a lock, after which the worker can notice the
  // stop.
  const std::string sliced =
      qkt::OnPostgres() ? cs : cs + "Timeout=" + std::to_string(kSQLiteBusySliceMs) + ";";
  CConnection holder;
  ASSERT_TRUE(holder.OpenStringConnection(sliced.c_str()));
  holder.DirectExecuteSQL("DROP TABLE IF EXISTS locked");
  ASSERT_TRUE(holder.DirectExecuteSQL("CREATE TABLE locked (k INTEGER PRIMARY KEY)"));
  // BEGIN EXCLUSIVE locks the whole SQLite database, while on PostgreSQL BEGIN locks nothing and
  // the LOCK TABLE below is needed. The table is created before this, outside the transaction, so
  // that the other connection can see it.
  ASSERT_TRUE(holder.DirectExecuteSQL(qkt::OnPostgres() ? "BEGIN" : "BEGIN EXCLUSIVE"));
  if (qkt::OnPostgres()) {
    ASSERT_TRUE(holder.DirectExecuteSQL("LOCK TABLE locked IN ACCESS EXCLUSIVE MODE"));
  }

  ASSERT_TRUE(c.OpenStringConnection(sliced.c_str()));
  CCommand* waiting = nullptr;
  CCommand* behind = nullptr;
  ASSERT_TRUE(c.AddCommand("waiting", "INSERT INTO locked (k) VALUES (1)", &owner, 81, waiting));
  ASSERT_TRUE(c.AddCommand("behind", "INSERT INTO locked (k) VALUES (2)", &owner, 82, behind));
  ASSERT_TRUE(c.InitThread());
  ASSERT_TRUE(c.ExecuteCommand(waiting->Handle, true, false));
  ASSERT_TRUE(c.ExecuteCommand(behind->Handle, false, false));
  // Without this wait the stop could come before the worker picked the command up, and the test
  // would cover a queued request instead of a running one.
  ASSERT_TRUE(testkit::WaitUntil([&] { return (Flags(waiting) & cfExecuting) != 0; }, 10000));
  const auto stop = Clock::now();
  c.DoneThread();
  EXPECT_LT(Clock::now() - stop, testkit::Scaled(std::chrono::milliseconds(5000)));
  c.ListNotExecutedCommands();
  // The interrupted command must still stand ahead of the one queued after it, or a later run
  // would change the order of the inserts.
  EXPECT_EQ(c.notExecuted, (std::vector<std::uint32_t>{81, 82}));
  EXPECT_EQ(c.refused, std::vector<std::uint32_t>{});
  // Ends the transaction and with it the lock; the table was committed earlier, so it still has to
  // be dropped.
  holder.DirectExecuteSQL("ROLLBACK");
  holder.DirectExecuteSQL("DROP TABLE IF EXISTS locked");
  holder.CloseConnection();
}

// A table every backend refuses rows of for their content: a key, a check,
// a column that takes no NULL and (SQLite's strict table) no text.
void MakeRefusingTable(CConnection& c) {
  // STRICT matters for the row with 'abc': an ordinary SQLite table would keep the text in the
  // INTEGER column, and the check would pass because SQLite sorts text above numbers. PostgreSQL
  // refuses such a value by itself.
  const std::string create = std::string("CREATE TABLE refusing (k INTEGER PRIMARY KEY, c INTEGER CHECK (c > 0), ") +
                             "n INTEGER NOT NULL)" + (qkt::OnPostgres() ? "" : " STRICT");
  c.DirectExecuteSQL("DROP TABLE IF EXISTS refusing");
  ASSERT_TRUE(c.DirectExecuteSQL(create.c_str()));
  // The row with key 1 is what a later insert of key 1 collides with.
  ASSERT_TRUE(c.DirectExecuteSQL("INSERT INTO refusing VALUES (1, 1, 1)"));
}

TEST_F(WorkerTest, AStatementRefusedForItsContentIsToldFromOtherFailures) {
  ASSERT_TRUE(c.OpenStringConnection(cs.c_str()));
  // An ASSERT inside a helper only leaves the helper, so the wrapper is needed to stop the test as
  // well.
  ASSERT_NO_FATAL_FAILURE(MakeRefusingTable(c));
  // Each refused row breaks one rule alone. In (2, -1, 2) the key is new and n is set, so only the
  // check on c can fail. The last three never get as far as a row's content: table, column or
  // syntax is wrong.
  const struct {
    const char* sql;
    bool refused;
  } cases[] = {
      {"INSERT INTO refusing VALUES (1, 2, 2)", true},     // the key again
      {"INSERT INTO refusing VALUES (2, -1, 2)", true},    // the check
      {"INSERT INTO refusing VALUES (3, 3, NULL)", true},  // not null
      {"INSERT INTO refusing VALUES (4, 'abc', 4)", true}, // no number
      {"INSERT INTO no_such_table (x) VALUES (1)", false},
      {"INSERT INTO refusing (no_such_column) VALUES (1)", false},
      {"INSERT INTO refusing VALUES (", false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.sql);
    EXPECT_FALSE(c.DirectExecuteSQL(k.sql));
    // Ask before GetLastError: reading the diagnostics uses them up, and the answer is false from
    // then on, as the second check shows.
    EXPECT_EQ(k.refused, c.StatementRefused());
    // The buffer starts zeroed and one byte less than its size is passed, so the text stays
    // terminated even when it is cut.
    char text[1024] = {};
    c.GetLastError(sizeof text - 1, text);
    EXPECT_FALSE(c.StatementRefused()) << "the diagnostics were read: " << text;
  }
}

TEST_F(WorkerTest, ARefusedRetryCommandIsHandedOverOnceAndTheQueueGoesOn) {
  ASSERT_TRUE(c.OpenStringConnection(cs.c_str()));
  ASSERT_NO_FATAL_FAILURE(MakeRefusingTable(c));
  ASSERT_TRUE(c.InitThread());
  // Both ask for retries. A refused row would be refused again on every try, so the worker drops
  // 91 after one failure, hands it to RefusedCommand and goes on to 92.
  ASSERT_TRUE(c.ExecuteSQL("INSERT INTO refusing VALUES (2, -1, 2)", &owner, 91, true, false, nullptr));
  ASSERT_TRUE(c.ExecuteSQL("INSERT INTO refusing VALUES (3, 3, 3)", &owner, 92, true, false, nullptr));
  ASSERT_TRUE(Expect(msgCommandFailed, 0, 91));
  ASSERT_TRUE(Expect(msgCommandDone, 0, 92));
  EXPECT_EQ(owner.Count([](const Note& n) { return n.lParam == 91; }), 0u) << "tried once";
  c.DoneThread();
  EXPECT_EQ(c.refused, std::vector<std::uint32_t>{91});
  c.ListNotExecutedCommands();
  // A refused command is handed over and leaves the queue, so it must not be listed as not
  // executed too.
  EXPECT_EQ(c.notExecuted, std::vector<std::uint32_t>{});
}

TEST_F(WorkerTest, RequestsBehindAFailingRetryTimeOutEachInTurn) {
  ASSERT_TRUE(c.OpenStringConnection(cs.c_str()));
  CCommand* bad = nullptr;
  CRecordset* first = nullptr;
  CRecordset* second = nullptr;
  ASSERT_TRUE(c.AddCommand("bad", "INSERT INTO no_such_table (x) VALUES (1)", &owner, 81, bad));
  ASSERT_TRUE(c.AddRecordset("first", 1, "SELECT 1", &owner, 82, first));
  ASSERT_TRUE(c.AddRecordset("second", 1, "SELECT 1", &owner, 83, second));
  // Set before anything is queued, so both opens get a deadline of 1000 ms.
  c.SetTimeout(1000);
  ASSERT_TRUE(c.InitThread());
  ASSERT_TRUE(c.ExecuteCommand(bad->Handle, true, false));
  ASSERT_TRUE(c.OpenRecordset(first->Handle));
  // The failing command stays first; the purge after its pause takes the
  // open whose deadline passed.
  ASSERT_TRUE(Expect(msgRecordsetBase + kMsgTimedOutOffset, first->Handle, 82));
  // A request queued after that purge found nothing else due is still
  // timed out once its own deadline passes.
  ASSERT_TRUE(c.OpenRecordset(second->Handle));
  ASSERT_TRUE(Expect(msgRecordsetBase + kMsgTimedOutOffset, second->Handle, 83));
  // The command is older than both opens yet still pending: the purge passes over it and its
  // retries go on.
  EXPECT_FALSE(c.IsExecuted(bad->Handle));
  c.DoneThread();
  // Both time-out notes were taken above, so zero means neither open was reported twice or run
  // after all.
  EXPECT_EQ(owner.Count([](const Note& n) { return n.lParam == 82 || n.lParam == 83; }), 0u);
}

TEST_F(WorkerTest, LostConnectionReconnectsAndRunsTheCommandAgain) {
  if (!qkt::OnPostgres()) GTEST_SKIP() << "a server connection is ended only on PostgreSQL";
  Recorder notify;
  // The loss and the reconnect are reported to this handler, apart from the results that go to
  // each request's owner.
  c.PNotifyHandler = &notify;
  ASSERT_TRUE(c.OpenStringConnection(cs.c_str()));
  ASSERT_TRUE(c.DirectExecuteSQL("DROP TABLE IF EXISTS lost"));
  ASSERT_TRUE(c.DirectExecuteSQL("CREATE TABLE lost (id INTEGER)"));
  CRecordset* pid = nullptr;
  ASSERT_TRUE(c.AddRecordset("pid", 1, "SELECT pg_backend_pid()", nullptr, 0, pid));
  // Run directly on the test's thread, before InitThread, so the id read is that of this
  // connection's own server process.
  ASSERT_EQ(pid->Execute(), rcSuccess);
  ASSERT_EQ(pid->MoveToFirst(), rcSuccess);
  std::int32_t backend = 0;
  bool isNull = true;
  CField* f = nullptr;
  ASSERT_TRUE(pid->GetPFieldIndex(1, f));
  ASSERT_TRUE(f->Value.GetInteger(0, backend, isNull));
  c.DeleteRecordset(pid->Handle);
  {
    CConnection killer;
    ASSERT_TRUE(killer.OpenStringConnection(cs.c_str()));
    // Ends the server process behind c from outside. Nothing is sent on c here, so the loss shows
    // when the worker runs its next statement.
    ASSERT_TRUE(killer.DirectExecuteSQL(("SELECT pg_terminate_backend(" + std::to_string(backend) + ")").c_str()));
  }
  CCommand* ins = nullptr;
  ASSERT_TRUE(c.AddCommand("ins", "INSERT INTO lost (id) VALUES (7)", &owner, 81, ins));
  CRecordset* rs = nullptr;
  ASSERT_TRUE(c.AddRecordset("rs", 1, "SELECT id FROM lost", &owner, 82, rs));
  // Queued before the worker starts, so the insert is surely the first statement to meet the dead
  // connection and the open stands behind it.
  ASSERT_TRUE(c.ExecuteCommand(ins->Handle, false, false));
  ASSERT_TRUE(c.OpenRecordset(rs->Handle));
  ASSERT_TRUE(c.InitThread());
  ASSERT_TRUE(c.ExecuteSQL("SELECT 1", &owner, 83, false, false, nullptr));
  ASSERT_TRUE(notify.TakeMsg(msgConnectionLost));
  // The two kinds differ on a lost connection: the queued open is failed to its owner, while the
  // commands stay queued and are done after the reconnect.
  ASSERT_TRUE(Expect(msgRecordsetBase + kMsgFailedOffset, rs->Handle, 82));
  // The next request triggers the reconnect; the interrupted command runs again.
  ASSERT_TRUE(c.ExecuteSQL("SELECT 2", &owner, 84, false, false, nullptr));
  ASSERT_TRUE(notify.TakeMsg(msgReconnected));
  ASSERT_TRUE(Expect(msgCommandDone, 0, 81));
  ASSERT_TRUE(Expect(msgCommandDone, 0, 83));
  ASSERT_TRUE(Expect(msgCommandDone, 0, 84));
  c.DoneThread();
  std::uint32_t count = 0;
  ASSERT_TRUE(c.ReadRecordsTableCount(3, "lost", count));
  // The insert was started twice, but the first try met a dead connection and stored nothing, so
  // there is one row and not two.
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(c.Status & stConnectionLost, 0u);
}

}  // namespace
