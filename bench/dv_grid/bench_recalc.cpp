// The table view's recalculation against Lua 5.4: 1,000 rows of a value
// in column A and ten formulas, two chains down the rows (=B1+A2 ...) and
// eight sums over a row's first three cells with the cell to their left
// (=SUM(A2:C2)+D2*0.5 ...), 10,000 formulas in all, 200 of them shown in
// the view's window; after A1 changes the view recalculates them in its
// engine's order, writes each into the cell table and repaints the changed
// shown cells, against Lua running the same formulas over a table in the
// same order. The goal of the ratio is 0.5: the view stores every result
// into its cell table and repaints the shown cells that changed, which the
// reference does not.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "dv_grid/tableview.h"
#include "ratio.h"
#include "shown_table.h"
#include "views/vdata.h"
#include "views/view.h"
#include "views/vwin.h"

namespace dv_grid_recalc_bench {

constexpr std::int32_t kRows = 1000;
constexpr std::int32_t kFormulaCols = 10;
// Eleven columns of 56 pixels and twenty rows of 17 show 200 formulas.
constexpr std::int32_t kWidth = 11 * 56, kHeight = 20 * 17;

std::string Col(std::int32_t c) { return std::string(1, char('A' + c)); }

// The formula of column c (1 to 10) in row r (0-based).
std::string FormulaOf(std::int32_t r, std::int32_t c) {
  const std::string row = std::to_string(r + 1), above = std::to_string(r);
  if (c <= 2) return r == 0 ? "=" + Col(c - 1) + row : "=" + Col(c) + above + "+" + Col(c - 1) + row;
  return "=SUM(A" + row + ":C" + row + ")+" + Col(c - 1) + row + "*0.5";
}

struct TSheet {
  view::CBackground background;
  dv_grid::CTableView* view = nullptr;
  vwin::CWindow* window = nullptr;
  lua_State* L = luaL_newstate();
  double value = 1;

  TSheet() {
    const dv_grid_bench::TShownTable shown = dv_grid_bench::ShowTable(background, kWidth, kHeight);
    view = shown.view;
    window = shown.window;
    view->AutoCalc = 0;
    sw_dta::CDataTable& t = *view->PDTA;
    char msg[81];
    for (std::int32_t r = 0; r < kRows; ++r) {
      t.ReadLayerElem(1, r, 0);
      t.item.type = gr_dta::ctNumber;
      gr_dta::SetItemReal(t.item, r * 0.5);
      t.PutElem();
      for (std::int32_t c = 1; c <= kFormulaCols; ++c)
        view->Expression.AddExpressionElem(1, r, c, 255, FormulaOf(r, c).c_str(), 80, msg, 0);
    }
    view->Expression.SortExprList();
    view->Recalculate(false);
    view->InvalidateView();
    luaL_openlibs(L);
    // The same formulas over a table of rows of eleven cells.
    luaL_dostring(L,
                  "t = {} for r = 0, 999 do t[r * 11 + 1] = r * 0.5 end "
                  "function recalc() for r = 0, 999 do local b = r * 11 "
                  "if r == 0 then t[2] = t[1] t[3] = t[2] "
                  "else t[b + 2] = t[b - 9] + t[b + 1] t[b + 3] = t[b - 8] + t[b + 2] end "
                  "for c = 4, 11 do t[b + c] = (t[b + 1] + t[b + 2] + t[b + 3]) + t[b + c - 1] * 0.5 end end end");
  }
  // A1 changes and everything is recalculated.
  void Ours() {
    value = -value;
    sw_dta::CDataTable& t = *view->PDTA;
    t.ReadLayerElem(1, 0, 0);
    gr_dta::SetItemReal(t.item, value);
    t.PutElem();
    view->Recalculate(true);
  }
  void Theirs() {
    value = -value;
    lua_getglobal(L, "t");
    lua_pushnumber(L, value);
    lua_rawseti(L, -2, 1);
    lua_pop(L, 1);
    lua_getglobal(L, "recalc");
    lua_pcall(L, 0, 0, 0);
  }
};

TSheet& Sheet() {
  static TSheet* s = new TSheet;
  return *s;
}

QK_RATIO("recalc_with_repaint_vs_lua", [] { Sheet().Ours(); }, [] { Sheet().Theirs(); });

void BM_RecalcWithRepaint(benchmark::State& state) {
  for (auto _ : state) Sheet().Ours();
}
BENCHMARK(BM_RecalcWithRepaint)->Unit(benchmark::kMillisecond);

}  // namespace dv_grid_recalc_bench
