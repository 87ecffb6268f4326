// The history database of compiled applications end to end, run by the
// host in UTC and read back from SQLite:
// - refused_table.qk: beside a table made beforehand with a CHECK that refuses
//   every row, the other table of the same database gets every row of two
//   runs in a row and the statements an earlier run left in the
//   statements file; each refused statement is kept in the file that the
//   log names (once a run), the refused rows of the earlier run too.
// - forced.qk: an element archived by its timer and forced by a sequencer
//   of the same period writes one record a step in the table and in the
//   journal layout, and two Archive() of a section in one step write one
//   record, in every one of twenty runs.
// - one_row.qk: an element forced every second beside two due every second
//   and every half second, two elements forced one after the other, and an
//   alarmed section forced beside its own timer: one row a step holding
//   every value archived in it, nothing refused, in each of ten runs; and
//   the same (one_row_server.qk) on the PostgreSQL server of scripts/test.
// - locked_stop.qk: a stop while the test's own connection holds the
//   database's write lock ends within seconds, keeps the statements it
//   could not write in the statements file, and the next run writes them.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_program.h"
#include "history_rows.h"
#include "odbclink/command.h"
#include "odbclink/connection.h"
#include "odbclink/sqltext.h"

namespace qk5run_history_test {

namespace fs = std::filesystem;
using qk5run_test::CHostChild;

// A folder of the test's own (removed at the end) with the fixture in app/.
class HistoryDatabase : public ::testing::Test {
 protected:
  fs::path folder;

  void SetUp() override {
    folder = fs::temp_directory_path() / ("qk5run_history_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  fs::path App(const fs::path& run, const char* fixture) {
    fs::create_directories(run / "app");
    fs::copy_file(fs::path(QK_TEST_DATA_DIR) / fixture, run / "app" / fixture, fs::copy_options::overwrite_existing);
    return run / "app" / fixture;
  }
};

// The lines of a host's output on its error list.
std::vector<std::string> ErrorLines(const std::string& out) {
  std::vector<std::string> found;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("E ", 0) == 0) found.push_back(line);
  return found;
}

// The stamps ('JJJJJJJ.DDDDDDDD:SSSSSSSS') of the INSERT lines into table
// in the text of a statements or refused file.
std::vector<std::string> InsertedStamps(const std::string& text, const std::string& table) {
  std::vector<std::string> stamps;
  const std::regex insert("INSERT INTO \"" + table + "\" .*VALUES \\('([0-9.]+:[0-9A-F]+)'");
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, insert)) stamps.push_back(m[1]);
  }
  return stamps;
}

std::vector<std::string> Column(const fs::path& db, const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  EXPECT_TRUE(qk5run_test::QueryRows(db, sql.c_str(), rows)) << sql;
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.at(0));
  return out;
}

// ---- A table that refuses every row ---------------------------------------------------------

TEST_F(HistoryDatabase, ARefusedStatementIsSetAsideAndEveryOtherRowIsWrittenRunAfterRun) {
  const fs::path source = App(folder, "refused_table.qk");
  const fs::path db = folder / "app" / "refused_table.sqlite";
  const fs::path spool = folder / "app" / "refused_table.sql";
  ASSERT_TRUE(qk5run_test::ExecuteStatements(
      db, "CREATE TABLE \"arbad\" (\"UTC\" varchar(32) PRIMARY KEY, \"UTC_BIAS\" integer, \"DST_BIAS\" integer, "
          "\"n\" double CHECK (\"n\" < 0))"));
  // What an earlier run left: a row of each table (the good one not made yet).
  const std::string earlierGood = "2461000.50000000:00000002", earlierBad = "2461000.50000000:00000004";
  {
    std::ofstream out(spool, std::ios::binary);
    out << "INSERT INTO \"argood\" (UTC, UTC_BIAS, DST_BIAS, \"n\") VALUES ('" << earlierGood << "', 0, 0, 7)\r\n"
        << "INSERT INTO \"arbad\" (UTC, UTC_BIAS, DST_BIAS, \"n\") VALUES ('" << earlierBad << "', 0, 0, 7)\r\n";
  }
  struct TRun {
    double Before, After;
    std::string Out;
  };
  std::vector<TRun> runs;
  for (int i = 0; i < 2; ++i) {
    TRun r;
    r.Before = qk5run_test::JulianNow();
    CHostChild child(folder, {"--stop-after", "3", source.string()}, QK5RUN_PROGRAM, {{"TZ", "UTC"}});
    ASSERT_EQ(0, child.Wait()) << child.Out() << child.Err();
    r.After = qk5run_test::JulianNow();
    r.Out = child.Out();
    runs.push_back(r);
  }

  // Each run logs the refusal once, naming the table and the file.
  std::string refusedFile;
  for (const TRun& r : runs) {
    const std::vector<std::string> errors = ErrorLines(r.Out);
    ASSERT_EQ(1u, errors.size()) << r.Out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(errors[0], m, std::regex("tabulky arbad, .* souboru (.*): \\(SQL state"))) << errors[0];
    if (refusedFile.empty()) refusedFile = m[1];
    EXPECT_EQ(refusedFile, m[1].str());
  }
  EXPECT_EQ((folder / "app" / "refused_table.sql.refused").string(), refusedFile);

  // What the last run did not get to is in the statements file.
  const std::string waiting = fs::exists(spool) ? qk5run_test::ReadFileText(spool) : std::string();
  std::multiset<std::string> good, bad;
  for (const std::string& s : Column(db, "SELECT UTC FROM argood")) good.insert(s);
  for (const std::string& s : InsertedStamps(waiting, "argood")) good.insert(s);
  for (const std::string& s : InsertedStamps(qk5run_test::ReadFileText(refusedFile), "arbad")) bad.insert(s);
  for (const std::string& s : InsertedStamps(waiting, "arbad")) bad.insert(s);
  EXPECT_EQ(0u, Column(db, "SELECT UTC FROM arbad").size());

  // The earlier run's rows, and every row of both runs: the sections are
  // archived in the same steps, so each good stamp has its refused twin.
  EXPECT_EQ(1u, good.count(earlierGood));
  EXPECT_EQ(1u, bad.count(earlierBad));
  good.erase(earlierGood);
  bad.erase(earlierBad);
  EXPECT_EQ(good, bad);
  constexpr double kSecond = 1.0 / 86400;
  for (const TRun& r : runs) {
    int inRun = 0;
    for (const std::string& s : good) {
      const double day = std::strtod(s.c_str(), nullptr);
      if (day >= r.Before - kSecond && day <= r.After + kSecond) ++inRun;
    }
    EXPECT_GE(inRun, 2) << "rows of the run from " << r.Before;
  }
  EXPECT_EQ(std::set<std::string>(good.begin(), good.end()).size(), good.size()) << "no row twice";
}

// ---- Forced and due archives of one step --------------------------------------------------------

// The step sequence part of a stamp (after the colon).
std::string StepOf(const std::string& stamp) { return stamp.substr(stamp.find(':') + 1); }

// Runs the fixture for five seconds in each of count folders, four at a
// time, and hands each run's folder and output to check.
void RunEach(const fs::path& folder, const char* fixture, int count,
             const std::function<void(const fs::path& run, const std::string& out)>& check) {
  constexpr int kAtOnce = 4;
  for (int first = 0; first < count; first += kAtOnce) {
    std::vector<std::unique_ptr<CHostChild>> children;
    std::vector<fs::path> runs;
    for (int i = first; i < first + kAtOnce && i < count; ++i) {
      runs.push_back(folder / ("run" + std::to_string(i)));
      fs::create_directories(runs.back() / "app");
      const fs::path source = runs.back() / "app" / fixture;
      fs::copy_file(fs::path(QK_TEST_DATA_DIR) / fixture, source, fs::copy_options::overwrite_existing);
      children.push_back(std::make_unique<CHostChild>(runs.back(), std::vector<std::string>{"--stop-after", "5", source.string()},
                                                      QK5RUN_PROGRAM,
                                                      std::vector<std::pair<std::string, std::string>>{{"TZ", "UTC"}}));
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
      SCOPED_TRACE(runs[i].string());
      ASSERT_EQ(0, children[i]->Wait()) << children[i]->Out() << children[i]->Err();
      check(runs[i], children[i]->Out());
    }
  }
}

TEST_F(HistoryDatabase, AForcedAndADueArchiveOfOneStepWriteOneRecordInBothLayouts) {
  RunEach(folder, "forced.qk", 20, [](const fs::path& run, const std::string& out) {
      EXPECT_EQ(std::vector<std::string>{}, ErrorLines(out));
      const fs::path db = run / "app" / "forced.sqlite";
      EXPECT_FALSE(fs::exists(run / "app" / "forced.sql.refused")) << "no refused row";
      // One record a step: no step twice in a table (for the journal, of
      // its element).
      for (const char* sql : {"SELECT UTC FROM arlevel", "SELECT UTC FROM arjournal WHERE ELEM_ID = 'journal.j'"}) {
        const std::vector<std::string> stamps = Column(db, sql);
        EXPECT_GE(stamps.size(), 4u) << sql;
        std::set<std::string> steps;
        for (const std::string& s : stamps) EXPECT_TRUE(steps.insert(StepOf(s)).second) << sql << ": " << s;
      }
      // Two Archive() of one step: the step's value once.
      const std::vector<std::string> values = Column(db, "SELECT VALUE_N FROM artwice");
      EXPECT_GE(values.size(), 4u);
      EXPECT_EQ(values.size(), std::set<std::string>(values.begin(), values.end()).size());
  });
}

// A table's rows as text (kNullColumn for a NULL), every column in the
// table's order, sorted by the first (the stamp, which sorts as time).
using TRows = std::vector<std::vector<std::string>>;
using TRowsOf = std::function<TRows(const std::string& table)>;

TRowsOf SQLiteRows(const fs::path& db) {
  return [db](const std::string& table) {
    TRows rows;
    EXPECT_TRUE(qk5run_test::QueryRows(db, ("SELECT * FROM " + table).c_str(), rows)) << table;
    std::sort(rows.begin(), rows.end());
    return rows;
  };
}

// The numbers of a column (by its place: UTC, UTC_BIAS and DST_BIAS come
// first), NULLs left out.
std::vector<double> Numbers(const TRows& rows, std::size_t column) {
  std::vector<double> out;
  for (const auto& r : rows)
    if (r.at(column) != qk5run_test::kNullColumn) out.push_back(std::strtod(r[column].c_str(), nullptr));
  return out;
}

// Whether the values count the sequencer's steps one by one from the
// first (none missing, none twice).
bool Consecutive(const std::vector<double>& values) {
  for (std::size_t i = 1; i < values.size(); ++i)
    if (values[i] != values[i - 1] + 1) return false;
  return true;
}

// What a run of one_row.qk leaves, wherever its tables are.
void ExpectOneRowAStep(const TRowsOf& rowsOf) {
  // The forced element a once a second, every count of the sequencer; b
  // and c due in (nearly) every second and half second of the five: a
  // value refused with the step's second row is missing here.
  const TRows three = rowsOf("arthree");
  const std::vector<double> a = Numbers(three, 3);
  EXPECT_GE(a.size(), 4u);
  EXPECT_TRUE(Consecutive(a)) << testing::PrintToString(a);
  EXPECT_GE(Numbers(three, 4).size(), 4u);
  EXPECT_GE(Numbers(three, 5).size(), 7u);
  // Two elements forced one after the other: one row holding both.
  const TRows pair = rowsOf("arpair");
  const std::vector<double> p = Numbers(pair, 3), q = Numbers(pair, 4);
  EXPECT_GE(p.size(), 4u);
  EXPECT_TRUE(Consecutive(p)) << testing::PrintToString(p);
  EXPECT_EQ(p, q);
  EXPECT_EQ(p.size(), pair.size());
  // The alarmed section: its timer archives both elements every half
  // second, the forced one joins them.
  const TRows both = rowsOf("arboth");
  EXPECT_GE(Numbers(both, 4).size(), 7u);
  EXPECT_EQ(Numbers(both, 3).size(), both.size());
}

TEST_F(HistoryDatabase, EveryValueArchivedInAStepForcedOrDueIsInTheStepsOneRow) {
  RunEach(folder, "one_row.qk", 10, [](const fs::path& run, const std::string& out) {
    EXPECT_EQ(std::vector<std::string>{}, ErrorLines(out));
    EXPECT_FALSE(fs::exists(run / "app" / "one_row.sql.refused")) << "no refused row";
    ExpectOneRowAStep(SQLiteRows(run / "app" / "one_row.sqlite"));
  });
}

// A table's rows on a database server, read through a connection of the
// test's own (every value as the server's text).
TRowsOf ServerRows(odbclink::CConnection& c) {
  return [&c](const std::string& table) {
    TRows rows;
    odbclink::CRecordset* rs = nullptr;
    EXPECT_TRUE(c.AddRecordset(("rows_" + table).c_str(), 1, ("SELECT * FROM " + table).c_str(), nullptr, 0, rs))
        << table;
    if (rs == nullptr) return rows;
    EXPECT_EQ(odbclink::rcSuccess, rs->Execute()) << table;
    for (std::int32_t rc = rs->MoveToFirst(); rc == odbclink::rcSuccess; rc = rs->MoveToNext()) {
      std::vector<std::string>& row = rows.emplace_back();
      odbclink::CField* f = nullptr;
      for (std::uint32_t i = 1; rs->GetPFieldIndex(i, f); ++i) {
        vdstr::TDStringA* t = nullptr;
        bool isNull = false;
        const bool read = f->Value.GetDString(0, t, isNull);
        const char* text = nullptr;
        qk::DWORD n = 0;
        utilkit::DStrGet(t, text, n);
        row.push_back(!read || isNull ? qk5run_test::kNullColumn : std::string(text != nullptr ? text : "", n));
        utilkit::DStrAssign(t, nullptr);
      }
    }
    c.DeleteRecordset(rs->Handle);
    std::sort(rows.begin(), rows.end());
    return rows;
  };
}

// The same on the PostgreSQL server that scripts/test starts
// (QK_TEST_POSTGRES), a database of its own for each run, reached through
// a file data source beside the application.
TEST_F(HistoryDatabase, EveryValueArchivedInAStepIsInTheStepsOneRowOnAServer) {
  const char* server = std::getenv("QK_TEST_POSTGRES");
  if (server == nullptr || *server == 0) GTEST_SKIP() << "QK_TEST_POSTGRES is not set";
  std::string prefix = server;
  if (prefix.back() != ';') prefix += ';';
  odbclink::CConnection admin;
  ASSERT_TRUE(admin.OpenStringConnection((prefix + "Database=postgres;").c_str()));
  constexpr int kRuns = 4;
  auto database = [](const fs::path& run) { return "qk5run_" + std::to_string(::getpid()) + "_" + run.filename().string(); };
  for (int i = 0; i < kRuns; ++i) {
    const fs::path run = folder / ("run" + std::to_string(i));
    const std::string name = database(run);
    admin.DirectExecuteSQL(("DROP DATABASE IF EXISTS " + name).c_str());
    ASSERT_TRUE(admin.DirectExecuteSQL(("CREATE DATABASE " + name + " ENCODING 'UTF8'").c_str()));
    fs::create_directories(run / "app");
    std::ofstream dsn(run / "app" / "server.dsn");
    dsn << "[ODBC]\n";
    for (const auto& [key, value] : odbclink::SplitConnectionString(prefix)) dsn << key << "=" << value << "\n";
    dsn << "DATABASE=" << name << "\n";
  }
  RunEach(folder, "one_row_server.qk", kRuns, [&](const fs::path& run, const std::string& out) {
    EXPECT_EQ(std::vector<std::string>{}, ErrorLines(out));
    for (const auto& file : fs::directory_iterator(run / "app"))
      EXPECT_NE(".refused", file.path().extension().string()) << "no refused row: " << file.path();
    odbclink::CConnection reader;
    ASSERT_TRUE(reader.OpenStringConnection((prefix + "Database=" + database(run) + ";").c_str()));
    ExpectOneRowAStep(ServerRows(reader));
    reader.CloseConnection();
  });
  for (int i = 0; i < kRuns; ++i)
    admin.DirectExecuteSQL(("DROP DATABASE IF EXISTS " + database(folder / ("run" + std::to_string(i))) + " WITH (FORCE)").c_str());
  admin.CloseConnection();
}

// ---- A stop while another connection holds the database -----------------------------------------

// The write lock of a SQLite file held by a connection of the test, as
// another program would hold it, until the object ends.
class CWriteLock {
 public:
  ~CWriteLock() {
    if (db_ == nullptr) return;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
  }
  // Waits for the lock as long as the test's waits do; false when it was
  // not got.
  bool Take(const fs::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return false;
    sqlite3_busy_timeout(db_, testkit::ScaledMs(qk5run_test::kChildWaitMs));
    return sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }

 private:
  sqlite3* db_ = nullptr;
};

// The last count of the sequencer's steps in the output (0 before the
// first).
int LastCount(const std::string& out) {
  int last = 0;
  const std::regex count("count = +([0-9]+)");
  for (std::sregex_iterator i(out.begin(), out.end(), count), end; i != end; ++i) last = std::stoi((*i)[1]);
  return last;
}

TEST_F(HistoryDatabase, AStopWhileAnotherConnectionHoldsTheDatabaseEndsInSecondsAndTheNextRunWritesWhatItKept) {
  const fs::path source = App(folder, "locked_stop.qk");
  const fs::path db = folder / "app" / "locked_stop.sqlite";
  const fs::path spool = folder / "app" / "locked_stop.sql";
  std::string kept;
  {
    CHostChild child(folder, {source.string()}, QK5RUN_PROGRAM, {{"TZ", "UTC"}});
    ASSERT_TRUE(qk5run_test::WaitUntil([&] {
      std::vector<std::vector<std::string>> rows;
      return qk5run_test::QueryRows(db, "SELECT UTC FROM arlevel", rows) && rows.size() >= 2;
    })) << child.Out() << child.Err();
    CWriteLock lock;
    ASSERT_TRUE(lock.Take(db));
    // Steps archived behind the lock; then the stop: the statement under
    // way waits for the lock, the ones behind it have not started.
    const int locked = LastCount(child.Out());
    ASSERT_TRUE(qk5run_test::WaitUntil([&] { return LastCount(child.Out()) >= locked + 4; })) << child.Out();
    child.Signal(SIGTERM);
    constexpr int kStopMs = 10000;
    ASSERT_EQ(0, child.Wait(kStopMs)) << "the stop waited for the database\n" << child.Out() << child.Err();
    EXPECT_EQ(std::vector<std::string>{}, ErrorLines(child.Out())) << "a statement given up is no failure";
    ASSERT_TRUE(fs::exists(spool));
    kept = qk5run_test::ReadFileText(spool);
  }
  // Every row of the steps behind the lock is kept, the one under way too.
  const std::vector<std::string> stamps = InsertedStamps(kept, "arlevel");
  ASSERT_GE(stamps.size(), 1u) << kept;
  for (const std::string& s : stamps)
    EXPECT_EQ(0u, Column(db, "SELECT UTC FROM arlevel WHERE UTC = '" + s + "'").size()) << s;

  CHostChild next(folder, {"--stop-after", "2", source.string()}, QK5RUN_PROGRAM, {{"TZ", "UTC"}});
  ASSERT_EQ(0, next.Wait()) << next.Out() << next.Err();
  EXPECT_EQ(std::vector<std::string>{}, ErrorLines(next.Out()));
  EXPECT_FALSE(fs::exists(folder / "app" / "locked_stop.sql.refused"));
  for (const std::string& s : stamps)
    EXPECT_EQ(1u, Column(db, "SELECT UTC FROM arlevel WHERE UTC = '" + s + "'").size()) << s;
}

}  // namespace qk5run_history_test
