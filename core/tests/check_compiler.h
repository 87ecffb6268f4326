// The compiler and instrument classes of the check of a source (qkcheck)
// and of the compile benchmark: a compiler that disposes its compiled data
// when it ends, and the instrument test classes with the module's system
// instrument and scheduler.
//
// Ownership: the instrument manager registers itself while it lives; the
// compiler disposes its compiled data when it ends. Threads: one (the GUI
// thread of the caller).
#pragma once

#include "../qk_main/qk_comp/tests/section_fixture.h"
#include "qk_comp/compiler.h"
#include "rtbase/str.h"

namespace qk_check {

using qk::DWORD;
using qk::INT;

// The compiler of the check.
class CCheckCompiler : public qk_comp::CCompiler {
 public:
  ~CCheckCompiler() override { Clear(); }
};

// The test classes, with the module's system instrument and scheduler.
class CCheckInstruments : public qk_test::CSectionManager {
 public:
  CCheckInstruments() {
    Classes.push_back({"system", [] { return new qk_test::CTestCalc; }, 0});
    Classes.push_back({"i ARCHIVING SCHEDULER", [] { return new qk_test::CTestScheduler; }, 0});
  }
  qk_vinst::CInstrument* MakeInstrument(INT handle, qk_comp::CCompiler* compiler, DWORD& flags) override {
    qk_vinst::CInstrument* i = CSectionManager::MakeInstrument(handle, compiler, flags);
    if (auto* s = dynamic_cast<qk_test::CTestScheduler*>(i)) s->Compiler = compiler;
    return i;
  }
};

}  // namespace qk_check
