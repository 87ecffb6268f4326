// The journal's pass: a journal of 10,000 watched items (each with its
// value, condition and two hysteresis expressions) runs in the
// application of bench_host.h, and each round changes 1 % of the items'
// variables and runs one activation, which writes a record of every
// change into the journal's dBase archive through the archive engine's
// cache. The reference is a
// plain C++ loop over the same items that evaluates the same value,
// condition and hysteresis expressions through the engine, applies the
// same change test and appends the changed values' texts to a
// std::vector.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame_host.h"
#include "qk_arcom/arcom.h"
#include "qk_comp/compiler.h"
#include "qk_expr/convert.h"
#include "qk_expr/element.h"
#include "qk_expr/reference.h"
#include "qk_odbc/engine.h"
#include "bench_host.h"
#include "ratio.h"
#include "vi_jrnl/journal.h"

namespace journal_bench {

namespace fs = std::filesystem;

constexpr int kItems = 10000;
constexpr int kChanging = kItems / 100;  // 1 %

const fs::path& Folder() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / ("bench_vi_jrnl_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

}  // namespace journal_bench

namespace store_bench {

std::string JournalVariables() {
  std::string vars = "  en : boolean {init_value = true};\n";
  for (int i = 0; i < journal_bench::kItems; ++i) vars += "  j" + std::to_string(i) + " : real {init_value = 0};\n";
  return vars;
}

std::string JournalInstruments() {
  std::string items;
  for (int i = 0; i < journal_bench::kItems; ++i) {
    const std::string n = std::to_string(i);
    items += "    item text = 'Hodnota " + n + "'; expression = j" + n + "; condition = en; plus_hysteresis = 0.5;"
             " minus_hysteresis = 0.5; end_item;\n";
  }
  return "  journal jr;\n    owner = main; position = 0, 130, 300, 28;\n    file name = '" +
         (journal_bench::Folder() / "DENIK").string() + "'; type = permanent; cache = 200; end_file;\n" + items +
         "  end_journal;\n";
}

}  // namespace store_bench

namespace journal_bench {

// The running application, its journal and the items' variables.
struct TBench {
  vi_jrnl::CJournal* Journal = nullptr;
  std::vector<qk_expr::TDELongHandle> Variables;
  std::vector<double> Values;
  int Round = 0;

  bool Start() {
    store_bench::Host();
    qk_vinst::CInstrument* i = vi_basic_test::FindInstrument(qk_main::PBackground, "jr");
    if (i == nullptr) return false;
    Journal = static_cast<vi_jrnl::CJournal*>(i);
    for (int k = 0; k < kItems; ++k) {
      const std::string name = "j" + std::to_string(k);
      qk_expr::CIdTreeElem* v = nullptr;
      if (!Journal->PCompiler->SearchId(qk::DWORD(name.size()) - 1, name.c_str(), v) || v == nullptr) return false;
      Variables.push_back(qk_expr::DEToLongHandle(static_cast<qk_expr::CDataElement*>(v)));
    }
    Values.assign(Variables.size(), 0.0);
    // The first pass stores the values.
    Journal->Action(0);
    return Journal->Engine != nullptr && Journal->itemList.count == qk::DWORD(kItems);
  }

  // Moves the next 1 % of the variables by one, beyond the hysteresis.
  void Change() {
    for (int k = 0; k < kChanging; ++k) {
      const std::size_t i = std::size_t((Round * kChanging + k * 97) % kItems);
      Values[i] += 1.0;
      qk_def::TValue v{};
      qk_def::SetValueLongReal(&v, Values[i]);
      Journal->SetDataElement(Variables[i], nullptr, v);
    }
    ++Round;
  }
};

TBench& Bench() { return store_bench::Started<TBench>("journal jr"); }

void OursPass() {
  TBench& b = Bench();
  b.Change();
  b.Journal->Action(0);
  qkbench::Keep(b.Journal->initializePending);
}

// The reference: each item's condition, hystereses and value through the
// engine, the same test against the value kept, the texts of a change
// appended.
void TheirsPass() {
  TBench& b = Bench();
  static std::vector<qk_def::TValue> last(kItems);
  static std::vector<std::string> changes;
  b.Change();
  std::size_t k = 0;
  for (vlist::CListElem* e = b.Journal->itemList.first; e != nullptr; e = e->next, ++k) {
    auto* item = static_cast<vi_jrnl::CJournalItem*>(e);
    qk_def::TValue c{}, plus{}, minus{}, v{};
    b.Journal->EvaluateExpression(item->condition, qk_def::vtBoolean, c);
    const bool on = c.Type != qk_def::vtNotAValue && qk_def::ValueToBoolean(c, 0) != 0;
    qk_def::DoneValue(&c);
    if (!on) continue;
    b.Journal->EvaluateExpression(item->plusHysteresis, qk_def::vtLongReal, plus);
    b.Journal->EvaluateExpression(item->minusHysteresis, qk_def::vtLongReal, minus);
    b.Journal->EvaluateExpression(item->expression, item->expressionType, v);
    const double p = qk_expr::ValueToLongRealEx(plus, nullptr), m = qk_expr::ValueToLongRealEx(minus, nullptr);
    const double o = qk_expr::ValueToLongRealEx(last[k], nullptr), n = qk_expr::ValueToLongRealEx(v, nullptr);
    if (v.Type == last[k].Type && (n - m > o || n + p < o)) {
      char text[256] = "";
      qk_arcom::GetValueString(v, -1, 0, "", 0, "", sizeof text - 1, text);
      changes.push_back(text);
    }
    qk_def::DoneValue(&last[k]);
    last[k] = v;
  }
  if (changes.size() > 1000000) changes.clear();
  qkbench::Keep(changes.size());
}

QK_RATIO("journal_pass_vs_plain_loop", OursPass, TheirsPass);

void BM_JournalPass(benchmark::State& state) {
  for (auto _ : state) OursPass();
}
BENCHMARK(BM_JournalPass)->Unit(benchmark::kMicrosecond);

}  // namespace journal_bench
