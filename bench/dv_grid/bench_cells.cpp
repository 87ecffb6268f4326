// The cell storage against a std::map keyed by (layer, row, column) that
// holds the same values: 200,000 number and text cells written row by row
// with PutElem and read back with GetElem, and 100,000 random ReadElem,
// each of which resolves the cell's style into a whole 366-byte item.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "dv_grid/datatable.h"
#include "dv_grid/items.h"
#include "dv_grid/layers.h"
#include "ratio.h"

namespace dv_grid_cells_bench {

constexpr std::int32_t kCols = 50;
constexpr std::int32_t kCells = 200000;
constexpr std::int32_t kRows = kCells / kCols;  // 4000, within the 8192 rows
constexpr int kReads = 100000;

// text tells which of the other two is filled; the unused one keeps its default.
struct TValue {
  bool text = false;
  double number = 0;
  std::string chars;
};
using TKey = std::tuple<std::int32_t, std::int32_t, std::int32_t>;

// Every fourth cell a text, the others numbers.
bool IsTextCell(std::int32_t row, std::int32_t col) { return (row + col) % 4 == 0; }
// Never empty and always starting with R, so the reading loops may take character 0 of any text:
// row 3, column 1 gives R3C1.
std::string TextOf(std::int32_t row, std::int32_t col) {
  return "R" + std::to_string(row) + "C" + std::to_string(col);
}
// Multiples of a quarter, exact in a double: row 2, column 3 gives 5.5.
double NumberOf(std::int32_t row, std::int32_t col) { return row * 1.25 + col; }

// t.layerList points at the layers of the same object, so a Table must stay where it was built and
// not be copied. layers is declared first and therefore outlives t in destruction.
struct Table {
  sw_dta::CLayerList layers;
  sw_dta::CDataTable t;
  Table() {
    layers.AppendLayer(0, "");
    t.Init(nullptr, 8192, 256);
    t.layerList = &layers;
  }
  ~Table() { t.Done(); }
};

void FillOurs(sw_dta::CDataTable& t) {
  for (std::int32_t row = 0; row < kRows; ++row)
    for (std::int32_t col = 0; col < kCols; ++col) {
      // PutElem takes no position, so the ReadElem before it has to name the cell that is being
      // written.
      t.ReadElem(row, col);
      if (IsTextCell(row, col)) {
        t.item.type = gr_dta::ctText;
        gr_dta::SetItemText(t.item, TextOf(row, col).c_str());
      } else {
        t.item.type = gr_dta::ctNumber;
        gr_dta::SetItemReal(t.item, NumberOf(row, col));
      }
      t.PutElem();
    }
}

void FillMap(std::map<TKey, TValue>& m) {
  for (std::int32_t row = 0; row < kRows; ++row)
    for (std::int32_t col = 0; col < kCols; ++col) {
      TValue& v = m[TKey{1, row, col}];
      v.text = IsTextCell(row, col);
      if (v.text)
        v.chars = TextOf(row, col);
      else
        v.number = NumberOf(row, col);
    }
}

void FillAndReadOurs() {
  // A new table each time, so every round fills empty storage; building and closing it is part of
  // the measured time.
  Table table;
  FillOurs(table.t);
  double sum = 0;
  for (std::int32_t row = 0; row < kRows; ++row)
    for (std::int32_t col = 0; col < kCols; ++col) {
      table.t.ReadElem(row, col);
      // A text adds the code of its first character and a number its value, so each cell read
      // feeds the sum that is kept.
      sum += gr_dta::IsString(table.t.item.type) ? gr_dta::ItemText(table.t.item)[0] : gr_dta::ItemReal(table.t.item);
    }
  qkbench::Keep(sum);
}

void FillAndReadMap() {
  std::map<TKey, TValue> m;
  FillMap(m);
  double sum = 0;
  for (std::int32_t row = 0; row < kRows; ++row)
    for (std::int32_t col = 0; col < kCols; ++col) {
      // at throws for a missing key, so this loop must not go beyond the cells FillMap wrote.
      const TValue& v = m.at(TKey{1, row, col});
      sum += v.text ? v.chars[0] : v.number;
    }
  qkbench::Keep(sum);
}

// The filled table and map, and the same random cells for both sides.
struct Filled {
  Table table;
  std::map<TKey, TValue> map;
  std::vector<std::pair<std::int32_t, std::int32_t>> cells;
  Filled() {
    FillOurs(table.t);
    FillMap(map);
    // The fixed seed repeats the choice from run to run. The bounds below are inclusive, hence the
    // - 1, and a cell may come up more than once.
    std::mt19937 random(20261229);
    std::uniform_int_distribution<std::int32_t> row(0, kRows - 1), col(0, kCols - 1);
    for (int i = 0; i < kReads; ++i) cells.emplace_back(row(random), col(random));
  }
};

// Built on the first call, which RunRatios makes in its warm-up, so the filling stays out of the
// timed random reads.
Filled& F() {
  static Filled f;
  return f;
}

void RandomOurs() {
  Filled& f = F();
  double sum = 0;
  for (const auto& [row, col] : f.cells) {
    f.table.t.ReadElem(row, col);
    sum += gr_dta::IsString(f.table.t.item.type) ? gr_dta::ItemText(f.table.t.item)[0]
                                                 : gr_dta::ItemReal(f.table.t.item);
  }
  qkbench::Keep(sum);
}

void RandomMap() {
  Filled& f = F();
  double sum = 0;
  for (const auto& [row, col] : f.cells) {
    const TValue& v = f.map.at(TKey{1, row, col});
    sum += v.text ? v.chars[0] : v.number;
  }
  qkbench::Keep(sum);
}

QK_RATIO("cell_fill_rowwise_vs_map", FillAndReadOurs, FillAndReadMap);
QK_RATIO("cell_random_read_vs_map", RandomOurs, RandomMap);

}  // namespace dv_grid_cells_bench
