// What the fuzz targets of the frame libraries share: a run directory of
// the target's own holding the libraries (links to the built ones, found
// in the build's run directory, or beside the fuzz program, which lives
// there), the instrument manager that scanned it, the module services,
// and the compile of an input as the inside of an `instrument` block in
// the development environment's mode (built, not run).
//
// The setup is made once and lives as long as the process (the
// framework's and the platform's state it rests on end before static
// objects would); only its folder is removed at the end.
//
// Threads: the fuzzer's one thread (the GUI thread). Errors: a setup that
// cannot be made fails the target (QK_FUZZ_CHECK).
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "qk5run/run_services.h"
#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_fuzz.h"
#include "qk_serv/instrument_manager.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/instrument.h"
#include "views/vcore.h"
#include "views/view.h"
#include "w32/module.h"

namespace vi_frame_fuzz {

// The folder the built libraries are in.
inline std::string BuiltLibraries() {
#ifdef QK_RUN_DIR
  return QK_RUN_DIR;
#else
  return std::filesystem::canonical("/proc/self/exe").parent_path().string();
#endif
}

struct TSetup {
  const qk_fuzz::Folder& Run;
  qk_serv::CInstrumentManager Manager;
  qk5run::CRunModuleServices Services;

  TSetup(const qk_fuzz::Folder& run, std::initializer_list<const char*> libraries) : Run(run) {
    QK_FUZZ_CHECK(view::Init_());
    for (const char* library : libraries) {
      const std::filesystem::path link = std::filesystem::path(Run.dir) / library;
      std::filesystem::create_symlink(std::filesystem::path(BuiltLibraries()) / library, link);
      // Loaded for the whole process: the manager's scan unloads what it
      // loaded, and the fuzzer keeps counting in a library's code after
      // it was unloaded once.
      QK_FUZZ_CHECK(w32::LoadLibraryA(link.c_str()) != nullptr);
    }
    vcore::SetRunPath(Run.dir + "/");
    char error[qk_serv::kErrorHigh + 1] = {}, detail[qk_serv::kErrorHigh + 1] = {};
    QK_FUZZ_CHECK(Manager.ScanInstrumentsWriteIni(sizeof error - 1, error));
    QK_FUZZ_CHECK(Manager.Init(sizeof error - 1, error, sizeof detail - 1, detail,
                               sizeof qk_serv::fileInstrIni - 1, qk_serv::fileInstrIni));
    qk_vinst::SetInstrumentManager(&Manager);
    Services.Install();
  }
  // The handle of a class the libraries hold (checked).
  qk::DWORD Handle(const char* name) {
    const qk::DWORD handle = Manager.GetClassHandle(qk::DWORD(std::char_traits<char>::length(name)), name);
    QK_FUZZ_CHECK(handle != qk_serv::kNoClassHandle);
    return handle;
  }
};

// The compiler of one input: it disposes its compiled data when it ends.
class CSectionCompiler : public qk_comp::CCompiler {
 public:
  ~CSectionCompiler() override { Clear(); }
};

// Compiles the input as the inside of an `instrument` block in edit mode:
// a source the compiler refuses leaves a message; nothing may crash.
inline void CompileSection(const std::uint8_t* data, std::size_t size) {
  constexpr qk::DWORD kEditMode = 0;
  const std::string text =
      "instrument\n" + std::string(reinterpret_cast<const char*>(data), size) + "\nend_instrument;\n";
  qk_comp::CLinkBuffer source;
  source.Init(text.data(), qk::DWORD(text.size()));
  CSectionCompiler compiler;
  qk_vinst::TErrorRecord error;
  const bool compiled = compiler.CompileData(error, kEditMode, &source, nullptr) && compiler.CompileCode(error);
  QK_FUZZ_CHECK(compiled || error.Message[0] != 0 || compiler.GetErrorCount() > 0);
}

// The section target of a library: its folder, the library and a class of
// it that the manager must keep knowing.
inline int SectionTarget(const char* folder, const char* library, const char* className, const std::uint8_t* data,
                         std::size_t size) {
  static const qk_fuzz::Folder run(folder);
  static auto* setup = new TSetup(run, {library});
  static const qk::DWORD handle = setup->Handle(className);
  CompileSection(data, size);
  QK_FUZZ_CHECK(setup->Handle(className) == handle);
  return 0;
}

}  // namespace vi_frame_fuzz
