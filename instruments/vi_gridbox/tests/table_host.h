// What the table instrument's tests share: the test host of the basic
// instruments with vi_gridbox joined to its run directory, a fixture of
// tests/data (code page 1250) copied into a folder of its own and run
// there (so its files are written there), the cells of a table
// instrument read through the table engine, and text goldens.
//
// Threads: the GUI thread (the test's). Errors: false with the reason.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "frame_fixtures.h"
#include "qk_log/output_hook.h"
#include "frame_host.h"
#include "section_compiler.h"
#include "test_host.h"
#include "vi_gridbox/table_instrument.h"
#include "w32/codepage.h"

namespace vi_gridbox_test {

namespace fs = std::filesystem;
using vi_basic_test::CTestHost;
using vi_gridbox::CTableInstrument;

inline bool StartTableHost(CTestHost& host) { return vi_frame_test::StartInUtc(host, {"vi_gridbox.so"}); }

// The fixture copied byte for byte into the folder.
inline std::string CopyFixture(const std::string& name, const fs::path& folder) {
  const fs::path to = folder / name;
  fs::copy_file(vi_basic_test::FixturePath(name), to, fs::copy_options::overwrite_existing);
  return to.string();
}

// Pumps until the run has written the line "end" (or stopped).
inline bool WaitForEnd(CTestHost& host) {
  return vi_basic_test::PumpUntil([&] {
    for (const std::string& l : host.DebugLines)
      if (l == "end") return true;
    return host.StoppedAfterError();
  });
}

// The lines of the log's error list (UTF-8), collected beside the host's
// own hook from Collect() until the host stops.
class CErrorLines {
 public:
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  // Call after the host started.
  static void Collect() {
    Lines().clear();
    Previous() = qk_log::SetOutputHook(Hook);
  }
  static bool Has(const std::string& part) {
    for (const std::string& l : Lines())
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

 private:
  static qk_log::TOutputHook& Previous() {
    static qk_log::TOutputHook previous = nullptr;
    return previous;
  }
  static void Hook(char list, const char* text) {
    if (list == qk_log::kHookError) Lines().push_back(w32::Cp1250ToUtf8(text));
    if (Previous() != nullptr) Previous()(list, text);
  }
};

inline CTableInstrument* Table(CTestHost& host, const std::string& panel, const std::string& name) {
  qk_vinst::CInstrument* top = host.TopInstrument(panel);
  return top != nullptr ? static_cast<CTableInstrument*>(vi_basic_test::FindInstrument(top, name)) : nullptr;
}

// A cell's text for the goldens: "B2 number 52.5", "C3 text abc",
// "D1 logical 1", "A1 empty"; layer 0 is the shown one.
inline std::string CellText(dv_grid::CTableView& v, std::int32_t layer, std::int32_t row, std::int32_t col) {
  sw_dta::CDataTable& t = *v.PDTA;
  std::string name(1, char('A' + col));
  name += std::to_string(row + 1);
  t.SeekLayerElem(layer == 0 ? v.ActualLayer : layer, row, col);
  if (!t.GetElem()) return name + " empty";
  const gr_dta::TItem& item = t.item;
  char number[64] = "";
  if (gr_dta::IsNumeric(item.type)) {
    std::snprintf(number, sizeof number, "%g", gr_dta::ItemReal(item));
    return name + " number " + number;
  }
  if (gr_dta::IsString(item.type)) return name + " text " + w32::Cp1250ToUtf8(gr_dta::ItemText(item));
  if (gr_dta::IsLogical(item.type)) return name + " logical " + std::to_string(int(item.value[0]));
  return name + " empty";
}

// The cells of the rectangle (from 0), a line each, row by row.
inline std::vector<std::string> CellLines(dv_grid::CTableView& v, std::int32_t rows, std::int32_t cols,
                                          std::int32_t layer = 0) {
  std::vector<std::string> lines;
  for (std::int32_t r = 0; r < rows; ++r)
    for (std::int32_t c = 0; c < cols; ++c) lines.push_back(CellText(v, layer, r, c));
  return lines;
}

}  // namespace vi_gridbox_test
