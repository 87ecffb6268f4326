// The viewer's ODBC access on a real database: the SQLite driver on a file
// in a temporary folder, or (in the program built for it) the PostgreSQL
// server that scripts/test starts. The archive tables are written by the
// archive engine itself through a data source file; other tables of the
// cases are made with plain SQL on a connection of the test's own.
#include <gtest/gtest.h>

#include <fstream>

#include "backend.h"
#include "dv_trend/dialogs.h"
#include "dv_trend/settingsdlg.h"
#include "dv_trend/texts.h"
#include "views/vtest.h"
#include "odbclink/connection.h"
#include "odbclink/sqltext.h"
#include "qk/cp1250.h"
#include "qk_odbc/odbc_engine.h"
#include "engine_fixture.h"
#include "trend_fixture.h"

namespace {

using namespace dv_trend_test;

// The cast to unsigned char is needed because toupper has undefined behaviour for a negative char,
// which a byte above 127 can be. The cases compare names through this helper because PostgreSQL
// folds unquoted names to lower case.
std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Turns each pair of the backend's connection string into a key=value line of the ODBC section.
// The local stream is flushed and closed on return, so the caller can open the file at once.
std::string WriteDsn(const fs::path& dir) {
  const fs::path file = dir / "archive.dsn";
  std::ofstream out(file);
  out << "[ODBC]\n";
  for (const auto& [k, v] : odbclink::SplitConnectionString(qkt::Backend::Get().ConnectionString()))
    out << k << "=" << v << "\n";
  return file.string();
}

// Three users meet on one database: Odbc writes archive tables, Sql makes and drops tables
// directly, and Viewer reads. Odbc and Viewer find the database through the file named in Dsn,
// while Sql opens the connection string itself.
class TrendOdbcTest : public qk_odbc_test::EngineTest, public CViewerParts {
 protected:
  qk_odbc_test::CTestClock Clock;
  // Stays null until OdbcArchive creates the engine. TableOfHour needs it, so a case calls
  // OdbcArchive first.
  qk_odbc::CODBC* Odbc = nullptr;
  odbclink::CConnection Sql;
  std::string Dsn;

  // GoogleTest calls TearDown even when this method skips or fails, so whatever is set up before
  // the availability check must be releasable without an open connection or an engine.
  void SetUp() override {
    EngineTest::SetUp();
    std::strcpy(Descriptor.FileName, "ARC");
    Descriptor.FileLength = qk_odbc::flHour;
    Descriptor.History = 100;
    MakeViewer();
    qkt::Backend& b = qkt::Backend::Get();
    if (!b.available()) {
      // An unavailable backend skips the case only in the PostgreSQL build with QK_TEST_POSTGRES
      // unset. With the variable set, or on SQLite, it is a failure, so a broken setup cannot pass
      // as a skip.
      if (qkt::OnPostgres() && std::getenv("QK_TEST_POSTGRES") == nullptr) GTEST_SKIP() << b.Reason();
      FAIL() << b.Reason();
    }
    ASSERT_TRUE(Sql.OpenStringConnection(b.ConnectionString().c_str()));
    Dsn = WriteDsn(Dir);
    Descriptor.EngineKind = qk_odbc::kEngineODBC;
    Descriptor.FileExtension[0] = 0;
    std::strncpy(Descriptor.DSN, Dsn.c_str(), sizeof Descriptor.DSN - 1);
    // TearDown drops no tables, so those with fixed names are removed here, before a case creates
    // them again. Archive tables are dropped in OdbcArchive, where the engine supplies their
    // names.
    for (const char* t : {"TS1", "Q\"T", "TWI\"N", "twin", "TWIN"}) Drop(t);
    Viewer->odbc.enabled = true;
    std::strncpy(Viewer->odbc.dataSource, Dsn.c_str(), sizeof Viewer->odbc.dataSource - 1);
  }
  // Also runs after a SetUp that stopped early, hence the null checks. The viewer is cleared and
  // the engine finished before the test's own connection closes.
  void TearDown() override {
    if (Viewer != nullptr) Viewer->Clear();
    if (Odbc != nullptr) {
      Odbc->Done();
      void* p = Odbc;
      rtbase::StorageFree(p);
      Odbc = nullptr;
    }
    Sql.CloseConnection();
    DropViewer();
    EngineTest::TearDown();
  }
  // Quoting keeps the case of the name and doubles a quote inside it, so Q"T can be dropped and,
  // on PostgreSQL, twin and TWIN are separate tables. The result is ignored.
  void Drop(const std::string& table) {
    std::string q;
    odbclink::QuoteIdentifier(table, "\"", q);
    Sql.DirectExecuteSQL(("DROP TABLE IF EXISTS " + q).c_str());
  }
  bool Exec(const std::string& sql) { return Sql.DirectExecuteSQL(sql.c_str()); }
  // The archive written by the engine: hourly tables ARC<code> with the
  // date, the time and the numeric items A, B, C.
  void OdbcArchive(const std::vector<std::pair<int, int>>& hours) {
    // Kept in the member at once, so that TearDown releases the engine if a check below fails. A
    // failed ASSERT leaves just this helper; the calling case continues.
    Odbc = static_cast<qk_odbc::CODBC*>(qk_odbc::CreateDataEngine(qk_odbc::kEngineODBC));
    ASSERT_TRUE(Odbc->Init(&Descriptor, &Instrument)) << Odbc->LastError;
    ASSERT_TRUE(Odbc->DatabaseConnect()) << Odbc->LastError;
    for (const char* item : {"A", "B", "C"}) ASSERT_TRUE(Odbc->AddItem(1, item, qk_odbc::ikNumeric, 10, 2));
    ASSERT_TRUE(Odbc->CreateStructure());
    // All tables of the requested hours are dropped before the first record is written; rows left
    // by an earlier case would otherwise change the counts.
    for (const auto& [hour, count] : hours) {
      char t[300] = {};
      Odbc->CreateFileName(2026, 3, 15, DWORD(hour), 0, sizeof t - 1, t);
      Drop(t);
    }
    for (const auto& [hour, count] : hours)
      for (int m = count - 1; m >= 0; --m) {
        // Written out of order within the hour: the viewer asks for time order.
        Clock.At(2026, 3, 15, hour, m, 0);
        // The value encodes its own time: 7:05 gives 705, so B is 1410 and C is -705. A wrong
        // order or a wrong table is then visible in the numbers.
        const double a = hour * 100 + m;
        Odbc->SetItemValue(0, "A", Real(a));
        Odbc->SetItemValue(0, "B", Real(2 * a));
        Odbc->SetItemValue(0, "C", Real(-a));
        ASSERT_TRUE(Odbc->PrepareRecord() && Odbc->WriteRecord(true)) << Odbc->LastError;
      }
  }
  std::string TableOfHour(int hour) {
    char t[300] = {};
    Odbc->CreateFileName(2026, 3, 15, DWORD(hour), 0, sizeof t - 1, t);
    return t;
  }
  // Follows the list's links from first to last, so comparing the result with a vector checks the
  // order as well as the names.
  std::vector<std::string> Listed() {
    std::vector<std::string> names;
    for (vlist::CBListElem* e = Viewer->files.first; e != nullptr; e = e->next)
      names.push_back(static_cast<dv_trend::CFileListElem*>(e)->path);
    return names;
  }
  // Reading takes a message out: after a failed connection, a second call returns a different
  // text. In the checks it stands after <<, which GoogleTest evaluates only on failure.
  std::string LastError() {
    char text[600] = {};
    Viewer->odbc.GetLastError(sizeof text - 1, text);
    return text;
  }
};

TEST_F(TrendOdbcTest, ArchiveTablesReadInTimeOrderAcrossTables) {
  OdbcArchive({{6, 4}, {7, 20}});
  AddSerie(*Viewer, "A");
  AddSerie(*Viewer, "C", -2000, 0);
  Open("ARC*.DBF");
  EXPECT_STREQ("ARC*", Viewer->fileMask) << "the table mask has no extension";
  ASSERT_EQ((std::vector<std::string>{TableOfHour(6), TableOfHour(7)}), Listed()) << LastError();
  // The window of ten takes all 4 rows of hour 6 and the first 6 of the 20 in hour 7, so it
  // crosses the table boundary.
  EXPECT_EQ(10u, Viewer->samplesRead) << LastError();
  EXPECT_EQ((std::vector<double>{600, 601, 602, 603, 700, 701, 702, 703, 704, 705}), ValuesA());
  EXPECT_EQ(-705.0, Viewer->plots[1].values[9]);
  // Index 5 lies past the 4 rows of the first table, so it is row 1 of hour 7, counted from zero:
  // 7:01.
  EXPECT_EQ(vdate::DMYtoDate(15, 3, 2026), Viewer->stamps[5].date);
  EXPECT_EQ(vdate::HMStoTime(7, 1, 0), Viewer->stamps[5].time);
  EXPECT_EQ(24u, Viewer->GetMaxGraphLen());
  auto* first = static_cast<dv_trend::CFileListElem*>(Viewer->files.first);
  EXPECT_EQ(4u, first->RecordCount());
  // Paging and intervals work on the counts.
  Viewer->SetGraphSampleInterval(3, 8);
  // Positions count from 1 across both tables and the end is excluded: 3 is 602, 7 is 702, and 703
  // at position 8 stays out.
  EXPECT_EQ((std::vector<double>{602, 603, 700, 701, 702}), ValuesA());
  ASSERT_TRUE(Viewer->ReadPrevData());
  EXPECT_EQ(601.0, ValuesA().front()) << ::testing::PrintToString(Stamps()) << ::testing::PrintToString(ValuesA());
  ASSERT_TRUE(Viewer->ReadPrevData());
  // The two calls before moved the start from 602 to 601 and then to 600, the first row. With
  // nothing earlier the call returns false and the window stays.
  EXPECT_FALSE(Viewer->ReadPrevData());
  EXPECT_EQ(600.0, ValuesA().front());
  // A copy of the viewer reads the same window from table sources.
  vdata::CDataView* copy = Viewer->Copy();
  auto* c = dynamic_cast<CTrendViewer*>(copy);
  ASSERT_NE(nullptr, c);
  ASSERT_EQ(2u, c->files.count);
  EXPECT_NE(nullptr, dynamic_cast<dv_trend::CODBCFileListElem*>(static_cast<dv_trend::CFileListElem*>(c->files.first)));
  EXPECT_EQ(600.0, c->plots[0].values[0]);
  // The stamps must point into the copy's own list; a pointer to the original's element would
  // dangle once the original is cleared.
  EXPECT_EQ(c->files.first, c->stamps[0].source);
  copy->Done();
  delete copy;
}

TEST_F(TrendOdbcTest, TimestampTextColumnsQuotesAndRefusals) {
  ASSERT_TRUE(Exec("CREATE TABLE \"TS1\" (\"STAMP\" TIMESTAMP, \"V\" DOUBLE PRECISION, \"NOTE\" VARCHAR(20), "
                   "\"W\" DOUBLE PRECISION)"));
  ASSERT_TRUE(Exec("INSERT INTO \"TS1\" VALUES ('2026-03-15 10:00:05', 1.5, 'a', 10)"));
  ASSERT_TRUE(Exec("INSERT INTO \"TS1\" VALUES ('2026-03-15 10:00:06', 2.5, NULL, NULL)"));
  ASSERT_TRUE(Exec("INSERT INTO \"TS1\" VALUES ('2026-03-15 10:00:07', 3.5, 'c', 30)"));
  // One column serves as both date and time, so each part has to be taken out of the same
  // timestamp.
  std::strcpy(Viewer->dateItem, "STAMP");
  std::strcpy(Viewer->timeItem, "STAMP");
  AddSerie(*Viewer, "V");
  AddSerie(*Viewer, "W");
  Open("TS1");
  ASSERT_EQ((std::vector<std::string>{"TS1"}), Listed()) << LastError();
  ASSERT_EQ(3u, Viewer->samplesRead) << LastError();
  EXPECT_EQ((std::vector<double>{1.5, 2.5, 3.5}), ValuesA());
  // The NULL in the second row reads as 0 and the row still counts, which keeps both series at
  // three samples.
  EXPECT_EQ((std::vector<double>{10, 0, 30}), (std::vector<double>{Viewer->plots[1].values[0],
                                                                  Viewer->plots[1].values[1],
                                                                  Viewer->plots[1].values[2]}));
  EXPECT_EQ(vdate::DMYtoDate(15, 3, 2026), Viewer->stamps[1].date);
  EXPECT_EQ(vdate::HMStoTime(10, 0, 6), Viewer->stamps[1].time);
  auto* src = static_cast<dv_trend::CODBCFileListElem*>(Viewer->files.first);
  char text[64] = {};
  // Records count from 1, so this is the row stamped 10:00:05.
  ASSERT_TRUE(src->GotoRecord(1));
  src->ReadField(4, "STAMP", 63, text);
  EXPECT_STREQ("15.03.2026 10:00:05", text);
  src->ReadField(0, "V", 63, text);
  EXPECT_STREQ("1.5", text);

  // A table named with the quote character is listed and read.
  ASSERT_TRUE(Exec("CREATE TABLE \"Q\"\"T\" (\"STAMP\" TIMESTAMP, \"V\" DOUBLE PRECISION)"));
  ASSERT_TRUE(Exec("INSERT INTO \"Q\"\"T\" VALUES ('2026-03-15 11:00:00', 42)"));
  Open("Q*");
  ASSERT_EQ((std::vector<std::string>{"Q\"T"}), Listed()) << LastError();
  EXPECT_EQ((std::vector<double>{42}), ValuesA());

  // A statement the driver refuses leaves a source without rows.
  auto* bad = utilkit::StorageNew<dv_trend::CODBCFileListElem>();
  utilkit::DStrAssignArray(bad->statement, 29, "SELECT * FROM \"NO_SUCH_TABLE\"");
  ASSERT_TRUE(Viewer->odbc.Connected());
  char error[80] = {};
  // Open succeeds even though the table does not exist; the refusal first shows in ReadFirst,
  // which finds no row and leaves dates, times and count unset.
  EXPECT_TRUE(bad->Open(Viewer, &Viewer->odbc, 79, error));
  EXPECT_FALSE(bad->ReadFirst());
  EXPECT_EQ(dv_trend::kNoValue, bad->firstDate);
  EXPECT_EQ(dv_trend::kNoValue, bad->lastTime);
  EXPECT_EQ(0u, bad->RecordCount());
  EXPECT_STREQ("", error) << "ODBC sources report through the connection";
  // This source was never put in the viewer's list, so the case closes and disposes of it itself.
  bad->Close(Viewer);
  bad->Done();
  dv_trend::DisposeSource(bad);
}

TEST_F(TrendOdbcTest, DocumentQueriesReadOnly) {
  ASSERT_TRUE(Exec("CREATE TABLE \"TS1\" (\"STAMP\" TIMESTAMP, \"V\" DOUBLE PRECISION)"));
  for (int s = 0; s < 5; ++s)
    ASSERT_TRUE(Exec("INSERT INTO \"TS1\" VALUES ('2026-03-15 10:00:0" + std::to_string(s) + "', " +
                     std::to_string(s) + ")"));
  std::strcpy(Viewer->dateItem, "STAMP");
  std::strcpy(Viewer->timeItem, "STAMP");
  AddSerie(*Viewer, "V");
  Viewer->PrepareSeries(nullptr, 1);
  utilkit::TDStringA* sql = nullptr;
  utilkit::DStrAssignArray(sql, 200, "SELECT \"STAMP\", \"V\" FROM \"TS1\" WHERE \"V\" >= 2 ORDER BY \"STAMP\"");
  ASSERT_TRUE(Viewer->SetSQLCommand(sql));
  // The rows hold 0 to 4, and the condition keeps 2, 3 and 4.
  EXPECT_EQ((std::vector<double>{2, 3, 4}), ValuesA()) << LastError();
  EXPECT_EQ(3u, Viewer->GetMaxGraphLen());

  utilkit::DStrAssignArray(sql, 200, "DELETE FROM \"TS1\"");
  // The call returns true for a refused statement too. The refusal shows as an empty source list
  // and no samples.
  ASSERT_TRUE(Viewer->SetSQLCommand(sql));
  EXPECT_EQ(0u, Viewer->samplesRead);
  EXPECT_TRUE(Viewer->files.IsEmpty());
  // Begins with SELECT, so a check of the first word alone would let the second statement through.
  utilkit::DStrAssignArray(sql, 200, "SELECT 1; DELETE FROM \"TS1\"");
  ASSERT_TRUE(Viewer->SetSQLCommand(sql));
  EXPECT_TRUE(Viewer->files.IsEmpty());
  utilkit::DStrAssign(sql, nullptr);
  // The table keeps its rows.
  Open("TS1");
  // Five rows read back prove that neither DELETE reached the table.
  EXPECT_EQ(5u, Viewer->samplesRead);
  // Without ODBC a query changes nothing.
  Viewer->odbc.enabled = false;
  utilkit::DStrAssignArray(sql, 200, "SELECT 1");
  EXPECT_FALSE(Viewer->SetSQLCommand(sql));
  EXPECT_EQ(nullptr, Viewer->sqlCommand);
  utilkit::DStrAssign(sql, nullptr);
}

TEST_F(TrendOdbcTest, TablesWhoseNamesDifferOnlyInCaseKeepFetchOrder) {
  if (!qkt::OnPostgres()) GTEST_SKIP() << "SQLite's table names do not differ by case";
  ASSERT_TRUE(Exec("CREATE TABLE \"TWIN\" (\"V\" DOUBLE PRECISION)"));
  ASSERT_TRUE(Exec("CREATE TABLE \"twin\" (\"V\" DOUBLE PRECISION)"));
  ASSERT_TRUE(Exec("CREATE TABLE \"TWI\"\"N\" (\"V\" DOUBLE PRECISION)"));
  Open("twi*");
  const std::vector<std::string> names = Listed();
  ASSERT_EQ(3u, names.size()) << ::testing::PrintToString(names);
  // The lower-case mask also finds upper-case names. The quote, code 34, sorts before N, code 78,
  // so this name comes first.
  EXPECT_EQ("TWI\"N", names[0]);
  // The other two names are equal without case, so either order is accepted; the last check
  // ensures that one table is not listed twice.
  EXPECT_EQ("TWIN", Upper(names[1]));
  EXPECT_EQ("TWIN", Upper(names[2]));
  EXPECT_NE(names[1], names[2]);
}

TEST_F(TrendOdbcTest, TheSettingsDialogListsTheTablesAndTheirNumericColumns) {
  OdbcArchive({{6, 2}, {7, 2}});
  view::CBackground background;
  std::strcpy(Viewer->fileMask, "ARC*");
  dv_trend::CTrendSettingsTab tab;
  tab.Init(Viewer);
  // The names of the first table's numeric columns, whatever their case.
  std::vector<std::string> names;
  // The item list counts its strings from 1, unlike the table list in the dialog below, which
  // counts from 0.
  for (std::int32_t i = 1; i <= tab.itemName->Count(); ++i) names.push_back(Upper(tab.itemName->GetString(i)));
  EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), names);
  // Browse: the table selection over the data source's tables.
  vcore::TEvent ev;
  ev.Kind = vcore::evCommand;
  ev.Code = dv_trend::cmBrowseArchive;
  ASSERT_EQ(1u, vtest::RunWithSteps<dv_trend::CTableSelectDialog>(
                    [&] { tab.ReceiveEvent(&ev); },
                    {[&](dv_trend::CTableSelectDialog& box) {
                      ASSERT_EQ(2, box.list->Count());
                      EXPECT_EQ(TableOfHour(6), box.list->Item(0)->Text);
                      // Selects the second entry, hour 7, so the mask checked afterwards can only
                      // come from this choice and not from a default first row.
                      box.list->SetSel(1);
                      ASSERT_TRUE(vtest::ClickOn(box, *box.ok));
                    }}));
  EXPECT_EQ(TableOfHour(7), tab.mask->Text());
  // Going from the data page to the series page reads the names again,
  // from the first table that the mask now names: its numeric columns
  // only.
  ASSERT_TRUE(Exec("CREATE TABLE TS1 (DATUM VARCHAR(10), CAS VARCHAR(8), P DOUBLE PRECISION, NOTE VARCHAR(20))"));
  ASSERT_TRUE(tab.ActivateTab(dv_trend::spData, false));
  tab.mask->SetText("TS1");
  ASSERT_TRUE(tab.ActivateTab(dv_trend::spSeries, false));
  names.clear();
  for (std::int32_t i = 1; i <= tab.itemName->Count(); ++i) names.push_back(Upper(tab.itemName->GetString(i)));
  // DATUM, CAS and NOTE are text columns, which leaves P.
  EXPECT_EQ((std::vector<std::string>{"P"}), names);
  tab.Done();
  EXPECT_EQ(nullptr, Viewer->SerieAt(0)) << "the viewer's series were not touched";
}

TEST_F(TrendOdbcTest, ConnectionFailuresAndTheirTexts) {
  dv_trend::CODBC c;
  std::strcpy(c.dataSource, (Dir / "missing.dsn").string().c_str());
  EXPECT_FALSE(c.SQL_DriverConnect());
  EXPECT_EQ(std::string("Nelze otevřít soubor "_cz) + c.dataSource, c.errorText);
  const fs::path noSection = Dir / "nosection.dsn", empty = Dir / "empty.dsn", noDriver = Dir / "nodriver.dsn";
  // The unnamed stream is destroyed at the end of the statement, so the file is complete before it
  // is read.
  std::ofstream(noSection) << "[Other]\nDRIVER=x\n";
  std::ofstream(empty) << "[ODBC]\n";
  std::ofstream(noDriver) << "[ODBC]\nDRIVER=No Such Driver\nPWD=secret\n";
  for (const fs::path& f : {noSection, empty}) {
    std::strcpy(c.dataSource, f.string().c_str());
    EXPECT_FALSE(c.SQL_DriverConnect()) << f;
    // SQL_DriverConnect leaves the reason in errorText; Init then replaces it with the general
    // text, which already ends in its own separator before the path.
    EXPECT_EQ(std::string(dv_trend_::_InvalidDSNFile) + " " + f.string(), c.errorText);
    EXPECT_FALSE(c.Init(1, "A*", Viewer)) << f;
    EXPECT_EQ(std::string(dv_trend_::_CantConnectTo) + f.string(), c.errorText);
    c.Done();
  }
  // The driver manager's diagnostics come first, once; then our text.
  std::strcpy(c.dataSource, noDriver.string().c_str());
  // Differs from the password in the file, so the checks below can tell that neither one appears
  // in the message.
  std::strcpy(c.password, "other");
  EXPECT_FALSE(c.Init(1, "A*", Viewer));
  char text[600] = {};
  c.GetLastError(sizeof text - 1, text);
  // 13 is the length of the prefix being compared.
  EXPECT_EQ(0, std::strncmp(text, "(SQL state : ", 13)) << text;
  EXPECT_EQ(nullptr, std::strstr(text, "secret"));
  EXPECT_EQ(nullptr, std::strstr(text, "other"));
  c.GetLastError(sizeof text - 1, text);
  EXPECT_EQ(std::string(dv_trend_::_CantConnectTo) + noDriver.string(), text);
  c.Done();
  EXPECT_EQ(nullptr, c.henv);
  // A viewer whose connection fails shows the error box and reads nothing.
  std::strcpy(Viewer->odbc.dataSource, noDriver.string().c_str());
  AddSerie(*Viewer, "A");
  Open("ARC*");
  EXPECT_TRUE(Viewer->files.IsEmpty());
}

}  // namespace
