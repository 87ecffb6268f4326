// The data viewer's section through the real compiler, until the viewer
// instrument itself is built: a test instrument of class data_viewer whose
// reading is the viewer's section reader into a CDataViewerChart, offered
// by an instrument manager that hands every other class to another manager
// (none: only this class).
//
// Threads: the GUI thread (the compile's). Errors: the reader's message in
// the compile's buffer.
#pragma once

#include <cstring>

#include "qk_comp/compiler.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/neighbours.h"
#include "rtbase/str.h"
#include "vi_cdeview/form.h"
#include "vi_cdeview/section.h"
#include "vi_deviewdl/chart.h"

namespace vi_deview_test {

using qk::DWORD;
using qk::INT;

inline constexpr char kViewerClass[] = "data_viewer";
inline constexpr INT kViewerClassHandle = 0x7E000001;

// The viewer's model read from its section, its compile-time binding
// after the reading.
class CTestViewer : public qk_vinst::CInstrument {
 public:
  CDataViewerChart Chart;

  CTestViewer() { Chart.ResetLists(); }
  bool ReadSelf(DWORD high, char* err) override {
    Chart.Engine = PCompiler;
    Chart.Instrument = this;
    if (!vi_cdeview::ReadViewerSection(this, Chart, high, err)) return false;
    Chart.BindGroupElements();
    return true;
  }
  void Done() override {
    Chart.Done();
    qk_vinst::CInstrument::Done();
  }
};

class CViewerManager : public qk_vinst::IInstrumentManager {
 public:
  explicit CViewerManager(qk_vinst::IInstrumentManager* host) : host_(host) {}
  INT FindClass(DWORD high, const char* name) override {
    if (std::strncmp(name, kViewerClass, high + 1) == 0 && std::strlen(name) == sizeof kViewerClass - 1)
      return kViewerClassHandle;
    return host_ != nullptr ? host_->FindClass(high, name) : qk_vinst::kNoClass;
  }
  qk_vinst::CInstrument* MakeInstrument(INT handle, qk_comp::CCompiler* compiler, DWORD& flags) override {
    if (handle != kViewerClassHandle) return host_ != nullptr ? host_->MakeInstrument(handle, compiler, flags) : nullptr;
    auto* v = new CTestViewer;
    v->PCompiler = compiler;
    if (compiler != nullptr) v->PRed = &compiler->Redirection;
    v->ClassHandle = handle;
    v->InitInstrument();
    flags = 0;
    return v;
  }
  void DoneInstrument(INT handle) override {
    if (handle != kViewerClassHandle && host_ != nullptr) host_->DoneInstrument(handle);
  }
  INT SelectorClassHandle() override { return host_ != nullptr ? host_->SelectorClassHandle() : qk_vinst::kNoClass; }
  bool GetClassName(INT handle, DWORD high, char* name) override {
    if (handle == kViewerClassHandle) {
      rtbase::StrAssign(high, name, sizeof kViewerClass - 1, kViewerClass);
      return true;
    }
    return host_ != nullptr && host_->GetClassName(handle, high, name);
  }

 private:
  qk_vinst::IInstrumentManager* host_;
};

}  // namespace vi_deview_test
