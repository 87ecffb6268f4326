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
#include "views/vdata.h"
#include "vi_gridbox/table_instrument.h"
#include "w32/codepage.h"

namespace vi_gridbox_test {

namespace fs = std::filesystem;
using vi_basic_test::CTestHost;
using vi_gridbox::CTableInstrument;

// The host with vi_gridbox, and the graph DataView the tables embed in the
// registry of DataViews that the run directory lists.
inline bool StartTableHost(CTestHost& host) {
  if (!vi_frame_test::StartInUtc(host, {"vi_gridbox.so"})) return false;
  std::error_code e;
  fs::create_symlink(fs::path(QK_RUN_DIR) / "dv_chart.so", host.RunDir / "dv_chart.so", e);
  vdata::Init_();
  return vdata::DataViewBase->Scan(host.RunDir.string()) > 0;
}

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

// An application whose sequencer runs the calls once (its second step
// writes "end"), with variables for the procedures' results: count, r, s,
// b, c, c2, c3 (longcard), b1 to b3 (shortcard), i1 to i4 (longint), n
// (string), and a table `sheet` on the panel `main`.
inline std::string ProcedureApplication(const std::string& calls) {
  return "var\n  count : real {init_value = 0};\n  r : real {init_value = 0};\n  s : string {init_value = ''};\n"
         "  b : boolean {init_value = false};\n  c : longcard {init_value = 0};\n"
         "  c2 : longcard {init_value = 0};\n  c3 : longcard {init_value = 0};\n"
         "  c4 : longcard {init_value = 0};\n  c5 : longcard {init_value = 0};\n"
         "  b1 : shortcard {init_value = 0};\n  b2 : shortcard {init_value = 0};\n  b3 : shortcard {init_value = 0};\n"
         "  i1 : longint {init_value = 0};\n  i2 : longint {init_value = 0};\n  i3 : longint {init_value = 0};\n"
         "  i4 : longint {init_value = 0};\n  n : string {init_value = ''};\nend_var;\n"
         "timer\n  sequencer steps;\n    timer = 0.05;\n    procedure OnActivate();\n    begin\n"
         "      count = count + 1;\n      if count = 1 then\n" +
         calls +
         "      end;\n      if count = 2 then core.DebugOutput('end') end\n    end_procedure;\n  end_sequencer;\n"
         "end_timer;\ninstrument\n  panel main; owner = background; position = 0, 0, 200, 100; end_panel;\n"
         "  table sheet; owner = main; position = 0, 0, 200, 100; end_table;\nend_instrument;\n";
}

// Runs the application of the calls and waits for its end; the table.
inline CTableInstrument* RunCalls(CTestHost& host, const std::string& name, const std::string& calls) {
  if (!vi_basic_test::RunText(host, name, ProcedureApplication(calls))) return nullptr;
  if (!WaitForEnd(host)) return nullptr;
  CTableInstrument* t = Table(host, "main", "sheet");
  return t != nullptr && t->TableView != nullptr ? t : nullptr;
}

// A cell's item (row and column from 0); an empty item for a cell not stored.
inline gr_dta::TItem CellItem(dv_grid::CTableView& v, std::int32_t layer, std::int32_t row, std::int32_t col) {
  sw_dta::CDataTable& t = *v.PDTA;
  t.SeekLayerElem(layer == 0 ? v.ActualLayer : layer, row, col);
  gr_dta::TItem item{};
  if (t.GetElem()) item = t.item;
  t.SeekLayer(v.ActualLayer);
  return item;
}

// A number stored into a cell through the data model (rows and columns
// from 0), as a user's entry would leave it.
inline bool PutNumber(dv_grid::CTableView& v, std::int32_t layer, std::int32_t row, std::int32_t col, double number) {
  sw_dta::CDataTable& t = *v.PDTA;
  t.SeekLayerElem(layer, row, col);
  t.GetElem();
  t.item.type = gr_dta::ctNumber;
  gr_dta::SetItemReal(t.item, number);
  const bool stored = t.PutElem();
  t.SeekLayer(v.ActualLayer);
  return stored;
}

// A procedure called by its id with numbers and texts; its boolean
// result (false when it gives none) and whether the call succeeded.
struct TCall {
  bool Succeeded = false;
  bool Result = false;
  std::string Error;
};
inline TCall Call(CTableInstrument& t, qk::DWORD id, std::vector<qk_def::TValue> arguments) {
  qk_def::TValue result{};
  char error[256] = "";
  TCall c;
  c.Succeeded = t.Invoke(id, arguments.data(), result, sizeof error - 1, error);
  c.Result = result.Type == qk_def::vtBoolean && result.Boolean != 0;
  c.Error = w32::Cp1250ToUtf8(error);
  qk_def::DoneValue(&result);
  for (qk_def::TValue& v : arguments) qk_def::DoneValue(&v);
  return c;
}
inline qk_def::TValue Number(qk::DWORD n) {
  qk_def::TValue v{};
  qk_def::SetValueCard32(&v, n);
  return v;
}
inline qk_def::TValue Text(const std::string& text) {
  qk_def::TValue v{};
  qk_def::SetValueString(&v, qk::DWORD(text.size()), text.c_str());
  return v;
}

}  // namespace vi_gridbox_test
