// The compiler and instrument classes of the check of a source (qkcheck)
// and of the compile benchmark: a compiler that compiles and never writes
// sources back (the operations that write texts or edit instruments answer
// failure), and the instrument test classes with the module's system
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

// The compiler of the check: it compiles and never writes sources back, so
// the operations that write texts or edit instruments answer failure.
class CCheckCompiler : public qk_comp::CCompiler {
 public:
  ~CCheckCompiler() override { Clear(); }

  static bool NotHere(DWORD high, char* errorText) {
    static constexpr char kText[] = "not available in the check";
    if (errorText) rtbase::StrAssign(high, errorText, sizeof kText - 1, kText);
    return false;
  }
  bool WriteInstrument(DWORD h, char* e, qk_vinst::CInstrument*, DWORD) override { return NotHere(h, e); }
  bool ReadInstrumentFromBuffer(qk_vinst::TErrorRecord&, qk_expr::CSourceTextBuffer*, bool, DWORD, DWORD,
                                qk_vinst::CInstrument*&) override {
    return false;
  }
  bool WriteInstrumentToBuffer(DWORD h, char* e, qk_expr::CSourceTextBuffer*&, bool, qk_vinst::CInstrument*,
                               DWORD) override {
    return NotHere(h, e);
  }
  bool ReadInstrumentFromText(qk_vinst::TErrorRecord&, dv_note::CTextView*, bool, DWORD, DWORD,
                              qk_vinst::CInstrument*&) override {
    return false;
  }
  bool WriteInstrumentToText(DWORD h, char* e, dv_note::CTextView*, bool, qk_vinst::CInstrument*, DWORD) override {
    return NotHere(h, e);
  }
  void ActivateInspector(vlist::CList*, view::CEventHandler*, bool, DWORD) override {}
  bool UpdateInstrument(qk_vinst::TErrorRecord&, DWORD, qk_vinst::CInstrument*, qk_vinst::CInstrument*,
                        qk_vinst::CInstrument*&, DWORD) override {
    return false;
  }
  bool GetInstrumentClone(DWORD h, char* e, qk_vinst::CInstrument*&, qk_vinst::CInstrument*, bool) override {
    return NotHere(h, e);
  }
  bool GenerateBlock(DWORD h, char* e, DWORD) override { return NotHere(h, e); }
  bool Generate(DWORD h, char* e, DWORD, qk_expr::CSourceTextBuffer*) override { return NotHere(h, e); }
  bool ConvertTextToTokens(DWORD h, char* e, qk_expr::CSourceTextBuffer*, qk_expr::CSourceTextBuffer*) override {
    return NotHere(h, e);
  }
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
