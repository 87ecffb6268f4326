// Tables left by an earlier run, seeded by SQL in the application's SQLite
// database before it connects: the history table altered to its section
// (statements run and questions asked, answers scripted), the old
// one-row-per-value layout converted with its data, a conversion that
// fails at its last copy, and the alarm table's check by column classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "db_fixture.h"
#include "reader_fixture.h"
#include "qk/cp1250.h"
#include "w32/timer.h"

using namespace std::string_literals;

namespace qk_test {
namespace {

// The archive connection records every statement it is asked to run
// directly (the connection's own probe left out) and fails the first one
// that contains FailOn.
class CStructRecordingConnection : public CScriptedConnection {
public:
  using CScriptedConnection::CScriptedConnection;
  std::vector<std::string> Statements;
  const char* FailOn = nullptr;
  bool DirectExecuteSQL(const char* sql) override {
    if (std::strstr(sql, qk_db::kProbeTable) != nullptr)
      return CScriptedConnection::DirectExecuteSQL(sql);
    Statements.push_back(sql);
    if (FailOn != nullptr && std::strstr(sql, FailOn) != nullptr) {
      FailOn = nullptr;
      return false;
    }
    return CScriptedConnection::DirectExecuteSQL(sql);
  }
};

class CStructServer : public CTestServer {
public:
  CStructRecordingConnection* Archive = nullptr;
  const char* FailOn = nullptr;
  qk_db::CDatabaseTreeElem* NewDatabase(vdstr::TDStringA* connectionString) override {
    Archive = new CStructRecordingConnection(Timeout);
    Archive->FailOn = FailOn;
    return utilkit::StorageNew<qk_db::CDatabaseTreeElem>(
        Archive, new CScriptedConnection(Timeout), connectionString);
  }
};

// The application "hello" in a temporary folder, its SQLite database
// seeded first; Connect answers the questions from the script.
class DbStructure : public ::testing::Test {
protected:
  void SetUp() override {
    view::Init_(); // this thread is the GUI thread
    LogTexts();
    file_ = home_.Path + "/hello.sqlite";
  }
  void TearDown() override { unsetenv("QK_MSGBOX_ANSWERS"); }
  // No database file yet.
  void Fresh() {
    for (const char* tail : {"", "-wal", "-shm", "-journal"})
      std::remove((file_ + tail).c_str());
  }

  void Seed(const std::vector<std::string>& statements) {
    odbclink::CConnection c;
    ASSERT_TRUE(c.OpenStringConnection(("DRIVER=SQLite3;Database=" + file_ + ";").c_str()));
    for (const std::string& s : statements)
      ASSERT_TRUE(c.DirectExecuteSQL(s.c_str())) << s;
    c.CloseConnection();
  }
  std::string First(const std::string& sql) {
    odbclink::CConnection c;
    EXPECT_TRUE(c.OpenStringConnection(("DRIVER=SQLite3;Database=" + file_ + ";").c_str()));
    const std::string v = FirstOf(c, sql);
    c.CloseConnection();
    return v;
  }

  // Connects with the scripted answers; the questions shown are counted
  // from the headless boxes' output.
  struct TRun {
    bool Ok = false;
    std::string Error;
    std::vector<std::string> Statements;
    std::string Boxes;
    std::vector<std::string> Errors, Warnings;
  };
  TRun Connect(CDbCompiler& c, const std::string& answers, const char* failOn = nullptr) {
    static int serial = 0;
    const std::string script = answers + ",unused" + std::to_string(++serial);
    setenv("QK_MSGBOX_ANSWERS", script.c_str(), 1);
    CStructServer server;
    server.Init();
    server.Timeout = 30000;
    server.FailOn = failOn;
    char error[512] = {};
    testing::internal::CaptureStderr();
    TRun r;
    r.Ok = server.ConnectDatabase(&c, sizeof error - 1, error);
    r.Boxes = testing::internal::GetCapturedStderr();
    r.Error = error;
    if (server.Archive) r.Statements = server.Archive->Statements;
    for (const auto& m : c.Errors)
      r.Errors.push_back(m.Text);
    for (const auto& m : c.Warnings)
      r.Warnings.push_back(m.Text);
    server.DisconnectDatabase();
    server.Done();
    return r;
  }
  static int Questions(const std::string& boxes) {
    int n = 0;
    for (std::size_t at = boxes.find("Chcete pokračovat ve spouštění aplikace?");
         at != std::string::npos;
         at = boxes.find("Chcete pokračovat ve spouštění aplikace?", at + 1))
      ++n;
    return n;
  }

  CTempHome home_;
  std::string file_;
};

constexpr const char* kOwnTable =
    "CREATE TABLE \"artrend\" (\"UTC\" varchar(32) PRIMARY KEY,\"UTC_BIAS\" integer,\"DST_BIAS\" "
    "integer, \"n\" integer, \"x\" double)";

TEST_F(DbStructure, HistoryTableIsBroughtInLineWithItsSection) {
  struct Case {
    const char* what;
    std::string seed;
    std::vector<std::pair<std::string, DWORD>> elements;
    const char* answers;
    bool ok;
    std::vector<std::string> statements;
    int questions;
    const char* detail; // of the question (UTF-8), "" none
  };
  const DWORD i32 = qk_def::vtInt32, real = qk_def::vtLongReal;
  const std::string head =
      "CREATE TABLE \"artrend\" (\"UTC\" varchar(32) PRIMARY KEY,\"UTC_BIAS\" integer,\"DST_BIAS\" "
      "integer";
  const Case cases[] = {
      {"own table", kOwnTable, {{"n", i32}, {"x", real}}, "", true, {}, 0, ""},
      {"one added", head + ", \"n\" integer)", {{"n", i32}, {"x", real}}, "", true,
       {"ALTER TABLE \"artrend\" ADD \"x\" double"}, 0, ""},
      {"two added", head + ", \"n\" integer)", {{"n", i32}, {"x", real}, {"s", qk_def::vtString}},
       "", true,
       {"ALTER TABLE \"artrend\" ADD \"x\" double", "ALTER TABLE \"artrend\" ADD \"s\" varchar(255)"},
       0, ""},
      {"one removed, no", kOwnTable, {{"n", i32}}, "no", false, {}, 1,
       "Datová sekce: trend; Datový element: x"},
      {"one removed, no answer", kOwnTable, {{"n", i32}}, "", false, {}, 1, "Datový element: x"},
      {"one removed, yes", kOwnTable, {{"n", i32}}, "yes", true,
       {"ALTER TABLE \"artrend\" DROP COLUMN \"x\""}, 1, "Datový element: x"},
      {"integer to real, yes", kOwnTable, {{"n", real}, {"x", real}}, "yes", true,
       {"ALTER TABLE \"artrend\" DROP COLUMN \"n\"", "ALTER TABLE \"artrend\" ADD \"n\" double"}, 1,
       "Datová sekce: trend; Datový element: n"},
      {"integer to real, no", kOwnTable, {{"n", real}, {"x", real}}, "no", false, {}, 1,
       "Datový element: n"},
      {"character UTC",
       "CREATE TABLE \"artrend\" (\"UTC\" char(32) PRIMARY KEY,\"UTC_BIAS\" integer,\"DST_BIAS\" "
       "integer, \"n\" integer)",
       {{"n", i32}}, "", true, {}, 0, ""},
      {"missing table", "CREATE TABLE other (a integer)", {{"n", i32}}, "", true, {}, 0, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Fresh();
    Seed({k.seed});
    CDbCompiler c(home_.Path, "hello");
    c.Archive("trend", k.elements);
    const TRun r = Connect(c, k.answers);
    EXPECT_EQ(k.ok, r.Ok) << r.Error;
    EXPECT_EQ(k.statements, r.Statements);
    EXPECT_EQ(k.questions, Questions(r.Boxes)) << r.Boxes;
    if (*k.detail) {
      EXPECT_NE(std::string::npos, r.Boxes.find(k.detail)) << r.Boxes;
      EXPECT_NE(std::string::npos, r.Boxes.find("Upozornění")) << r.Boxes;
    }
    if (!k.ok) {
      EXPECT_EQ(std::string("Chyba databáze: Nelze konvertovat databázovou tabulku bez ztráty dat!"_cz),
                r.Error);
      ASSERT_FALSE(r.Errors.empty());
      EXPECT_NE(std::string::npos, r.Errors.front().find("Datová sekce: trend"_cz));
    }
  }
}

// The old layout, its names in lower case: b boolean, n integer, s text.
const std::vector<std::string> kLegacySeed = {
    "CREATE TABLE \"artrend\" (utc varchar(32), utc_bias integer, dst_bias integer, elem_id "
    "varchar(129), value_type integer, value_n double, value_b bit, value_s varchar(255))",
    "INSERT INTO \"artrend\" VALUES ('2461000.50000000:00000001', 60, 0, 'trend.n', 1, 5, NULL, NULL)",
    "INSERT INTO \"artrend\" VALUES ('2461000.50000000:00000001', 60, 0, 'trend.s', 3, NULL, NULL, 'a''b')",
    "INSERT INTO \"artrend\" VALUES ('2461000.50000000:00000001', 60, 0, 'trend.b', 2, NULL, 1, NULL)",
    "INSERT INTO \"artrend\" VALUES ('2461000.60000000:00000002', 60, 0, 'trend.n', 1, 6, NULL, NULL)",
};

TEST_F(DbStructure, OldLayoutIsConvertedOneRowPerTimeStamp) {
  Seed(kLegacySeed);
  CDbCompiler c(home_.Path, "hello");
  c.Archive("trend", {{"b", qk_def::vtBoolean}, {"n", qk_def::vtInt32}, {"s", qk_def::vtString}});
  CRecordingBusy busy;
  const TRun r = Connect(c, "");
  ASSERT_TRUE(r.Ok) << r.Error;
  ASSERT_EQ(6u, r.Statements.size()) << ::testing::PrintToString(r.Statements);
  EXPECT_EQ(0u, r.Statements[0].find("CREATE TABLE \"artrend__qktmp\""));
  const std::string& copy = r.Statements[1];
  EXPECT_EQ(0u, copy.find("INSERT INTO \"artrend__qktmp\" SELECT DISTINCT u.\"utc\", u.\"utc_bias\", "
                          "u.\"dst_bias\", \"b_VALUE_B\",\"n_VALUE_N\",\"s_VALUE_S\" FROM (( \"artrend\" u  "
                          "LEFT JOIN (SELECT \"utc\", \"utc_bias\", \"dst_bias\", \"value_b\" AS "
                          "\"b_VALUE_B\" FROM \"artrend\" WHERE \"elem_id\" = 'trend.b') \"b\" ON "
                          "(u.\"utc\" = \"b\".\"utc\") AND (u.\"utc_bias\" = \"b\".\"utc_bias\") AND "
                          "(u.\"dst_bias\" = \"b\".\"dst_bias\"))  LEFT JOIN"))
      << copy;
  EXPECT_EQ((std::vector<std::string>{"DROP TABLE \"artrend\""}),
            std::vector<std::string>{r.Statements[2]});
  EXPECT_EQ(0u, r.Statements[3].find("CREATE TABLE \"artrend\" (\"UTC\""));
  EXPECT_EQ("INSERT INTO \"artrend\" SELECT * FROM \"artrend__qktmp\"", r.Statements[4]);
  EXPECT_EQ("DROP TABLE \"artrend__qktmp\"", r.Statements[5]);
  EXPECT_EQ(0, Questions(r.Boxes));
  EXPECT_EQ(std::vector<std::string>{"Tabulka artrend byla úspěšně převedena do nového formátu!"_cz},
            r.Warnings);
  // One row per time stamp, NULL where an element had no value.
  EXPECT_EQ("2", First("SELECT COUNT(*) FROM artrend"));
  EXPECT_EQ("1|5|a'b", First("SELECT b || '|' || n || '|' || s FROM artrend WHERE UTC LIKE '2461000.5%'"));
  EXPECT_EQ("6|1", First("SELECT n || '|' || (b IS NULL AND s IS NULL) FROM artrend WHERE UTC LIKE "
                         "'2461000.6%'"));
  // The busy window showed the conversion and was closed.
  const std::string shown =
      "make "s + "Konverze databázových dat"_cz + " | " + "Konverze struktury a převod dat tabulky artrend"_cz;
  auto made = std::find(busy.Calls.begin(), busy.Calls.end(), shown);
  ASSERT_NE(busy.Calls.end(), made) << ::testing::PrintToString(busy.Calls);
  EXPECT_NE(busy.Calls.end(), std::find(made, busy.Calls.end(), "done"));
}

TEST_F(DbStructure, OneElementCopyHasNoParentheses) {
  Seed(kLegacySeed);
  CDbCompiler c(home_.Path, "hello");
  c.Archive("trend", {{"n", qk_def::vtInt32}});
  const TRun r = Connect(c, "");
  ASSERT_TRUE(r.Ok) << r.Error;
  ASSERT_LE(2u, r.Statements.size());
  EXPECT_NE(std::string::npos, r.Statements[1].find("FROM  \"artrend\" u  LEFT JOIN")) << r.Statements[1];
  EXPECT_EQ(std::string::npos, r.Statements[1].find(") LEFT")) << r.Statements[1];
  EXPECT_EQ("2", First("SELECT COUNT(*) FROM artrend"));
}

TEST_F(DbStructure, FailedLastCopyKeepsTheTemporaryTableAndNamesIt) {
  Seed(kLegacySeed);
  CDbCompiler c(home_.Path, "hello");
  c.Archive("trend", {{"n", qk_def::vtInt32}, {"s", qk_def::vtString}});
  const TRun r = Connect(c, "", "SELECT * FROM");
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ("Chyba při konverzi struktury a převodu dat tabulky artrend"_cz, r.Error);
  ASSERT_FALSE(r.Statements.empty());
  EXPECT_EQ("INSERT INTO \"artrend\" SELECT * FROM \"artrend__qktmp\"", r.Statements.back());
  bool named = false;
  for (const std::string& e : r.Errors)
    named |= e == "Data tabulky zůstala v tabulce artrend__qktmp"_cz;
  EXPECT_TRUE(named) << ::testing::PrintToString(r.Errors);
  EXPECT_EQ("2", First("SELECT COUNT(*) FROM artrend__qktmp"));
  EXPECT_EQ("5", First("SELECT n FROM artrend__qktmp WHERE UTC LIKE '2461000.5%'"));
}

// Counts the GUI thread's timer ticks between the busy window's opening
// and its closing.
std::uint32_t gStructTicks = 0;
void StructTick(w32::HWND, w32::UINT, w32::UINT_PTR, w32::DWORD) { ++gStructTicks; }

class CTickingBusy : public CRecordingBusy {
public:
  std::uint32_t AtShow = 0, AtClose = 0;
  void Show(const char* line1, const char* line2) override {
    AtShow = gStructTicks;
    CRecordingBusy::Show(line1, line2);
  }
  void Close() override {
    AtClose = gStructTicks;
    CRecordingBusy::Close();
  }
};

TEST_F(DbStructure, GuiThreadKeepsDispatchingWhileManyRowsConvert) {
  Seed({kLegacySeed[0],
        "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 5000) "
        "INSERT INTO \"artrend\" SELECT printf('%017.8f:00000001', 2461000.5 + i / 100000.0), 0, 0, "
        "e.id, 1, i, NULL, NULL FROM k, (SELECT 'trend.n' AS id UNION ALL SELECT 'trend.m') e"});
  ASSERT_EQ("10000", First("SELECT COUNT(*) FROM artrend"));
  CDbCompiler c(home_.Path, "hello");
  c.SettingsRecord.CompactMdbOnStart = 0;
  c.Archive("trend", {{"n", qk_def::vtInt32}, {"m", qk_def::vtInt32}});
  CTickingBusy busy;
  gStructTicks = 0;
  const w32::UINT_PTR timer = w32::SetTimer(nullptr, 0, 1, &StructTick);
  ASSERT_NE(0u, timer);
  const TRun r = Connect(c, "");
  w32::KillTimer(nullptr, timer);
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ("5000", First("SELECT COUNT(*) FROM artrend WHERE n = m"));
  EXPECT_LT(busy.AtShow, busy.AtClose) << "no timer tick while the rows were converted";
}

// The alarm layout's columns as the tables declare them on SQLite.
std::string AlarmTable(const std::string& leaveOut, const std::string& bitType) {
  const std::vector<std::pair<std::string, std::string>> columns = {
      {"S_UTC", "varchar(32) PRIMARY KEY"}, {"S_UTC_BIAS", "integer"}, {"S_DST_BIAS", "integer"},
      {"S_VALUE_N", "double"},  {"S_VALUE_B", bitType},      {"S_VALUE_S", "varchar(255)"},
      {"S_OPERATOR", "varchar(255)"}, {"F_UTC", "varchar(32)"}, {"F_UTC_BIAS", "integer"},
      {"F_DST_BIAS", "integer"}, {"F_VALUE_N", "double"},    {"F_VALUE_B", "bit"},
      {"F_VALUE_S", "varchar(255)"}, {"F_OPERATOR", "varchar(255)"}, {"C_UTC", "varchar(32)"},
      {"C_UTC_BIAS", "integer"}, {"C_DST_BIAS", "integer"}, {"C_VALUE_N", "double"},
      {"C_VALUE_B", "bit"},      {"C_VALUE_S", "varchar(255)"}, {"C_OPERATOR", "varchar(255)"},
      {"ELEM_ID", "varchar(129)"}, {"USER_ID", "integer"},   {"EVENT", "tinyint"},
      {"PRIORITY", "integer"},   {"MESSAGE", "varchar(255)"}, {"FINISHED", "tinyint"},
      {"CONFIRMED", "tinyint"},  {"VALUE_TYPE", "tinyint"}};
  std::string s = "CREATE TABLE \"alboiler\" (";
  bool first = true;
  for (const auto& [name, type] : columns) {
    if (name == leaveOut) continue;
    s += (first ? "" : ", ") + name + " " + type;
    first = false;
  }
  return s + ")";
}

TEST_F(DbStructure, AlarmTableIsCheckedByColumnClasses) {
  struct Case {
    const char* what;
    std::string seed;
    bool ok;
  };
  const Case cases[] = {
      {"alarm layout", AlarmTable("", "bit"), true},
      {"lacking VALUE_TYPE", AlarmTable("VALUE_TYPE", "bit"), false},
      {"S_VALUE_B small integer", AlarmTable("", "smallint"), false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Fresh();
    Seed({k.seed});
    CDbCompiler c(home_.Path, "hello");
    c.Alarm("boiler");
    const TRun r = Connect(c, "");
    EXPECT_EQ(k.ok, r.Ok) << r.Error;
    EXPECT_TRUE(r.Statements.empty()) << ::testing::PrintToString(r.Statements);
    if (!k.ok)
      EXPECT_EQ("Struktura existující tabulky nevyhovuje pro datovou sekci alarm"_cz, r.Error);
  }
}

} // namespace
} // namespace qk_test
