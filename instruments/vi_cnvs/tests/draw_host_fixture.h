// The fixture of the object model's tests: a test draw instrument with its
// expression table, a real variable x, and the reader's error buffer.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_draw.h"

namespace vi_cnvs_test {

using qk::DWORD;

// Room of the lines the tests write.
inline constexpr DWORD kHigh = 255;
// The palette words "red" and "blue".
inline constexpr DWORD kRed = 0x7F;
inline constexpr DWORD kBlue = 0x7F0000;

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
