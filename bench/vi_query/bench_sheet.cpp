// The SQL instrument's results sheet paged through side by side with
// SQLite's own interface and plain QPainter: the 100,000-row table of
// five columns shown in the sheet of an sql instrument connected through
// the driver manager, 40 rows a page, each page's rows read through the
// sheet's callbacks (the cursor put on the page's first row absolutely,
// then moved a record at a time) and painted offscreen; against one
// prepared SELECT read with sqlite3_column_text and the same texts drawn
// in a grid with QPainter on an image of the same size, without
// antialiasing.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <sqlite3.h>

#include <cstdio>
#include <string>

#include "bench_rows.h"
#include "ratio.h"
#include "vi_odbc/odbc.h"
#include "vi_query/sql_instrument.h"
#include "vi_query/sql_sheet.h"
#include "views/vgr.h"
#include "views/view.h"

namespace {

constexpr int kPageRows = 40;
constexpr int kSheetWidth = 600;
constexpr int kColumns = 5;

struct TShownTable {
  vi_query::CSQLInstrument* Sql = nullptr;
  QImage Page;
  bool Ready = false;
  TShownTable() {
    if (!view::Init_()) return;
    Sql = new vi_query::CSQLInstrument;
    Sql->QueryOptions = vi_query::opShowTable;
    const std::string dsn = vq_bench::Data().dsn.string();
    if (!Sql->Connection->Init(false, qk::DWORD(dsn.size()), dsn.c_str(), 0, "", 0, "", nullptr)) {
      std::fprintf(stderr, "bench_vi_query: cannot connect\n");
      return;
    }
    Sql->CreateSheet(view::TRect{0, 0, kSheetWidth, 400}, 0, nullptr);
    vi_query::CSQLSheet* s = Sql->Sheet;
    s->Connection = Sql->Connection;
    s->SetData();
    if (!s->ShowTableByName(vi_query::kTablesNode, 0, "t")) {
      std::fprintf(stderr, "bench_vi_query: the sheet has no table t\n");
      return;
    }
    s->NewRect(vcore::TRect{0, 0, kSheetWidth, kPageRows * s->rowHeight});
    Page = QImage(kSheetWidth, kPageRows * s->rowHeight, QImage::Format_RGB32);
    Ready = s->LogSize.y >= kPageRows && s->RowCount() == vq_bench::kRows;
    if (!Ready)
      std::fprintf(stderr, "bench_vi_query: the sheet shows %u rows, %d a page\n", s->RowCount(), s->LogSize.y);
  }
};

TShownTable& Shown() {
  static TShownTable t;
  return t;
}

void PageThroughTheSheet() {
  TShownTable& t = Shown();
  if (!t.Ready) return;
  vi_query::CSQLSheet* s = t.Sql->Sheet;
  for (int first = 0; first < vq_bench::kRows; first += kPageRows) {
    s->NewLogPos({0, first});
    vgr::InitDeviceGC(&t.Page);
    s->PaintView();
    vgr::DoneDeviceGC();
  }
  qkbench::Keep(t.Page.pixel(1, 1));
}

void PageThroughSqliteAndQPainter() {
  TShownTable& t = Shown();
  if (!t.Ready) return;
  const int rowHeight = t.Sql->Sheet->rowHeight;
  const int columnWidth = kSheetWidth / kColumns;
  sqlite3* db = nullptr;
  sqlite3_open(vq_bench::Data().file.c_str(), &db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, vq_bench::kSelect, -1, &st, nullptr);
  QPainter* painter = nullptr;
  int row = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    if (row % kPageRows == 0) {
      delete painter;
      t.Page.fill(Qt::white);
      painter = new QPainter(&t.Page);
      painter->setRenderHint(QPainter::Antialiasing, false);
      painter->setRenderHint(QPainter::TextAntialiasing, false);
    }
    const int y = (row % kPageRows) * rowHeight;
    for (int c = 0; c < kColumns; ++c) {
      const unsigned char* text = sqlite3_column_text(st, c);
      painter->drawLine(c * columnWidth, y + rowHeight - 1, (c + 1) * columnWidth, y + rowHeight - 1);
      painter->drawText(QRect(c * columnWidth + 2, y, columnWidth - 4, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                        QString::fromLatin1(text != nullptr ? reinterpret_cast<const char*>(text) : ""));
    }
    ++row;
  }
  delete painter;
  qkbench::Keep(t.Page.pixel(1, 1));
  sqlite3_finalize(st);
  sqlite3_close(db);
}

QK_RATIO("sheet_page_vs_sqlite_qpainter", PageThroughTheSheet, PageThroughSqliteAndQPainter);

}  // namespace
