// The SQL instrument's recordset read side by side with SQLite's own
// interface: a table of 100,000 rows of five columns in a file database,
// opened as a described recordset through the driver manager and the
// SQLite driver (a file data source) and read a row at a time, every cell
// through CSQLValue::GetString; against one prepared SELECT of the same
// table read with sqlite3_column_text.
#include <sqlite3.h>

#include <cstdio>
#include <string>

#include "bench_rows.h"
#include "ratio.h"
#include "utilkit/dstring.h"
#include "vi_odbc/odbc.h"

namespace {

using vq_bench::Data;
using vq_bench::kSelect;

void ReadThroughRecordset() {
  static vi_odbc::CODBC odbc;
  static bool connected = false;
  if (!connected) {
    const std::string dsn = Data().dsn.string();
    connected = odbc.Init(false, qk::DWORD(dsn.size()), dsn.c_str(), 0, "", 0, "", nullptr);
    if (!connected) std::fprintf(stderr, "bench_vi_query: cannot connect\n");
  }
  vi_odbc::CRecordset r;
  utilkit::TDStringA* sql = nullptr;
  utilkit::DStrAssignChars(sql, kSelect, qk::DWORD(sizeof kSelect - 1));
  std::size_t total = 0;
  if (odbc.Execute(sql, &r.Columns, true, false, r.Statement, r.RecordCount)) {
    char cell[vi_odbc::kTextHigh + 1];
    while (odbc.ReadNextRecord(r.Statement)) {
      for (auto* e = r.Columns.first; e != nullptr; e = e->next) {
        static_cast<vi_odbc::CColumnListElem*>(e)->Value.GetString(true, vi_odbc::kTextHigh, cell);
        total += cell[0];
      }
    }
  }
  qkbench::Keep(total);
  odbc.Finish(r.Statement);
  r.Done();
  utilkit::DStrAssign(sql, nullptr);
}

void ReadThroughSqlite() {
  sqlite3* db = nullptr;
  sqlite3_open(Data().file.c_str(), &db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr);
  std::size_t total = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    for (int c = 0; c < 5; ++c) {
      const unsigned char* t = sqlite3_column_text(st, c);
      total += t ? t[0] : 0;
    }
  }
  qkbench::Keep(total);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

QK_RATIO("recordset_read_vs_sqlite_api", ReadThroughRecordset, ReadThroughSqlite);

}  // namespace
