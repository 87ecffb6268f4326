// What the draw model's fuzz targets share: a test draw instrument whose
// real compiler compiles expression texts (a real variable x), with a small
// colour table ("warm", "cold"), made once and kept for the life of the
// process. Its run folder is empty, so that no DataView library is scanned
// (a scan unloads what it loaded, and the fuzzer would count on in code no
// longer mapped); only the folder is removed at the end.
#pragma once

#include "../test_draw.h"
#include "qk_fuzz.h"
#include "views/vcore.h"
#include "views/view.h"

namespace vi_cnvs_fuzz {

struct TSetup {
  vi_cnvs_test::CDrawCompiler Compiler;
  vi_cnvs_test::CTestDraw Draw;
  vi_cnvse::CDrawExpressions Table;
  TSetup() {
    vi_cnvse::Init_();
    view::Init_();
    Draw.PCompiler = &Compiler;
    Table.SetInstrument(&Draw);
    Draw.Expressions = &Table;
    Compiler.AddReal("x", 1.5);
    Draw.AddColorEntry(4, "warm")->Record.Design = 0x0080FF;
    Draw.AddColorEntry(4, "cold")->Record.Design = 0xFF8000;
  }
};

// The setup of the target named by its folder (one target a program).
inline TSetup& Setup(const char* folder) {
  static qk_fuzz::Folder run(folder);
  static TSetup* setup = [] {
    vcore::SetRunPath(run.dir + "/");
    return new TSetup;
  }();
  return *setup;
}

}  // namespace vi_cnvs_fuzz
