// A project manager for tests: it records every compile message, progress
// call and run-time error it is given, answers the top element and compiler
// it was told, and asks for a stop when told to. It installs itself while
// it lives.
#pragma once

#include <string>
#include <vector>

#include "qk_main/project.h"
#include "rtbase/str.h"

namespace qk_test {

struct TFiledMessage {
  qk_main::CProjectElement* Element = nullptr;
  qk::INT Position = -1;
  qk::DWORD Code = 0;
  std::string Label;
  std::string Text;
};

// A module with a fixed file path.
class CTestElement : public qk_main::CProjectElement {
 public:
  explicit CTestElement(std::string path = {}) : Path(std::move(path)) {}
  std::string Path;
  qk_comp::CCompiler* Compiler = nullptr;
  void GetFilePath(qk::DWORD high, char* buf) override {
    rtbase::StrAssign(high, buf, qk::DWORD(Path.size()), Path.c_str());
  }
  qk_comp::CCompiler* GetCompiler() override { return Compiler; }
};

class CRecordingProject : public qk_main::CProjectManager {
 public:
  CRecordingProject() { qk_main::SetProjectManager(this); }
  ~CRecordingProject() override { qk_main::SetProjectManager(nullptr); }

  std::vector<TFiledMessage> Errors, Warnings;
  std::vector<std::string> Calls;  // progress and stop calls, in order
  qk_main::CProjectElement* Top = nullptr;
  bool StopAsked = false;

  void AddCompileWarning(qk_main::CProjectElement* e, qk::INT position, qk::DWORD code, qk::DWORD labelHigh,
                         const char* label, qk::DWORD messageHigh, const char* message) override {
    Warnings.push_back({e, position, code, Text(labelHigh, label), Text(messageHigh, message)});
  }
  void AddCompileError(qk_main::CProjectElement* e, qk::INT position, qk::DWORD code, qk::DWORD labelHigh,
                       const char* label, qk::DWORD messageHigh, const char* message) override {
    Errors.push_back({e, position, code, Text(labelHigh, label), Text(messageHigh, message)});
  }
  bool GetTopElement(qk_main::CProjectElement*& element) override {
    element = Top;
    return Top != nullptr;
  }
  bool GetTopCompiler(qk_comp::CCompiler*& compiler) override {
    compiler = Top ? Top->GetCompiler() : nullptr;
    return compiler != nullptr;
  }
  bool CompileShouldStop() override {
    Calls.push_back("stop?");
    return StopAsked;
  }
  bool CheckStopRequest() override { return StopAsked; }
  qk::DWORD SettingsStatus = 0;  // what SystemSettingsCompiled answers
  qk::DWORD SystemSettingsCompiled() override {
    Calls.push_back("settings compiled");
    return SettingsStatus;
  }
  void ProgressBarInit(qk::DWORD titleHigh, const char* title, qk::DWORD textHigh, const char* text,
                       qk::DWORD totalHigh, const char* totalText, qk::DWORD total) override {
    Calls.push_back("init " + Text(titleHigh, title) + "|" + Text(textHigh, text) + "|" +
                    Text(totalHigh, totalText) + "|" + std::to_string(total));
  }
  void ProgressBarUpdate(qk::DWORD position) override { Calls.push_back("at " + std::to_string(position)); }
  void ProgressBarDone() override { Calls.push_back("done"); }
  void RuntimeError(qk_expr::CExpressionEngine*, qk::DWORD nameHigh, const char* name, qk::DWORD textHigh,
                    const char* text) override {
    Calls.push_back("runtime " + Text(nameHigh, name) + ": " + Text(textHigh, text));
  }

 private:
  static std::string Text(qk::DWORD high, const char* text) {
    return text ? std::string(text, rtbase::StrLength(high, text)) : std::string();
  }
};

}  // namespace qk_test
