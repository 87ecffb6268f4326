// A sheet over texts made once, for the benchmarks: rows of a fixed number
// of columns, row by row.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sheetlib/sheetview.h"

namespace sheetlib_bench {

class TextSheet : public sheetlib::CSheetView {
 public:
  TextSheet(qk::DWORD rows, qk::DWORD columns) : rows_(rows), columns_(columns) {}
  std::vector<std::string> texts;  // row by row
  qk::DWORD DS_ReadRowsCount(qk::DWORD) override { return rows_; }
  qk::BOOLEAN DS_ReadCellData(qk::DWORD, qk::DWORD row, qk::DWORD column, qk::DWORD high, char* text, vgr::TIcon&,
                              vgr::HFONT&, vgr::TColor&, vgr::TColor&) override {
    const std::string& s = texts[(row - 1) * columns_ + (column - 1)];
    const std::size_t n = std::min<std::size_t>(s.size(), high);
    std::memcpy(text, s.data(), n);
    text[n] = '\0';
    return 1;
  }

 private:
  qk::DWORD rows_;
  qk::DWORD columns_;
};

}  // namespace sheetlib_bench
