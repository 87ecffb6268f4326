// Evaluating compiled expressions over data elements, beside the same
// expressions as chunks of one Lua state over its globals. Each round
// gives the variables new values on both sides and evaluates once.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "qk_comp/buffers.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/section.h"
#include "ratio.h"
#include "utilkit/dstring.h"
#include "utilkit/storage_new.h"

namespace {

using qk::DWORD;

// Runs the same three expressions through the engine and through Lua, and checks once that the
// results agree before timing them. Side() builds the single TSide that the benchmarks share: it
// makes the variables, compiles the engine's trees and loads the Lua chunks. Each evaluation first
// sets the variables from the round counter and then moves that counter on, so neither side works
// on constant input.
constexpr DWORD kScalarKind = (1u << 15) | (1u << 9);

// A scalar variable holding its value.
class CBenchElement : public qk_expr::CDataElement {
 public:
  // The getters read the member of their own type without looking at Value.Type, so the value set
  // must match the Type the element was given.
  qk_def::TValue Value{};
  double GetReal(DWORD&) override { return Value.LongReal; }
  bool GetBoolean(DWORD&) override { return Value.Boolean != 0; }
  void GetString(vdstr::TDStringA*& str, DWORD&) override { utilkit::DStrAssign(str, Value.String); }
  void Done() override {
    // The value is released first, while the element is still whole; the base class knows nothing
    // of this field.
    qk_def::DoneValue(&Value);
    qk_expr::CDataElement::Done();
  }
};

class CBenchEngine : public qk_expr::CExpressionEngine {
 public:
  qk_comp::CLinkBuffer Buffer;
  std::string Text;
  CBenchEngine() { PSourceText = &Buffer; }
  // Buffer is destroyed before the base class destructor runs, so the base must not be left
  // pointing at it.
  ~CBenchEngine() override { PSourceText = nullptr; }
  qk_expr::CDataElement* IdentifyDataElement(DWORD errHigh, char* errBuf, DWORD high, const char* name,
                                             DWORD&) override {
    qk_expr::CIdTreeElem* e = nullptr;
    // Names are resolved while an expression is compiled, so the variables must be in the tree
    // before Compile is called. An unknown name leaves its message in errBuf and answers null.
    if (GlobalTree.SearchId(high, name, e) && e != nullptr) return static_cast<qk_expr::CDataElement*>(e);
    std::snprintf(errBuf, errHigh + 1, "unknown %s", name);
    return nullptr;
  }
  qk_expr::TExprTreeRecord* Compile(const std::string& text) {
    // The buffer is given a pointer into Text, so the engine keeps its own copy of the text until
    // the next Compile. The caller owns the tree returned and gives it back with FreeExpression.
    Text = text;
    Buffer.Init(Text.data(), DWORD(Text.size()));
    Buffer.StartReading(false);
    char msg[256] = {};
    qk_expr::TExprTreeRecord* t = ReadExpression(sizeof msg - 1, msg, qk_def::vtUnknown);
    if (t == nullptr) throw std::runtime_error(text + ": " + msg);
    return t;
  }
};

struct TSide {
  CBenchEngine engine;
  std::vector<CBenchElement*> reals;  // a, b, c
  std::vector<CBenchElement*> strings;  // s1, s2
  qk_expr::TExprTreeRecord* arith = nullptr;
  qk_expr::TExprTreeRecord* compare = nullptr;
  qk_expr::TExprTreeRecord* text = nullptr;
  lua_State* lua = nullptr;
  int luaArith = 0, luaCompare = 0, luaText = 0;
  unsigned round = 0;

  TSide() {
    // A plain engine makes no sections through its tree: the section is
    // made here and linked in.
    auto* s = utilkit::StorageNew<qk_expr::CDataElementSection>();
    s->SetId(2, "sec");
    s->SectionKind |= 0x21;
    engine.GlobalTree.AddSectionInternal(s);
    // The order matters: SetOurs reaches the variables by index, with a, b, c at reals 0 to 2 and
    // s1, s2 at strings 0 and 1.
    for (const char* n : {"a", "b", "c", "s1", "s2"}) {
      auto* e = utilkit::StorageNew<CBenchElement>();
      e->Kind = kScalarKind;
      const bool str = n[0] == 's';
      e->Type = str ? qk_def::vtString : qk_def::vtLongReal;
      // The id takes the highest character index, not the length: 0 for "a" and 1 for "s1".
      e->SetId(DWORD(std::string(n).size() - 1), n);
      engine.GlobalTree.AddElementToSection(0, nullptr, s, e);
      (str ? strings : reals).push_back(e);
    }
    arith = engine.Compile("a * b + c / 2 - sqrt(a) + (a - c) * 3");
    compare = engine.Compile("(a > b) and (c <= a) or (b = c) and not (a < 0)");
    text = engine.Compile("s1 + s2 + 'x'");
    lua = luaL_newstate();
    luaL_openlibs(lua);
    luaArith = Chunk("return a * b + c / 2 - math.sqrt(a) + (a - c) * 3");
    luaCompare = Chunk("return (a > b) and (c <= a) or (b == c) and not (a < 0)");
    luaText = Chunk("return s1 .. s2 .. 'x'");
  }
  ~TSide() {
    for (auto* t : {arith, compare, text}) engine.FreeExpression(t);
    qk_def::DoneValue(&kept);
    lua_close(lua);
  }
  // Compiles the code without running it. luaL_ref pops the function off the stack and answers the
  // registry key by which Theirs finds it again, so parsing stays out of the timed rounds.
  int Chunk(const char* code) {
    if (luaL_loadstring(lua, code) != LUA_OK) throw std::runtime_error(lua_tostring(lua, -1));
    return luaL_ref(lua, LUA_REGISTRYINDEX);
  }

  // New values for the next round, the same on both sides.
  double A() const { return 1.5 + round % 100; }
  // In round 123, a is 1.5 + 23 = 24.5, b is 2 + 4 = 6, c is 0.5 * 6 = 3 and s1 is "abc3". Since a
  // is at least 1.5, the square root is always defined.
  double B() const { return 2.0 + round % 7; }
  double C() const { return 0.5 * (round % 13); }
  std::string S1() const { return "abc" + std::to_string(round % 10); }

  void SetOurs() {
    reals[0]->Value.LongReal = A();
    reals[1]->Value.LongReal = B();
    reals[2]->Value.LongReal = C();
    for (auto* e : reals) e->Value.Type = qk_def::vtLongReal;
    const std::string s1 = S1();
    // The value is made a string only the first time; later rounds just replace its characters.
    // The second string never changes, so it is set once.
    if (strings[0]->Value.Type != qk_def::vtString) qk_def::SetValueString(&strings[0]->Value, 0, "");
    utilkit::DStrAssignChars(strings[0]->Value.String, s1.data(), DWORD(s1.size()));
    if (strings[1]->Value.Type != qk_def::vtString) qk_def::SetValueString(&strings[1]->Value, 2, "def");
  }
  void SetTheirs() {
    lua_pushnumber(lua, A());
    lua_setglobal(lua, "a");
    lua_pushnumber(lua, B());
    lua_setglobal(lua, "b");
    lua_pushnumber(lua, C());
    lua_setglobal(lua, "c");
    const std::string s1 = S1();
    // Lua makes its own copy of the characters, so the local string may go out of scope.
    lua_pushlstring(lua, s1.data(), s1.size());
    lua_setglobal(lua, "s1");
    lua_pushstring(lua, "def");
    lua_setglobal(lua, "s2");
  }
  // The value an instrument would keep for its property.
  qk_def::TValue kept{};
  const qk_def::TValue& Ours(qk_expr::TExprTreeRecord* t) {
    SetOurs();
    // The result overwrites kept, so the reference returned holds this result only until the next
    // call.
    engine.EvaluateExpression(t, qk_def::vtUnknown, kept, nullptr, nullptr);
    ++round;
    return kept;
  }
  // Leaves the result on the Lua stack (the caller pops it).
  void Theirs(int chunk) {
    SetTheirs();
    // The call takes the function off the stack and leaves one value there, either the result or
    // the error message.
    lua_rawgeti(lua, LUA_REGISTRYINDEX, chunk);
    if (lua_pcall(lua, 0, 1, 0) != LUA_OK) throw std::runtime_error(lua_tostring(lua, -1));
    ++round;
  }
};

TSide& Side() {
  static TSide* side = [] {
    // The object is never deleted, so it lasts to the end of the process. If a check below throws,
    // the static stays unset and the next call tries again.
    auto* s = new TSide;
    // The results agree once, before anything is timed.
    for (int i = 0; i < 3; ++i) {
      const unsigned r = s->round;
      const qk_def::TValue& v = s->Ours(i == 0 ? s->arith : i == 1 ? s->compare : s->text);
      // Ours has moved the counter on; putting it back gives Lua the same variables. Theirs then
      // advances it, so the three checks use rounds 0, 1 and 2.
      s->round = r;
      s->Theirs(i == 0 ? s->luaArith : i == 1 ? s->luaCompare : s->luaText);
      bool same = false;
      if (i == 0) same = v.Type == qk_def::vtLongReal && std::fabs(v.LongReal - lua_tonumber(s->lua, -1)) < 1e-9;
      if (i == 1) same = v.Type == qk_def::vtBoolean && (v.Boolean != 0) == (lua_toboolean(s->lua, -1) != 0);
      // In round 2 both sides must give "abc2defx".
      if (i == 2) {
        char buf[64] = {};
        qk_def::GetValueString(v, sizeof buf - 1, buf);
        same = v.Type == qk_def::vtString && std::string(buf) == lua_tostring(s->lua, -1);
      }
      lua_pop(s->lua, 1);
      if (!same) throw std::runtime_error("expression results differ from Lua's");
    }
    return s;
  }();
  return *side;
}

// Taking a member pointer lets the tree be looked up after Side() has built it.
void OurRound(qk_expr::TExprTreeRecord* TSide::*tree) {
  TSide& s = Side();
  const qk_def::TValue& v = s.Ours(s.*tree);
  qkbench::Keep(v.LongReal);
}

void TheirRound(int TSide::*chunk) {
  TSide& s = Side();
  s.Theirs(s.*chunk);
  qkbench::Keep(lua_tonumber(s.lua, -1));
  // Theirs leaves its result behind; without this pop the Lua stack would grow with each round.
  lua_pop(s.lua, 1);
}

void BM_ExprArith(benchmark::State& state) {
  for (auto _ : state) OurRound(&TSide::arith);
}
BENCHMARK(BM_ExprArith);

void BM_LuaArith(benchmark::State& state) {
  for (auto _ : state) TheirRound(&TSide::luaArith);
}
BENCHMARK(BM_LuaArith);

void BM_ExprString(benchmark::State& state) {
  for (auto _ : state) OurRound(&TSide::text);
}
BENCHMARK(BM_ExprString);

void BM_LuaString(benchmark::State& state) {
  for (auto _ : state) TheirRound(&TSide::luaText);
}
BENCHMARK(BM_LuaString);

// A run of 1000 rounds takes a through its 100 values exactly ten times, whatever round it starts
// from.
QK_RATIO("expr_arith_vs_lua", [] { for (int i = 0; i < 1000; ++i) OurRound(&TSide::arith); },
         [] { for (int i = 0; i < 1000; ++i) TheirRound(&TSide::luaArith); });
QK_RATIO("expr_compare_vs_lua", [] { for (int i = 0; i < 1000; ++i) OurRound(&TSide::compare); },
         [] { for (int i = 0; i < 1000; ++i) TheirRound(&TSide::luaCompare); });
QK_RATIO("expr_string_vs_lua", [] { for (int i = 0; i < 1000; ++i) OurRound(&TSide::text); },
         [] { for (int i = 0; i < 1000; ++i) TheirRound(&TSide::luaText); });

}  // namespace
