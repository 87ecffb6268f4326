// Data elements of the benchmarks, made as the compiler makes them: the
// input variable "a" of a "vars" section, and scheduled expressions with
// their expression and timer read from source text.
#pragma once

#include <string>

#include "../../core/qk_main/qk_comp/tests/test_compiler.h"
#include "qk_data/expression.h"
#include "qk_data/value.h"
#include "qk_net/value.h"
#include "utilkit/storage_new.h"

namespace qkbench {

inline constexpr qk::DWORD kBenchMsgHigh = 255;

// A section "vars" with the real variable a = 1, ready to be read.
inline qk_data::CVariable* MakeBenchInput(qk_test::CTestCompiler& compiler) {
  auto* vars = dynamic_cast<qk_expr::CDataElementSection*>(compiler.GlobalTree.AddSection(0, 0, 0, 4, "vars"));
  auto* input = utilkit::StorageNew<qk_data::CVariable>();
  input->Type = qk_def::vtLongReal;
  qk_def::SetValueLongReal(&input->InitValue, 1);
  input->SetId(1, "a");
  compiler.GlobalTree.AddElementToSection(1, "a", vars, input);
  input->InitElement(vars);
  input->CreateRunData();
  return input;
}

// A real scheduled expression of the section, with its run data.
inline qk_data::CScheduledExpression* MakeBenchScheduled(qk_test::CTestCompiler& compiler,
                                                         qk_data::CScheduledSection* s, const std::string& name,
                                                         const std::string& expression, const char* timer) {
  char msg[kBenchMsgHigh + 1] = "";
  auto* e = utilkit::StorageNew<qk_data::CScheduledExpression>();
  qk_def::SetValueLongReal(&e->InitValue, 0);
  e->Type = qk_def::vtLongReal;
  e->SetId(qk::DWORD(name.size()), name.c_str());
  compiler.GlobalTree.AddElementToSection(qk::DWORD(name.size()), name.c_str(), s, e);
  e->InitElement(s);
  compiler.SetSource(expression);
  e->ReadAttributeData(kBenchMsgHigh, msg, qk_data::xaExpression, 0, false);
  compiler.SetSource(timer);
  e->ReadAttributeData(kBenchMsgHigh, msg, qk_data::xaTimer, 0, false);
  e->CreateRunData();
  e->Initialize();
  return e;
}

}  // namespace qkbench
