// What the plug-in's tests share: the framework started with the run
// directory that holds grid_io.so and the graph DataView, a home folder of
// their own, table views that open and save through the real plug-in, and
// the table tests' folders, files, goldens (tests/data/golden here;
// QK_UPDATE_GOLDEN=1 writes them anew) and little-endian writer.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dv_grid/tableview.h"
#include "grid_test.h"
#include "grid_io/grid_io.h"
#include "views/vcore.h"
#include "views/vdata.h"
#include "views/view.h"

namespace gridio_test {

using TBytes = std::vector<std::uint8_t>;

using gridtest::ExpectGolden;
using gridtest::ReadBytes;
using gridtest::WriteBytes;

inline void WriteText(const std::string& path, const std::string& text) {
  WriteBytes(path, TBytes(text.begin(), text.end()));
}

inline std::string Text(const TBytes& b) { return std::string(b.begin(), b.end()); }

// The framework over the run directory (once a process).
inline bool StartFramework() {
  static const bool ok = [] {
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("qk_grid_io_home_" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    setenv("QK_HOME", home.c_str(), 1);
    unsetenv("QK_DIALOG_ANSWERS");
    vcore::SetRunPath(std::string(QK_RUN_DIR) + "/");
    const bool started = view::Init_();
    grid_io::Init_();
    return started;
  }();
  return ok;
}

using gridtest::TFolder;

// A table view of the whole sheet, off screen unless told (the code-page
// dialog is asked only of a view on screen).
struct TView : dv_grid::CTableView {
  explicit TView(bool onScreen = false) {
    Init(8192, 256, vdata::TRect{0, 0, 400, 200});
    if (!onScreen) view::CView::State &= ~view::sfVisible;
  }
  ~TView() override { Done(); }
  bool OpenFile(const std::string& name, std::string* error = nullptr) {
    char err[256] = {};
    const bool ok = Open(std::uint32_t(name.size()) - 1, name.c_str(), 255, err);
    if (error) *error = err;
    return ok;
  }
  bool SaveFile(const std::string& name, std::string* error = nullptr) {
    char err[256] = {};
    const bool ok = Save(std::uint32_t(name.size()) - 1, name.c_str(), 255, err);
    if (error) *error = err;
    return ok;
  }
  // The cell of the layer, or type 0 when there is none.
  const gr_dta::TItem& At(std::int32_t row, std::int32_t col, std::int32_t layer = 1) {
    if (!PDTA->ReadLayerElem(layer, row, col)) gr_dta::ClearItem(PDTA->item);
    return PDTA->item;
  }
  std::uint32_t Type(std::int32_t row, std::int32_t col, std::int32_t layer = 1) { return At(row, col, layer).type; }
  double Number(std::int32_t row, std::int32_t col, std::int32_t layer = 1) {
    return gr_dta::ItemReal(At(row, col, layer));
  }
  std::string TextAt(std::int32_t row, std::int32_t col, std::int32_t layer = 1) {
    const gr_dta::TItem& i = At(row, col, layer);
    return gr_dta::IsString(i.type) ? gr_dta::ItemText(i) : std::string();
  }
  // The text of the formula of a cell ("" for none).
  std::string FormulaAt(std::int32_t row, std::int32_t col, std::int32_t layer = 1) {
    for (vlist::CListElem* l = Expression.exprList.first; l; l = l->next) {
      auto* e = static_cast<sw_expr::CExprListElem2*>(l);
      if (e->layer == layer && e->row == row && e->col == col) return e->formula;
    }
    return "";
  }
  void PutNumber(std::int32_t row, std::int32_t col, double v, std::uint32_t format = gr_dta::kNoFormat,
                 std::int32_t layer = 1) {
    PDTA->SeekLayerElem(layer, row, col);
    PDTA->GetElem();
    PDTA->item.type = gr_dta::ctNumber;
    gr_dta::SetItemReal(PDTA->item, v);
    if (format != gr_dta::kNoFormat) {
      PDTA->item.numberFormat = std::uint16_t(format);
      PDTA->item.privateParts |= gr_dta::ppNumberFormat;
    }
    PDTA->PutElem();
  }
  void PutText(std::int32_t row, std::int32_t col, const char* text, std::int32_t layer = 1) {
    PDTA->SeekLayerElem(layer, row, col);
    PDTA->GetElem();
    PDTA->item.type = gr_dta::ctText;
    gr_dta::SetItemText(PDTA->item, text);
    PDTA->PutElem();
  }
  void PutLogical(std::int32_t row, std::int32_t col, bool v, std::int32_t layer = 1) {
    PDTA->SeekLayerElem(layer, row, col);
    PDTA->GetElem();
    PDTA->item.type = gr_dta::ctLogical;
    PDTA->item.value[0] = v ? 1 : 0;
    PDTA->PutElem();
  }
  // A formula whose evaluation fails, entered as the editor enters it: its
  // cell shows the error.
  void PutFailingFormula(std::int32_t row, std::int32_t col, const std::string& text, std::int32_t layer = 1) {
    char msg[256] = {};
    Expression.table = PDTA;
    Expression.logicalValues = &LogicalValue;
    Expression.AddExprList(layer, row, col, std::uint32_t(text.size()) - 1, text.c_str(), 255, msg);
    Expression.EvaluateAll();
    const sw_expr::CExprListElem2* e = Expression.ElemOfRef(At(row, col, layer).exprRef);
    ASSERT_TRUE(e != nullptr && e->error != 0) << text;
  }
  // An error element of an array formula, with its error code.
  void PutArrayError(std::int32_t row, std::int32_t col, std::uint32_t code, std::int32_t layer = 1) {
    PDTA->SeekLayerElem(layer, row, col);
    PDTA->GetElem();
    PDTA->item.type = gr_dta::ctArrayError;
    gr_dta::SetItemCode(PDTA->item, code);
    PDTA->PutElem();
  }
  // A formula entered as the editor enters it (compiled and computed).
  void PutFormula(std::int32_t row, std::int32_t col, const std::string& text, std::int32_t layer = 1) {
    char msg[256] = {};
    Expression.table = PDTA;
    Expression.logicalValues = &LogicalValue;
    Expression.AddExprList(layer, row, col, std::uint32_t(text.size()) - 1, text.c_str(), 255, msg);
    Expression.EvaluateAll();
    const gr_dta::TItem& item = At(row, col, layer);
    ASSERT_TRUE(gr_dta::IsExpression(item.type)) << text;
    const sw_expr::CExprListElem2* e = Expression.ElemOfRef(item.exprRef);
    ASSERT_TRUE(e != nullptr && e->tree != nullptr && e->error == 0) << text;
  }
};

// The table tests' little-endian writer, with the fields the foreign
// formats add.
struct TWriter : gridtest::TWriter {
  TWriter() = default;
  explicit TWriter(TBytes bytes) { b = std::move(bytes); }
  void U8(std::uint32_t v) { b.push_back(std::uint8_t(v)); }
  void F64(double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    U32(std::uint32_t(u));
    U32(std::uint32_t(u >> 32));
  }
  void Str(const std::string& s) { Text(s); }
  void Zeros(std::size_t n) { b.insert(b.end(), n, 0); }
  void PutU32(std::size_t at, std::uint32_t v) { Patch(std::uint32_t(at), v); }
};

// The lines of a delimited file (CR LF ends) split at the separator, by
// the layout alone (no field here holds a quote).
inline std::vector<std::vector<std::string>> Fields(const TBytes& bytes, char separator) {
  std::vector<std::vector<std::string>> lines;
  const std::string text(bytes.begin(), bytes.end());
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::vector<std::string> fields(1);
    for (std::size_t i = at; i < end; ++i) {
      if (text[i] == separator) fields.emplace_back();
      else fields.back() += text[i];
    }
    lines.push_back(fields);
    at = end + 2;
  }
  return lines;
}

inline std::uint32_t U16At(const TBytes& b, std::size_t at) { return b[at] | (std::uint32_t(b[at + 1]) << 8); }
inline std::uint32_t U32At(const TBytes& b, std::size_t at) { return U16At(b, at) | (U16At(b, at + 2) << 16); }

}  // namespace gridio_test
