// Fuzz target: an application of any bytes holding alarm_viewer sections,
// compiled in the development environment's mode (built, not run) by the
// real compiler, with a class manager that makes alarm viewers, whose
// reading is the viewer's section reader. A refused source leaves a
// message; nothing crashes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qk5run/run_services.h"
#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_fuzz.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/neighbours.h"
#include "rtbase/str.h"
#include "vi_alarmview/viewer.h"
#include "views/view.h"

namespace {

constexpr qk::DWORD kEditMode = 0;
constexpr qk::INT kAlarmClassHandle = 9000;

class CAlarmFuzzCompiler : public qk_comp::CCompiler {
 public:
  ~CAlarmFuzzCompiler() override { Clear(); }
};

// The one class of the fuzzed sources.
class CAlarmFuzzManager : public qk_vinst::IInstrumentManager {
 public:
  qk::INT FindClass(qk::DWORD high, const char* name) override {
    const std::size_t n = sizeof vi_alarmview::kClassName - 1;
    return std::strncmp(name, vi_alarmview::kClassName, high + 1) == 0 && std::strlen(name) == n
               ? kAlarmClassHandle
               : qk_vinst::kNoClass;
  }
  qk_vinst::CInstrument* MakeInstrument(qk::INT handle, qk_comp::CCompiler* compiler, qk::DWORD& flags) override {
    if (handle != kAlarmClassHandle) return nullptr;
    auto* v = new vi_alarmview::CAlarmViewer;
    v->PCompiler = compiler;
    if (compiler != nullptr) v->PRed = &compiler->Redirection;
    v->ClassHandle = handle;
    v->InitInstrument();
    flags = 0;
    return v;
  }
  void DoneInstrument(qk::INT) override {}
  qk::INT SelectorClassHandle() override { return qk_vinst::kNoClass; }
  bool GetClassName(qk::INT handle, qk::DWORD high, char* name) override {
    if (handle != kAlarmClassHandle) return false;
    rtbase::StrAssign(high, name, sizeof vi_alarmview::kClassName - 1, vi_alarmview::kClassName);
    return true;
  }
};

struct TAlarmFuzzSetup {
  CAlarmFuzzManager Manager;
  qk5run::CRunModuleServices Services;
  TAlarmFuzzSetup() {
    ::setenv("QK_HEADLESS", "1", 0);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QK_FUZZ_CHECK(view::Init_());
    vi_alarmview::Init_();
    qk_vinst::SetInstrumentManager(&Manager);
    Services.Install();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TAlarmFuzzSetup* setup = new TAlarmFuzzSetup;
  (void)setup;
  const std::string text(reinterpret_cast<const char*>(data), size);
  qk_comp::CLinkBuffer source;
  source.Init(text.data(), qk::DWORD(text.size()));
  CAlarmFuzzCompiler compiler;
  qk_vinst::TErrorRecord error;
  const bool compiled = compiler.CompileData(error, kEditMode, &source, nullptr) && compiler.CompileCode(error);
  QK_FUZZ_CHECK(compiled || error.Message[0] != 0 || compiler.GetErrorCount() > 0);
  return 0;
}
