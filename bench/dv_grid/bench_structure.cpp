// Structure edits and undo of the cell storage against plain containers:
// deleting 100 rows from the middle of a layer of 8,000 rows of 20 cells
// against std::vector::erase of the same rows from a vector of rows of
// cells (each side puts 100 empty rows back, so that every round starts
// from the same shape; the row above them is empty, so the storage carries
// no formats into them), and recording an undo group of kind 8 over 100,000
// cells against one copy of the same stored bytes into a buffer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "dv_grid/datatable.h"
#include "dv_grid/expr_engine.h"
#include "dv_grid/items.h"
#include "dv_grid/layers.h"
#include "ratio.h"

namespace dv_grid_structure_bench {

constexpr std::int32_t kRows = 8000;
constexpr std::int32_t kCols = 20;
constexpr std::int32_t kMiddle = kRows / 2;
constexpr std::int32_t kDeleted = 100;
constexpr std::int32_t kAreaRows = 5000;  // 100,000 cells of 20 columns

struct TCell {
  std::int16_t col;
  double value;
};

struct Table {
  sw_dta::CLayerList layers;
  sw_dta::CDataTable t;
  sw_expr::CTableExprEngine engine;
  explicit Table(std::int32_t rows) {
    layers.AppendLayer(0, "");
    t.Init(nullptr, 8192, 256);
    t.layerList = &layers;
    engine.Init(&t, &layers, nullptr, nullptr);
    for (std::int32_t row = 0; row < rows; ++row)
      for (std::int32_t col = 0; col < kCols && row != kMiddle - 1; ++col) {
        t.ReadElem(row, col);
        t.item.type = gr_dta::ctNumber;
        gr_dta::SetItemReal(t.item, row * 100.0 + col);
        t.PutElem();
      }
    t.undoLimit = 64000000;
    t.UndoInit();
  }
  ~Table() {
    t.UndoDone();
    engine.Done();
    t.Done();
  }
};

Table& Rows() {
  static Table table(kRows);
  return table;
}

std::vector<std::vector<TCell>>& Vector() {
  static std::vector<std::vector<TCell>> rows = [] {
    std::vector<std::vector<TCell>> v(kRows);
    for (std::int32_t row = 0; row < kRows; ++row)
      for (std::int32_t col = 0; col < kCols && row != kMiddle - 1; ++col) v[row].push_back({static_cast<std::int16_t>(col), row * 100.0 + col});
    return v;
  }();
  return rows;
}

void DeleteOurs() {
  sw_dta::CDataTable& t = Rows().t;
  t.DeleteLineSeries(kMiddle, kDeleted);
  t.InsertLineSeries(kMiddle, kDeleted);
  qkbench::Keep(t.layers[1].lastRow);
}

void DeleteVector() {
  auto& v = Vector();
  v.erase(v.begin() + kMiddle, v.begin() + kMiddle + kDeleted);
  v.insert(v.begin() + kMiddle, kDeleted, std::vector<TCell>{});
  qkbench::Keep(v.size());
}

Table& Area() {
  static Table table(kAreaRows);
  return table;
}

void RecordOurs() {
  Table& a = Area();
  a.t.UndoStart(1, 0, 0, 0, 0, kAreaRows - 1, kCols - 1, sw_dta::ukArea, 0, &a.engine);
  a.t.ReadElem(0, 0);
  a.t.AppendElem(0, &a.engine);
  a.t.UndoFinish();
  qkbench::Keep(a.t.undoHeap->budgetUsed);
  a.t.UndoPop();
}

void CopyBytes() {
  Table& a = Area();
  const sw_dta::TLayer& l = a.t.layers[1];
  std::uint32_t n = 0;
  for (const sw_dta::TRowBlock& b : l.blocks) n += b.data ? b.used : 0;
  std::vector<std::uint8_t> buffer(n);
  std::uint32_t at = 0;
  for (const sw_dta::TRowBlock& b : l.blocks)
    if (b.data) {
      std::memcpy(buffer.data() + at, b.data, b.used);
      at += b.used;
    }
  qkbench::Keep(buffer.data());
}

QK_RATIO("delete_rows_vs_vector_erase", DeleteOurs, DeleteVector);
QK_RATIO("undo_record_vs_memcpy", RecordOurs, CopyBytes);

}  // namespace dv_grid_structure_bench
