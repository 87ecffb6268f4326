// What the formula engine's tests share: a real cell storage with three
// layers (the third named "Costs"), an engine over it with a few named
// values and an inner frame, a procedure compiler that knows Draw, cell
// writers, and a dump of trees.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dv_grid/areas.h"
#include "dv_grid/datatable.h"
#include "dv_grid/expr_engine.h"

namespace formulatest {

using namespace sw_expr;

// A compiler with one procedure, Draw, callable with (number, string, any)
// and giving a number: the sum of its first argument and the string's length;
// and one method of its host, Host, whose result type is settled by the
// context (Host__n__n gives a number).
class CTestCompiler : public sw_comp::CCompiler {
 public:
  bool ExistMethod(std::uint32_t, char*, std::uint32_t high, const char* name, std::int32_t& kind,
                   std::int32_t& index, std::uint32_t&) override {
    kind = index = -1;
    const std::string n(name, strnlen(name, high + 1));
    if (n == "Host") {
      kind = 1;
      index = 3;
      return true;
    }
    if (n != "Draw") return false;
    kind = 0;
    index = 7;
    return true;
  }
  bool RemapMethod(std::uint32_t, char*, std::uint32_t high, const char* sig, std::int32_t& kind,
                   std::int32_t& index, std::uint32_t& result) override {
    kind = index = -1;
    const std::string n(sig, strnlen(sig, high + 1));
    if (n == "Host__n" || n == "Host__n__n") {
      kind = 1;
      index = n == "Host__n" ? 3 : 4;
      result = n == "Host__n" ? vtAny : vtReal;
      return true;
    }
    if (n != "Draw__ns*") return false;
    kind = 0;
    index = 8;
    result = vtReal;
    return true;
  }
  bool GetNameOfId(std::int32_t id, std::uint32_t, char* name) override {
    std::strcpy(name, id == 8 ? "Draw__ns*" : id == 3 || id == 4 ? "Host" : "");
    return id == 8 || id == 3 || id == 4;
  }
  bool EvalAndCall(std::int32_t, std::int32_t index, TValueArray, TParameter* args, std::int32_t count,
                   TValue* result, std::uint32_t, std::uint32_t, char*) override {
    if (index != 8 || count != 3 || !engine) return false;
    const double x = engine->GetNumber(args[0].node);
    const TStr255 s = engine->GetString(args[1].node);
    SetValueLongReal(*result, x + double(std::strlen(s.s)));
    ++calls;
    return true;
  }
  CTableExprEngine* engine = nullptr;
  int calls = 0;
};

class FormulaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    layers.AppendLayer(0, "");
    layers.AppendLayer(0, "");
    layers.SetName(3, 5, "Costs");
    table.Init(nullptr, 8192, 256);
    table.layerList = &layers;
    compiler.engine = &engine;
    engine.Init(&table, &layers, &compiler, nullptr);
    char msg[81];
    TValue v;
    SetValueLongReal(v, 2);
    engine.AddConst(80, msg, 0, "K", v);
    SetValueLongReal(v, 0);
    engine.AddArray(80, msg, 2, "ARR", vtReal, 1, 5, v, 0);
    engine.PushStackFrame(&inner, false);
    SetValueLongReal(v, 7);
    engine.AddVar(80, msg, 0, "K", v, 0);
  }
  void TearDown() override {
    engine.PopStackFrame();
    inner.DeallocateData();
    engine.Done();
    table.Done();
  }

  // Cell writers on layer 1 unless given (rows and columns 0-based).
  void Number(std::int32_t row, std::int32_t col, double v, std::int32_t layer = 1) {
    table.ReadLayerElem(layer, row, col);
    table.item.type = gr_dta::ctNumber;
    gr_dta::SetItemReal(table.item, v);
    ASSERT_TRUE(table.PutElem());
  }
  void Text(std::int32_t row, std::int32_t col, const char* s, std::int32_t layer = 1) {
    table.ReadLayerElem(layer, row, col);
    table.item.type = gr_dta::ctText;
    gr_dta::SetItemText(table.item, s);
    ASSERT_TRUE(table.PutElem());
  }
  void Logical(std::int32_t row, std::int32_t col, bool v, std::int32_t layer = 1) {
    table.ReadLayerElem(layer, row, col);
    table.item.type = gr_dta::ctLogical;
    table.item.value[0] = v;
    ASSERT_TRUE(table.PutElem());
  }
  void ErrorCell(std::int32_t row, std::int32_t col, std::uint32_t code) {
    table.ReadLayerElem(1, row, col);
    table.item.type = gr_dta::ctArrayError;
    gr_dta::SetItemCode(table.item, code);
    ASSERT_TRUE(table.PutElem());
  }

  // Parses on layer 1; the dump, or "! " and the message.
  std::string Parse(const std::string& formula) {
    char msg[256] = {};
    TExprTreeRecord* t = engine.ParseFormula(formula.c_str(), 1, 255, msg);
    if (!t) return std::string("! ") + msg;
    const std::string d = Dump(t);
    engine.DisposeExpression(t);
    return d;
  }

  std::string Dump(const TExprTreeRecord* n) {
    if (!n) return "_";
    auto list = [&](TExprTreeRecord* const* a, const TParameter* p, std::int32_t count) {
      std::string s = "(";
      for (std::int32_t i = 0; i < count; ++i) s += (i ? " " : "") + Dump(a ? a[i] : p[i].node);
      return s + ")";
    };
    char name[128];
    switch (n->code) {
      case ncLiteral:
        if (n->value.type == vtBoolean) return n->value.byte ? "T" : "F";
        if (n->value.type == vtString) return std::string("'") + n->value.str + "'";
        {
          char b[64];
          std::snprintf(b, sizeof b, "%g", n->value.real);
          return b;
        }
      case ncConst: engine.GetNameOfHandle(n->atom, 127, name); return std::string("c:") + name;
      case ncVar: engine.GetNameOfHandle(n->atom, 127, name); return std::string("v:") + name;
      case ncMacro: engine.GetNameOfHandle(n->atom, 127, name); return std::string("m:") + name;
      case ncArrayElem:
        engine.GetNameOfHandle(n->atom, 127, name);
        return std::string("a:") + name + "[" + Dump(n->op[0]) + "]";
      case ncCell: {
        std::int32_t l, r, c;
        bool al, ar, ac;
        engine.values.GetValue(n->index, l, r, c, al, ar, ac);
        char cell[13];
        sw_dlg::GetItemName2(r + 1, c, ar, ac, cell);
        std::string s(cell);
        s.erase(0, s.find_first_not_of(' '));
        return "L" + std::to_string(l) + ":" + s;
      }
      case ncFunction: return "f" + std::to_string(n->index) + list(n->args, nullptr, n->count);
      case ncProcedure: return "p" + std::to_string(n->index) + list(nullptr, n->params, n->count);
      default: break;
    }
    std::string s = "(" + std::to_string(n->code);
    if (n->code >= ncEq && n->code <= ncLe) s += ":" + std::to_string(n->type);
    if (n->code == ncArea && n->separator) s += "..";
    for (const TExprTreeRecord* o : n->op)
      if (o) s += " " + Dump(o);
    return s + ")";
  }

  // A formula entered into a cell and its error code (GetError) and text.
  std::uint32_t Enter(std::int32_t row, std::int32_t col, const std::string& formula, std::string* text = nullptr,
                      std::int32_t layer = 1) {
    char msg[256] = {};
    engine.AddExprList(layer, row, col, 255, formula.c_str(), 255, msg);
    table.ReadLayerElem(layer, row, col);
    CExprListElem2* e = engine.ElemOfRef(table.item.exprRef);
    char t[32] = {};
    const std::uint32_t code = engine.GetError(e, 31, t);
    if (text) *text = t;
    return code;
  }
  // Rows of formulas entered one below the other from row 31 of column F,
  // each with its number or its error text.
  struct TCase {
    const char* formula;
    double value;
    const char* error;  // GetError's text when the formula gives an error
  };

  void Check(const std::vector<TCase>& cases) {
    std::int32_t row = 30;
    for (const TCase& c : cases) {
      std::string text;
      const std::uint32_t code = Enter(row, 5, c.formula, &text);
      if (c.error) {
        EXPECT_NE(0u, code) << c.formula;
        EXPECT_EQ(c.error, text) << c.formula;
      } else {
        EXPECT_EQ(0u, code) << c.formula << " " << text;
        EXPECT_EQ(gr_dta::ctFormulaNumber, Cell(row, 5).type) << c.formula;
        EXPECT_NEAR(c.value, gr_dta::ItemReal(Cell(row, 5)), 1e-12 * std::max(1.0, std::fabs(c.value))) << c.formula;
      }
      ++row;
    }
  }
  // The value a formula shows in column H of the row: its text, "T" or
  // "F", its number (%.15g), or its error text.
  std::string Shown(std::int32_t row, const char* formula) {
    std::string error;
    if (Enter(row, 7, formula, &error)) return error;
    const gr_dta::TItem it = Cell(row, 7);
    if (it.type == gr_dta::ctFormulaText) return gr_dta::ItemText(it);
    if (it.type == gr_dta::ctFormulaLogical) return it.value[0] ? "T" : "F";
    char b[40];
    std::snprintf(b, sizeof b, "%.15g", gr_dta::ItemReal(it));
    return b;
  }
  gr_dta::TItem Cell(std::int32_t row, std::int32_t col, std::int32_t layer = 1) {
    table.ReadLayerElem(layer, row, col);
    return table.item;
  }

  sw_dta::CLayerList layers;
  sw_dta::CDataTable table;
  CTestCompiler compiler;
  CTableExprEngine engine;
  CStackFrame inner;
};

}  // namespace formulatest
