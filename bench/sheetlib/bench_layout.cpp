// The optimal column widths of a table of four optimal columns over
// 100,000 rows: the table's CalcColumnsWidth, asking the data source for
// every cell, against measuring the same texts with QFontMetrics in the
// same face and size and keeping the widest of each column.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QFontMetrics>
#include <QString>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "ratio.h"
#include "sheetlib/sheetview.h"
#include "text_sheet.h"

namespace sheetlib_bench {

using qk::DWORD;

constexpr DWORD kRows = 100000;
constexpr DWORD kColumns = 4;
constexpr DWORD kTable = 1;

using BenchSheet = TextSheet;

sheetlib::CTableTreeElem* TableOf(sheetlib::CSheetView* s, DWORD handle) {
  sheetlib::CTableTreeElem* t = nullptr;
  s->FindTableByHandle(handle, t);
  return t;
}

struct Data {
  BenchSheet* sheet = nullptr;
  QFont font;
  Data() {
    sheetlib::Init_();
    sheet = new BenchSheet(kRows, kColumns);
    sheet->Init(vcore::TRect{0, 0, 800, 600});
    static const char* words[] = {"Tank level", "Pump 12", "Valve open", "Temperature", "Alarm", "Flow",
                                  "Pressure high", "Motor"};
    for (DWORD r = 0; r < kRows; ++r)
      for (DWORD c = 0; c < kColumns; ++c)
        sheet->texts.push_back(std::string(words[(r + c) % 8]) + " " + std::to_string(r * 7 + c));
    sheet->DescribeTable(kTable, sheetlib::kNoHandle, sheetlib::tfDefault, sheetlib::kDefaultColor);
    for (const char* name : {"Name", "Value", "State", "Note"})
      sheet->DescribeColumn(kTable, DWORD(std::strlen(name)), name, sheetlib::cmOptimal, 0, 0, 0, sheetlib::alDefaultText,
                            sheetlib::alDefaultIcon, 0, 0, 0, nullptr, sheetlib::kDefaultColor);
    vgr::TFontInfoEx info;
    vgr::HFONT f = TableOf(sheet, kTable)->TableFont();
    vgr::GetFontInfoEx(f ? f : vgr::DefaultFont(), info);
    font = QFont(QString::fromLatin1(info.FaceName));
    font.setPixelSize(info.Height < 0 ? -info.Height : std::max(1, info.Height));
  }
};

}  // namespace sheetlib_bench

namespace sheetlib_bench {

Data& D() {
  static Data d;
  return d;
}

void Ours() {
  Data& d = D();
  sheetlib::CTableTreeElem* t = TableOf(d.sheet, kTable);
  t->CalcColumnsWidth(d.sheet);
  qkbench::Keep(t->Width);
}

void Theirs() {
  Data& d = D();
  QFontMetrics metrics(d.font);
  std::array<int, kColumns> widest{};
  for (DWORD r = 0; r < kRows; ++r)
    for (DWORD c = 0; c < kColumns; ++c) {
      const std::string& s = d.sheet->texts[r * kColumns + c];
      const int w = metrics.horizontalAdvance(QString::fromLatin1(s.data(), int(s.size())).trimmed()) + 16;
      widest[c] = std::max(widest[c], w);
    }
  qkbench::Keep(widest);
}

QK_RATIO("optimal_width_vs_qfontmetrics", Ours, Theirs);

void BM_CalcColumnsWidth(benchmark::State& state) {
  for (auto _ : state) Ours();
}
BENCHMARK(BM_CalcColumnsWidth)->Unit(benchmark::kMillisecond);

}  // namespace sheetlib_bench
