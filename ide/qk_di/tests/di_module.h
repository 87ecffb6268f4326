// A module compiled as the development environment compiles it before it
// shows the data page: the data phase in full-edit mode, the code phase and
// code binding, with the core's instrument manager and its built-in
// classes (an empty class map), and its data blocks written back as
// source. The compile's messages are kept.
//
// Ownership: the module owns its compiler, which ends its compiled data
// before the project element and the instrument manager end. Threads: the
// GUI thread.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_comp/instrument_sections.h"
#include "qk_data/module.h"
#include "qk_main/project.h"
#include "qk_serv/instrument_manager.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/neighbours.h"
#include "rtbase/str.h"
#include "string_output.h"

namespace di_host {

using qk::DWORD;
using qk::INT;

// The compiler of the module: it ends its compiled data when it ends.
class CModuleCompiler : public qk_comp::CCompiler {
 public:
  ~CModuleCompiler() override { Clear(); }
};

// The messages of a compile.
class CProjectManager : public qk_main::CProjectManager {
 public:
  std::vector<std::string> Messages;
  void AddCompileWarning(qk_main::CProjectElement*, INT, DWORD code, DWORD, const char* label, DWORD high,
                         const char* message) override {
    File("warning", code, label, high, message);
  }
  void AddCompileError(qk_main::CProjectElement*, INT, DWORD code, DWORD, const char* label, DWORD high,
                       const char* message) override {
    File("error", code, label, high, message);
  }
  bool GetTopElement(qk_main::CProjectElement*&) override { return false; }
  bool GetTopCompiler(qk_comp::CCompiler*&) override { return false; }
  bool CompileShouldStop() override { return false; }
  bool CheckStopRequest() override { return false; }
  void ProgressBarInit(DWORD, const char*, DWORD, const char*, DWORD, const char*, DWORD) override {}
  void ProgressBarUpdate(DWORD) override {}
  void ProgressBarDone() override {}
  DWORD SystemSettingsCompiled() override { return 0; }
  void RuntimeError(qk_expr::CExpressionEngine*, DWORD, const char*, DWORD, const char*) override {}

 private:
  void File(const char* what, DWORD code, const char* label, DWORD high, const char* message) {
    std::string text = message != nullptr ? std::string(message, rtbase::StrLength(high, message)) : "";
    if (code != 0) text += " (" + std::to_string(code) + ")";
    Messages.push_back(std::string(what) + ": " + (label != nullptr ? label : "") + ": " + text);
  }
};

// The module's project element: its file.
class CModuleElement : public qk_main::CProjectElement {
 public:
  explicit CModuleElement(std::string path) : path_(std::move(path)) {}
  void GetFilePath(DWORD high, char* buf) override {
    rtbase::StrAssign(high, buf, DWORD(path_.size()), path_.c_str());
  }
  qk_comp::CCompiler* GetCompiler() override { return compiler_; }
  qk_comp::CCompiler* compiler_ = nullptr;

 private:
  std::string path_;
};

// A compiled module in full-edit mode.
class CModule {
 public:
  // path: the module file (relative files are found beside it); classMap:
  // the instrument class map.
  CModule(const std::string& path, const std::string& classMap) : element_(path) {
    qk_data::Init_();
    previous_ = qk_main::GetProjectManager();
    qk_main::SetProjectManager(&manager_);
    char error[256] = {}, detail[256] = {};
    instruments_.Init(sizeof error - 1, error, sizeof detail - 1, detail, DWORD(classMap.size()), classMap.c_str());
    previousInstruments_ = qk_vinst::GetInstrumentManager();
    qk_vinst::SetInstrumentManager(&instruments_);
    element_.compiler_ = &compiler;
    compiler.PModuleElement = &element_;
  }
  ~CModule() {
    compiler.Clear();
    qk_vinst::SetInstrumentManager(previousInstruments_);
    instruments_.DisposeData();
    qk_main::SetProjectManager(previous_);
  }
  bool Compile(const std::string& text) {
    text_ = text;
    buffer_.Init(text_.data(), DWORD(text_.size()));
    qk_vinst::TErrorRecord error;
    const bool ok = compiler.CompileData(error, qk_comp::kModeFullEdit, &buffer_, nullptr) &&
                    compiler.CompileCode(error) && compiler.RemapCode(error);
    if (!ok) manager_.Messages.push_back(std::string("failed: ") + error.Message);
    return ok && compiler.GetErrorCount() == 0;
  }
  // The data blocks of the module as source text.
  std::string Generate() {
    qk_test::CStringOutput out;
    char err[qk_vinst::kErrorTextHigh + 1] = "";
    constexpr DWORD kDataBlocks = 1u << 7;
    if (!compiler.Generate(sizeof err - 1, err, kDataBlocks, &out)) return std::string("generation failed: ") + err;
    return out.Text;
  }
  std::vector<std::string>& Messages() { return manager_.Messages; }

 private:
  CProjectManager manager_;
  qk_main::CProjectManager* previous_ = nullptr;
  CModuleElement element_;
  qk_serv::CInstrumentManager instruments_;
  qk_vinst::IInstrumentManager* previousInstruments_ = nullptr;
  qk_comp::CLinkBuffer buffer_;
  std::string text_;

 public:
  // Last: it ends its compiled data before the element and the
  // instruments it uses end.
  CModuleCompiler compiler;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}



}  // namespace di_host
