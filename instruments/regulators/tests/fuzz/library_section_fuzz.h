// What the section fuzz targets of the small instrument libraries share:
// the input is compiled as the inside of an `instrument` block in the
// development environment's mode (built, not run), by the real compiler
// with an instrument manager that found vi_basic and the library by
// scanning a run directory of the target's own holding links to the built
// files. A source the compiler refuses leaves a message; nothing may crash,
// and the manager keeps the library's classes.
//
// Threads: the fuzzer's. Errors: a broken expectation aborts the input
// (QK_FUZZ_CHECK).
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "qk5run/run_services.h"
#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_fuzz.h"
#include "qk_serv/instrument_manager.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/neighbours.h"
#include "views/vcore.h"
#include "views/view.h"

namespace vi_frame_fuzz {

inline constexpr qk::DWORD kEditMode = 0;
inline constexpr char kBlockStart[] = "instrument\n";
inline constexpr char kBlockEnd[] = "\nend_instrument;\n";

// The compiler of one input: it disposes its compiled data when it ends.
class CSectionCompiler : public qk_comp::CCompiler {
 public:
  ~CSectionCompiler() override { Clear(); }
};

// The framework, a run directory holding the libraries and the map a scan
// wrote, the manager and the module services. It lives as long as the
// process (made once, never ended); only its folder is removed at the end.
struct TSetup {
  const qk_fuzz::Folder& Run;
  qk_serv::CInstrumentManager Manager;
  qk5run::CRunModuleServices Services;
  std::vector<std::string> Classes;
  std::vector<qk::DWORD> Handles;

  TSetup(const qk_fuzz::Folder& run, const std::vector<std::string>& libraries, const std::vector<std::string>& classes)
      : Run(run), Classes(classes) {
    QK_FUZZ_CHECK(view::Init_());
    for (const std::string& library : libraries) {
      const std::filesystem::path built = std::filesystem::path(QK_RUN_DIR) / library;
      std::filesystem::create_symlink(built, std::filesystem::path(Run.dir) / library);
      // Loaded for good: the manager unloads a library whose instances are
      // gone, and the fuzzer's coverage counters of an unloaded library
      // would point into freed memory.
      QK_FUZZ_CHECK(::dlopen(built.c_str(), RTLD_NOW | RTLD_NODELETE) != nullptr);
    }
    vcore::SetRunPath(Run.dir + "/");
    char error[qk_serv::kErrorHigh + 1] = {}, detail[qk_serv::kErrorHigh + 1] = {};
    QK_FUZZ_CHECK(Manager.ScanInstrumentsWriteIni(sizeof error - 1, error));
    QK_FUZZ_CHECK(Manager.Init(sizeof error - 1, error, sizeof detail - 1, detail,
                               sizeof qk_serv::fileInstrIni - 1, qk_serv::fileInstrIni));
    for (const std::string& c : Classes) {
      Handles.push_back(Manager.GetClassHandle(qk::DWORD(c.size()), c.c_str()));
      QK_FUZZ_CHECK(Handles.back() != qk_serv::kNoClassHandle);
    }
    qk_vinst::SetInstrumentManager(&Manager);
    Services.Install();
  }
};

// Compiles one input with the setup made for the folder name on its first
// call; after a compile that went through, compiled (when given) sees the
// compiler and its instruments.
inline int CompileSection(const char* folder, const std::vector<std::string>& libraries,
                          const std::vector<std::string>& classes, const std::uint8_t* data, std::size_t size,
                          const std::function<void(qk_comp::CCompiler&)>& compiled = nullptr) {
  static const qk_fuzz::Folder run(folder);
  static TSetup* setup = new TSetup(run, libraries, classes);
  const std::string text = kBlockStart + std::string(reinterpret_cast<const char*>(data), size) + kBlockEnd;
  qk_comp::CLinkBuffer source;
  source.Init(text.data(), qk::DWORD(text.size()));
  {
    CSectionCompiler compiler;
    qk_vinst::TErrorRecord error;
    const bool ok = compiler.CompileData(error, kEditMode, &source, nullptr) && compiler.CompileCode(error);
    QK_FUZZ_CHECK(ok || error.Message[0] != 0 || compiler.GetErrorCount() > 0);
    if (ok && compiled) compiled(compiler);
  }
  for (std::size_t i = 0; i < setup->Classes.size(); ++i)
    QK_FUZZ_CHECK(setup->Manager.GetClassHandle(qk::DWORD(setup->Classes[i].size()), setup->Classes[i].c_str()) ==
                  setup->Handles[i]);
  return 0;
}

}  // namespace vi_frame_fuzz
