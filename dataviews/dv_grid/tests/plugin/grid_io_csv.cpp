// A format plug-in for the tests, built as grid_io.so in a folder of its
// own: it lists one format, ".CSV", after the table's native one, for
// opening and for saving, as the import/export plug-in's format walk does,
// and reads and writes the first layer's numbers and texts as lines of
// cells separated by ";" through the view it is given.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <fstream>
#include <sstream>
#include <string>

#include "dv_grid/tableview.h"

namespace {

constexpr char kNativeId[] = ".TBW";
constexpr char kCsvId[] = ".CSV";
constexpr char kCsvDescription[] = "Text CSV";

void Copy(const char* text, std::uint32_t high, char* out) {
  std::size_t n = std::strlen(text);
  if (n > high) n = high;
  std::memcpy(out, text, n);
  out[n] = '\0';
}

// The native format is followed by ".CSV", which ends the walk.
void Next(std::uint32_t idHigh, char* id, std::uint32_t descHigh, char* desc) {
  if (id == nullptr || desc == nullptr || idHigh < 3) return;
  if (std::memcmp(id, kNativeId, 4) == 0) {
    Copy(kCsvId, idHigh, id);
    Copy(kCsvDescription, descHigh, desc);
  } else {
    std::memset(id, 0, 4);
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void GetOpenId(std::uint32_t idHigh, char* id,
                                                                 std::uint32_t descHigh, char* desc) {
  Next(idHigh, id, descHigh, desc);
}

extern "C" __attribute__((visibility("default"))) void GetSaveId(std::uint32_t idHigh, char* id,
                                                                 std::uint32_t descHigh, char* desc) {
  Next(idHigh, id, descHigh, desc);
}

namespace {

constexpr std::uint32_t kDone = 0;
constexpr std::uint32_t kFailed = 2;

void Error(std::uint32_t high, char* err, const char* text) {
  if (err) Copy(text, high, err);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) std::uint32_t Save(std::uint32_t nameHigh, const char* name,
                                                                     dv_grid::CTableView* view,
                                                                     std::uint32_t errHigh, char* err) {
  std::ofstream out(std::string(name, strnlen(name, nameHigh + 1)), std::ios::binary | std::ios::trunc);
  if (!out || !view || !view->PDTA) {
    Error(errHigh, err, "CSV: cannot write");
    return kFailed;
  }
  sw_dta::CDataTable& t = *view->PDTA;
  t.SeekLayer(1);
  const std::int32_t lastRow = t.GetLastRow();
  for (std::int32_t r = 0; r <= lastRow; ++r) {
    const std::int32_t lastCol = t.SeekRow(r) && !t.EmptyRow() ? t.GetLastCol() : -1;
    for (std::int32_t c = 0; c <= lastCol; ++c) {
      if (c) out << ';';
      if (!t.ReadLayerElem(1, r, c)) continue;
      if (t.item.type == gr_dta::ctNumber) out << gr_dta::ItemReal(t.item);
      else if (t.item.type == gr_dta::ctText) out << gr_dta::ItemText(t.item);
      t.SeekLayer(1);
    }
    out << "\r\n";
  }
  return out.good() ? kDone : kFailed;
}

extern "C" __attribute__((visibility("default"))) std::uint32_t Open(std::uint32_t nameHigh, const char* name,
                                                                     dv_grid::CTableView* view,
                                                                     std::uint32_t errHigh, char* err) {
  // Only its own format: another file fails without a text of its own.
  const std::string file(name, strnlen(name, nameHigh + 1));
  if (file.size() < 4 || strcasecmp(file.c_str() + file.size() - 4, ".csv") != 0) return kFailed;
  std::ifstream in(file, std::ios::binary);
  if (!in || !view || !view->PDTA) {
    Error(errHigh, err, "CSV: cannot read");
    return kFailed;
  }
  sw_dta::CDataTable& t = *view->PDTA;
  std::string line;
  for (std::int32_t r = 0; r < dv_grid::kMaxRows && std::getline(in, line); ++r) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::stringstream cells(line);
    std::string cell;
    for (std::int32_t c = 0; c < dv_grid::kMaxCols && std::getline(cells, cell, ';'); ++c) {
      if (cell.empty()) continue;
      t.ReadLayerElem(1, r, c);
      char* end = nullptr;
      const double v = std::strtod(cell.c_str(), &end);
      if (end && *end == '\0') {
        t.item.type = gr_dta::ctNumber;
        gr_dta::SetItemReal(t.item, v);
      } else {
        t.item.type = gr_dta::ctText;
        gr_dta::SetItemText(t.item, cell.c_str());
      }
      t.PutElem();
    }
  }
  return kDone;
}
