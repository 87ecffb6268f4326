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
#include "w32/winsock.h"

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

// A loopback port the section accepts (5121 to 16383) that was free a
// moment ago; 0 when none of the ports tried was.
inline int FreeServerPort() {
  constexpr int kFirst = 5121, kLast = 16383, kTries = 200;
  const int start = kFirst + int(::getpid() % (kLast - kFirst));
  for (int i = 0; i < kTries; ++i) {
    const int port = kFirst + (start - kFirst + i * 37) % (kLast - kFirst + 1);
    const w32::SOCKET s = w32::socket(w32::AF_INET, w32::SOCK_STREAM, 0);
    if (s == w32::INVALID_SOCKET) return 0;
    w32::sockaddr_in a{};
    a.sin_family = w32::AF_INET;
    a.sin_addr.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
    a.sin_port = w32::htons(w32::u_short(port));
    const bool free = w32::bind(s, reinterpret_cast<w32::sockaddr*>(&a), sizeof a) == 0;
    w32::closesocket(s);
    if (free) return port;
  }
  return 0;
}

// The application fixture (UTF-8) of tests/data with @DIR@ and @PORT@ put
// in place, written into folder in code page 1250; its path.
inline std::string PlaceApplication(const std::string& name, const fs::path& folder, int port) {
  std::string text = vi_basic_test::ReadFile(vi_basic_test::FixturePath(name));
  const auto put = [&](const std::string& mark, const std::string& value) {
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
      text.replace(at, mark.size(), value);
  };
  put("@DIR@", folder.string());
  put("@PORT@", std::to_string(port));
  const fs::path out = folder / name;
  std::ofstream(out, std::ios::binary) << w32::Utf8ToCp1250(text);
  return out.string();
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace vi_websrv_test
