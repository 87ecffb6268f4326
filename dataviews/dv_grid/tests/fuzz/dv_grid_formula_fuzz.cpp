// Fuzz target: formula texts. The input is parsed in formula mode against a
// small storage (three layers, every item type) with a few declared names;
// a tree that parses is regenerated, parsed again and regenerated again,
// and the two texts must be equal. Each input is also entered as a normal
// and as an array formula, the set is sorted and evaluated, and clearing
// the engine gives every block of its pool back.
#include <cstdint>
#include <cstring>
#include <string>

#include "dv_grid/datatable.h"
#include "dv_grid/expr_engine.h"
#include "qk_fuzz.h"

namespace {

struct TWorld {
  sw_dta::CLayerList layers;
  sw_dta::CDataTable table;
  sw_expr::CTableExprEngine engine;
  TWorld() {
    layers.AppendLayer(0, "");
    layers.AppendLayer(0, "");
    layers.SetName(3, 5, "Costs");
    table.Init(nullptr, 8192, 256);
    table.layerList = &layers;
    engine.Init(&table, &layers, nullptr, nullptr);
  }
  void Put(std::int32_t layer, std::int32_t row, std::int32_t col, std::uint8_t type, double v, const char* text) {
    table.ReadLayerElem(layer, row, col);
    table.item.type = type;
    if (gr_dta::IsString(type)) gr_dta::SetItemText(table.item, text);
    else if (type == gr_dta::ctArrayError) gr_dta::SetItemCode(table.item, 6);
    else if (gr_dta::IsLogical(type)) table.item.value[0] = v != 0;
    else gr_dta::SetItemReal(table.item, v);
    table.PutElem();
  }
  void Fill() {
    for (std::int32_t layer = 1; layer <= 3; ++layer) {
      Put(layer, 0, 0, gr_dta::ctNumber, 2.5, "");
      Put(layer, 0, 1, gr_dta::ctText, 0, "'123");
      Put(layer, 0, 2, gr_dta::ctLogical, 1, "");
      Put(layer, 1, 0, gr_dta::ctFormulaNumber, 0, "");
      Put(layer, 1, 1, gr_dta::ctFormulaText, 0, "x");
      Put(layer, 1, 2, gr_dta::ctArrayError, 0, "");
      Put(layer, 2, 0, gr_dta::ctArrayNumber, 4, "");
      Put(layer, 2, 1, gr_dta::ctFormat, 0, "");
    }
    char msg[81];
    sw_expr::TValue v;
    sw_expr::SetValueLongReal(v, 3);
    engine.AddConst(80, msg, 0, "C", v);
    engine.AddVar(80, msg, 0, "V", v, 0);
    engine.AddArray(80, msg, 0, "A", sw_expr::vtReal, 1, 5, v, 0);
    sw_expr::SetValueBoolean(v, 1);
    engine.AddArray(80, msg, 1, "AB", sw_expr::vtBoolean, 0, 3, v, 0);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TWorld* w = [] {
    auto* x = new TWorld;
    x->Fill();
    return x;
  }();
  std::string text(reinterpret_cast<const char*>(data), size < 255 ? size : 255);
  text = text.substr(0, strnlen(text.c_str(), text.size()));
  sw_expr::CTableExprEngine& e = w->engine;
  char msg[256];
  sw_expr::TExprTreeRecord* t = e.ParseFormula(text.c_str(), 1, 255, msg);
  QK_FUZZ_CHECK(t || std::strlen(msg) > 0);
  if (t) {
    const std::string first = e.GetExprString(1, 0, 0, t).s;
    e.DisposeExpression(t);
    // A regenerated text cut at 255 characters is not the tree's any more.
    if (first.size() < 255) {
      t = e.ParseFormula(first.c_str(), 1, 255, msg);
      QK_FUZZ_CHECK(t != nullptr);
      QK_FUZZ_CHECK(first == e.GetExprString(1, 0, 0, t).s);
      e.DisposeExpression(t);
    }
  }
  const std::string array = "==" + text;
  e.AddExpressionElem(1, 5, 5, 255, text.c_str(), 255, msg, 0);
  e.AddExpressionElem(1, 6, 6, 255, array.c_str(), 255, msg, 0);
  e.SortExprList();
  e.EvaluateAll();
  e.Clear();
  QK_FUZZ_CHECK(e.PoolBlocks() == 0);
  w->table.Clear();
  w->Fill();
  return 0;
}
