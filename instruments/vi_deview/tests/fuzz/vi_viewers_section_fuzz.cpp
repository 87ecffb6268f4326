// Fuzz target: an application of any bytes holding data_viewer sections,
// compiled in the development environment's mode (built, not run) by the
// real compiler with the test viewer class, whose reading is the viewer's
// section reader. A refused source leaves a message; nothing crashes, and
// a viewer read is ended whole.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "qk5run/run_services.h"
#include "qk_comp/buffers.h"
#include "qk_fuzz.h"
#include "qk_vinst/error_record.h"
#include "viewer_class.h"
#include "views/view.h"

namespace {

constexpr qk::DWORD kEditMode = 0;

class CViewerCompiler : public qk_comp::CCompiler {
 public:
  ~CViewerCompiler() override { Clear(); }
};

struct TSetup {
  vi_deview_test::CViewerManager Manager{nullptr};
  qk5run::CRunModuleServices Services;
  TSetup() {
    ::setenv("QK_HEADLESS", "1", 0);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QK_FUZZ_CHECK(view::Init_());
    vi_cdeview::Init_();
    qk_vinst::SetInstrumentManager(&Manager);
    Services.Install();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TSetup* setup = new TSetup;
  (void)setup;
  const std::string text(reinterpret_cast<const char*>(data), size);
  qk_comp::CLinkBuffer source;
  source.Init(text.data(), qk::DWORD(text.size()));
  CViewerCompiler compiler;
  qk_vinst::TErrorRecord error;
  const bool compiled = compiler.CompileData(error, kEditMode, &source, nullptr) && compiler.CompileCode(error);
  QK_FUZZ_CHECK(compiled || error.Message[0] != 0 || compiler.GetErrorCount() > 0);
  return 0;
}
