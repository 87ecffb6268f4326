// A draw instrument for the object model's tests: the real compiler reads
// its source, it owns an expression table and a colour table, and it keeps
// the lines its writers write.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk_proc/tests/procedure_fixture.h"
#include "vi_cnvs/draw_host.h"
#include "vi_cnvse/expressions.h"

namespace vi_cnvs_test {

using qk::DWORD;

// Room of the lines the tests write.
inline constexpr DWORD kHigh = 255;
// The palette words "red" and "blue".
inline constexpr DWORD kRed = 0x7F;
inline constexpr DWORD kBlue = 0x7F0000;

// Colours and integers are read by the compiler's own readers (every
// colour form, signs and named constants).
class CDrawCompiler : public qk_proc_test::CProcCompiler {
 public:
  bool ReadInteger(DWORD high, char* err, bool allowConst, qk::INT& value, DWORD& ref) override {
    return qk_comp::CCompiler::ReadInteger(high, err, allowConst, value, ref);
  }
  bool ReadColor(DWORD high, char* err, DWORD& color) override {
    return qk_comp::CCompiler::ReadColor(high, err, color);
  }
};

class CTestDraw : public vi_cnvs::CDrawHost {
 public:
  std::vector<std::string> Lines;
  CTestDraw() { rtbase::StrAssign(63, Name.Text, 63, "drawing"); }
  void WriteLine(DWORD high, const char* text) override { Lines.emplace_back(text, rtbase::StrLength(high, text)); }
};

class DrawFixture : public ::testing::Test {
 protected:
  CDrawCompiler compiler;
  CTestDraw draw;
  vi_cnvse::CDrawExpressions table;
  qk_proc_test::CTestData* x = nullptr;
  char err[qk_vinst::kErrorTextHigh + 1] = "";

  void SetUp() override {
    vi_cnvse::Init_();
    draw.PCompiler = &compiler;
    table.SetInstrument(&draw);
    draw.Expressions = &table;
    x = compiler.AddReal("x", 1.5);
  }
  void TearDown() override {
    draw.ClearColorTable();
    table.Clear();
  }
  void Set(double v) {
    qk_def::SetValueLongReal(&x->At(0), v);
    table.InvalidateAll();
  }
  // Sets the text the next readers read.
  void Source(const std::string& text) {
    compiler.SetSource(text);
    err[0] = '\0';
  }
  // The next token's text (empty at the end).
  std::string Next() {
    vtape::TToken t;
    if (!draw.ReadToken(sizeof err - 1, err, t, true)) return "";
    return std::string(t.Text, t.Length);
  }
};

}  // namespace vi_cnvs_test
