// Painting a page of a sheet: PaintView of a table of 40 rows by 8 text
// columns with grid lines, against QPainter drawing the same cell
// rectangles, grid lines and texts (in the same face and size) into the
// same image.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ratio.h"
#include "sheetlib/sheetview.h"
#include "text_sheet.h"

namespace sheetlib_paint_bench {

using qk::DWORD;

constexpr DWORD kRows = 40;
constexpr DWORD kColumns = 8;
constexpr DWORD kTable = 1;
constexpr std::int32_t kColumnWidth = 90;

using PageSheet = sheetlib_bench::TextSheet;

struct Page {
  PageSheet* sheet = nullptr;
  QImage image;
  QFont font;
  Page() {
    sheetlib::Init_();
    sheet = new PageSheet(kRows, kColumns);
    sheet->Init(vcore::TRect{0, 0, 800, 800});
    static const char* words[] = {"Tank", "Pump 12", "Open", "21.5", "Alarm", "Flow", "High", "Motor"};
    for (DWORD r = 0; r < kRows; ++r)
      for (DWORD c = 0; c < kColumns; ++c) sheet->texts.push_back(std::string(words[(r + c) % 8]) + " " + std::to_string(r));
    sheet->DescribeTable(kTable, sheetlib::kNoHandle, sheetlib::tfDefault, sheetlib::kDefaultColor);
    for (DWORD c = 0; c < kColumns; ++c) {
      const std::string name = "Column " + std::to_string(c + 1);
      sheet->DescribeColumn(kTable, DWORD(name.size()), name.c_str(), sheetlib::cmUser, 0, 0, kColumnWidth,
                            sheetlib::alDefaultText, sheetlib::alDefaultIcon, 0, 0, 0, nullptr, sheetlib::kDefaultColor);
    }
    // Grid lines that show: black.
    sheet->GetPGContext(sheet->GCKind)->InkColor = 0;
    sheet->PrepareSheet();
    image = QImage(sheet->Rect.w, sheet->Rect.h, QImage::Format_RGB32);
    sheetlib::CTableTreeElem* t = nullptr;
    sheet->FindTableByHandle(kTable, t);
    vgr::TFontInfoEx info;
    vgr::GetFontInfoEx(t->TableFont() ? t->TableFont() : vgr::DefaultFont(), info);
    font = QFont(QString::fromLatin1(info.FaceName));
    font.setPixelSize(info.Height < 0 ? -info.Height : std::max(1, info.Height));
    font.setStyleStrategy(QFont::NoAntialias);
  }
};

Page& P() {
  static Page p;
  return p;
}

void Ours() {
  Page& p = P();
  vgr::InitDeviceGC(&p.image);
  p.sheet->PaintView();
  vgr::ReleaseResources();
  vgr::DoneDeviceGC();
  qkbench::Keep(p.image.constBits());
}

void Theirs() {
  Page& p = P();
  sheetlib::CTableTreeElem* t = nullptr;
  p.sheet->FindTableByHandle(kTable, t);
  QPainter painter(&p.image);
  painter.setFont(p.font);
  const std::int32_t d = t->RowDepth;
  const std::int32_t x0 = t->DataRect.x;
  std::int32_t y = t->DataRect.y;
  for (DWORD r = 1; r <= kRows; ++r) {
    for (DWORD c = 0; c < kColumns; ++c) {
      const std::int32_t x = x0 + std::int32_t(c) * kColumnWidth;
      painter.fillRect(x, y, kColumnWidth - 1, d, Qt::white);
      painter.setPen(Qt::black);
      const std::string& s = p.sheet->texts[(r - 1) * kColumns + c];
      painter.drawText(QRect(x + 4, y + 1, kColumnWidth - 8, d - 2), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::fromLatin1(s.data(), int(s.size())));
      painter.drawLine(x + kColumnWidth - 1, y, x + kColumnWidth - 1, y + d);
    }
    painter.drawLine(x0, y + d, x0 + std::int32_t(kColumns) * kColumnWidth - 1, y + d);
    y += d + 1;
  }
  painter.end();
  qkbench::Keep(p.image.constBits());
}

QK_RATIO("sheet_paint_vs_qpainter", Ours, Theirs);

void BM_PaintView(benchmark::State& state) {
  for (auto _ : state) Ours();
}
BENCHMARK(BM_PaintView)->Unit(benchmark::kMicrosecond);

}  // namespace sheetlib_paint_bench
