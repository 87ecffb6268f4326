// Reading and storing local scalar variables through the element slots
// (GetReal, StoreValueErrorString), beside plain value copies in a vector.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../../core/qk_main/qk_comp/tests/test_compiler.h"
#include "qk_data/module.h"
#include "qk_data/value.h"
#include "qk_expr/element.h"
#include "qk_net/value.h"
#include "ratio.h"
#include "utilkit/storage_new.h"

namespace {

constexpr int kVariableCount = 1000;
constexpr qk::DWORD kVarMsgHigh = 255;

// The two vectors run in parallel: the element and the plain value at index i are both set up with
// the number i, so both sides work on the same numbers.
struct TVariables {
  qk_test::CTestCompiler compiler;  // only its tree and value memory are used
  std::vector<qk_data::CVariable*> elements;
  std::vector<qk_def::TValue> plain;

  TVariables() {
    qk_data::Init_();
    qk_expr::CIdSection* s = compiler.GlobalTree.AddSection(0, 0, 0, 4, "vars");
    auto* section = dynamic_cast<qk_expr::CDataElementSection*>(s);
    for (int i = 0; i < kVariableCount; ++i) {
      auto* v = utilkit::StorageNew<qk_data::CVariable>();
      // The type, initial value and name are set before the element joins the section and its run
      // data is created.
      v->Type = qk_def::vtLongReal;
      qk_def::SetValueLongReal(&v->InitValue, i);
      const std::string name = "v" + std::to_string(i);
      v->SetId(qk::DWORD(name.size()), name.c_str());
      compiler.GlobalTree.AddElementToSection(0, nullptr, s, v);
      v->InitElement(section);
      v->CreateRunData();
      elements.push_back(v);
      qk_def::TValue x{};
      qk_def::SetValueLongReal(&x, i);
      plain.push_back(x);
    }
  }
};

// Built on the first call and shared from then on, so values stored by one round are what the next
// round reads.
TVariables& Variables() {
  static TVariables data;
  return data;
}

// Each variable read, then stored one higher.
double ElementRound() {
  TVariables& d = Variables();
  char msg[kVarMsgHigh + 1];
  double sum = 0;
  for (qk_data::CVariable* v : d.elements) {
    qk::DWORD error = 0;
    const double x = v->GetReal(error);
    sum += x;
    qk_def::TValue next{};
    // Storing x + 1 and not x makes every store a real change of value.
    qk_def::SetValueLongReal(&next, x + 1);
    v->StoreValueErrorString(kVarMsgHigh, msg, next, 0, qk_expr::smAssign, nullptr, true);
  }
  return sum;
}

// The first round returns 0 + 1 + ... + 999 = 499,500, and each later one 1,000 more, since every
// value has gone up by one.
double PlainRound() {
  TVariables& d = Variables();
  double sum = 0;
  for (qk_def::TValue& v : d.plain) {
    const double x = v.LongReal;
    sum += x;
    // A whole value is built and copied, rather than adding one to the number in place, to mirror
    // the value handed to the element's store.
    qk_def::TValue next{};
    qk_def::SetValueLongReal(&next, x + 1);
    v = next;
    // Makes the compiler treat memory as read and written here, so each store is carried out
    // before the next value is read and the loop cannot be merged into block operations.
    benchmark::ClobberMemory();
  }
  return sum;
}

void BM_VariableAccess(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ElementRound());
  // One item is a read together with its store.
  state.SetItemsProcessed(state.iterations() * kVariableCount);
}
BENCHMARK(BM_VariableAccess);

void BM_PlainValueCopies(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(PlainRound());
  state.SetItemsProcessed(state.iterations() * kVariableCount);
}
BENCHMARK(BM_PlainValueCopies);

QK_RATIO("variable_access", [] { qkbench::Keep(ElementRound()); }, [] { qkbench::Keep(PlainRound()); });

}  // namespace
