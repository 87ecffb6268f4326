// The structure check at connection against tables seeded by SQL, shared by
// the SQLite and the PostgreSQL tests: a connection that records the
// statements it runs directly, a server that makes it the archive
// connection, a run that connects with scripted answers and keeps what the
// user was asked, and the cases themselves (the history table altered to
// its section, the old layout converted, a conversion failing at its last
// copy, the alarm table checked by column classes). A data source is
// described by its seeding connection, how a section is pointed at it and
// its column type names.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "db_fixture.h"
#include "reader_fixture.h"
#include "qk/cp1250.h"

namespace qk_test {

using namespace std::string_literals;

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

// A data source of the structure tests.
struct TStructSource {
  std::string Seeding; // connection string of the test's own connection
  // Points a section's descriptor at the data source (nothing: the
  // application's default database).
  std::function<void(qk_data::CDatabaseDescriptor&)> Point;
  const char *Int, *Real, *Bit, *SmallInt; // the catalogue's type names
  bool AltersColumnsInPlace;
};

// What one connection did.
struct TStructRun {
  bool Ok = false;
  std::string Error;
  std::vector<std::string> Statements;
  std::string Boxes; // the headless message boxes' output
  std::vector<std::string> Errors, Warnings;
};

class CStructureRunner {
public:
  CStructureRunner(const std::string& folder, TStructSource source)
      : folder_(folder), source_(std::move(source)) {
    view::Init_(); // this thread is the GUI thread
  }
  ~CStructureRunner() { unsetenv("QK_MSGBOX_ANSWERS"); }

  const TStructSource& Source() const { return source_; }

  // No table of the tests left.
  void Fresh() {
    for (const char* t : {"artrend", "artrend__qktmp", "alboiler", "other"})
      Seed({std::string("DROP TABLE IF EXISTS ") + t});
  }
  void Seed(const std::vector<std::string>& statements) {
    odbclink::CConnection c;
    ASSERT_TRUE(c.OpenStringConnection(source_.Seeding.c_str()));
    for (const std::string& s : statements)
      ASSERT_TRUE(c.DirectExecuteSQL(s.c_str())) << s;
    c.CloseConnection();
  }
  std::string First(const std::string& sql) {
    odbclink::CConnection c;
    EXPECT_TRUE(c.OpenStringConnection(source_.Seeding.c_str()));
    const std::string v = FirstOf(c, sql);
    c.CloseConnection();
    return v;
  }

  qk_data::CArchiverDatabaseSection*
  Archive(CDbCompiler& c, const std::vector<std::pair<std::string, DWORD>>& elements) {
    auto* s = c.Archive("trend", elements);
    if (source_.Point) source_.Point(s->Descriptor);
    return s;
  }
  void Alarm(CDbCompiler& c) {
    auto* s = c.Alarm("boiler");
    if (source_.Point) source_.Point(s->AlarmTable);
  }

  // Connects with the scripted answers; failOn makes the first statement
  // containing it fail.
  TStructRun Connect(CDbCompiler& c, const std::string& answers, const char* failOn = nullptr) {
    static int serial = 0;
    const std::string script = answers + ",unused" + std::to_string(++serial);
    setenv("QK_MSGBOX_ANSWERS", script.c_str(), 1);
    CStructServer server;
    server.Init();
    server.Timeout = 30000;
    server.FailOn = failOn;
    char error[512] = {};
    testing::internal::CaptureStderr();
    TStructRun r;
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
  // The questions asked, counted from the boxes' output.
  static int Questions(const std::string& boxes) {
    const std::string q = "Chcete pokračovat ve spouštění aplikace?"; // the boxes print UTF-8
    int n = 0;
    for (std::size_t at = boxes.find(q); at != std::string::npos; at = boxes.find(q, at + 1))
      ++n;
    return n;
  }
  CDbCompiler Compiler() { return CDbCompiler(folder_, "hello"); }

  const std::string& Folder() const { return folder_; }

private:
  std::string folder_;
  TStructSource source_;
};

// ---- The cases --------------------------------------------------------------------------

// The history table as the write side makes it, with the fixed columns and
// the given element columns.
inline std::string StructHistoryTable(const TStructSource& s, const std::string& utcType,
                                      const std::string& elements) {
  return "CREATE TABLE \"artrend\" (\"UTC\" " + utcType + " PRIMARY KEY,\"UTC_BIAS\" " + s.Int +
         ",\"DST_BIAS\" " + s.Int + elements + ")";
}

inline void ExpectHistoryTableAlterations(CStructureRunner& run) {
  const TStructSource& src = run.Source();
  const std::string I = src.Int, R = src.Real;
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
  const std::string own = StructHistoryTable(src, "varchar(32)", ", \"n\" " + I + ", \"x\" " + R);
  const std::string onlyN = StructHistoryTable(src, "varchar(32)", ", \"n\" " + I);
  const std::string table = "ALTER TABLE \"artrend\" ";
  // Integer to real: altered in place where the data source can (the
  // values stay); elsewhere asked, and Yes empties the column.
  const Case retype =
      src.AltersColumnsInPlace
          ? Case{"integer to real", own, {{"n", real}, {"x", real}}, "", true,
                 {table + "ALTER COLUMN \"n\" TYPE " + R}, 0, ""}
          : Case{"integer to real, yes", own, {{"n", real}, {"x", real}}, "yes", true,
                 {table + "DROP COLUMN \"n\"", table + "ADD \"n\" " + R}, 1,
                 "Datová sekce: trend; Datový element: n"};
  const Case cases[] = {
      {"own table", own, {{"n", i32}, {"x", real}}, "", true, {}, 0, ""},
      {"one added", onlyN, {{"n", i32}, {"x", real}}, "", true, {table + "ADD \"x\" " + R}, 0, ""},
      {"two added", onlyN, {{"n", i32}, {"x", real}, {"s", qk_def::vtString}}, "", true,
       {table + "ADD \"x\" " + R, table + "ADD \"s\" varchar(255)"}, 0, ""},
      {"one removed, no", own, {{"n", i32}}, "no", false, {}, 1,
       "Datová sekce: trend; Datový element: x"},
      {"one removed, no answer", own, {{"n", i32}}, "", false, {}, 1, "Datový element: x"},
      {"one removed, yes", own, {{"n", i32}}, "yes", true, {table + "DROP COLUMN \"x\""}, 1,
       "Datový element: x"},
      retype,
      {"character UTC", StructHistoryTable(src, "char(32)", ", \"n\" " + I), {{"n", i32}}, "",
       true, {}, 0, ""},
      {"missing table", "CREATE TABLE other (a integer)", {{"n", i32}}, "", true, {}, 0, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    run.Fresh();
    run.Seed({k.seed});
    if (k.seed == own)
      run.Seed({"INSERT INTO \"artrend\" VALUES ('2461000.50000000:00000001', 0, 0, 5, 1.5)"});
    CDbCompiler c = run.Compiler();
    run.Archive(c, k.elements);
    const TStructRun r = run.Connect(c, k.answers);
    EXPECT_EQ(k.ok, r.Ok) << r.Error;
    EXPECT_EQ(k.statements, r.Statements);
    EXPECT_EQ(k.questions, CStructureRunner::Questions(r.Boxes)) << r.Boxes;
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
    // What the user was not asked about keeps its values.
    if (k.ok && k.seed == own && k.questions == 0) {
      EXPECT_EQ("5", run.First("SELECT CAST(\"n\" AS INTEGER) FROM \"artrend\""));
    }
  }
}

// The old layout, its names in lower case: b boolean, n integer, s text.
inline std::vector<std::string> StructLegacySeed(const TStructSource& s) {
  return {"CREATE TABLE \"artrend\" (utc varchar(32), utc_bias " + std::string(s.Int) +
              ", dst_bias " + s.Int + ", elem_id varchar(129), value_type " + s.Int +
              ", value_n " + s.Real + ", value_b " + s.Bit + ", value_s varchar(255))",
          "INSERT INTO \"artrend\" VALUES ('2461000.50000000:00000001', 60, 0, 'trend.n', 1, 5, "
          "NULL, NULL)",
          "INSERT INTO \"artrend\" VALUES ('2461000.50000000:00000001', 60, 0, 'trend.s', 3, "
          "NULL, NULL, 'a''b')",
          "INSERT INTO \"artrend\" VALUES ('2461000.50000000:00000001', 60, 0, 'trend.b', 2, "
          "NULL, '1', NULL)",
          "INSERT INTO \"artrend\" VALUES ('2461000.60000000:00000002', 60, 0, 'trend.n', 1, 6, "
          "NULL, NULL)"};
}

inline std::string StructCount(CStructureRunner& run, const std::string& from) {
  return run.First("SELECT CAST(COUNT(*) AS VARCHAR(10)) FROM " + from);
}

inline void ExpectLegacyTableConverted(CStructureRunner& run) {
  run.Fresh();
  run.Seed(StructLegacySeed(run.Source()));
  CDbCompiler c = run.Compiler();
  run.Archive(c, {{"b", qk_def::vtBoolean}, {"n", qk_def::vtInt32}, {"s", qk_def::vtString}});
  CRecordingBusy busy;
  const TStructRun r = run.Connect(c, "");
  ASSERT_TRUE(r.Ok) << r.Error << ::testing::PrintToString(r.Errors);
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
  EXPECT_EQ("DROP TABLE \"artrend\"", r.Statements[2]);
  EXPECT_EQ(0u, r.Statements[3].find("CREATE TABLE \"artrend\" (\"UTC\""));
  EXPECT_EQ("INSERT INTO \"artrend\" SELECT * FROM \"artrend__qktmp\"", r.Statements[4]);
  EXPECT_EQ("DROP TABLE \"artrend__qktmp\"", r.Statements[5]);
  EXPECT_EQ(0, CStructureRunner::Questions(r.Boxes));
  EXPECT_EQ(std::vector<std::string>{"Tabulka artrend byla úspěšně převedena do nového formátu!"_cz},
            r.Warnings);
  // One row per time stamp, NULL where an element had no value.
  EXPECT_EQ("2", StructCount(run, "\"artrend\""));
  EXPECT_EQ("1|5|a'b", run.First("SELECT CAST(CAST(\"b\" AS INTEGER) AS VARCHAR(5)) || '|' || "
                                 "CAST(\"n\" AS VARCHAR(10)) || '|' || \"s\" FROM \"artrend\" "
                                 "WHERE \"UTC\" LIKE '2461000.5%'"));
  EXPECT_EQ("1", StructCount(run, "\"artrend\" WHERE \"UTC\" LIKE '2461000.6%' AND \"n\" = 6 AND "
                                  "\"b\" IS NULL AND \"s\" IS NULL"));
  // The busy window showed the conversion and was closed.
  const std::string shown = "make "s + "Konverze databázových dat"_cz + " | " +
                            "Konverze struktury a převod dat tabulky artrend"_cz;
  auto made = std::find(busy.Calls.begin(), busy.Calls.end(), shown);
  ASSERT_NE(busy.Calls.end(), made) << ::testing::PrintToString(busy.Calls);
  EXPECT_NE(busy.Calls.end(), std::find(made, busy.Calls.end(), "done"));
}

inline void ExpectOneElementCopyWithoutParentheses(CStructureRunner& run) {
  run.Fresh();
  run.Seed(StructLegacySeed(run.Source()));
  CDbCompiler c = run.Compiler();
  run.Archive(c, {{"n", qk_def::vtInt32}});
  const TStructRun r = run.Connect(c, "");
  ASSERT_TRUE(r.Ok) << r.Error;
  ASSERT_LE(2u, r.Statements.size());
  EXPECT_NE(std::string::npos, r.Statements[1].find("FROM  \"artrend\" u  LEFT JOIN")) << r.Statements[1];
  EXPECT_EQ(std::string::npos, r.Statements[1].find(") LEFT")) << r.Statements[1];
  EXPECT_EQ("2", StructCount(run, "\"artrend\""));
}

inline void ExpectFailedLastCopyKeepsTheTemporaryTable(CStructureRunner& run) {
  run.Fresh();
  run.Seed(StructLegacySeed(run.Source()));
  CDbCompiler c = run.Compiler();
  run.Archive(c, {{"n", qk_def::vtInt32}, {"s", qk_def::vtString}});
  const TStructRun r = run.Connect(c, "", "SELECT * FROM");
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ("Chyba při konverzi struktury a převodu dat tabulky artrend"_cz, r.Error);
  ASSERT_FALSE(r.Statements.empty());
  EXPECT_EQ("INSERT INTO \"artrend\" SELECT * FROM \"artrend__qktmp\"", r.Statements.back());
  EXPECT_NE(r.Errors.end(), std::find(r.Errors.begin(), r.Errors.end(),
                                      "Data tabulky zůstala v tabulce artrend__qktmp"_cz))
      << ::testing::PrintToString(r.Errors);
  EXPECT_EQ("2", StructCount(run, "\"artrend__qktmp\""));
  EXPECT_EQ("5", run.First("SELECT CAST(\"n\" AS VARCHAR(10)) FROM \"artrend__qktmp\" WHERE "
                           "\"UTC\" LIKE '2461000.5%'"));
}

// The alarm layout's columns as a table declares them, one left out and
// S_VALUE_B of the given type.
inline std::string StructAlarmTable(const TStructSource& s, const std::string& leaveOut,
                                    const std::string& bitType) {
  const std::string I = s.Int, R = s.Real, B = s.Bit, T = "varchar(255)", U = "varchar(32)";
  const std::vector<std::pair<std::string, std::string>> columns = {
      {"S_UTC", U + " PRIMARY KEY"}, {"S_UTC_BIAS", I}, {"S_DST_BIAS", I}, {"S_VALUE_N", R},
      {"S_VALUE_B", bitType}, {"S_VALUE_S", T}, {"S_OPERATOR", T}, {"F_UTC", U},
      {"F_UTC_BIAS", I}, {"F_DST_BIAS", I}, {"F_VALUE_N", R}, {"F_VALUE_B", B},
      {"F_VALUE_S", T}, {"F_OPERATOR", T}, {"C_UTC", U}, {"C_UTC_BIAS", I},
      {"C_DST_BIAS", I}, {"C_VALUE_N", R}, {"C_VALUE_B", B}, {"C_VALUE_S", T},
      {"C_OPERATOR", T}, {"ELEM_ID", "varchar(129)"}, {"USER_ID", I}, {"EVENT", s.SmallInt},
      {"PRIORITY", I}, {"MESSAGE", T}, {"FINISHED", s.SmallInt}, {"CONFIRMED", s.SmallInt},
      {"VALUE_TYPE", s.SmallInt}};
  std::string sql = "CREATE TABLE \"alboiler\" (";
  bool first = true;
  for (const auto& [name, type] : columns) {
    if (name == leaveOut) continue;
    sql += (first ? "\"" : ", \"") + name + "\" " + type;
    first = false;
  }
  return sql + ")";
}

inline void ExpectAlarmTableCheckedByColumnClasses(CStructureRunner& run) {
  const TStructSource& src = run.Source();
  struct Case {
    const char* what;
    std::string seed;
    bool ok;
  };
  const Case cases[] = {
      {"alarm layout", StructAlarmTable(src, "", src.Bit), true},
      {"lacking VALUE_TYPE", StructAlarmTable(src, "VALUE_TYPE", src.Bit), false},
      {"S_VALUE_B small integer", StructAlarmTable(src, "", "smallint"), false},
      {"missing table", "CREATE TABLE other (a integer)", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    run.Fresh();
    run.Seed({k.seed});
    CDbCompiler c = run.Compiler();
    run.Alarm(c);
    const TStructRun r = run.Connect(c, "");
    EXPECT_EQ(k.ok, r.Ok) << r.Error;
    EXPECT_TRUE(r.Statements.empty()) << ::testing::PrintToString(r.Statements);
    EXPECT_EQ(0, CStructureRunner::Questions(r.Boxes)) << r.Boxes;
    if (!k.ok) {
      EXPECT_EQ("Struktura existující tabulky nevyhovuje pro datovou sekci alarm"_cz, r.Error);
    }
  }
}

} // namespace qk_test
