// Fuzz target: the 3D entries of an instrument section. The input is
// compiled as the inside of the section of the test plug-in's 3D class
// (whose scene holds the groups cube and box1 .. box4), in the development
// environment's mode (built, not run), by the real compiler with the
// instrument manager holding the plug-in, which it found by scanning a run
// directory of the target's own; what was read is then written back by the
// compiler's source writer. A source the compiler refuses leaves a
// message; nothing may crash, and the manager keeps the class.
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
#include "string_output.h"
#include "views/view.h"

namespace {

constexpr qk::DWORD kCheckMode = 0;
constexpr qk::DWORD kWriteInstruments = 1u << 8;
constexpr char kClass[] = "testcube";
constexpr char kSectionStart[] =
    "instrument\n  testcube scene;\n    owner = background;\n    position = 0, 0, 160, 120;\n    boxes = 4;\n";
constexpr char kSectionEnd[] = "\n  end_testcube;\nend_instrument;\n";

class C3DSectionCompiler : public qk_comp::CCompiler {
 public:
  ~C3DSectionCompiler() override { Clear(); }
};

struct TSetup3D {
  const qk_fuzz::Folder& Run;
  qk_serv::CInstrumentManager Manager;
  qk5run::CRunModuleServices Services;
  qk::DWORD ClassHandle = qk_serv::kNoClassHandle;

  explicit TSetup3D(const qk_fuzz::Folder& run) : Run(run) {
    QK_FUZZ_CHECK(view::Init_());
    std::filesystem::create_symlink(QK_TEST_PLUGIN,
                                    std::filesystem::path(Run.dir) / std::filesystem::path(QK_TEST_PLUGIN).filename());
    vcore::SetRunPath(Run.dir + "/");
    char error[qk_serv::kErrorHigh + 1] = {}, detail[qk_serv::kErrorHigh + 1] = {};
    QK_FUZZ_CHECK(Manager.ScanInstrumentsWriteIni(sizeof error - 1, error));
    QK_FUZZ_CHECK(Manager.Init(sizeof error - 1, error, sizeof detail - 1, detail,
                               sizeof qk_serv::fileInstrIni - 1, qk_serv::fileInstrIni));
    ClassHandle = Manager.GetClassHandle(sizeof kClass - 2, kClass);
    QK_FUZZ_CHECK(ClassHandle != qk_serv::kNoClassHandle);
    qk_vinst::SetInstrumentManager(&Manager);
    Services.Install();
  }
};

TSetup3D& Setup3D() {
  static const qk_fuzz::Folder run("qk_3d_section");
  static TSetup3D* setup = new TSetup3D(run);
  return *setup;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TSetup3D& setup = Setup3D();
  const std::string text = kSectionStart + std::string(reinterpret_cast<const char*>(data), size) + kSectionEnd;
  qk_comp::CLinkBuffer source;
  source.Init(text.data(), qk::DWORD(text.size()));
  {
    C3DSectionCompiler compiler;
    qk_vinst::TErrorRecord error;
    const bool compiled = compiler.CompileData(error, kCheckMode, &source, nullptr) && compiler.CompileCode(error);
    QK_FUZZ_CHECK(compiled || error.Message[0] != 0 || compiler.GetErrorCount() > 0);
    if (compiled) {
      qk_test::CStringOutput out;
      char err[qk_vinst::kErrorTextHigh + 1] = "";
      compiler.Generate(sizeof err - 1, err, kWriteInstruments, &out);
    }
  }
  QK_FUZZ_CHECK(setup.Manager.GetClassHandle(sizeof kClass - 2, kClass) == setup.ClassHandle);
  return 0;
}
