// The ODBC archive engine on a real database: the SQLite driver on a file
// in a temporary folder, or (in the program built for it) the PostgreSQL
// server that scripts/test starts. The engine connects through a data
// source file written by the test; the probe instrument gives the clock
// and receives the log.
#include <cstdlib>
#include <fstream>

#include "backend.h"
#include "qk/cp1250.h"
#include "engine_fixture.h"
#include "odbclink/sqltext.h"
#include "qk_odbc/dataview.h"
#include "qk_odbc/odbc_engine.h"
#include "qk_odbc_/texts.h"
#include "set_ticks.h"

// The driver manager last: its headers define BOOL as a macro.
#include <sql.h>
#include <sqlext.h>
#undef BOOL

namespace {

using namespace qk_odbc_test;
using qk_odbc::CODBC;

// The data source file of the test database: its connection string's
// attributes as keys of section ODBC.
std::string WriteDsn(const fs::path& dir) {
  const fs::path file = dir / "archive.dsn";
  std::ofstream out(file);
  out << "[ODBC]\n";
  for (const auto& [k, v] : odbclink::SplitConnectionString(qkt::Backend::Get().ConnectionString()))
    out << k << "=" << v << "\n";
  return file.string();
}

class OdbcEngineTest : public EngineTest {
 protected:
  CODBC* Odbc = nullptr;
  CTestClock Clock;

  void SetUp() override {
    EngineTest::SetUp();
    qkt::Backend& b = qkt::Backend::Get();
    if (!b.available()) {
      if (qkt::OnPostgres() && std::getenv("QK_TEST_POSTGRES") == nullptr) GTEST_SKIP() << b.Reason();
      FAIL() << b.Reason();
    }
    Descriptor.EngineKind = qk_odbc::kEngineODBC;
    Descriptor.FileExtension[0] = 0;
    std::strcpy(Descriptor.FileName, "ARC");
    Descriptor.FileLength = qk_odbc::flHour;
    Descriptor.History = 3;
    const std::string dsn = WriteDsn(Dir);
    std::strncpy(Descriptor.DSN, dsn.c_str(), sizeof Descriptor.DSN - 1);
  }
  void TearDown() override {
    DropOdbc();
    EngineTest::TearDown();
  }
  CODBC* MakeOdbc() {
    DropOdbc();
    Odbc = static_cast<CODBC*>(qk_odbc::CreateDataEngine(qk_odbc::kEngineODBC));
    EXPECT_TRUE(Odbc->Init(&Descriptor, &Instrument)) << Odbc->LastError;
    return Odbc;
  }
  void DropOdbc() {
    if (Odbc == nullptr) return;
    Odbc->Done();
    void* p = Odbc;
    rtbase::StorageFree(p);
    Odbc = nullptr;
  }
  std::string Error() {
    char e[1024] = {};
    Odbc->GetLastError(sizeof e - 1, e);
    return e;
  }
  // Runs SQL on the engine's connection (set-up and clean-up of tables).
  bool Sql(const std::string& sql) {
    SQLHSTMT st = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, Odbc->HDbc, &st))) return false;
    const bool ok = SQL_SUCCEEDED(SQLExecDirect(st, (SQLCHAR*)sql.c_str(), SQL_NTS));
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return ok;
  }
  std::vector<std::string> Tables(const std::string& prefix) {
    std::vector<std::string> names;
    SQLHSTMT st = nullptr;
    SQLAllocHandle(SQL_HANDLE_STMT, Odbc->HDbc, &st);
    SQLTables(st, nullptr, 0, nullptr, 0, nullptr, 0, (SQLCHAR*)"TABLE", SQL_NTS);
    char name[300] = {};
    SQLLEN ind = 0;
    SQLBindCol(st, 3, SQL_C_CHAR, name, sizeof name, &ind);
    while (SQL_SUCCEEDED(SQLFetch(st)))
      if (std::string(name).rfind(prefix, 0) == 0) names.push_back(name);
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    std::sort(names.begin(), names.end());
    return names;
  }
  void DropTables(const std::string& prefix) {
    for (const std::string& t : Tables(prefix)) {
      std::string q;
      odbclink::QuoteIdentifier(t, "\"", q);
      Sql("DROP TABLE " + q);
    }
  }
  std::string ItemText(const char* name) {
    char out[300] = {};
    Odbc->GetItemValueString(qk::DWORD(std::strlen(name)), name, sizeof out - 1, out);
    return out;
  }
  // The date or time read, as the string it became.
  std::string DateTimeRead(bool date) {
    qk_def::TValue v{};
    if (date) Odbc->GetDateValue(v);
    else Odbc->GetTimeValue(v);
    char t[64] = {};
    if (v.Type == qk_def::vtString) qk_def::GetValueString(v, sizeof t - 1, t);
    qk_def::DoneValue(&v);
    return t;
  }
  std::string DateRead() { return DateTimeRead(true); }
  std::string TimeRead() { return DateTimeRead(false); }
  void SetString(const char* item, const std::string& text) {
    qk_def::TValue v{};
    qk_def::SetValueString(&v, qk::DWORD(text.size()), text.c_str());
    Odbc->SetItemValue(qk::DWORD(std::strlen(item)), item, v);
    qk_def::DoneValue(&v);
  }
  void SetReal(const char* item, double x) {
    qk_def::TValue v{};
    qk_def::SetValueLongReal(&v, x);
    Odbc->SetItemValue(qk::DWORD(std::strlen(item)), item, v);
  }
  void SetBool(const char* item, bool x) {
    qk_def::TValue v{};
    qk_def::SetValueBoolean(&v, x);
    Odbc->SetItemValue(qk::DWORD(std::strlen(item)), item, v);
  }
  // The archive with a character, a numeric, a logical item and a column
  // whose name holds the quote character.
  void Connect() {
    MakeOdbc();
    ASSERT_TRUE(Odbc->DatabaseConnect()) << Odbc->LastError << " / " << Error();
    ASSERT_TRUE(Odbc->IsConnected());
    ASSERT_TRUE(Odbc->AddItem(3, "NAME", qk_odbc::ikCharacter, 20, 0)) << Odbc->LastError;
    ASSERT_TRUE(Odbc->AddItem(4, "VALUE", qk_odbc::ikNumeric, 10, 2)) << Odbc->LastError;
    ASSERT_TRUE(Odbc->AddItem(1, "OK", qk_odbc::ikLogical, 1, 0)) << Odbc->LastError;
    ASSERT_TRUE(Odbc->AddItem(2, "Q\"X", qk_odbc::ikCharacter, 10, 0)) << Odbc->LastError;
    ASSERT_TRUE(Odbc->CreateStructure());
    DropTables("ARC");
  }
  bool Record(int day, int hour, int minute, const std::string& name, double value) {
    Clock.At(2026, 3, day, hour, minute, 5);
    SetString("NAME", name);
    SetReal("VALUE", value);
    SetBool("OK", minute % 2 == 0);
    SetString("Q\"X", "q" + std::to_string(minute));
    return Odbc->PrepareRecord() && Odbc->WriteRecord(false);
  }
  std::string Table(int day, int hour) {
    char t[300] = {};
    Odbc->CreateFileName(2026, 3, qk::DWORD(day), qk::DWORD(hour), 0, sizeof t - 1, t);
    return t;
  }
};

// Every simulated minute for five hours into hourly tables with history 3:
// the old tables go, a table of another application matching the mask
// stays, and a table reads back in date and time order.
TEST_F(OdbcEngineTest, WritesHourlyTablesDropsHistoryAndReadsBack) {
  Connect();
  // Another application's table: its name matches the archive's mask and
  // decodes to a moment long past, but this archive never names a table
  // so (minute 2 of a period that starts on the hour).
  ASSERT_TRUE(Sql("CREATE TABLE \"ARC$$$$1\" (X INTEGER)"));
  for (int h = 6; h < 11; ++h)
    for (int m = 0; m < 60; m += 1)
      ASSERT_TRUE(Record(15, h, m, m == 7 ? "O'Neil" : "n" + std::to_string(m), h * 100 + m + 0.25))
          << h << ":" << m << " " << Error();
  const std::vector<std::string> kept = Tables("ARC");
  // History 3: the table of the period and the two before it.
  std::vector<std::string> want = {"ARC$$$$1", Table(15, 8), Table(15, 9), Table(15, 10)};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(kept, want);

  vlist::CBList list;
  Odbc->CreateFileList(list);
  std::vector<std::string> listed;
  vlist::CBListElem* e;
  for (bool ok = list.GetFirst(e); ok; ok = list.GetNext(e))
    listed.push_back(static_cast<qk_odbc::CFileListElem*>(e)->Path);
  list.DisposeList();
  // The decoy matches the mask too; the archive's tables follow in code order.
  EXPECT_EQ(listed, (std::vector<std::string>{"ARC$$$$1", Table(15, 8), Table(15, 9), Table(15, 10)}));

  const std::string t = Table(15, 9);
  ASSERT_TRUE(Odbc->PrepareForRead(qk::DWORD(t.size() - 1), t.c_str())) << Error();
  qk::DWORD count = 0;
  ASSERT_TRUE(Odbc->ReadRecordsCount(count)) << Error();
  EXPECT_EQ(count, 60u);
  ASSERT_TRUE(Odbc->ReadFirstRecord()) << Error();
  EXPECT_EQ(DateRead(), "15.03.2026");
  EXPECT_EQ(TimeRead(), "09:00:05");
  EXPECT_EQ(ItemText("NAME"), "n0");
  EXPECT_EQ(ItemText("VALUE"), "900.25");
  ASSERT_TRUE(Odbc->ReadNextRecord());
  EXPECT_EQ(TimeRead(), "09:01:05");
  ASSERT_TRUE(Odbc->ReadLastRecord());
  EXPECT_EQ(TimeRead(), "09:59:05");
  ASSERT_TRUE(Odbc->ReadPrevRecord());
  EXPECT_EQ(TimeRead(), "09:58:05");
  ASSERT_TRUE(Odbc->ReadRecordNumber(8));
  EXPECT_EQ(TimeRead(), "09:07:05");
  EXPECT_EQ(ItemText("NAME"), "O'Neil");
  EXPECT_EQ(ItemText("Q\"X"), "q7");
  qk_def::TValue ok{};
  Odbc->GetItemValue(2, "OK", ok);
  EXPECT_EQ(ok.Type, qk_def::vtBoolean);
  EXPECT_FALSE(ok.Boolean);  // minute 7 is odd
  EXPECT_TRUE(Odbc->FinishRead());
  EXPECT_FALSE(Odbc->ReadFirstRecord());
  EXPECT_EQ(std::string(Odbc->LastError), "Vnitřní chyba - Data nejsou připravena pro čtení"_cz);
  DropTables("ARC");
}

// A fresh read before its first row has no previous row and collects no
// diagnostics; a table dropped from outside is made again at the next
// insert and the record is not lost.
TEST_F(OdbcEngineTest, PrevBeforeFirstAndTableDroppedFromOutside) {
  Connect();
  ASSERT_TRUE(Record(15, 6, 0, "a", 1));
  std::string q;
  odbclink::QuoteIdentifier(Table(15, 6), "\"", q);
  ASSERT_TRUE(Sql("DROP TABLE " + q));
  ASSERT_TRUE(Record(15, 6, 1, "b", 2)) << Error();
  const std::string t = Table(15, 6);
  ASSERT_TRUE(Odbc->PrepareForRead(qk::DWORD(t.size() - 1), t.c_str())) << Error();
  ASSERT_TRUE(Odbc->Diagnostics.IsEmpty());
  EXPECT_FALSE(Odbc->ReadPrevRecord());
  EXPECT_TRUE(Odbc->Diagnostics.IsEmpty()) << Error();
  ASSERT_TRUE(Odbc->ReadFirstRecord());
  EXPECT_EQ(ItemText("NAME"), "b");
  EXPECT_FALSE(Odbc->ReadNextRecord());
  Odbc->FinishRead();
  DropTables("ARC");
}

// Records a table refuses now and then between written ones make one run
// of losses: its first refusal logs the table and the driver's reason, and
// the record written a minute (of the tick count) after the last refusal
// logs the count. A refusal in another table ends the run at once, and
// the stop ends the one still open.
TEST_F(OdbcEngineTest, RefusalsBetweenWrittenRecordsAreOneRunUntilAMinuteWithoutOne) {
  w32_test::CSetTicks ticks(1000);
  Connect();
  const std::string hour6 = Table(15, 6), hour7 = Table(15, 7);
  for (const std::string& t : {hour6, hour7}) {
    std::string q;
    odbclink::QuoteIdentifier(t, "\"", q);
    ASSERT_TRUE(Sql("CREATE TABLE " + q + " (\"DATE\" date, \"TIME\" varchar(8), \"NAME\" varchar(20), "
                    "\"VALUE\" double precision CHECK (\"VALUE\" >= 0), \"OK\" smallint, \"Q\"\"X\" varchar(10))"));
  }
  Instrument.Log.clear();
  for (int m = 0; m < 10; ++m) {
    EXPECT_FALSE(Record(15, 6, m, "n", -1));
    EXPECT_TRUE(Record(15, 6, m, "p", 1)) << Error();
    ticks.Advance(1000);
  }
  ASSERT_GE(Instrument.Log.size(), 2u);
  const std::string title = Instrument.Log[0].substr(0, Instrument.Log[0].find(" : ") + 3);
  const std::string lost = title + qk_odbc_::_RecordLost + " (";
  EXPECT_EQ(Instrument.Log[0], lost + hour6 + ")");
  for (std::size_t i = 1; i < Instrument.Log.size(); ++i)
    EXPECT_EQ(Instrument.Log[i].rfind("  * (SQL state : ", 0), 0u) << Instrument.Log[i];
  const std::size_t opened = Instrument.Log.size();
  // The last refusal came at 10 s.
  ticks.Set(10000 + qk_odbc::kLossQuietMs - 1);
  EXPECT_TRUE(Record(15, 6, 20, "p", 1));
  EXPECT_EQ(Instrument.Log.size(), opened);
  ticks.Set(10000 + qk_odbc::kLossQuietMs);
  EXPECT_TRUE(Record(15, 6, 21, "p", 1));
  const std::string ten = std::string("  * ") + qk_odbc_::_RecordsLost + "10";
  EXPECT_EQ(std::vector<std::string>(Instrument.Log.begin() + std::ptrdiff_t(opened), Instrument.Log.end()),
            (std::vector<std::string>{lost + hour6 + ")", ten}));
  Instrument.Log.clear();
  EXPECT_FALSE(Record(15, 6, 30, "n", -1));
  EXPECT_FALSE(Record(15, 7, 0, "n", -1));
  DropOdbc();
  const std::string one = std::string("  * ") + qk_odbc_::_RecordsLost + "1";
  std::vector<std::string> heads;
  for (const std::string& l : Instrument.Log)
    if (l.rfind("  * (SQL state : ", 0) != 0) heads.push_back(l);
  EXPECT_EQ(heads, (std::vector<std::string>{lost + hour6 + ")", lost + hour6 + ")", one, lost + hour7 + ")",
                                             lost + hour7 + ")", one}));
}

// A flush (the archiver's FlushBuffer#) after a record went in writes it
// no second time: the engine caches nothing.
TEST_F(OdbcEngineTest, AFlushWritesNoRecordTwice) {
  Connect();
  ASSERT_TRUE(Record(15, 6, 0, "a", 1)) << Error();
  EXPECT_TRUE(Odbc->WriteRecord(true));
  ASSERT_TRUE(Record(15, 6, 1, "b", 2)) << Error();
  EXPECT_TRUE(Odbc->WriteRecord(true));
  EXPECT_TRUE(Odbc->WriteRecord(false));
  const std::string t = Table(15, 6);
  ASSERT_TRUE(Odbc->PrepareForRead(qk::DWORD(t.size() - 1), t.c_str())) << Error();
  qk::DWORD count = 0;
  ASSERT_TRUE(Odbc->ReadRecordsCount(count)) << Error();
  EXPECT_EQ(count, 2u);
  Odbc->FinishRead();
  DropTables("ARC");
}

// A real whose fixed-point text is no number goes in as NULL, never as
// the text "?" in the number column; the records beside it keep theirs.
TEST_F(OdbcEngineTest, ARealTooBigForItsTextIsStoredAsNull) {
  Connect();
  for (const double x : {1.5, 1e18, -2e19, 2.25}) ASSERT_TRUE(Record(15, 6, 0, "a", x)) << Error();
  const std::string t = Table(15, 6);
  std::string q;
  odbclink::QuoteIdentifier(t, "\"", q);
  SQLHSTMT st = nullptr;
  ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, Odbc->HDbc, &st)));
  const std::string sql = "SELECT \"VALUE\" FROM " + q;
  ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(st, (SQLCHAR*)sql.c_str(), SQL_NTS)));
  std::vector<std::string> values;
  char text[64] = {};
  SQLLEN ind = 0;
  SQLBindCol(st, 1, SQL_C_CHAR, text, sizeof text, &ind);
  while (SQL_SUCCEEDED(SQLFetch(st))) values.push_back(ind == SQL_NULL_DATA ? "NULL" : std::to_string(std::atof(text)));
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  EXPECT_EQ(values, (std::vector<std::string>{std::to_string(1.5), "NULL", "NULL", std::to_string(2.25)}));
  DropTables("ARC");
}

// The column definitions by the driver's type names, the quote doubled in
// a name.
TEST_F(OdbcEngineTest, ColumnDefinitionsQuoteEveryName) {
  Connect();
  const std::string q = Odbc->IdentifierQuote;
  ASSERT_EQ(q, "\"");
  const std::string c = Odbc->TypeInfo[qk_odbc::ikCharacter].TypeName;
  EXPECT_EQ(Odbc->ColumnList, "(\"DATE\",\"TIME\",\"NAME\",\"VALUE\",\"OK\",\"Q\"\"X\")");
  EXPECT_EQ(Odbc->ColumnDefinitions.substr(0, 8 + std::strlen(Odbc->TypeInfo[qk_odbc::ikDate].TypeName)),
            "(\"DATE\" " + std::string(Odbc->TypeInfo[qk_odbc::ikDate].TypeName));
  EXPECT_NE(Odbc->ColumnDefinitions.find("\"TIME\" " + c + "(8),\"NAME\" " + c + "(20)"), std::string::npos)
      << Odbc->ColumnDefinitions;
  EXPECT_EQ(std::string(Odbc->TypeInfo[qk_odbc::ikDate].LiteralPrefix), "{d'");
  qk_odbc::TTypeInfo info{};
  EXPECT_TRUE(Odbc->GetDataTypeInfo(7, "varchar", info));
  EXPECT_FALSE(Odbc->GetDataTypeInfo(7, "VARCHAR", info));
}

// A failed connect: its message, and the diagnostics logged under the
// instrument without the password.
TEST_F(OdbcEngineTest, FailedConnectLogsDiagnosticsWithoutPassword) {
  std::ofstream(Dir / "bad.dsn") << "[ODBC]\nDRIVER=NoSuchDriverHere\nPWD=secret77\n";
  const std::string bad = (Dir / "bad.dsn").string();
  std::strncpy(Descriptor.DSN, bad.c_str(), sizeof Descriptor.DSN - 1);
  std::strcpy(Descriptor.UserName, "op");
  std::strcpy(Descriptor.Password, "hidden55");
  MakeOdbc();
  EXPECT_FALSE(Odbc->DatabaseConnect());
  EXPECT_EQ(std::string(Odbc->LastError), ("ODBC: Nelze se napojit na "_cz + bad + " (viz Errors v LogWindow)").substr(0, 79));
  ASSERT_GE(Instrument.Log.size(), 2u);
  EXPECT_EQ(Instrument.Log[1].rfind("  * (SQL state : ", 0), 0u) << Instrument.Log[1];
  for (const std::string& line : Instrument.Log) {
    EXPECT_EQ(line.find("secret77"), std::string::npos);
    EXPECT_EQ(line.find("hidden55"), std::string::npos);
  }
  EXPECT_FALSE(Odbc->IsConnected());
}

// The ODBC browser's template of a connected archive: the golden text
// (the test's folder written <dir>), a file of its own, the owner's only.
TEST_F(OdbcEngineTest, BrowserTemplateOfAnOdbcArchive) {
  Connect();
  // The login the template names (after connecting: the test server knows
  // no such user).
  std::strcpy(Descriptor.UserName, "op");
  std::strcpy(Descriptor.Password, "tajne");
  qk_odbc::CDataViewDescriptor dv;
  dv.Init({'.', 'O', 'D', 'B'}, 6, "Tabulka", qk_odbc::dvDefaultTemplate | qk_odbc::dvForODBC);
  char file[300] = {}, error[100] = {};
  const std::string t = Table(15, 9);
  ASSERT_TRUE(dv.PrepareDefaultTemplateFile(Odbc, qk::DWORD(t.size() - 1), t.c_str(), sizeof file - 1, file,
                                            sizeof error - 1, error))
      << error;
  const fs::path made = Native(file);
  EXPECT_EQ(made.parent_path(), Dir);
  EXPECT_EQ(made.filename().string().rfind("~T~M~P~", 0), 0u);
  EXPECT_EQ(made.extension().string(), ".ODB");
  EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  std::string text = Bytes(made);
  std::string dir = Dir.string();
  std::replace(dir.begin(), dir.end(), '/', '\\');
  for (std::size_t at; (at = text.find(dir)) != std::string::npos;) text.replace(at, dir.size(), "<dir>");
  EXPECT_EQ(text, FileBytes(fs::path(QK_ODBC_TEST_DATA) / "browser_template.odb"));
  char second[300] = {};
  ASSERT_TRUE(dv.PrepareDefaultTemplateFile(Odbc, 0, "", sizeof second - 1, second, sizeof error - 1, error));
  EXPECT_STRNE(file, second);
  fs::remove(made);
  fs::remove(Native(second));
}

}  // namespace
