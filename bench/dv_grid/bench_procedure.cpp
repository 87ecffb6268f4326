// The procedure language against Lua 5.4: a main block summing 1 to
// 1,000,000 into a variable in a for loop, run by the interpreter (each
// statement's expression evaluated by the formula engine), against the
// same loop compiled once by Lua.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "dv_grid/expr_engine.h"
#include "dv_grid/sw_comp.h"
#include "ratio.h"

namespace dv_grid_procedure_bench {

// Both variables are real, so the total of 500,000,500,000, too large for 32 bits, is still held
// exactly in a double.
const char kProgram[] =
    "var s = real, 0;\n"
    "var i = real, 0;\n"
    "begin\n"
    "  for i = 1 to 1000000 do s = s + i end\n"
    "end";
// Here s and i start as integer literals, so Lua 5.4 adds in 64-bit integers; only the returned
// sum becomes a double, in Run.
const char kLua[] = "local s = 0 for i = 1, 1000000 do s = s + i end return s";

struct TOurs {
  sw_expr::CTableExprEngine engine;
  sw_comp::CAbstractTableView host;
  sw_comp::CProgram program;
  TOurs() {
    sw_comp::Init_();
    engine.Init(nullptr, nullptr, host.compiler, nullptr);
    program.Init(host.compiler, &engine, &host, nullptr);
    // The length leaves out the literal's closing zero byte. The text has to be in the engine's
    // reader before DoCompile.
    engine.reader.SetText(kProgram, sizeof kProgram - 1);
    char msg[256], second[256];
    if (!program.DoCompile(255, msg, 255, second)) std::abort();
  }
  ~TOurs() { program.Done(); }
  void Run() {
    char msg[256];
    if (!program.DoRun(255, msg, 0)) std::abort();
  }
};

struct TTheirs {
  lua_State* l = luaL_newstate();
  int chunk = LUA_NOREF;
  TTheirs() {
    luaL_openlibs(l);
    if (luaL_loadbuffer(l, kLua, sizeof kLua - 1, "loop") != LUA_OK) std::abort();
    // luaL_ref pops the compiled chunk and anchors it in the registry, which keeps it from being
    // collected and leaves the stack empty.
    chunk = luaL_ref(l, LUA_REGISTRYINDEX);
  }
  ~TTheirs() { lua_close(l); }
  double Run() {
    // lua_pcall consumes the function it calls, so each run pushes the chunk again; popping the
    // result afterwards keeps the stack from growing over repeated runs.
    lua_rawgeti(l, LUA_REGISTRYINDEX, chunk);
    if (lua_pcall(l, 0, 1, 0) != LUA_OK) std::abort();
    const double s = lua_tonumber(l, -1);
    lua_pop(l, 1);
    return s;
  }
};

TOurs& Ours() {
  // Built on the first call, which therefore also compiles the program; later calls only run it.
  // The object is never deleted, so its destructor does not run at exit.
  static TOurs* o = new TOurs;
  return *o;
}
TTheirs& Theirs() {
  static TTheirs* t = new TTheirs;
  return *t;
}

void BM_ProcedureLoop(benchmark::State& state) {
  for (auto _ : state) Ours().Run();
}
BENCHMARK(BM_ProcedureLoop)->Unit(benchmark::kMillisecond);

void BM_LuaLoop(benchmark::State& state) {
  for (auto _ : state) qkbench::Keep(Theirs().Run());
}
BENCHMARK(BM_LuaLoop)->Unit(benchmark::kMillisecond);

QK_RATIO("procedure_loop_vs_lua", [] { Ours().Run(); }, [] { qkbench::Keep(Theirs().Run()); });

}  // namespace dv_grid_procedure_bench
