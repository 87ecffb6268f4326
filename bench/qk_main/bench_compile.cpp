// Compiling a generated application of 10,000 lines (settings, data
// sections, constants, procedures, instruments of the test classes) in full
// by one compiler again and again, beside reading every token of the same
// text through a link buffer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "../../core/tests/check_compiler.h"
#include "qk_comp/buffers.h"
#include "qk_comp/instrument_sections.h"
#include "qk_data/module.h"
#include "qk_vinst/error_record.h"
#include "ratio.h"
#include "views/vtape.h"

namespace {

constexpr int kCompileBenchLines = 10000;

// The application: one settings block, then a data block of named
// sections (constants, variables, procedures) and an instrument block, in
// the proportions of a plant application, up to kCompileBenchLines lines.
const std::string& CompileBenchSource() {
  static const std::string text = [] {
    std::string s = "settings\nend_settings;\n";
    int lines = 2;
    std::string data = "data\n", instruments = "instrument\n";
    lines += 4;  // data, end_data, instrument, end_instrument
    for (int n = 0; lines < kCompileBenchLines; ++n) {
      const std::string i = std::to_string(n);
      data += "  const c" + i + ";\n    limit" + i + " = " + std::to_string(n % 97) + ";\n  end_const;\n";
      data += "  var v" + i + ";\n    level" + i + " : real;\n    count" + i + " : integer;\n";
      data += "    procedure p" + i + "\n      level" + i + " := limit" + i + ";\n    end_procedure;\n";
      data += "  end_var;\n";
      instruments += "  meter m" + i + ";\n  end_meter;\n  calc k" + i + ";\n  end_calc;\n";
      lines += 11 + 4;
    }
    return s + data + "end_data;\n" + instruments + "end_instrument;\n";
  }();
  return text;
}

struct TCompileBench {
  qk_check::CCheckInstruments instruments;
  qk_check::CCheckCompiler compiler;
  std::string text = CompileBenchSource();
  qk_comp::CLinkBuffer buffer;
  TCompileBench() { qk_data::Init_(); }

  // One full compile as the development environment checks a module.
  bool Compile() {
    buffer.Init(text.data(), qk::DWORD(text.size()));
    qk_vinst::TErrorRecord error;
    return compiler.CompileData(error, qk_comp::kModeFullEdit, &buffer, nullptr) && compiler.CompileCode(error) &&
           compiler.RemapCode(error);
  }
};

TCompileBench& CompileBenchState() {
  static TCompileBench bench;
  return bench;
}

void CompileBenchOnce() { qkbench::Keep(CompileBenchState().Compile()); }

void CompileBenchTokens() {
  qk_comp::CLinkBuffer buffer;
  std::string& text = CompileBenchState().text;
  buffer.Init(text.data(), qk::DWORD(text.size()));
  buffer.PrepareRead();
  buffer.StartReading(false);
  std::uint64_t count = 0;
  std::uint32_t error = 0;
  vtape::TToken token;
  while (buffer.ReadToken(error, token, false) && token.Kind != vtape::tkEnd) ++count;
  qkbench::Keep(count);
}

void BM_CompileApplication(benchmark::State& state) {
  if (!CompileBenchState().Compile() || CompileBenchState().compiler.GetErrorCount() != 0) {
    state.SkipWithError("the generated application does not compile");
    return;
  }
  for (auto _ : state) CompileBenchOnce();
  state.counters["lines_per_s"] =
      benchmark::Counter(double(kCompileBenchLines) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CompileApplication)->Unit(benchmark::kMillisecond);

void BM_ReadTokens(benchmark::State& state) {
  for (auto _ : state) CompileBenchTokens();
  state.counters["lines_per_s"] =
      benchmark::Counter(double(kCompileBenchLines) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadTokens)->Unit(benchmark::kMillisecond);

QK_RATIO("compile_vs_tokens", CompileBenchOnce, CompileBenchTokens);

}  // namespace
