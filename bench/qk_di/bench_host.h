// The compiled modules of the inspector's benchmarks: the core started
// once for the program in the editors' test host, and one generated module
// compiled at a time. A benchmark's module is compiled (again) when it asks
// for it while another is compiled; the user of the module it replaced is
// told first (Release) and forgets every object of it.
//
// The host starts at the beginning of main (AtBenchStart), while the
// program's thread is alone: it makes the process's private settings
// before the core starts its threads.
//
// Ownership: the host and its compiler live to the end of the program.
// Threads: the benchmark's (the GUI thread).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "edit_host.h"
#include "qk_comp/compiler.h"
#include "qk_expr/engine.h"
#include "scene.h"
#include "views/view.h"

namespace di_bench {

class CBenchModule {
 public:
  // name: the module's file name; text: its source; release: told when
  // another module replaces it.
  CBenchModule(std::string name, std::function<std::string()> text, std::function<void()> release)
      : name_(std::move(name)), text_(std::move(text)), release_(std::move(release)) {}

  // The compiler of the module, compiled when it is not the current one;
  // null when it does not compile.
  qk_comp::CCompiler* Use() {
    qk_edit_host::CEditHost* host = Host();
    if (host == nullptr) return nullptr;
    if (Current() == this) return host->Compiler();
    if (Current() != nullptr && Current()->release_) Current()->release_();
    Current() = this;
    const std::filesystem::path file = std::filesystem::temp_directory_path() / ("qk_di_bench_" + name_);
    std::ofstream(file, std::ios::binary) << text_();
    if (!host->Compile(file)) return nullptr;
    qk_comp::CCompiler* c = host->Compiler();
    // The environment's editing compilers describe attributes.
    if (c != nullptr) c->Flags |= qk_expr::efDescriptions;
    return c;
  }

 private:
  friend struct THostAtStart;
  static qk_edit_host::CEditHost* Host() {
    static qk_edit_host::CEditHost* host = [] {
      ::setenv("QK_HEADLESS", "1", 0);
      ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
      auto* ide = new qk_edit_host::CEditorsIDE;  // lives to the end of the program
      auto* h = new qk_edit_host::CEditHost(ide, qk_edit_host::EditorsSetup());
      return h->Start() ? h : nullptr;
    }();
    return host;
  }
  static CBenchModule*& Current() {
    static CBenchModule* current = nullptr;
    return current;
  }
  std::string name_;
  std::function<std::string()> text_;
  std::function<void()> release_;
};

struct THostAtStart {
  static void Start() { CBenchModule::Host(); }
};
inline int hostAtStart = qkbench::AtBenchStart(&THostAtStart::Start);

}  // namespace di_bench
