// A test compiler mixin whose constant expressions are read by the engine's
// expression parser and evaluated, so that every value read from source
// keeps the expression it was read from (the plain test compiler reads one
// literal and keeps no expression).
#pragma once

#include "qk_err/messages.h"
#include "qk_net/value.h"
#include "rtbase/str.h"

namespace qk_test {

template <class TCompiler>
class CExpressionConstants : public TCompiler {
 public:
  using TCompiler::TCompiler;
  bool ReadConstantExpressionToValue(qk::DWORD high, char* msg, qk_expr::TExprTreeRecord*& tree,
                                     qk_def::TValue& result) override {
    tree = this->ReadExpression(high, msg, qk_def::vtUnknown);
    if (tree == nullptr) return false;
    if (!this->IsConstantExpression(tree)) {
      rtbase::StrAssign(high, msg, qk_err::High(qk_err_::_Expected_constant), qk_err_::_Expected_constant);
      this->FreeExpression(tree);
      tree = nullptr;
      return false;
    }
    this->EvaluateExpression(tree, qk_def::vtUnknown, result, nullptr, nullptr);
    return true;
  }
};

}  // namespace qk_test
