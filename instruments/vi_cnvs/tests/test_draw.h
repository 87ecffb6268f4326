// A draw instrument for the object model's tests and fuzz targets: the
// real compiler reads its source and evaluates its expressions, it owns a
// colour table, and it keeps the lines its writers write and the areas
// its objects invalidate.
#pragma once

#include <string>
#include <vector>

#include "qk_proc/tests/procedure_fixture.h"
#include "vi_cnvs/draw_host.h"
#include "vi_cnvse/expressions.h"

namespace vi_cnvs_test {

using qk::DWORD;

// Colours and integers are read by the compiler's own readers (every
// colour form, signs and named constants).
class CDrawCompiler : public qk_proc_test::CProcCompiler {
 public:
  bool ReadInteger(DWORD high, char* err, bool allowConst, qk::INT& value, DWORD& ref) override {
    return qk_comp::CCompiler::ReadInteger(high, err, allowConst, value, ref);
  }
  bool ReadCardinal(DWORD high, char* err, bool allowConst, DWORD& value, DWORD& ref) override {
    return qk_comp::CCompiler::ReadCardinal(high, err, allowConst, value, ref);
  }
  bool ReadColor(DWORD high, char* err, DWORD& color) override {
    return qk_comp::CCompiler::ReadColor(high, err, color);
  }
};

class CTestDraw : public vi_cnvs::CDrawHost {
 public:
  std::vector<std::string> Lines;
  std::vector<vcore::TRect> Invalidated;  // the areas objects asked to repaint
  CTestDraw() { rtbase::StrAssign(63, Name.Text, 63, "drawing"); }
  void WriteLine(DWORD high, const char* text) override { Lines.emplace_back(text, rtbase::StrLength(high, text)); }
  void InvalidateObjectArea(const vcore::TRect& rect) override {
    Invalidated.push_back(rect);
    RepaintNeeded = true;
  }
};

}  // namespace vi_cnvs_test
