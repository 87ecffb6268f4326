// Fixtures of the httpd instrument's tests: the test host of the basic
// instruments with vi_websrv joined to its run directory, and a compiler of
// one application text (UTF-8) that keeps its compile errors and warnings
// (UTF-8) and finds the httpd instrument "web" it read. The text is
// compiled either the way the development environment checks a source
// (syntax) or the way a running application is built (run), data and code.
//
// Threads: the GUI thread (the test's). Errors: the compiler's messages in
// Errors and Warnings.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame_fixtures.h"
#include "qk_comp/compiler.h"
#include "qk_comp/buffers.h"
#include "qk_main/project.h"
#include "rtbase/str.h"
#include "test_host.h"
#include "vi_websrv/httpd.h"
#include "w32/codepage.h"

namespace vi_websrv_test {

namespace fs = std::filesystem;

inline bool StartHost(vi_basic_test::CTestHost& host, std::string& error) {
  return vi_frame_test::StartWithLibraries(host, {"vi_websrv.so"}, error);
}

enum class TMode { Syntax, Run };

// Compiles a whole application text.
class CWebCompiler : public qk_comp::CCompiler {
 public:
  std::vector<std::string> Errors;
  std::vector<std::string> Warnings;

  CWebCompiler() { PScheduler = nullptr; }
  ~CWebCompiler() override { Clear(); }
  // No project is being compiled: nobody stops this compile.
  bool CompileShouldStop() override { return false; }
  void AddCompileError(qk::INT position, qk::DWORD labelHigh, const char* label, qk::DWORD messageHigh,
                       const char* message) override {
    if (message != nullptr) Errors.push_back(w32::Cp1250ToUtf8(std::string(message, rtbase::StrLength(messageHigh, message))));
    qk_comp::CCompiler::AddCompileError(position, labelHigh, label, messageHigh, message);
  }
  void AddCompileWarning(qk::INT position, qk::DWORD labelHigh, const char* label, qk::DWORD messageHigh,
                         const char* message) override {
    if (message != nullptr)
      Warnings.push_back(w32::Cp1250ToUtf8(std::string(message, rtbase::StrLength(messageHigh, message))));
    qk_comp::CCompiler::AddCompileWarning(position, labelHigh, label, messageHigh, message);
  }

  bool Compile(const std::string& utf8, TMode mode) {
    text_ = w32::Utf8ToCp1250(utf8);
    source_.Init(text_.data(), qk::DWORD(text_.size()));
    qk_vinst::TErrorRecord error;
    // The host's project manager compiles nothing and would ask this
    // compile to stop: it is out of the way meanwhile.
    qk_main::CProjectManager* manager = qk_main::GetProjectManager();
    qk_main::SetProjectManager(nullptr);
    bool ok = CompileData(error, mode == TMode::Run ? qk_comp::kModeRunBuild : 0, &source_, nullptr);
    if (ok && mode == TMode::Run) {
      RemapData();
      DataSatisfied();
    }
    ok = ok && CompileCode(error);
    // A running application's procedures and calls are bound next.
    if (mode == TMode::Run) ok = ok && RemapCode(error) && RemapRPC(error);
    qk_main::SetProjectManager(manager);
    if (!ok && Errors.empty()) Errors.push_back(w32::Cp1250ToUtf8(error.Message));
    return ok;
  }

  // The instrument "web" (of class httpd in every fixture). The test does
  // not link the plug-in: no type checks and no calls of its own code,
  // only its fields.
  vi_websrv::CHttpd* Web() {
    qk_vinst::CInstrument* found = nullptr;
    return Administrator.GetFirstInstrumentByName(3, "web", found) ? static_cast<vi_websrv::CHttpd*>(found) : nullptr;
  }

 private:
  std::string text_;
  qk_comp::CLinkBuffer source_;
};

// An application with one httpd instrument "web" whose section body is
// given (and, before it, other instruments of the instrument block).
inline std::string WebApplication(const std::string& body, const std::string& before = "") {
  return "instrument\n" + before + "  httpd web;\n" + body + "\n  end_httpd;\nend_instrument;\n";
}

// A folder of its own below the system's temporary folder.
inline fs::path TempFolder(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("qk_websrv_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace vi_websrv_test
