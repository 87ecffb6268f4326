// What the format readers and writers of grid_io share: the code-page
// question, the message buffer, whole files read into memory (bounded by
// their size), a little-endian byte image for the writers, and the cells
// of the view's current layer written and read through its cell store.
//
// Threads: the view's. Errors: as each function says; nothing here shows
// a message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dv_grid/tableview.h"
#include "grid_io/grid_io.h"

namespace grid_io {

using TBytes = std::vector<std::uint8_t>;

// The table's format codes that the foreign formats know: a date (category
// 3, entry 2) and a time (category 4, entry 0); format codes from 768 on
// are dates, from 1024 on times.
inline constexpr std::uint16_t kDateFormat = 770;
inline constexpr std::uint16_t kTimeFormat = 1024;
inline constexpr std::uint32_t kFirstDateFormat = 768;
inline constexpr std::uint32_t kFirstTimeFormat = 1024;
inline constexpr std::int32_t kLastRow = 8191;
inline constexpr std::int32_t kLastCol = 255;
inline constexpr std::uint32_t kTextMax = 255;
// Times are seconds of the day in the table, fractions of a day abroad.
inline constexpr double kSecondsPerDay = 86400.0;

// The code-page dialog "Konverze kódu". It is shown only when the view is
// on screen and not the one of a table instrument; otherwise the code is 0.
// Headless, the answer is the next line of the dialog script: a code (0 to
// 5), a button's text, or "cancel"; without one, no conversion. FALSE when
// cancelled or the window was closed (code 0 then): the caller reads or
// writes nothing and answers kCancelled.
bool AskCodePage(dv_grid::CTableView& view, bool exporting, std::uint32_t& code);

void SetMessage(std::uint32_t high, char* msg, const char* text);
// The messages of kIncomplete: the count of rows of a delimited file left
// out past the table's last row; the count of numbers written as "*" for
// want of room in their dBase field.
std::string RowsLeftOutText(std::uint32_t rows);
std::string NumbersTooWideText(std::uint32_t numbers);
std::string FileName(std::uint32_t high, const char* name);

// The whole file; FALSE when it cannot be opened or read.
bool ReadWholeFile(const std::string& name, TBytes& out);
// Writes the bytes to a new file; FALSE when it cannot be created or a
// write fails.
bool WriteWholeFile(const std::string& name, const TBytes& bytes);

// Little-endian appends to a byte image.
struct TImage {
  TBytes b;
  void U8(std::uint32_t v) { b.push_back(std::uint8_t(v)); }
  void U16(std::uint32_t v) {
    U8(v);
    U8(v >> 8);
  }
  void U32(std::uint32_t v) {
    U16(v);
    U16(v >> 16);
  }
  void F64(double v);
  void Bytes(const void* p, std::size_t n);
  void Zeros(std::size_t n) { b.insert(b.end(), n, 0); }
  void PutU16(std::size_t at, std::uint32_t v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
  }
  void PutU32(std::size_t at, std::uint32_t v) {
    PutU16(at, v);
    PutU16(at + 2, v >> 16);
  }
  std::size_t Size() const { return b.size(); }
};

// Little-endian reads from bytes, checked against their end.
struct TCursor {
  const std::uint8_t* p = nullptr;
  std::size_t size = 0;
  std::size_t pos = 0;
  bool ok = true;
  TCursor(const std::uint8_t* data, std::size_t n) : p(data), size(n) {}
  bool Has(std::size_t n) const { return ok && pos <= size && size - pos >= n; }
  std::uint32_t U8();
  std::uint32_t U16();
  std::uint32_t U32();
  double F64();
  bool Skip(std::size_t n);
  // Up to a NUL (dropped) or the end, at most max characters kept.
  std::string ZText(std::size_t max);
};

double ReadF64(const std::uint8_t* p);

// A cell's style and the format parts it holds of its own (privateParts
// bits, their values in their places of format), for a format that keeps
// them.
struct TCellLook {
  std::uint16_t style = 0;
  std::uint8_t parts = 0;
  gr_dta::TItem format{};
};

// Cells of the view's current layer.
struct TCells {
  explicit TCells(dv_grid::CTableView& v) : view(v), table(*v.PDTA), layer(v.ActualLayer) {}
  dv_grid::CTableView& view;
  sw_dta::CDataTable& table;
  std::int32_t layer;
  // Taken by every cell written while set (null: the table's standard
  // style and no parts of the cell's own).
  const TCellLook* look = nullptr;
  // format: a format code set on the cell, or gr_dta::kNoFormat.
  void Number(std::int32_t row, std::int32_t col, double value, std::uint32_t format = gr_dta::kNoFormat,
              std::uint8_t type = gr_dta::ctNumber);
  void Text(std::int32_t row, std::int32_t col, const char* text);
  void Logical(std::int32_t row, std::int32_t col, bool value);
  // The look given to a cell that is there already (a formula's
  // placeholder); nothing where there is none.
  void Restyle(std::int32_t row, std::int32_t col);
  // A formula the view compiles and computes after the import (text with
  // its "="); its cell holds a formula placeholder until then.
  void Formula(std::int32_t row, std::int32_t col, const std::string& text, std::int32_t formulaLayer = 1);
  // The cell into table.item; FALSE for none.
  bool Read(std::int32_t row, std::int32_t col) { return table.ReadLayerElem(layer, row, col); }
  // Calls visit(col, item) for each stored cell of the row, left to right,
  // walking the row once (columns past 255 are left out); visit must not
  // change the table.
  template <class F>
  void EachCell(std::int32_t row, F visit) {
    if (!table.SeekLayer(layer) || !table.SeekRow(row) || table.EmptyRow() || !table.SeekFirstCol()) return;
    do {
      const std::int32_t col = table.GetActualCol();
      if (col > kLastCol) break;
      if (table.GetElem()) visit(col, table.item);
    } while (table.SkipCol());
  }
  // The last row of the layer, -1 when empty.
  std::int32_t LastRow();
  // The last column of an existing, non-empty row; -1 for none.
  std::int32_t LastCol(std::int32_t row);

 private:
  // The cell into table.item, with the look when one is set.
  void Place(std::int32_t cellLayer, std::int32_t row, std::int32_t col);
};

// The text of the item by its kind: numbers in their format, texts, the
// table's logical words, an error cell's error text; empty for the rest.
std::string CellText(dv_grid::CTableView& view, const gr_dta::TItem& item);
// The cell's format code (kNoFormat for none).
std::uint32_t FormatOf(const gr_dta::TItem& item);

// The busy cursor while it lives.
struct TBusy {
  TBusy();
  ~TBusy();
};

// The progress bar of the view while it lives.
struct TProgress {
  TProgress(dv_grid::CTableView& v, std::uint32_t total) : view(v) { view.InitBarView(total); }
  ~TProgress() { view.DoneBarView(); }
  void Set(std::uint32_t position) { view.SetBarView(position); }
  dv_grid::CTableView& view;
};

}  // namespace grid_io
