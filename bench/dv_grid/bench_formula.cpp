// The formula engine against Lua 5.4 on the same expressions: 20,000
// formulas of arithmetic, comparisons, function calls and cell references
// parsed (and type-checked, every name resolved) against luaL_loadbuffer of
// the same expressions with variables for cells; 10,000 trees over named
// constants and variables evaluated against the same chunks compiled once;
// a recalculation of 20,000 formula cells that read cells against a Lua
// loop updating a table of the same values; SUM, AVG and MAX over an area
// of 100,000 numbers among as many texts against a loop over the same
// cells in a std::map; and 100,000 evaluations of text functions against
// Lua's string library on the same texts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <cstring>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "dv_grid/datatable.h"
#include "dv_grid/expr_engine.h"
#include "dv_grid/layers.h"
#include "ratio.h"

namespace dv_grid_formula_bench {

using namespace sw_expr;

// One expression in both languages.
struct TExpr {
  std::string ours;
  std::string lua;
};

// Operands: cells (or, for the evaluation, named values) and numbers.
class CGenerator {
 public:
  explicit CGenerator(bool cells) : cells_(cells) {}
  // Every expression starts as a Sum of depth 2, and about one in three is compared with a second
  // Sum of depth 1. Comparisons occur only at this outermost level, so an expression is either
  // arithmetic or one comparison of two arithmetic sides.
  TExpr Make() {
    TExpr e = Sum(2);
    if (rng_() % 3 == 0) {
      // The two arrays are matched by index: k picks the same comparison in both spellings, so
      // their order must agree.
      static const char* ours[] = {" = ", " # ", " < ", " > ", " <= ", " >= "};
      static const char* lua[] = {" == ", " ~= ", " < ", " > ", " <= ", " >= "};
      const int k = int(rng_() % 6);
      const TExpr r = Sum(1);
      e = {e.ours + ours[k] + r.ours, e.lua + lua[k] + r.lua};
    }
    return e;
  }

 private:
  // Draws k from 0 to 7. With depth left, 0 is a bracketed sum, 1 a function call, 2 a MAX2 of two
  // operands, 3 and 4 a number, 5 to 7 a cell or a name. At depth 0 the first three also become
  // numbers, making five cases in eight. Each nested call gets depth - 1, which ends the
  // recursion.
  TExpr Operand(int depth) {
    const std::uint32_t k = rng_() % 8;
    if (depth > 0 && k == 0) {
      const TExpr a = Sum(depth - 1);
      return {"(" + a.ours + ")", "(" + a.lua + ")"};
    }
    if (depth > 0 && k == 1) {
      static const char* f[] = {"SIN", "ABS", "SQRT", "EXP"};
      const char* name = f[rng_() % 4];
      const TExpr a = Sum(depth - 1);
      return {std::string(name) + "(" + a.ours + ")", std::string(name) + "(" + a.lua + ")"};
    }
    if (depth > 0 && k == 2) {
      const TExpr a = Operand(depth - 1), b = Operand(depth - 1);
      return {"MAX2(" + a.ours + ", " + b.ours + ")", "MAX2(" + a.lua + ", " + b.lua + ")"};
    }
    if (k <= 4) {
      const std::string n = std::to_string(rng_() % 1000) + "." + std::to_string(rng_() % 10);
      return {n, n};
    }
    if (cells_) {
      // Cells run from A1 to Z500. To Lua such a word is the name of a global variable, which is
      // enough for loading a chunk without running it.
      const std::string c = std::string(1, char('A' + rng_() % 26)) + std::to_string(1 + rng_() % 500);
      return {c, c};
    }
    // These names must be the ones TEngine adds and NewLua assigns.
    static const char* names[] = {"KA", "KB", "KC", "VA", "VB", "VC"};
    const char* n = names[rng_() % 6];
    return {n, n};
  }
  // Joins one to three operands without brackets, so the grouping of a + b * c is left to each
  // parser.
  TExpr Sum(int depth) {
    TExpr e = Operand(depth);
    const int n = int(rng_() % 3);
    for (int i = 0; i < n; ++i) {
      static const char* ops[] = {" + ", " - ", " * ", " / "};
      const char* op = ops[rng_() % 4];
      const TExpr r = Operand(depth);
      e = {e.ours + op + r.ours, e.lua + op + r.lua};
    }
    return e;
  }
  bool cells_;
  std::mt19937 rng_{20240};
};

// The engine is given the addresses of table and layers, so the object must not move once built.
struct TEngine {
  sw_dta::CLayerList layers;
  sw_dta::CDataTable table;
  CTableExprEngine engine;
  TEngine() {
    table.Init(nullptr, 8192, 256);
    table.layerList = &layers;
    engine.Init(&table, &layers, nullptr, nullptr);
    char msg[81];
    TValue v;
    // KA, KB and KC become 1.5, 2.5 and 3.5, and the variables below 0.25, 1.25 and 2.25. NewLua
    // writes the same numbers in its start text; change both together or the sides compute
    // different things.
    const char* names[] = {"KA", "KB", "KC"};
    for (int i = 0; i < 3; ++i) {
      SetValueLongReal(v, 1.5 + i);
      engine.AddConst(80, msg, 1, names[i], v);
    }
    const char* vars[] = {"VA", "VB", "VC"};
    for (int i = 0; i < 3; ++i) {
      SetValueLongReal(v, 0.25 + i);
      engine.AddVar(80, msg, 1, vars[i], v, 0);
    }
  }
  ~TEngine() {
    engine.Done();
    table.Done();
  }
};

// Each tree evaluated once; the sum of the numbers and booleans they give.
double EvaluateEach(TEngine& w, const std::vector<TExprTreeRecord*>& trees, const std::vector<std::uint32_t>& kinds) {
  char msg[81];
  double sum = 0;
  for (std::size_t i = 0; i < trees.size(); ++i) {
    TValue v;
    w.engine.EvaluateExpression(trees[i], kinds[i], &v, 80, msg);
    // Anything other than a real is read through v.byte, so the trees passed in must give numbers
    // or booleans, not texts.
    sum += v.type == vtReal ? v.real : v.byte;
  }
  return sum;
}

lua_State* NewLua() {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  luaL_dostring(L,
                "SIN = math.sin ABS = math.abs SQRT = math.sqrt EXP = math.exp MAX2 = math.max "
                "KA = 1.5 KB = 2.5 KC = 3.5 VA = 0.25 VB = 1.25 VC = 2.25");
  return L;
}

// --- Parsing -----------------------------------------------------------------------------------

const std::vector<TExpr>& ParseSet() {
  // Made once, on the first call, and read by both sides, so they parse the same expressions and
  // the generating falls into the warm-up.
  static const std::vector<TExpr> set = [] {
    CGenerator g(true);
    std::vector<TExpr> v;
    for (int i = 0; i < 20000; ++i) v.push_back(g.Make());
    return v;
  }();
  return set;
}

QK_RATIO(
    "formula_parse_vs_lua_load",
    [] {
      static TEngine* w = new TEngine;
      char msg[256];
      for (const TExpr& e : ParseSet()) {
        TExprTreeRecord* t = w->engine.ParseFormula(e.ours.c_str(), 1, 255, msg);
        qkbench::Keep(t);
        w->engine.DisposeExpression(t);
      }
      w->engine.values.Init();
    },
    [] {
      static lua_State* L = NewLua();
      for (const TExpr& e : ParseSet()) {
        // A bare expression is no Lua chunk; return makes it one.
        const std::string chunk = "return " + e.lua;
        luaL_loadbuffer(L, chunk.c_str(), chunk.size(), "f");
        // Loading leaves one value on the stack, the function or an error message; without the pop
        // the stack would grow by 20,000 a round.
        lua_pop(L, 1);
      }
    });

// --- Evaluation --------------------------------------------------------------------------------

struct TEvalSet {
  TEngine w;
  lua_State* L = NewLua();
  std::vector<TExprTreeRecord*> trees;
  std::vector<std::uint32_t> kinds;
  std::vector<int> chunks;
  TEvalSet() {
    // Named values instead of cells, because these expressions are run, and NewLua defines the
    // names but no cells.
    CGenerator g(false);
    char msg[256];
    for (int i = 0; i < 10000; ++i) {
      const TExpr e = g.Make();
      TExprTreeRecord* t = w.engine.ParseFormula(e.ours.c_str(), 1, 255, msg);
      // An expression counts only if both languages accept it. A refusal by either side leaves it
      // out of all three lists, so the two timed loops evaluate the same set.
      if (!t) continue;
      const std::string chunk = "return " + e.lua;
      if (luaL_loadbuffer(L, chunk.c_str(), chunk.size(), "f") != LUA_OK) {
        lua_pop(L, 1);
        w.engine.DisposeExpression(t);
        continue;
      }
      // luaL_ref takes the function off the stack and keeps it in the registry under an integer,
      // from which the timed loop fetches it without compiling again.
      chunks.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
      trees.push_back(t);
      kinds.push_back(w.engine.GetExpressionKind(t));
    }
  }
};

TEvalSet& EvalSet() {
  static TEvalSet* s = new TEvalSet;
  return *s;
}

QK_RATIO(
    "eval_tree_vs_lua",
    [] {
      TEvalSet& s = EvalSet();
      qkbench::Keep(EvaluateEach(s.w, s.trees, s.kinds));
    },
    [] {
      TEvalSet& s = EvalSet();
      double sum = 0;
      for (int ref : s.chunks) {
        lua_rawgeti(s.L, LUA_REGISTRYINDEX, ref);
        lua_pcall(s.L, 0, 1, 0);
        // lua_tonumber would give 0 for true, hence the separate boolean case.
        sum += lua_isboolean(s.L, -1) ? lua_toboolean(s.L, -1) : lua_tonumber(s.L, -1);
        lua_pop(s.L, 1);
      }
      qkbench::Keep(sum);
    });

// --- Recalculation -----------------------------------------------------------------------------

// 5,000 rows of a value in column A and four formulas, each reading the
// cell to its left: =A1*2+1, =B1*2+1 ...
constexpr int kRecalcRows = 5000;
constexpr int kRecalcCols = 4;

struct TRecalc {
  TEngine w;
  lua_State* L = NewLua();
  TRecalc() {
    char msg[81];
    for (int r = 0; r < kRecalcRows; ++r) {
      w.table.ReadLayerElem(1, r, 0);
      w.table.item.type = gr_dta::ctNumber;
      gr_dta::SetItemReal(w.table.item, r * 0.5);
      w.table.PutElem();
      for (int c = 1; c <= kRecalcCols; ++c) {
        // Row index 2 gets =A3*2+1, =B3*2+1, =C3*2+1 and =D3*2+1 in columns B to E. With 1 in A3
        // they come to 3, 7, 15 and 31.
        const std::string f = "=" + std::string(1, char('A' + c - 1)) + std::to_string(r + 1) + "*2+1";
        w.engine.AddExpressionElem(1, r, c, 255, f.c_str(), 80, msg, 0);
      }
    }
    w.engine.SortExprList();
    // The Lua table is flat, five elements a row: row index 2 occupies t[11] to t[15]. The inner
    // loop goes left to right because each element needs its left neighbour's new value. The
    // literals 4999 and 5 stand for kRecalcRows - 1 and kRecalcCols + 1 and must change with them.
    luaL_dostring(L,
                  "t = {} for r = 0, 4999 do t[r * 5 + 1] = r * 0.5 end "
                  "function recalc() for r = 0, 4999 do local b = r * 5 "
                  "for c = 2, 5 do t[b + c] = t[b + c - 1] * 2 + 1 end end end");
  }
};

TRecalc& Recalc() {
  static TRecalc* s = new TRecalc;
  return *s;
}

QK_RATIO(
    "recalc_all_vs_lua", [] { Recalc().w.engine.EvaluateAll(); },
    [] {
      lua_State* L = Recalc().L;
      lua_getglobal(L, "recalc");
      lua_pcall(L, 0, 0, 0);
    });

// --- Aggregates over an area -------------------------------------------------------------------

// 1,000 rows of 200 columns: numbers in the even columns, texts in the odd.
constexpr int kAreaRows = 1000;
// Column 200 is GR (7 * 26 + 18), so both constants must stay in step with the area A1:GR1000 in
// the formulas below.
constexpr int kAreaCols = 200;

struct TAreaSet {
  struct TCell {
    bool number;
    double value;
    std::string text;
  };
  TEngine w;
  std::vector<TExprTreeRecord*> trees;
  std::vector<std::uint32_t> kinds;
  std::map<std::pair<int, int>, TCell> cells;
  TAreaSet() {
    std::mt19937 rng(5150);
    for (int r = 0; r < kAreaRows; ++r)
      for (int c = 0; c < kAreaCols; ++c) {
        w.table.ReadLayerElem(1, r, c);
        if (c % 2 == 0) {
          // Eighths up to 12499.875 are exact in a double, so the map loop's total is exact
          // whatever the order.
          const double v = double(rng() % 100000) / 8;
          w.table.item.type = gr_dta::ctNumber;
          gr_dta::SetItemReal(w.table.item, v);
          cells[{r, c}] = {true, v, {}};
        } else {
          const std::string t = "t" + std::to_string(rng() % 1000);
          w.table.item.type = gr_dta::ctText;
          gr_dta::SetItemText(w.table.item, t.c_str());
          cells[{r, c}] = {false, 0, t};
        }
        w.table.PutElem();
      }
    char msg[256];
    for (const char* f : {"SUM(A1:GR1000)", "AVG(A1:GR1000)", "MAX(A1:GR1000)"}) {
      trees.push_back(w.engine.ParseFormula(f, 1, 255, msg));
      kinds.push_back(w.engine.GetExpressionKind(trees.back()));
    }
  }
};

TAreaSet& AreaSet() {
  static TAreaSet* s = new TAreaSet;
  return *s;
}

QK_RATIO(
    "sum_area_vs_map_loop",
    [] {
      TAreaSet& s = AreaSet();
      qkbench::Keep(EvaluateEach(s.w, s.trees, s.kinds));
    },
    [] {
      TAreaSet& s = AreaSet();
      // Three separate passes, one for each formula of the other side; the average sums again
      // instead of reusing total.
      double total = 0;
      double count = 0;
      double average = 0;
      for (const auto& cell : s.cells)
        if (cell.second.number) total += cell.second.value;
      for (const auto& cell : s.cells)
        if (cell.second.number) {
          average += cell.second.value;
          ++count;
        }
      double largest = -std::numeric_limits<double>::max();
      for (const auto& cell : s.cells)
        if (cell.second.number) largest = std::max(largest, cell.second.value);
      qkbench::Keep(total + (count ? average / count : 0) + largest);
    });

// --- Text functions ----------------------------------------------------------------------------

// 1,000 words of 8 to 24 letters in column A; five formulas a word,
// evaluated 20 times.
constexpr int kTextRows = 1000;
constexpr int kTextRounds = 20;

struct TTextSet {
  TEngine w;
  lua_State* L = NewLua();
  std::vector<TExprTreeRecord*> trees;
  std::vector<std::uint32_t> kinds;
  TTextSet() {
    std::mt19937 rng(777);
    char msg[256];
    lua_newtable(L);
    for (int r = 0; r < kTextRows; ++r) {
      std::string word;
      // 8 plus 0 to 16 gives 8 to 24 letters. With just six different letters, a to f, the pair ab
      // that the formulas search for turns up in a good share of the words.
      const int n = 8 + int(rng() % 17);
      for (int i = 0; i < n; ++i) word += char('a' + rng() % 6);
      w.table.ReadLayerElem(1, r, 0);
      w.table.item.type = gr_dta::ctText;
      gr_dta::SetItemText(w.table.item, word.c_str());
      w.table.PutElem();
      lua_pushstring(L, word.c_str());
      // The string is on top and the words table below it, hence -2. lua_rawseti pops the string,
      // which leaves the table on top for the next word and finally for lua_setglobal. Lua counts
      // from 1, so r + 1.
      lua_rawseti(L, -2, r + 1);
      const std::string a = "A" + std::to_string(r + 1);
      for (const std::string& f : {"SUBSTR(" + a + ", 2, 4)", "POS(" + a + ", 'ab')", "LPAD(" + a + ", '*', 30)",
                                   "CAPS(" + a + ")", "CONCAT(" + a + ", '-', " + a + ")"}) {
        trees.push_back(w.engine.ParseFormula(f.c_str(), 1, 255, msg));
        kinds.push_back(w.engine.GetExpressionKind(trees.back()));
      }
    }
    lua_setglobal(L, "words");
    // string.find returns nil when ab is missing, and "or 0" keeps the sum valid; its last
    // argument turns patterns off. Words have at most 24 letters, so at least 6 stars are added. A
    // word of 10 letters with ab at 3 adds 4 + 3 + 30 + 10 + 21 = 68.
    luaL_dostring(L,
                  "function texts() local n = 0 for i = 1, #words do local t = words[i] "
                  "n = n + #string.sub(t, 3, 6) "
                  "n = n + (string.find(t, 'ab', 1, true) or 0) "
                  "n = n + #(string.rep('*', 30 - #t) .. t) "
                  "n = n + #string.upper(t) "
                  "n = n + #(t .. '-' .. t) end return n end");
  }
};

TTextSet& TextSet() {
  static TTextSet* s = new TTextSet;
  return *s;
}

QK_RATIO(
    "text_functions_vs_lua",
    [] {
      TTextSet& s = TextSet();
      char msg[81];
      std::size_t n = 0;
      for (int round = 0; round < kTextRounds; ++round)
        for (std::size_t i = 0; i < s.trees.size(); ++i) {
          TValue v;
          s.w.engine.EvaluateExpression(s.trees[i], s.kinds[i], &v, 80, msg);
          // A text adds its length and a number its value, the measures texts() also uses.
          n += v.type == vtString && v.str ? std::strlen(v.str) : std::size_t(v.real);
          FreeValueString(v);
        }
      qkbench::Keep(n);
    },
    [] {
      lua_State* L = TextSet().L;
      double n = 0;
      for (int round = 0; round < kTextRounds; ++round) {
        // Fetched anew each round, because lua_pcall removes the function from the stack.
        lua_getglobal(L, "texts");
        lua_pcall(L, 0, 1, 0);
        n += lua_tonumber(L, -1);
        lua_pop(L, 1);
      }
      qkbench::Keep(n);
    });

}  // namespace dv_grid_formula_bench
