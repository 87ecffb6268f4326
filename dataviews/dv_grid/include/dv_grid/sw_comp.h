// The procedure-language compiler as the formula engine sees it: the
// operations through which formulas find and call the table's procedures.
// The compiler itself (its procedures, its host and the interpreter) builds
// on this class; without procedures every look-up fails.
//
// Ownership: the engine holds a pointer it does not own. Threads: the
// owning view's. Errors: FALSE results; nothing shows a message.
#pragma once

#include <cstdint>

#include "dv_grid/sw_expr.h"

namespace sw_comp {

class CCompiler {
 public:
  CCompiler() = default;
  virtual ~CCompiler() = default;
  CCompiler(const CCompiler&) = delete;
  CCompiler& operator=(const CCompiler&) = delete;

  // A call target by its plain name: kind and index (the call's second word
  // and method identifier).
  virtual bool ExistMethod(std::uint32_t msgHigh, char* msg, std::uint32_t nameHigh, const char* name,
                           std::int32_t& kind, std::int32_t& index, std::uint32_t& third);
  // A call target by its decorated signature (Name__ns*), with its result type.
  virtual bool RemapMethod(std::uint32_t msgHigh, char* msg, std::uint32_t sigHigh, const char* signature,
                           std::int32_t& kind, std::int32_t& index, std::uint32_t& resultType);
  virtual bool GetNameOfId(std::int32_t id, std::uint32_t high, char* name);
  virtual void InitializeVarFlags(std::int32_t kind, std::int32_t index, sw_expr::TParameter* args,
                                  std::int32_t count);
  // Evaluates the arguments, performs the call and writes back by-reference ones.
  virtual bool EvalAndCall(std::int32_t kind, std::int32_t index, sw_expr::TValueArray values,
                           sw_expr::TParameter* args, std::int32_t count, sw_expr::TValue* result,
                           std::uint32_t flags, std::uint32_t msgHigh, char* msg);
  // Bits 4 and 5 of the running procedure's flags, 0 when none runs.
  virtual std::uint32_t RunningFlags() { return 0; }
};

}  // namespace sw_comp
