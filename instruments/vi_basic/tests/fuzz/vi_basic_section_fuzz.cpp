// Fuzz target: instrument sections of an application source. The input is
// compiled as the inside of an `instrument` block, in the development
// environment's mode (built, not run; its data blocks, then its code
// blocks, where the instruments are read), by the real compiler with the
// instrument manager holding vi_basic, which it found by scanning a run
// directory of the target's own that holds the library. A source the
// compiler refuses leaves a message; nothing may crash, and the manager
// keeps the library's classes.
#include <cstdint>
#include <filesystem>
#include <string>

#include "qk5run/run_services.h"
#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_fuzz.h"
#include "qk_serv/instrument_manager.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/instrument.h"
#include "vi_basic/frame.h"
#include "views/vcore.h"
#include "views/view.h"
#include "w32/module.h"

namespace {

constexpr qk::DWORD kEditMode = 0;
constexpr char kBlockStart[] = "instrument\n";
constexpr char kBlockEnd[] = "\nend_instrument;\n";

// The compiler of one input: it disposes its compiled data when it ends.
class CSectionCompiler : public qk_comp::CCompiler {
 public:
  ~CSectionCompiler() override { Clear(); }
};

// What every input shares: the framework, a run directory holding the
// library and the map a scan wrote, the manager and the module services.
// It lives as long as the process (made once, never ended: the framework's
// and the platform's state it rests on end before static objects would);
// only its folder is removed at the end.
struct TSetup {
  const qk_fuzz::Folder& Run;
  qk_serv::CInstrumentManager Manager;
  qk5run::CRunModuleServices Services;
  qk::DWORD MeterHandle = qk_serv::kNoClassHandle;

  explicit TSetup(const qk_fuzz::Folder& run) : Run(run) {
    QK_FUZZ_CHECK(view::Init_());
    char library[1024] = {};
    const qk::DWORD n = w32::GetModuleFileNameA(vi_basic::HThisDLLInstance, library, sizeof library);
    QK_FUZZ_CHECK(n > 0 && n < sizeof library);
    std::filesystem::create_symlink(library, std::filesystem::path(Run.dir) / "vi_basic.so");
    vcore::SetRunPath(Run.dir + "/");
    char error[qk_serv::kErrorHigh + 1] = {}, detail[qk_serv::kErrorHigh + 1] = {};
    QK_FUZZ_CHECK(Manager.ScanInstrumentsWriteIni(sizeof error - 1, error));
    QK_FUZZ_CHECK(Manager.Init(sizeof error - 1, error, sizeof detail - 1, detail,
                               sizeof qk_serv::fileInstrIni - 1, qk_serv::fileInstrIni));
    MeterHandle = Manager.GetClassHandle(5, "meter");
    QK_FUZZ_CHECK(MeterHandle != qk_serv::kNoClassHandle);
    qk_vinst::SetInstrumentManager(&Manager);
    Services.Install();
  }
};

TSetup& Setup() {
  static const qk_fuzz::Folder run("qk_vi_basic_section");
  static TSetup* setup = new TSetup(run);
  return *setup;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TSetup& setup = Setup();
  const std::string text = kBlockStart + std::string(reinterpret_cast<const char*>(data), size) + kBlockEnd;
  qk_comp::CLinkBuffer source;
  source.Init(text.data(), qk::DWORD(text.size()));
  {
    CSectionCompiler compiler;
    qk_vinst::TErrorRecord error;
    // The data blocks, then the code blocks, where the instruments are read.
    const bool compiled = compiler.CompileData(error, kEditMode, &source, nullptr) && compiler.CompileCode(error);
    QK_FUZZ_CHECK(compiled || error.Message[0] != 0 || compiler.GetErrorCount() > 0);
  }
  QK_FUZZ_CHECK(setup.Manager.GetClassHandle(5, "meter") == setup.MeterHandle);
  return 0;
}
