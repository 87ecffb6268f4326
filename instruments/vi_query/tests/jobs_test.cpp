// The sql instrument's jobs on a SQLite file data source: an asynchronous
// open, open-recordset and execute each run on a worker and complete on
// the test's (GUI) thread, which pumps the instrument's hidden window; the
// trace blocks they write to the debug log; the SQL error lines that the
// next flush writes; and nothing written while the debug flag is clear.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_main/log.h"
#include "testkit/time_scale.h"
#include "utilkit/dstring.h"
#include "vi_query/sql_instrument.h"
#include "vi_query/sql_sheet.h"
#include "views/view.h"
#include "w32/message.h"
#include "w32/thread.h"

namespace {

namespace fs = std::filesystem;
using namespace vi_query;

constexpr int kJobWaitMs = 30000;

// The debug log's lines since the last call (the core's sink).
std::vector<std::string> DebugLines() {
  std::vector<std::string> lines;
  for (const auto& e : qk_main::TakeLogEntries())
    if ((e.Flag & qk_main::kLogDebug) != 0) lines.push_back(e.Text);
  return lines;
}

class SqlJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("vi_query_jobs_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    db_ = (folder_ / "jobs.db").string();
    dsn_ = (folder_ / "jobs.dsn").string();
    std::ofstream(dsn_) << "[ODBC]\nDRIVER=SQLite3\nDatabase=" << db_ << "\n";
    std::strcpy(sql.Name.Text, "q1");
    ASSERT_TRUE(view::Init_());
    ASSERT_TRUE(sql.CreateSheet(view::TRect{0, 0, 300, 200}, 0, nullptr));
    DebugLines();
  }
  void TearDown() override {
    sql.Done();
    fs::remove_all(folder_);
  }
  bool ConnectNow() {
    const bool ok = sql.Connection->Init(false, 300, dsn_.c_str(), 0, "", 0, "", nullptr);
    sql.Sheet->Connection = sql.Connection;
    return ok;
  }
  TSQLJob* Job(std::uint32_t kind, const std::string& text1, const std::string& sqlText = "") {
    auto* job = new TSQLJob;
    job->Instrument = &sql;
    job->Kind = kind;
    std::strncpy(job->Text1, text1.c_str(), kJobTextHigh);
    if (!sqlText.empty()) utilkit::DStrAssignChars(job->SQL, sqlText.data(), qk::DWORD(sqlText.size()));
    return job;
  }
  // Starts the job as a procedure does and pumps until its completion ran.
  bool Run(TSQLJob* job) {
    if (!sql.EventHandler.StartJob(job)) {
      FreeJob(job);
      return false;
    }
    sql.Busy |= bsJobRunning;
    const auto end = std::chrono::steady_clock::now() + testkit::Scaled(std::chrono::milliseconds(kJobWaitMs));
    while ((sql.Busy & bsJobRunning) != 0 && std::chrono::steady_clock::now() < end) {
      w32::MSG m;
      while (w32::PeekMessageW(&m, nullptr, 0, 0, w32::PM_REMOVE)) w32::DispatchMessageW(&m);
      w32::Sleep(1);
    }
    return (sql.Busy & bsJobRunning) == 0;
  }
  void Sql(const std::string& text) {
    utilkit::TDStringA* t = nullptr;
    utilkit::DStrAssignChars(t, text.data(), qk::DWORD(text.size()));
    void* st = nullptr;
    std::uint32_t rows = 0;
    ASSERT_TRUE(sql.Connection->Execute(t, nullptr, false, false, st, rows)) << text;
    sql.Connection->Finish(st);
    utilkit::DStrAssign(t, nullptr);
  }

  CSQLInstrument sql;
  fs::path folder_;
  std::string db_, dsn_;
};

TEST_F(SqlJobs, AnOpenCompletesWithANewConnectionAndItsTrace) {
  sql.Debug = 1;
  TSQLJob* job = Job(jkOpenDatabase, dsn_);
  job->NewConnection = new vi_odbc::CODBC;
  vi_odbc::CODBC* before = sql.Connection;
  const qk::DWORD gui = w32::GetCurrentThreadId();
  ASSERT_TRUE(Run(job));
  EXPECT_EQ(w32::GetCurrentThreadId(), gui);
  EXPECT_NE(sql.Connection, before);
  EXPECT_TRUE(sql.Connection->IsConnected());
  EXPECT_EQ(DebugLines(),
            (std::vector<std::string>{"sql q1:", "  OpenDatabase: " + dsn_, "  Result: true", "  Database name " + db_}));
  // A data source that is not there: the old connection is gone too.
  job = Job(jkOpenDatabase, (folder_ / "none.dsn").string());
  job->NewConnection = new vi_odbc::CODBC;
  ASSERT_TRUE(Run(job));
  EXPECT_FALSE(sql.Connection->IsConnected());
  const auto lines = DebugLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "  Result: false");
  sql.FlushTrace();
  const std::string message = std::string("    Message: Nelze otevřít soubor "_cz) + (folder_ / "none.dsn").string();
  EXPECT_EQ(DebugLines(), (std::vector<std::string>{"sql q1:", message}));
}

TEST_F(SqlJobs, AnOpenedRecordsetIsKeptAndAFailedExecuteTracesThreeLinesThenTheError) {
  ASSERT_TRUE(ConnectNow());
  Sql("DROP TABLE IF EXISTS t");
  Sql("CREATE TABLE t (id INTEGER, name VARCHAR(20))");
  Sql("INSERT INTO t VALUES (1, 'a')");
  sql.Debug = 1;
  TSQLJob* job = Job(jkOpenRecordset, "rs1", "SELECT * FROM t");
  job->NewRecordset = NewRecordset();
  std::strcpy(job->NewRecordset->Name, "rs1");
  ASSERT_TRUE(Run(job));
  ASSERT_EQ(sql.Sheet->Recordsets.count, 1u);
  auto* r = static_cast<vi_odbc::CRecordset*>(sql.Sheet->Recordsets.first);
  EXPECT_EQ(r->TableHandle, kFirstRecordsetNumber);  // the sheet shows it
  EXPECT_EQ(r->RecordCount, 1u);
  EXPECT_EQ(r->Columns.count, 2u);
  EXPECT_TRUE(sql.Connection->ReadFirstRecord(r->Statement));
  EXPECT_EQ(DebugLines(), (std::vector<std::string>{"sql q1:", "  OpenRecordsetAsync: rs1",
                                                    "  SQL command: SELECT * FROM t", "  Result: true"}));

  ASSERT_TRUE(Run(Job(jkExecute, "cmd1", "SELEC nonsense")));
  EXPECT_EQ(DebugLines(), (std::vector<std::string>{"sql q1:", "  ExecuteAsync: cmd1",
                                                    "  SQL command: SELEC nonsense", "  Result: false"}));
  sql.FlushTrace();
  const auto lines = DebugLines();
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "sql q1:");
  EXPECT_EQ(lines[1], "  SQL error ");  // an empty text still gives its blank
  EXPECT_EQ(lines[2].rfind("    State: ", 0), 0u) << lines[2];
  EXPECT_NE(lines[3].find("syntax error"), std::string::npos) << lines[3];
  EXPECT_EQ(lines[4].rfind("    Code: ", 0), 0u) << lines[4];
  EXPECT_EQ(sql.Connection->Diagnostics.count, 0u);  // the report read them

  ASSERT_TRUE(Run(Job(jkExecuteCommand, "ins", "INSERT INTO t VALUES (2, 'b')")));
  EXPECT_EQ(DebugLines()[1], "  ExecCommandAsync: ins");
  std::uint32_t count = 0;
  ASSERT_TRUE(sql.Connection->ReadRecordsTableCount(0, "t", count));
  EXPECT_EQ(count, 2u);
}

TEST_F(SqlJobs, WithTheDebugFlagClearNothingIsWritten) {
  ASSERT_TRUE(ConnectNow());
  sql.AddTrace(4, "label", 3, "text", false);
  sql.AddTrace(4, "label", 3, "text", true);
  EXPECT_TRUE(sql.TraceList.IsEmpty());
  ASSERT_TRUE(Run(Job(jkExecute, "x", "SELEC nonsense")));
  sql.FlushTrace();
  EXPECT_TRUE(DebugLines().empty());
  // With the flag set, a nil text writes the label alone.
  sql.Debug = 1;
  sql.AddTraceDString(4, "alone", nullptr, false);
  sql.FlushTrace();
  EXPECT_EQ(DebugLines(), (std::vector<std::string>{"sql q1:", "  alone"}));
  sql.FlushTrace();
  EXPECT_TRUE(DebugLines().empty());  // nothing queued: no head line either
}

}  // namespace
