// The file of unexecuted statements: what a stopped application leaves in
// it, how the next start queues it again, and the lines it refuses; the
// line form of a statement; the profiler and the trace text of a time.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "db_fixture.h"
#include "qk_db/profiler.h"
#include "testkit/time_scale.h"
#include "w32/thread.h"

namespace qk_test {
namespace {

// Keeps the archive worker busy until released or told to stop.
class CHold : public qk_db::CDBUserAction {
public:
  explicit CHold(odbclink::CODBC& c) : c_(c) {}
  // Run executes on the archive worker while the test thread polls Running, so the flags are
  // atomic.
  std::atomic<bool> Running{false}, Released{false};
  // Polls until the connection is asked to stop or Released is set, and gives up after the limit
  // passed to WaitUntil, so a failing test cannot hang the worker for good. It returns true in
  // each case.
  bool Run() override {
    Running = true;
    testkit::WaitUntil([&] {
      // Status is read under QueueLock, the same lock the tests take to look into the queue.
      w32::EnterCriticalSection(&c_.QueueLock);
      const bool stop = c_.Status & odbclink::stStopRequested;
      w32::LeaveCriticalSection(&c_.QueueLock);
      return stop || Released;
    }, 30000, 1);
    return true;
  }

private:
  odbclink::CODBC& c_;
};

class DbStatements : public testkit::TOwnProcessTest {
protected:
  void SetUp() override {
    view::Init_(); // this thread is the GUI thread
    LogTexts();
  }
  // Each start has to declare the same sections: the archive "trend" yields table "artrend" and
  // the alarm "boiler" yields "alboiler", the names used in the SQL below.
  void Sections(CDbCompiler& c) {
    c.Archive("trend", {{"t1", qk_def::vtLongReal}, {"s", qk_def::vtString}});
    c.Alarm("boiler");
  }
  // Reads the file in binary so that the carriage returns survive. Each line must end in CR LF;
  // getline takes the LF and the CR is checked and cut off here. A file that cannot be opened
  // gives an empty vector.
  std::vector<std::string> Lines(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
      EXPECT_FALSE(line.empty() || line.back() != '\r') << line;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      out.push_back(line);
    }
    return out;
  }
  // A query's first column, rows joined with "|".
  std::string Query(const std::string& sql) {
    // Opens a connection of its own, apart from those of the application. "<fail>" stays the
    // result when the statement cannot be added or executed, which keeps a missing table distinct
    // from an empty one, whose result is "".
    odbclink::CConnection c;
    EXPECT_TRUE(c.OpenStringConnection(
        ("DRIVER=SQLite3;Database=" + home.Path + "/hello.sqlite;").c_str()));
    odbclink::CRecordset* rs = nullptr;
    std::string out = "<fail>";
    if (c.AddRecordset("q", 100, sql.c_str(), nullptr, 0, rs) &&
        rs->Execute() == odbclink::rcSuccess) {
      out.clear();
      // With no first row the count is set to 0, so the loop below is skipped and the result stays
      // empty.
      if (rs->MoveToFirst() != odbclink::rcSuccess) rs->RowsFetched = 0;
      odbclink::CField* f = nullptr;
      rs->GetPFieldIndex(1, f);
      for (std::uint64_t i = 0; i < rs->RowsFetched; ++i) {
        vdstr::TDStringA* t = nullptr;
        bool isNull = false;
        f->Value.GetDString(std::uint32_t(i), t, isNull);
        out += (i ? "|" : "") + (isNull ? std::string("<null>") : DbText(t));
        utilkit::DStrAssign(t, nullptr);
      }
    }
    c.CloseConnection();
    return out;
  }
  CTempHome home;
};

TEST_F(DbStatements, PendingStatementsAreSavedOnceCreatedAndReplayedAtTheNextStart) {
  const std::string file = home.Path + "/hello.sql";
  // The text value contains a CR, an LF and a backslash, the characters that the line form has to
  // escape.
  const std::string insert1 =
      "INSERT INTO \"artrend\" (UTC, UTC_BIAS, DST_BIAS, \"t1\", \"s\") VALUES "
      "('2461000.50000000:00000001', 0, 0, 1.5, 'a\r\nb\\c')";
  const std::string insert2 = "INSERT INTO \"artrend\" (UTC, UTC_BIAS, DST_BIAS, \"t1\") VALUES "
                              "('2461000.50000000:00000002', 0, 0, 2.5)";
  // Changes the row that insert2 adds, so the order of replay shows: run after it, t1 becomes 3.5;
  // run before it, no row would match and 2.5 would remain.
  const std::string update =
      "UPDATE \"artrend\" SET \"t1\" = 3.5 WHERE UTC = '2461000.50000000:00000002'";
  const std::string alarm =
      "INSERT INTO \"alboiler\" (S_UTC, EVENT) VALUES ('2461000.50000000:00000003', 2)";
  std::string createArchive, indexArchive, createAlarm, indexAlarm;
  {
    Connected k(home.Path);
    Sections(k.c);
    ASSERT_TRUE(k.Connect()) << k.error;
    qk_db::CDatabaseTreeElem* db = k.server.FirstDatabase();
    // The tables, made with their own creation statements.
    vtree::CAVLTreeElem* e = nullptr;
    for (bool more = db->Tables.GetFirst(e); more; more = db->Tables.GetNext(e, e)) {
      auto* t = static_cast<qk_db::CTableTreeElem*>(e);
      vdstr::TDStringA* create = nullptr;
      vdstr::TDStringA* index = nullptr;
      if (t->Flags & qk_db::tfAlarmTable) {
        t->CreateSQL_CreateAlarmTable(create);
        t->CreateSQL_CreateAlarmIndex(index);
        createAlarm = DbText(create), indexAlarm = DbText(index);
      } else {
        t->CreateSQL_CreateArchiveTable(create, false);
        t->CreateSQL_CreateArchiveIndex(index);
        createArchive = DbText(create), indexArchive = DbText(index);
      }
      // The tables exist before anything is queued, so at the next start the saved creation lines
      // meet tables that are already there, and the log must still stay empty.
      ASSERT_TRUE(db->PReadConnection->DirectExecuteSQL(DbText(create).c_str())) << DbText(create);
      ASSERT_TRUE(db->PReadConnection->DirectExecuteSQL(DbText(index).c_str())) << DbText(index);
      utilkit::DStrAssign(create, nullptr);
      utilkit::DStrAssign(index, nullptr);
    }
    EXPECT_EQ("CREATE TABLE \"artrend\" (\"UTC\" varchar(32) PRIMARY KEY,\"UTC_BIAS\" "
              "integer,\"DST_BIAS\" integer, "
              "\"t1\" double, \"s\" varchar(255))",
              createArchive);
    EXPECT_EQ("CREATE INDEX \"artrend_UTC\" ON \"artrend\" (UTC)", indexArchive);
    // Occupies the archive worker so that the four statements stay in the queue until the stop.
    auto* hold = new CHold(*db->PArchiveConnection);
    ASSERT_TRUE(db->PArchiveConnection->ExecuteUserAction(db->PArchiveConnection->Handle, 0, hold,
                                                          nullptr, 0));
    // The worker must be inside Run before the statements are queued; otherwise the test would not
    // know that they wait behind hold.
    ASSERT_TRUE(vtest::PumpUntil([&] { return hold->Running.load(); }));
    for (const std::string* s : {&insert1, &insert2, &update, &alarm})
      ASSERT_TRUE(
          db->PArchiveConnection->ExecuteSQL(s->c_str(), nullptr, 0, false, false, nullptr));
    // Nothing sets Released here, so the stop request is what ends Run. The test owns hold and
    // deletes it only after the disconnect, when the worker is done with it.
    k.server.DisconnectDatabase();
    EXPECT_TRUE(hold->IsFinished());
    delete hold;
  }
  struct stat st {};
  ASSERT_EQ(0, ::stat(file.c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 0777);
  // The two creation lines come once per table, ahead of its first statement, although three
  // statements concern "artrend". The statements keep the order in which they were queued.
  const std::vector<std::string> expected = {
      createArchive,
      indexArchive,
      "INSERT INTO \"artrend\" (UTC, UTC_BIAS, "
      "DST_BIAS, \"t1\", \"s\") VALUES ('2461000.50000000:00000001', 0, 0, "
      "1.5, 'a\\r\\nb\\\\c')",
      insert2,
      update,
      createAlarm,
      indexAlarm,
      alarm};
  EXPECT_EQ(expected, Lines(file));

  // The next start queues them again; the rows arrive and the file is gone.
  Connected k(home.Path);
  Sections(k.c);
  ASSERT_TRUE(k.Connect()) << k.error;
  // Checked without waiting: the file has to be gone as soon as Connect returns, even if the rows
  // are still to arrive.
  EXPECT_FALSE(std::filesystem::exists(file));
  // The alarm was the last line of the file, so its row is taken as the sign that the archive
  // statements before it have run.
  ASSERT_TRUE(vtest::PumpUntil(
      [&] { return Query("SELECT S_UTC FROM alboiler") == "2461000.50000000:00000003"; }, 20000));
  EXPECT_EQ("1.5|3.5", Query("SELECT t1 FROM artrend ORDER BY UTC"));
  EXPECT_EQ("a\r\nb\\c", Query("SELECT s FROM artrend WHERE t1 = 1.5"));
  EXPECT_TRUE(LogTexts().empty());
}

TEST_F(DbStatements, AStatementWaitingForItsNextTryIsSavedAtTheStop) {
  const std::string file = home.Path + "/hello.sql";
  // No such column: a failure the database gives for what it is now, not
  // a refusal of the values, so it is tried again until it succeeds.
  const std::string waiting = "INSERT INTO \"artrend\" (UTC, \"later\") VALUES ('1', 1)";
  {
    Connected k(home.Path);
    Sections(k.c);
    ASSERT_TRUE(k.Connect()) << k.error;
    qk_db::CDBConnection& a = *k.server.FirstDatabase()->PArchiveConnection;
    ASSERT_TRUE(a.DirectExecuteSQL("CREATE TABLE \"artrend\" (UTC VARCHAR(32) PRIMARY KEY)"));
    ASSERT_TRUE(a.ExecuteSQL(waiting.c_str(), nullptr, 0, true, false, nullptr));
    // Stopping earlier could catch the statement before its first try. The queue is inspected
    // under its lock, and PCommand may still be null, so it is tested before its flags.
    ASSERT_TRUE(vtest::PumpUntil([&] {
      w32::EnterCriticalSection(&a.QueueLock);
      const auto* first = static_cast<odbclink::TExecuteRequest*>(a.ExecuteQueue.first);
      const bool failedOnce = first != nullptr && first->PCommand != nullptr &&
                              (first->PCommand->Flags & odbclink::cfFailed);
      w32::LeaveCriticalSection(&a.QueueLock);
      return failedOnce;
    }));
    k.server.DisconnectDatabase();
  }
  // After the table's creation lines, as for any saved row.
  const std::vector<std::string> lines = Lines(file);
  // Table, index, then the statement; the assertion also guards the access to lines[2].
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ(waiting, lines[2]);
}

TEST_F(DbStatements, LinesThatAreNoSingleStatementOnTheTablesRunNone) {
  const std::string file = home.Path + "/hello.sql";
  {
    Connected k(home.Path);
    Sections(k.c);
    ASSERT_TRUE(k.Connect()) << k.error;
    ASSERT_TRUE(k.server.FirstDatabase()->PReadConnection->DirectExecuteSQL(
        "CREATE TABLE \"artrend\" (UTC VARCHAR(32) PRIMARY KEY, UTC_BIAS INTEGER, DST_BIAS "
        "INTEGER, t1 DOUBLE)"));
    // This table really exists, so an insert into it would succeed if it were run; its emptiness
    // later proves that the line was refused, not that it failed.
    ASSERT_TRUE(k.server.FirstDatabase()->PReadConnection->DirectExecuteSQL(
        "CREATE TABLE other (x INTEGER)"));
  }
  {
    // Six lines to refuse, then one valid line, which shows that a refusal does not end the
    // reading of the file.
    std::ofstream out(file, std::ios::binary);
    out << "DROP TABLE \"artrend\"\r\n"
        << "INSERT INTO \"other\" (x) VALUES (1)\r\n"
        << "INSERT INTO \"artrend\" (UTC) VALUES ('1'); DROP TABLE \"artrend\"\r\n"
        << "INSERT INTO \"artrend\" (UTC) VALUES ('2') -- comment\r\n"
        << "DELETE FROM \"artrend\"; DELETE FROM other\r\n"
        << "CREATE TABLE \"x\" (a INTEGER)\r\n"
        << "INSERT INTO \"artrend\" (UTC, t1) VALUES ('3', 3)\r\n";
  }
  Connected k(home.Path);
  Sections(k.c);
  ASSERT_TRUE(k.Connect()) << k.error;
  // Exactly "3" means that the table was neither dropped nor replaced, and that '1' and '2' are
  // absent: a line with a second statement or a comment is refused whole, not run up to the
  // semicolon.
  ASSERT_TRUE(vtest::PumpUntil([&] { return Query("SELECT UTC FROM artrend") == "3"; }, 20000));
  EXPECT_EQ("", Query("SELECT x FROM other"));
  EXPECT_EQ("<fail>", Query("SELECT a FROM x"));
  EXPECT_FALSE(std::filesystem::exists(file));
  const auto log = LogTexts();
  // The six refused lines together give a single log text, which names the file.
  ASSERT_EQ(1u, log.size());
  EXPECT_NE(std::string::npos, log[0].find(file)) << log[0];
  EXPECT_EQ(0u, log[0].find("DB hello.sqlite: ")) << log[0];
}

TEST(DbStatementLines, EscapedLinesAndReplayableStatements) {
  // The third sample has a real backslash followed by the letter n; it comes back as two
  // characters only if the backslash itself is escaped.
  for (const std::string s : {"plain", "a\r\nb", "back\\slash\\n", "\\\r\r\n\n"}) {
    const std::string line = qk_db::CDBConnection::EscapeLine(s);
    // A raw CR or LF left in the text would split the statement over two lines of the file.
    EXPECT_EQ(std::string::npos, line.find_first_of("\r\n"));
    std::string back;
    ASSERT_TRUE(qk_db::CDBConnection::UnescapeLine(line, back));
    EXPECT_EQ(s, back);
  }
  std::string out;
  // An unknown escape and a lone backslash at the end are reported as false rather than passed
  // through.
  EXPECT_FALSE(qk_db::CDBConnection::UnescapeLine("bad \\x escape", out));
  EXPECT_FALSE(qk_db::CDBConnection::UnescapeLine("ends in \\", out));
}

TEST(DbProfiler, LogLinesAndTimeTexts) {
  if (!testkit::RunInOwnProcess()) return;
  CTempHome home;
  qk_db::CProfiler p;
  EXPECT_STREQ("c:\\profiler.txt", p.FileName);
  const std::string file = home.Path + "/profile.txt";
  p.Init(file.c_str());
  // The two measurements overlap, so each Stop has to find its own Start through the value that
  // Start stored in a or b.
  DWORD a = 0, b = 0;
  p.Start(a, "write pass");
  p.Start(b, "read");
  p.Stop(a, "3 rows");
  p.Stop(b, "");
  p.Done();
  EXPECT_EQ(0u, p.Measurements.count);
  std::ifstream in(file, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  ASSERT_EQ(2, std::count(text.begin(), text.end(), '\n'));
  const std::string first = text.substr(0, text.find('\n') + 1);
  // The measured time varies from run to run, so only the width of its column is checked: 12
  // characters before the first separator.
  EXPECT_EQ(std::string(12, ' ').size(), first.find(" | "));
  EXPECT_EQ(" | write pass                     | 3 rows\r\n", first.substr(12));

  char t[64];
  // Julian date 2451545.0 is noon on 1 January 2000. The counter after the colon is padded to
  // three digits, so 5 gives "005", while 1234 below is shown in full.
  qk_db::DBTimeToString(2451545.0, 0, 0, 5, sizeof t - 1, t);
  EXPECT_STREQ("01.01.2000 | 12:00:00,000:005", t);
  // The bias is in minutes: 12:00 minus -60 minutes gives 13:00.
  qk_db::DBTimeToString(2451545.0, -60, 0, 1234, sizeof t - 1, t); // local = UTC - bias
  EXPECT_STREQ("01.01.2000 | 13:00:00,000:1234", t);
  // A quarter of a day adds six hours, giving 18:00. The counter 0xFFFFFFFF leaves the place after
  // the colon empty.
  qk_db::DBTimeToString(2451545.25, 0, 0, 0xFFFFFFFF, sizeof t - 1, t);
  EXPECT_STREQ("01.01.2000 | 18:00:00,000:", t);
}

} // namespace
} // namespace qk_test
