// The database server: its settings, connecting an application's sections
// to the default database and to file data sources, the compile errors of
// unsuitable data sources and sections, the messages and timers, and the
// compaction behind the busy window.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "db_fixture.h"
#include "odbclink/texts.h"
#include "qk/cp1250.h"
#include "qk_db/cache.h"
#include "qk_db/recordsets.h"
#include "qk_db/table.h"
#include "qk_db/texts.h"
#include "qk_expr/tree.h"
#include "utilkit/regscan.h"
#include "views/vcore.h"
#include "w32/winsock.h"

namespace qk_test {
namespace {

using qk_db::CDBServer;

// Fixture for the tests that need a server. It turns the test's thread into the GUI thread, gives
// the test a temporary folder for its databases and data source files, and reads and writes the
// stored settings directly, so that a test can compare them with what the server holds in memory.
class DbServer : public testkit::TOwnProcessTest {
protected:
  void SetUp() override {
    view::Init_(); // this thread is the GUI thread
    // LogTexts hands out the texts gathered since its last call. Calling it here discards what is
    // already there, so a later check for an empty log speaks of the test alone.
    LogTexts();
  }
  // The "Database" key's values, or -1 for a missing value; empty when
  // there is no key.
  std::map<std::string, long long> Stored() {
    // An empty map means that the section could not be opened, while -1 marks a value missing from
    // a section that exists. The tests need the difference: after Init on old settings the whole
    // section must be gone, not just its values.
    std::map<std::string, long long> out;
    const std::string path = vcore::GetRegistryIniPath(0);
    vscan::CRegScannerA s;
    if (s.Init(0, "", DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER) &&
        s.SetSection(8, "Database")) {
      // "other" is no setting the server writes. It stands for a foreign value in the section and
      // shows whether a rewrite started from an empty section or wrote over the old one.
      for (const char* name : {"vid", "sweep", "timeout", "other"}) {
        DWORD v = 0;
        out[name] = s.GetKeyCard(DWORD(std::strlen(name)), name, v) ? (long long)v : -1;
      }
    }
    s.Done();
    return out;
  }
  // Writes the given values and leaves the rest of an existing section alone; the version 3 case
  // relies on that. The ASSERT macros leave just this helper when they fail, and the calling test
  // runs on.
  void Store(std::initializer_list<std::pair<const char*, DWORD>> values) {
    const std::string path = vcore::GetRegistryIniPath(0);
    vscan::CRegScannerA s;
    ASSERT_TRUE(s.Create(0, "", DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER));
    ASSERT_TRUE(s.CreateSection(8, "Database"));
    for (auto& [name, v] : values)
      s.SetKeyCard(DWORD(std::strlen(name)), name, v);
    s.Done();
  }
  CTempHome home;
};

// The three blocks share one stored section and build on each other, so their order matters: the
// first leaves version 3 behind, the second reads under that version, and the third overwrites it
// with version 2.
TEST_F(DbServer, SettingsDefaultsVersionsAndRewrite) {
  { // no key: defaults, and the key is written at Done
    CDBServer s;
    s.Init();
    EXPECT_EQ(120000u, s.Sweep);
    EXPECT_EQ(60000u, s.Timeout);
    // Sweep is in milliseconds and SweepDays is the same span as a fraction of a day: 120000 /
    // 86400000 is about 0.00139. The two must change together.
    EXPECT_DOUBLE_EQ(120000 / 86400000.0, s.SweepDays);
    // Init reads and fills in defaults but stores nothing; the section first appears with Done.
    EXPECT_TRUE(Stored().empty());
    s.Done();
    auto v = Stored();
    EXPECT_EQ(3, v["vid"]);
    EXPECT_EQ(120000, v["sweep"]);
    EXPECT_EQ(60000, v["timeout"]);
  }
  { // version 3: the values are taken as read, "none" included
    // No "vid" is given here, because the 3 written by the first block's Done is still stored. Run
    // alone, this block would meet a section without a version.
    Store({{"sweep", 5000}, {"timeout", 0xFFFFFFFF}});
    CDBServer s;
    s.Init();
    EXPECT_EQ(5000u, s.Sweep);
    EXPECT_EQ(0xFFFFFFFFu, s.Timeout);
    EXPECT_DOUBLE_EQ(5000 / 86400000.0, s.SweepDays);
  }
  { // version 2: deleted at Init (its other values go), defaults, rewritten
    Store({{"vid", 2}, {"sweep", 7}, {"timeout", 9}, {"other", 1}});
    CDBServer s;
    s.Init();
    EXPECT_EQ(120000u, s.Sweep);
    EXPECT_EQ(60000u, s.Timeout);
    EXPECT_TRUE(Stored().empty());
    s.Done();
    auto v = Stored();
    EXPECT_EQ(3, v["vid"]);
    EXPECT_EQ(120000, v["sweep"]);
    // -1 shows that the old section was removed as a whole. Had Done merely overwritten the known
    // values, "other" would still read 1.
    EXPECT_EQ(-1, v["other"]);
  }
}

TEST_F(DbServer, DefaultDatabaseIsMadeBesideTheSourceAndBothSectionsShareIt) {
  Connected k(home.Path);
  auto* ar = k.c.Archive(
      "trend", {{"t1", qk_def::vtLongReal}, {"flag", qk_def::vtBoolean}, {"s", qk_def::vtString}});
  auto* al = k.c.Alarm("boiler");
  // Both sections get the same credentials and name no data source, and they end up in one
  // database with two tables. The semicolon in the password is deliberate: it separates the parts
  // of a connection string, so the value has to appear in braces, as {p;w}.
  for (auto* d : {&ar->Descriptor, &al->AlarmTable}) {
    SetText(d->UserName, "joe");
    SetText(d->Password, "p;w");
  }
  const std::string file = home.Path + "/hello.sqlite";
  ASSERT_FALSE(fs::exists(file));
  ASSERT_TRUE(k.Connect()) << k.error;
  EXPECT_TRUE(k.c.Errors.empty());
  EXPECT_TRUE(fs::exists(file)) << DbText(k.server.FirstDatabase()->ConnectionString);
  EXPECT_EQ(qk_db::ssConnected, k.server.State);
  ASSERT_EQ(1u, k.server.Databases.count);
  qk_db::CDatabaseTreeElem* db = k.server.FirstDatabase();
  // The driver waits for a locked file one slice at a time; the server's
  // request time-out (30 s here) bounds the whole wait.
  EXPECT_EQ("DRIVER=SQLite3;Database=" + file + ";JournalMode=WAL;Timeout=200;UID=joe;PWD={p;w}",
            DbText(db->ConnectionString));
  // The connection's time-out is held in days: 30000 ms / 86400000 is about 0.000347. The 200 in
  // the connection string is the driver's own wait and is not derived from it.
  EXPECT_DOUBLE_EQ(30000 / 86400000.0, db->PArchiveConnection->Timeout);
  EXPECT_EQ(2u, db->Tables.count);
  EXPECT_EQ(0, db->PArchiveConnection->RowLimitByTop);
  EXPECT_EQ(0, db->PReadConnection->RowLimitByTop);
  EXPECT_STREQ("ArchConnection", db->PArchiveConnection->Name);
  EXPECT_STREQ("ReadConnection", db->PReadConnection->Name);
  EXPECT_STREQ("hello.sqlite", db->PArchiveConnection->DatabaseFileName);
  // The probe left no table behind.
  EXPECT_FALSE(db->PArchiveConnection->TableExists(5, "TABLE", 7, qk_db::kProbeTable));
  // No history length: no correction timer.
  EXPECT_EQ(0, k.server.Started[qk_db::kCorrectionTimerId]);
  // Disconnecting must drop the database element too and not just close its connections; db
  // dangles from here on, so nothing below uses it.
  k.server.DisconnectDatabase();
  EXPECT_EQ(0u, k.server.State);
  EXPECT_EQ(0u, k.server.Databases.count);
  EXPECT_FALSE(fs::exists(home.Path + "/hello.sql"));
  EXPECT_TRUE(LogTexts().empty());
}

TEST_F(DbServer, HistoryLengthStartsTheCorrectionTimerAndQueuesTheCorrection) {
  Connected k(home.Path);
  auto* ar = k.c.Archive("trend", {{"t1", qk_def::vtLongReal}});
  // The history length is in days and has to be set before Connect, which decides there whether
  // the correction timer is started.
  ar->Descriptor.History = 2.0;
  ASSERT_TRUE(k.Connect()) << k.error;
  EXPECT_EQ(1, k.server.Started[qk_db::kCorrectionTimerId]);
  EXPECT_TRUE(k.server.State & qk_db::ssHistoryLength);
  // The forced correction at connection moved the table's next correction.
  qk_db::CTableTreeElem* t = nullptr;
  vtree::CAVLTreeElem* e = nullptr;
  ASSERT_TRUE(k.server.FirstDatabase()->Tables.GetFirst(e));
  t = static_cast<qk_db::CTableTreeElem*>(e);
  vdstr::TDStringA* sql = nullptr;
  // The limit is the step's time less the history length: 2461000.5 - 2.0 = 2460998.5. The times
  // are compared as text, which works because they are written with a fixed number of digits.
  t->CreateSQL_CorrectHistory(sql, false, k.c.GetCurrentStepUTC());
  EXPECT_EQ("DELETE FROM \"artrend\" WHERE (UTC < '2460998.50000000:00000000')", DbText(sql));
  // The alarm form, chosen by the second argument, also spares old rows that still matter: an
  // alarm goes only when it has finished and is either confirmed or of priority 0. The call
  // replaces the text left in sql by the first one and does not append to it.
  t->CreateSQL_CorrectHistory(sql, true, k.c.GetCurrentStepUTC());
  EXPECT_EQ(
      "DELETE FROM \"artrend\" WHERE (S_UTC < '2460998.50000000:00000000') AND (FINISHED <> 0) AND "
      "((CONFIRMED <> 0) OR (PRIORITY = 0))",
      DbText(sql));
  utilkit::DStrAssign(sql, nullptr);
  EXPECT_TRUE(t->IsCorrectHistoryTime(2461000.5));
  EXPECT_FALSE(t->IsCorrectHistoryTime(2461000.4)); // earlier than the next correction
  EXPECT_TRUE(t->IsCorrectHistoryTime(2461001.6));
}

TEST_F(DbServer, FileDataSourceAndItsFailures) {
  Connected k(home.Path);
  const std::string db = home.Path + "/other.db";
  {
    // The inner block closes the stream, so the file is complete on disk before Connect reads it.
    std::ofstream dsn(home.Path + "/local.dsn");
    dsn << "[ODBC]\nDRIVER=SQLite3\nDatabase=" << db << "\n";
  }
  auto* ar = k.c.Archive("trend", {{"t1", qk_def::vtLongReal}});
  SetText(ar->Descriptor.DSN, "local.dsn"); // found through the redirection
  ASSERT_TRUE(k.Connect()) << k.error;
  EXPECT_EQ("DRIVER=SQLite3;Database=" + db + ";",
            DbText(k.server.FirstDatabase()->ConnectionString));
  // A section with a data source of its own must not cause the default database to be made as
  // well.
  EXPECT_FALSE(fs::exists(home.Path + "/hello.sqlite"));
  // The first connection has to be taken down before the same application connects again with
  // another data source.
  k.server.DisconnectDatabase();

  // A data source that cannot be read: reported once at the section, and
  // ConnectDatabase answers TRUE (the compile counts the error).
  SetText(ar->Descriptor.DSN, "missing.dsn");
  EXPECT_TRUE(k.Connect());
  ASSERT_EQ(1u, k.c.Errors.size());
  EXPECT_EQ("trend", k.c.Errors[0].Name);
  EXPECT_NE(std::string::npos, k.c.Errors[0].Text.find("missing.dsn")) << k.c.Errors[0].Text;
  EXPECT_EQ(0u, k.server.State);
}

TEST_F(DbServer, DefaultDatabaseThatCannotBeCreated) {
  const std::string folder = home.Path + "/no/such/folder";
  Connected k(folder);
  k.c.Archive("trend", {{"t1", qk_def::vtLongReal}});
  // TRUE does not mean connected here. The failure is told through the error text and through one
  // compile error at the section, and both must carry the same message with the full path of the
  // file.
  EXPECT_TRUE(k.Connect()) << (k.server.FirstDatabase()
                                   ? DbText(k.server.FirstDatabase()->ConnectionString)
                                   : "");
  EXPECT_EQ(std::string(odbclink_::_DBCanNotCreateDatabase) + " " + folder + "/hello.sqlite",
            k.error);
  ASSERT_EQ(1u, k.c.Errors.size());
  EXPECT_EQ(k.error, k.c.Errors[0].Text);
}

// Unsuitable data sources and sections: the message, whether it was a
// compile error at the section, and ConnectDatabase's result.
TEST_F(DbServer, UnsuitableDataSourcesAndSectionsAreCompileErrors) {
  const std::string unsuitable = qk_db_::_Unsuitable_database;
  // One row of the table: what the scripted connection answers, the section's elements and the
  // expected outcome. The last three members have defaults, so a row names them just when it
  // departs from them.
  struct Case {
    const char* what;
    std::function<void(CScriptedConnection&)> script;
    std::vector<std::pair<std::string, DWORD>> elements;
    std::string error; // empty: connects
    // In these rows a data source that is itself refused gives false, while a section refused for
    // its elements gives true, with the error counted by the compile. An accepted section also
    // gives true, so the result has to be read together with the error.
    bool result;
    int top = 0;
    std::string driverError = {}; // the probe's text, a compile error of its own
    DWORD assertions = 0;          // limits the driver could not tell
  } cases[] = {
      {"no correlated subqueries",
       [](CScriptedConnection& c) {
         c.NoSubqueries = true;
         c.Texts[qk_db::infoDbmsName] = "TestDB";
       },
       {{"a", qk_def::vtLongReal}},
       unsuitable + " (TestDB)",
       false},
      {"silent SQLite passes",
       [](CScriptedConnection& c) { c.NoSubqueries = true; },
       {{"a", qk_def::vtLongReal}},
       "",
       true},
      {"LIMIT,TOP",
       [](CScriptedConnection& c) {
         // Both keywords are listed and LIMIT stands first, so rows are limited without TOP and
         // the expected value is 0.
         c.Keywords = "LIMIT,TOP";
         c.Texts[qk_db::infoDbmsName] = "X";
         c.Cards[qk_db::infoSubqueries] = 0x1F;
       },
       {{"a", qk_def::vtLongReal}},
       "",
       true,
       0},
      {"X,TOP",
       [](CScriptedConnection& c) {
         // The mirror case: the blanks around the names and the lower case must not matter, and
         // TOP now comes before LIMIT, so 1 is expected. Whichever of the two keywords is found
         // first decides.
         c.Keywords = " x , top,LIMIT";
         c.Texts[qk_db::infoDbmsName] = "X";
         c.Cards[qk_db::infoSubqueries] = 0x1F;
       },
       {{"a", qk_def::vtLongReal}},
       "",
       true,
       1},
      {"empty list",
       [](CScriptedConnection& c) {
         // An empty keyword list is accepted and treated as LIMIT, unlike the next row, whose list
         // has entries but neither of the two keywords.
         c.Keywords = "";
         c.Texts[qk_db::infoDbmsName] = "X";
         c.Cards[qk_db::infoSubqueries] = 0x1F;
       },
       {{"a", qk_def::vtLongReal}},
       "",
       true,
       0},
      {"A,B",
       [](CScriptedConnection& c) {
         c.Keywords = "A,B";
         c.Texts[qk_db::infoDbmsName] = "TestDB";
         c.Cards[qk_db::infoSubqueries] = 0x1F;
       },
       {{"a", qk_def::vtLongReal}},
       unsuitable + " (TestDB)",
       false},
      {"probe 42000",
       [](CScriptedConnection& c) {
         // The SQL state in the probe's text selects the message: 42000 gives the database error
         // with the file's path, and the HY000 of the next row gives the general "unsuitable"
         // text. Either way the driver's own text is reported as a further error.
         c.ProbeError = "syntax (SQL state : 42000)";
         c.Texts[qk_db::infoDbmsName] = "X";
         c.Cards[qk_db::infoSubqueries] = 0x1F;
         c.Keywords = "";
       },
       {{"a", qk_def::vtLongReal}},
       "Chyba databáze : {db} (X)"_cz,
       false,
       0,
       "syntax (SQL state : 42000)"},
      {"probe otherwise",
       [](CScriptedConnection& c) {
         c.ProbeError = "nope (SQL state : HY000)";
         c.Texts[qk_db::infoDbmsName] = "X";
         c.Cards[qk_db::infoSubqueries] = 0x1F;
         c.Keywords = "";
       },
       {{"a", qk_def::vtLongReal}},
       unsuitable + " (X)",
       false,
       0,
       "nope (SQL state : HY000)"},
      {"4 columns allowed",
       [](CScriptedConnection& c) { c.Cards[qk_db::infoMaxColumnsInTable] = 7; },
       {{"a", 10}, {"b", 10}, {"c", 10}, {"d", 10}, {"e", 10}},
       "Zvolená databáze umožňuje archivovat do jedné tabulky maximálně 4 položek. Definujte další archivní sekci."_cz,
       true},
      {"exactly 4",
       [](CScriptedConnection& c) { c.Cards[qk_db::infoMaxColumnsInTable] = 7; },
       {{"a", 10}, {"b", 10}, {"c", 10}, {"d", 10}},
       "",
       true},
      {"limits the driver cannot tell",
       [](CScriptedConnection& c) {
         // Two limits fail on each of the two connections, archive and read, which makes the 4
         // assertions expected below. A limit that cannot be read is not enforced: five elements
         // and a long name pass.
         c.Failing = {qk_db::infoMaxColumnsInTable, qk_db::infoMaxColumnNameLen};
       },
       {{"a_rather_long_column_name", 10}, {"b", 10}, {"c", 10}, {"d", 10}, {"e", 10}},
       "",
       true,
       0,
       {},
       4},
      // Fewer columns than the three of the table's own: the limit wraps
      // round and no element count is refused.
      {"a maximum below three",
       [](CScriptedConnection& c) { c.Cards[qk_db::infoMaxColumnsInTable] = 2; },
       {{"a", 10}, {"b", 10}, {"c", 10}, {"d", 10}, {"e", 10}},
       "",
       true},
      {"long column",
       [](CScriptedConnection& c) { c.Cards[qk_db::infoMaxColumnNameLen] = 3; },
       {{"abc", 10}, {"abcd", 10}},
       "Datový element: abcd - Příliš dlouhé jméno položky databáze."_cz,
       true},
      {"Temp and TEMP",
       nullptr,
       {{"Temp", 10}, {"x", 2}, {"TEMP", 14}},
       "Datový element: TEMP - Duplicitní jméno položky tabulky databáze: TEMP"_cz,
       true},
      {"unsafe column",
       nullptr,
       {{"a\tb", 10}},
       "Datový element: a\tb - Nepřípustné jméno položky databáze: a\tb"_cz,
       true},
      {"type without column",
       nullptr,
       {{"d", qk_def::vtDate}},
       "Datový element: d - Typ datového elementu nelze uložit do databáze."_cz,
       true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Each row gets a new application and server, but the folder is shared, so hello.sqlite may
    // already exist from an earlier row.
    Connected x(home.Path);
    // Rows without a script still install one that does nothing, so Script is set for each row and
    // an empty std::function is never called.
    if (k.script)
      x.server.Script = k.script;
    else
      x.server.Script = [](CScriptedConnection&) {};
    x.c.Archive("trend", k.elements);
    // The count is a running total, so the row is judged by the difference across Connect.
    const DWORD assertions = qk_expr::AssertionCount();
    const bool r = x.Connect();
    EXPECT_EQ(k.result, r) << x.error;
    // Each connection asserts each limit it could not read.
    EXPECT_EQ(k.assertions, qk_expr::AssertionCount() - assertions);
    if (k.error.empty()) {
      // Errors[0] is evaluated only when the assertion fails, and then the list has at least one
      // entry.
      ASSERT_TRUE(x.c.Errors.empty()) << x.c.Errors[0].Text << "/" << x.c.Errors[0].Name;
      EXPECT_EQ(qk_db::ssConnected, x.server.State);
      EXPECT_EQ(k.top, x.server.FirstDatabase()->PArchiveConnection->RowLimitByTop);
      continue;
    }
    std::string expected = k.error;
    // The path is known only at run time, so the table holds the placeholder "{db}", whose 4
    // characters are replaced here.
    if (const auto at = expected.find("{db}"); at != std::string::npos)
      expected.replace(at, 4, home.Path + "/hello.sqlite");
    EXPECT_EQ(expected, x.error);
    EXPECT_EQ(0u, x.server.State);
    // The probe's own text, where there is one, is reported first and without a section name. It
    // moves the section's error from index 0 to index 1, and extra serves both as the added count
    // and as that index.
    const std::size_t extra = k.driverError.empty() ? 0 : 1;
    ASSERT_EQ(1u + extra, x.c.Errors.size());
    if (extra) {
      EXPECT_EQ(k.driverError, x.c.Errors[0].Text);
      EXPECT_EQ("", x.c.Errors[0].Name);
    }
    EXPECT_EQ(expected, x.c.Errors[extra].Text);
    EXPECT_EQ("trend", x.c.Errors[extra].Name);
  }
}

TEST_F(DbServer, UnsafeTableNameOfAnAlarmSection) {
  Connected k(home.Path);
  auto* al = k.c.Alarm("boiler");
  // The bad character sits in the table's name, yet the error is reported under the section's
  // name, "boiler", which is what the user can find in the source.
  SetText(al->AlarmTable.TableName, "al\nx");
  EXPECT_TRUE(k.Connect());
  EXPECT_EQ("Nepřípustné jméno tabulky databáze: "_cz + std::string("al\nx"), k.error);
  ASSERT_EQ(1u, k.c.Errors.size());
  EXPECT_EQ("boiler", k.c.Errors[0].Name);
}

TEST(DbTexts, SqlServer8FromVersionTexts) {
  struct Case {
    const char* name;
    const char* version;
    bool is8;
  } cases[] = {
      {"MICROSOFT SQL SERVER", "08.00.0194", true},
      {"MICROSOFT SQL SERVER", "07.00.0623", false},
      {"MICROSOFT SQL SERVER", "10.50.1600", true},
      {"MICROSOFT SQL SERVER", "X.1", false},
      {"POSTGRESQL", "15.0", false},
  };
  // The leading number of the version decides, and it is a lower bound: 08 and 10 count, 07 does
  // not. A version that does not begin with a number gives false, and so does another product
  // however high its version, as with 15.0.
  for (const Case& c : cases)
    EXPECT_EQ(c.is8, qk_db::IsSQLServer8(c.name, c.version)) << c.version;
}

TEST_F(DbServer, WriteFailuresAndConnectionEventsAreLoggedOnlyWhileConnected) {
  Connected k(home.Path);
  k.c.Archive("trend", {{"t1", qk_def::vtLongReal}});
  ASSERT_TRUE(k.Connect()) << k.error;
  qk_db::CDBConnection* a = k.server.FirstDatabase()->PArchiveConnection;
  // Posts as a worker would: the text travels as a bare pointer in WPARAM and belongs to the
  // receiver from then on, so it is not released here. Nothing is handled until the test pumps
  // messages.
  auto post = [&](qk::UINT msg, const char* text, qk::LPARAM connection) {
    vdstr::TDStringA* s = nullptr;
    if (text) SetText(s, text);
    w32::PostMessageW(k.server.GetHWnd(), msg, qk::WPARAM(s), connection);
  };
  post(qk_db::msgWriteFailed, "no such table", qk::LPARAM(a->Handle));
  post(qk_db::msgWriteFailed, "for nobody",
       qk::LPARAM(0x7FFF0001)); // a connection it does not hold
  post(odbclink::msgConnectionLost, nullptr, qk::LPARAM(a->Handle));
  post(odbclink::msgReconnected, nullptr, qk::LPARAM(a->Handle));
  std::vector<std::string> log;
  // LogTexts empties the log at each call, so the texts are collected across the polls. The exact
  // comparison below also proves that the message for the unknown connection left no line, since
  // it was posted before the last two.
  ASSERT_TRUE(vtest::PumpUntil([&] {
    for (auto& t : LogTexts())
      log.push_back(t);
    return log.size() >= 3;
  }));
  EXPECT_EQ(
      (std::vector<std::string>{"DB hello.sqlite: Chyba při zápisu do databáze: no such table"_cz,
                                "DB hello.sqlite: Ztráta spojení s databází"_cz,
                                "DB hello.sqlite: Spojení s databází obnoveno"_cz}),
      log);
  // While disconnecting: nothing logged, the text released.
  k.server.State |= qk_db::ssDisconnecting;
  qk::LRESULT r = 0;
  vdstr::TDStringA* s = nullptr;
  SetText(s, "late");
  // The message still counts as handled, though nothing is logged; the text has been handed over
  // and must not be used again.
  EXPECT_TRUE(k.server.ReceiveMsg(qk_db::msgWriteFailed, qk::WPARAM(s), qk::LPARAM(a->Handle), r));
  EXPECT_TRUE(k.server.ReceiveMsg(odbclink::msgConnectionLost, 0, qk::LPARAM(a->Handle), r));
  k.server.State &= ~qk_db::ssDisconnecting;
  k.server.DisconnectDatabase();
  // The pointer is cleared first because the old text was given away; SetText would otherwise work
  // on a string that is no longer the test's.
  s = nullptr;
  SetText(s, "after the run");
  EXPECT_TRUE(k.server.ReceiveMsg(qk_db::msgWriteFailed, qk::WPARAM(s), 0, r));
  EXPECT_TRUE(LogTexts().empty());
}

// A read recordset of the table on its read connection, as a read pass
// makes it; its handle.
DWORD AddTestRecordset(qk_db::CTableTreeElem* table, qk_db::CDBServer& server, const char* sql) {
  // The recordset is handed to the read connection at the end and is not released here. ReadKind
  // and PTable are set before it is added, as they tie the later end message to the table that
  // asked.
  auto* r = utilkit::StorageNew<qk_db::CDBRecordset>();
  r->ReadKind = qk_db::rqHistoryTimeRange;
  r->PTable = table;
  const std::uint32_t handle = odbclink::NewObjectHandle();
  // The handle is part of the name, so several test recordsets can be on the connection at once.
  const std::string name = "QK_HTR_" + std::to_string(handle);
  r->Init(handle, odbclink::ckRecordset, "", "", DWORD(name.size()), name.c_str(), 1, sql, table->PReadConnection,
          &server, 0);
  EXPECT_TRUE(table->PReadConnection->AddPRecordset(r));
  return handle;
}

TEST_F(DbServer, ReadRecordsetEndsReachTheirTable) {
  Connected k(home.Path);
  k.c.Archive("trend", {{"t1", qk_def::vtLongReal}});
  ASSERT_TRUE(k.Connect()) << k.error;
  qk_db::CDatabaseTreeElem* db = k.server.FirstDatabase();
  vtree::CAVLTreeElem* first = nullptr;
  ASSERT_TRUE(db->Tables.GetFirst(first));
  auto* table = static_cast<qk_db::CTableTreeElem*>(first);
  qk_db::CDBConnection* read = db->PReadConnection;
  // Looks the recordset up by handle instead of keeping a pointer, which would dangle once the
  // server has deleted it.
  auto held = [&](DWORD handle) {
    odbclink::CRecordset* r = nullptr;
    return read->GetPRecordsetHandle(handle, r);
  };

  // The read connection's worker opens them and posts their ends to the
  // server's window: a read that ran and one that failed are deleted.
  for (const char* sql : {"SELECT 1", "SELECT x FROM no_such_table"}) {
    SCOPED_TRACE(sql);
    const DWORD handle = AddTestRecordset(table, k.server, sql);
    ASSERT_TRUE(read->OpenRecordset(handle));
    // The deletion happens on this thread when the posted end message is dispatched, so the wait
    // has to pump messages; a plain sleep would never see it.
    EXPECT_TRUE(vtest::PumpUntil([&] { return !held(handle); }));
  }

  // Each message by itself: the ends of a read delete the recordset, the
  // ends of a recordset action leave it.
  struct TCase {
    qk::UINT Msg;
    bool Deleted;
  };
  const TCase cases[] = {
      {qk_db::msgRecordsetOpened, true},          {qk_db::msgRecordsetFailed, true},
      {qk_db::msgRecordsetTimedOut, true},        {qk_db::msgRecordsetActionDone, false},
      {qk_db::msgRecordsetActionFailed, false},   {qk_db::msgRecordsetActionTimedOut, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Msg);
    // A new recordset for each message, since the first three messages delete theirs. Those left
    // by the action messages stay on the connection until it is closed.
    const DWORD handle = AddTestRecordset(table, k.server, "SELECT 1");
    qk::LRESULT result = 0;
    EXPECT_TRUE(k.server.ReceiveMsg(c.Msg, qk::WPARAM(handle), 0, result));
    EXPECT_EQ(c.Deleted, !held(handle));
  }

  // A handle no database holds, and any end while disconnecting: dropped.
  const DWORD kept = AddTestRecordset(table, k.server, "SELECT 1");
  qk::LRESULT result = 0;
  EXPECT_TRUE(k.server.ReceiveMsg(qk_db::msgRecordsetOpened, qk::WPARAM(0x7FFF0001), 0, result));
  // With this flag set, the end message is accepted but the recordset stays; removing it is left
  // to DisconnectDatabase.
  k.server.State |= qk_db::ssDisconnecting;
  EXPECT_TRUE(k.server.ReceiveMsg(qk_db::msgRecordsetOpened, qk::WPARAM(kept), 0, result));
  EXPECT_TRUE(held(kept));
  k.server.State &= ~qk_db::ssDisconnecting;
  k.server.DisconnectDatabase();  // the recordsets left go with the connection
  EXPECT_TRUE(LogTexts().empty());
}

TEST_F(DbServer, TwoReadRequestsGiveOneRegistrationAndOnePassAndTheIdleTimerStops) {
  Connected k(home.Path);
  ASSERT_TRUE(k.Connect()) << k.error;
  k.server.ReadRequest();
  k.server.ReadRequest();
  // The second request finds the timer already registered, so it adds neither a start nor, as
  // checked below, a second pass.
  EXPECT_EQ(1, k.server.Started[qk_db::kReadTimerId]);
  ASSERT_TRUE(vtest::PumpUntil([&] { return !(k.server.State & qk_db::ssReadRequested); }));
  EXPECT_EQ(1, k.server.ReadPasses);
  // The first tick without a request stops the timer and reads nothing;
  // the next request starts it again.
  ASSERT_TRUE(vtest::PumpUntil([&] { return !(k.server.State & qk_db::ssReadTimerRegistered); }));
  EXPECT_EQ(1, k.server.Stopped[qk_db::kReadTimerId]);
  EXPECT_EQ(1, k.server.ReadPasses);
  // Called directly with no request pending, it must not count as a pass.
  k.server.ExecuteReadRequests(true);
  EXPECT_EQ(1, k.server.ReadPasses);
  k.server.ReadRequest();
  EXPECT_EQ(2, k.server.Started[qk_db::kReadTimerId]);
  ASSERT_TRUE(vtest::PumpUntil([&] { return k.server.ReadPasses == 2; }));
}

TEST_F(DbServer, ReadersOnTheirOwnThreadsLeaveStateAndStepTimeToTheServersThread) {
  Connected k(home.Path);
  ASSERT_TRUE(k.Connect()) << k.error;
  // CacheNow is a free function and reaches the server through this global, so the test puts its
  // own server there and restores the old one at the end.
  qk_db::CDBServer* previous = qk_db::PDBServer;
  qk_db::PDBServer = &k.server;
  k.c.StepJD = 2461000.5;
  EXPECT_EQ(2461000.5, qk_db::CacheNow()); // the server's thread: the compiler's, kept
  // From here the compiler's time and the server's copy differ, 2461001.5 against 2461000.5, so
  // the value the reader gets tells which of them it was taken from.
  k.c.StepJD = 2461001.5;                  // the next step, not yet seen by the server
  double seen = 0.0;
  std::thread reader([&] {
    seen = qk_db::CacheNow();
    k.server.ReadRequest();
    k.server.ReadRequest();
  });
  // The join makes seen readable here. This thread has pumped no messages since the reader
  // started, so whatever the requests posted is still waiting and the two checks of State and
  // Started below cannot race with it.
  reader.join();
  EXPECT_EQ(2461000.5, seen) << "a reader's thread takes the server's copy";
  EXPECT_FALSE(k.server.State & qk_db::ssReadRequested) << "State is the server's thread's";
  EXPECT_EQ(0, k.server.Started[qk_db::kReadTimerId]);
  ASSERT_TRUE(vtest::PumpUntil([&] { return k.server.ReadPasses == 1; }));
  EXPECT_EQ(1, k.server.Started[qk_db::kReadTimerId]);
  // One entry, this thread: two requests from the reader led to a single timer registration, made
  // on the thread that owns the window.
  EXPECT_EQ(std::vector<DWORD>{w32::GetCurrentThreadId()}, k.server.TimerThreads);
  EXPECT_EQ(2461001.5, k.server.StepJD.load()) << "the read pass took the step's time";
  qk_db::PDBServer = previous;
}

TEST_F(DbServer, CompactionShrinksTheFileBehindTheBusyWindow) {
  CRecordingBusy busy;
  // The second folder makes the path too long to be shown, so the busy window is expected to give
  // the bare file name instead of the full path.
  const std::string long_folder =
      home.Path + "/a_folder_name_long_enough_to_pass_sixty_three_characters";
  fs::create_directories(long_folder);
  for (const std::string& folder : {home.Path, long_folder}) {
    SCOPED_TRACE(folder);
    const std::string file = folder + "/hello.sqlite";
    {
      odbclink::CConnection c;
      ASSERT_TRUE(c.OpenStringConnection(("DRIVER=SQLite3;Database=" + file + ";").c_str()));
      ASSERT_TRUE(c.DirectExecuteSQL("CREATE TABLE big (v VARCHAR(200))"));
      ASSERT_TRUE(c.DirectExecuteSQL(
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
          "INSERT INTO big SELECT printf('%0200d', i) FROM n"));
      // SQLite keeps the pages of deleted rows in the file for reuse. About 3000 * 200 = 600000
      // bytes therefore stay on disk with no rows in them, which gives the compaction something to
      // remove.
      ASSERT_TRUE(c.DirectExecuteSQL("DELETE FROM big"));
      // Closed before the size is taken and before the server connects, so the file is at rest and
      // no second connection holds it.
      c.CloseConnection();
    }
    const auto before = fs::file_size(file);
    busy.Calls.clear();
    Connected k(folder);
    k.c.Archive("trend", {{"t1", qk_def::vtLongReal}});
    ASSERT_TRUE(k.Connect()) << k.error;
    // The size is read after disconnecting, because in WAL mode changes may still lie in the side
    // file while a connection is open.
    k.server.DisconnectDatabase();
    EXPECT_LT(fs::file_size(file) * 4, before);
    const std::string shown = folder == home.Path ? file : "hello.sqlite";
    EXPECT_EQ(
        (std::vector<std::string>{"make Komprimace databáze | "_cz + shown,
                                  "text2 Tato operace může trvat i několik minut"_cz, "done"}),
        busy.Calls);
  }
  // Switched off in the settings block: no compaction.
  Connected k(home.Path);
  k.c.SettingsRecord.CompactMdbOnStart = 0;
  k.c.Archive("trend", {{"t1", qk_def::vtLongReal}});
  busy.Calls.clear();
  ASSERT_TRUE(k.Connect()) << k.error;
  EXPECT_TRUE(busy.Calls.empty());
}

// A loopback server that accepts and never answers.
class CSilentServer {
public:
  CSilentServer() {
    w32::WSADATA data{};
    started_ = w32::WSAStartup(w32::MAKEWORD(2, 2), &data) == 0;
    socket_ = w32::socket(w32::AF_INET, w32::SOCK_STREAM, 0);
    w32::sockaddr_in a{};
    // The port stays zero from the initialisation, so the system picks a free one at bind and
    // getsockname reads it back. No fixed port can then collide with another program.
    a.sin_family = w32::AF_INET;
    a.sin_addr.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
    w32::bind(socket_, reinterpret_cast<w32::sockaddr*>(&a), sizeof a);
    int n = sizeof a;
    w32::getsockname(socket_, reinterpret_cast<w32::sockaddr*>(&a), &n);
    Port = w32::ntohs(a.sin_port);
    // accept is never called: the system completes the connection from the backlog on its own, and
    // the client then waits for a reply that does not come.
    w32::listen(socket_, 4);
  }
  ~CSilentServer() {
    if (socket_ != w32::INVALID_SOCKET) w32::closesocket(socket_);
    // WSACleanup is paired with a WSAStartup that succeeded, and it comes after the socket is
    // closed.
    if (started_) w32::WSACleanup();
  }
  int Port = 0;

private:
  bool started_ = false;
  w32::SOCKET socket_ = w32::INVALID_SOCKET;
};

// A GUI-thread timer that counts its ticks.
class CTicker : public view::CEventHandler {
public:
  int Ticks = 0;
  // 7 is the timer's id and has to match the one in the destructor, which takes the timer back
  // before the object is gone.
  CTicker() { view::RegisterTimerId(this, 20, 7); }
  ~CTicker() override { view::ForgetTimerId(this, 7); }
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind == vcore::evTimerId) ++Ticks;
  }
};

TEST_F(DbServer, ConnectingToASilentServerEndsAfterTheTimeoutWhileTheGuiRuns) {
  CSilentServer silent;
  Connected k(home.Path);
  // Set before Connect and much shorter than the default of 60000, to keep the test quick while
  // leaving room to count ticks.
  k.server.Timeout = 2000;
  {
    std::ofstream dsn(home.Path + "/silent.dsn");
    dsn << "[ODBC]\nDRIVER=PostgreSQL Unicode\nSERVER=127.0.0.1\nPORT=" << silent.Port
        << "\nDATABASE=x\n";
  }
  auto* ar = k.c.Archive("trend", {{"t1", qk_def::vtLongReal}});
  SetText(ar->Descriptor.DSN, "silent.dsn");
  CTicker ticker;
  const auto start = vtest::NowMs();
  // An unreachable server gives false, unlike a data source file that cannot be read, which gives
  // true with a compile error.
  EXPECT_FALSE(k.Connect());
  const auto took = vtest::NowMs() - start;
  EXPECT_EQ(std::string(odbclink_::_DBCanNotConnectToDatabase), k.error);
  // The bounds are loose on purpose: 1500 shows that the 2000 ms were really waited for and not
  // cut short by an immediate refusal, and 20000 that the wait ended by itself.
  EXPECT_GE(took, 1500);
  EXPECT_LT(took, 20000);
  EXPECT_GE(ticker.Ticks, 20); // the GUI thread dispatched meanwhile
}

} // namespace
} // namespace qk_test
