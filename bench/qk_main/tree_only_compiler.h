// A compiler that only holds identifiers and values: the benchmarks that
// build elements by program use it; nothing here reads source.
#pragma once

#include "qk_comp/compiler.h"

namespace qkbench {

class CTreeOnlyCompiler : public qk_comp::CCompiler {
 public:
  bool ReadToken(qk::DWORD, char*, vtape::TToken&, bool) override { return false; }
  void AddCompileError(qk::INT, qk::DWORD, const char*, qk::DWORD, const char*) override {}
  void AddCompileErrorCode(qk::INT, qk::DWORD) override {}
  void AddCompileWarning(qk::INT, qk::DWORD, const char*, qk::DWORD, const char*) override {}
  void AddCompileWarningCode(qk::INT, qk::DWORD) override {}
  bool ReadConstantExpressionToValue(qk::DWORD, char*, qk_expr::TExprTreeRecord*&, qk_def::TValue&) override {
    return false;
  }
  bool ReadConstantExpressionToCardinal(qk::DWORD, char*, qk_expr::TExprTreeRecord*&, qk::DWORD&) override {
    return false;
  }
  bool ReadConstantExpressionToInteger(qk::DWORD, char*, qk_expr::TExprTreeRecord*&, qk::INT&) override {
    return false;
  }
  bool ReadConstantExpressionToLongReal(qk::DWORD, char*, qk_expr::TExprTreeRecord*&, double&) override {
    return false;
  }
  bool ReadConstantExpressionToDString(qk::DWORD, char*, qk_expr::TExprTreeRecord*&, vdstr::TDStringA*&) override {
    return false;
  }
  bool ReadBoolean(qk::DWORD, char*, bool, qk::BOOLEAN&) override { return false; }
  bool ReadColor(qk::DWORD, char*, qk::DWORD&) override { return false; }
  bool ReadFontEx(qk::DWORD, char*, void*, void*&) override { return false; }
  void ExpandExtensionAndFindPath(qk::DWORD, char*, bool& found) override { found = false; }
};

}  // namespace qkbench
