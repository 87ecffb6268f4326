// The archive engine side by side with plain work on the same data:
// 100,000 records of four fields through PrepareRecord and WriteRecord
// with a cache of 1000, against a buffered write of the same bytes to one
// file; 10,000 records through the ODBC engine into the SQLite driver (a
// file database named by a data source file), each its own statement, as
// the engine writes them (the catalogue asked when the table changes, and
// asked before every record), against the same rows through SQLite's own
// interface, one prepared statement and a transaction per 1000 rows (and,
// as the figure of the engine's own way alone, the same with every row its
// own transaction, since the engine writes each record at once); and
// archive day numbers to dates and back over 1600 to 3999, against the
// standard library's civil calendar.
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qk_ardt/ardt.h"
#include "qk_comp/redirection.h"
#include "qk_odbc/engine.h"
#include "qk_odbc/odbc_engine.h"
#include "qk_vinst/instrument.h"
#include "ratio.h"
#include "rtbase/storage.h"
#include "views/vcore.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 100000;
constexpr qk::DWORD kCache = 1000;

// The clock advances a second a record, so the records fill hourly files.
class CBenchClock : public vcore::IClock {
 public:
  std::int64_t Seconds = 0;
  void Now(w32::SYSTEMTIME& t) override {
    t = {};
    const std::int64_t s = Seconds++;
    t.wYear = 2005, t.wMonth = 3, t.wDay = qk::WORD(1 + s / 86400);
    t.wHour = qk::WORD(s / 3600 % 24), t.wMinute = qk::WORD(s / 60 % 60), t.wSecond = qk::WORD(s % 60);
  }
  bool Set(const w32::SYSTEMTIME&) override { return false; }
};

fs::path Folder(const char* what) {
  const fs::path d = fs::temp_directory_path() / (std::string("qk_bench_odbc_") + what + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// The four values of record i, as both sides write them.
double Level(int i) { return i * 0.125; }
double Temp(int i) { return 20 + (i % 100) * 0.5; }
bool Pump(int i) { return i % 2 != 0; }
constexpr char kNote[] = "running";
constexpr char kDate[] = "2005-03-01";

// The archive's four items and its structure.
bool DefineItems(qk_odbc::CDataEngine* e) {
  return e->AddItem(4, "LEVEL", qk_odbc::ikNumeric, 10, 3) && e->AddItem(3, "TEMP", qk_odbc::ikNumeric, 8, 2) &&
         e->AddItem(3, "PUMP", qk_odbc::ikLogical, 1, 0) && e->AddItem(3, "NOTE", qk_odbc::ikCharacter, 12, 0) &&
         e->CreateStructure();
}

// Gives the items record i's values and writes the record.
bool WriteRecord(qk_odbc::CDataEngine* e, int i) {
  qk_def::TValue level{}, temp{}, pump{}, note{};
  qk_def::SetValueLongReal(&level, Level(i));
  qk_def::SetValueLongReal(&temp, Temp(i));
  qk_def::SetValueBoolean(&pump, Pump(i));
  qk_def::SetValueString(&note, qk::DWORD(std::strlen(kNote)), kNote);
  e->SetItemValue(4, "LEVEL", level);
  e->SetItemValue(3, "TEMP", temp);
  e->SetItemValue(3, "PUMP", pump);
  e->SetItemValue(3, "NOTE", note);
  qk_def::DoneValue(&note);
  return e->PrepareRecord() && e->WriteRecord(false);
}

// The instrument of an archive in a folder, and the archive's descriptor.
struct TArchiveSite {
  qk_comp::CQKRed Red;
  qk_vinst::CInstrument Instrument;
  qk_odbc::CFileDescriptor Descriptor;
  explicit TArchiveSite(const fs::path& dir) {
    const std::string d = dir.string() + "/";
    std::strncpy(Red.defaultDir, d.c_str(), sizeof Red.defaultDir - 1);
    Instrument.PRed = &Red;
  }
  ~TArchiveSite() { Descriptor.DisposeData(nullptr); }
};

void Drop(qk_odbc::CDataEngine* e) {
  e->Done();
  void* p = e;
  rtbase::StorageFree(p);
}

void Archive() {
  const fs::path dir = Folder("engine");
  TArchiveSite site(dir);
  qk_odbc::CFileDescriptor& descriptor = site.Descriptor;
  std::strcpy(descriptor.FileName, "BEN");
  std::strcpy(descriptor.FileExtension, "DBF");
  descriptor.Cache = kCache;
  CBenchClock clock;
  vcore::IClock* previous = vcore::SetClock(&clock);
  qk_odbc::CDataEngine* e = qk_odbc::CreateDataEngine(qk_odbc::kEngineDBF);
  e->Init(&descriptor, &site.Instrument);
  DefineItems(e);
  for (int i = 0; i < kRecords; ++i) WriteRecord(e, i);
  Drop(e);
  vcore::SetClock(previous);
  fs::remove_all(dir);
}

// As many bytes as the engine's records, written through a buffered stream in
// blocks of the cache's size.
void Buffered() {
  const fs::path dir = Folder("plain");
  const std::size_t record = 1 + 8 + 8 + 10 + 8 + 1 + 12;
  static const std::vector<char> block(record * kCache, ' ');
  std::FILE* f = std::fopen((dir / "plain.dat").c_str(), "wb");
  for (int i = 0; i < kRecords; i += int(kCache)) std::fwrite(block.data(), 1, block.size(), f);
  std::fclose(f);
  fs::remove_all(dir);
}

QK_RATIO("dbf_append_vs_buffered_write", Archive, Buffered);

constexpr int kOdbcRecords = 10000;
constexpr int kRowsPerTransaction = 1000;

// The clock stands where the record puts it: record i is second i of one
// day, so every record goes into the day's one table.
class CRecordClock : public vcore::IClock {
 public:
  w32::SYSTEMTIME Time{};
  void At(int record) {
    Time = {};
    Time.wYear = 2005, Time.wMonth = 3, Time.wDay = 1;
    Time.wHour = qk::WORD(record / 3600), Time.wMinute = qk::WORD(record / 60 % 60);
    Time.wSecond = qk::WORD(record % 60);
  }
  void Now(w32::SYSTEMTIME& t) override { t = Time; }
  bool Set(const w32::SYSTEMTIME&) override { return false; }
};


// Writes the records through the ODBC engine; everyRecord asks the
// catalogue whether the table exists before each of them.
void OdbcArchive(bool everyRecord) {
  const fs::path dir = Folder("odbc");
  const fs::path dsn = dir / "archive.dsn";
  std::ofstream(dsn) << "[ODBC]\nDRIVER=SQLite3\nDatabase=" << (dir / "archive.db").string() << "\n";
  TArchiveSite site(dir);
  qk_odbc::CFileDescriptor& descriptor = site.Descriptor;
  descriptor.EngineKind = qk_odbc::kEngineODBC;
  std::strcpy(descriptor.FileName, "BEN");
  descriptor.FileLength = qk_odbc::flDay;
  std::strncpy(descriptor.DSN, dsn.c_str(), sizeof descriptor.DSN - 1);
  CRecordClock clock;
  vcore::IClock* previous = vcore::SetClock(&clock);
  auto* e = static_cast<qk_odbc::CODBC*>(qk_odbc::CreateDataEngine(qk_odbc::kEngineODBC));
  e->CheckEveryRecord = everyRecord;
  bool ok = e->Init(&descriptor, &site.Instrument) && e->DatabaseConnect() && DefineItems(e);
  for (int i = 0; ok && i < kOdbcRecords; ++i) {
    clock.At(i);
    ok = WriteRecord(e, i);
  }
  if (!ok) {
    char error[1024] = {};
    e->GetLastError(sizeof error - 1, error);
    std::fprintf(stderr, "odbc archive bench: %s %s\n", e->LastError, error);
    std::abort();
  }
  Drop(e);
  vcore::SetClock(previous);
  fs::remove_all(dir);
}

// The engine's table of the day on this driver: its name and columns.
constexpr char kSqliteTable[] =
    "CREATE TABLE \"BENA@YE7\" (\"DATE\" date,\"TIME\" varchar(8),\"LEVEL\" double,\"TEMP\" double,"
    "\"PUMP\" bit,\"NOTE\" varchar(12))";
constexpr char kSqliteInsert[] =
    "INSERT INTO \"BENA@YE7\" (\"DATE\",\"TIME\",\"LEVEL\",\"TEMP\",\"PUMP\",\"NOTE\") VALUES (?,?,?,?,?,?)";

void Check(sqlite3* db, int rc) {
  if (rc == SQLITE_OK || rc == SQLITE_DONE) return;
  std::fprintf(stderr, "sqlite bench: %s\n", sqlite3_errmsg(db));
  std::abort();
}

// The same rows in the same table through SQLite's interface: the date and
// time as text, the numbers and the flag as the driver stores them (real
// and integer); rowsPerTransaction rows to a transaction (1: each row
// committed on its own, as an insert without a transaction is).
void SqliteApi(int rowsPerTransaction) {
  const fs::path dir = Folder("sqlite");
  sqlite3* db = nullptr;
  Check(db, sqlite3_open((dir / "archive.db").c_str(), &db));
  Check(db, sqlite3_exec(db, kSqliteTable, nullptr, nullptr, nullptr));
  sqlite3_stmt* insert = nullptr;
  Check(db, sqlite3_prepare_v2(db, kSqliteInsert, -1, &insert, nullptr));
  char time[16];
  for (int i = 0; i < kOdbcRecords; ++i) {
    if (i % rowsPerTransaction == 0) Check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", i / 3600, i / 60 % 60, i % 60);
    sqlite3_bind_text(insert, 1, kDate, -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 2, time, -1, SQLITE_STATIC);
    sqlite3_bind_double(insert, 3, Level(i));
    sqlite3_bind_double(insert, 4, Temp(i));
    sqlite3_bind_int(insert, 5, Pump(i));
    sqlite3_bind_text(insert, 6, kNote, -1, SQLITE_STATIC);
    Check(db, sqlite3_step(insert));
    sqlite3_reset(insert);
    if (i % rowsPerTransaction == rowsPerTransaction - 1)
      Check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
  }
  sqlite3_finalize(insert);
  sqlite3_close(db);
  fs::remove_all(dir);
}

QK_RATIO("odbc_archive_insert_vs_sqlite_api", [] { OdbcArchive(false); }, [] { SqliteApi(kRowsPerTransaction); });
QK_RATIO("odbc_archive_insert_tableexists_each_vs_sqlite_api", [] { OdbcArchive(true); },
         [] { SqliteApi(kRowsPerTransaction); });
QK_RATIO("odbc_archive_insert_vs_sqlite_api_row_each", [] { OdbcArchive(false); }, [] { SqliteApi(1); });

std::int64_t g_sum = 0;

void ArdtRoundTrip() {
  std::int64_t sum = 0;
  for (qk_ardt::TDate n = 0; n <= qk_ardt::kLastDate; ++n) {
    std::int32_t d, m, y;
    qk_ardt::DateToDMY(n, d, m, y);
    sum += qk_ardt::DMYtoDate(d, m, y);
  }
  g_sum = sum;
  qkbench::Keep(g_sum);
}

void ChronoRoundTrip() {
  using namespace std::chrono;
  const sys_days first = year{1600} / January / 1;
  std::int64_t sum = 0;
  for (std::int32_t n = 0; n <= qk_ardt::kLastDate; ++n) {
    const year_month_day ymd{first + days{n}};
    sum += (sys_days{ymd} - first).count();
  }
  g_sum = sum;
  qkbench::Keep(g_sum);
}

QK_RATIO("ardt_roundtrip_vs_chrono", ArdtRoundTrip, ChronoRoundTrip);

}  // namespace
