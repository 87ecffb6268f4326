// Application text of the instrument tests: compiled the way the
// development environment checks a source (built, not run) on a started
// test host, whose instrument manager holds vi_basic, to see what the
// readers of the instrument sections answer and the instruments as read;
// or run on the host from a file of its run directory. The instruments
// of a running application are found by name below its top panel.
//
// Sources are written in UTF-8 and compiled as code page 1250; messages
// come back in UTF-8, the compile errors in the order they were raised.
//
// Threads: the GUI thread (the test's). Errors: Compile answers false
// when the compiler refused the text; RunText as CTestHost::Run.
#pragma once

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_main/project.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/instrument.h"
#include "test_host.h"
#include "w32/codepage.h"

namespace vi_basic_test {

// The compiler's edit mode: data and instruments are read, nothing runs.
inline constexpr qk::DWORD kCheckMode = 0;

class CSectionCompiler : public qk_comp::CCompiler {
 public:
  std::vector<std::string> Errors;
  qk_vinst::TErrorRecord Error;

  ~CSectionCompiler() override { Clear(); }

  void AddCompileError(qk::INT position, qk::DWORD labelHigh, const char* label, qk::DWORD messageHigh,
                       const char* message) override {
    if (message != nullptr) Errors.push_back(w32::Cp1250ToUtf8(std::string(message, ::strnlen(message, messageHigh + 1))));
    CCompiler::AddCompileError(position, labelHigh, label, messageHigh, message);
  }

  bool Compile(const std::string& utf8) {
    text_ = w32::Utf8ToCp1250(utf8);
    source_.Init(text_.data(), qk::DWORD(text_.size()));
    // The data blocks first, then the code: timers and instruments. The
    // host's project manager compiles nothing and would ask this compile
    // to stop: it is out of the way meanwhile.
    qk_main::CProjectManager* manager = qk_main::GetProjectManager();
    qk_main::SetProjectManager(nullptr);
    const bool ok = CompileData(Error, kCheckMode, &source_, nullptr) && CompileCode(Error);
    qk_main::SetProjectManager(manager);
    return ok;
  }

  // The first message: the first compile error, else the failure's.
  std::string FirstMessage() const { return Errors.empty() ? w32::Cp1250ToUtf8(Error.Message) : Errors[0]; }

  qk_vinst::CInstrument* Instrument(const std::string& name) {
    qk_vinst::CInstrument* i = nullptr;
    return Administrator.GetFirstInstrumentByName(qk::DWORD(name.size()), name.c_str(), i) ? i : nullptr;
  }

 private:
  std::string text_;
  qk_comp::CLinkBuffer source_;
};

// Pictures with text may differ in a few pixels between font builds; the
// pictures are small, so a share of one in two hundred still sees a look
// that is painted wrong.
inline constexpr int kTextChannelDiff = 0;
inline constexpr double kTextShare = 0.005;

inline qk_vinst::TPoint IconSize(vgr::TIcon icon) {
  qk::INT w = 0, h = 0;
  vgr::GetIconSize(icon, w, h);
  return {w, h};
}

// Whether the run wrote the debug line.
inline bool HasLine(const CTestHost& host, const std::string& line) {
  for (const std::string& l : host.DebugLines)
    if (l == line) return true;
  return false;
}

// Writes the application (UTF-8) as a file of the host's run directory
// and runs it.
inline bool RunText(CTestHost& host, const std::string& name, const std::string& utf8) {
  const fs::path file = host.RunDir / (name + ".qk");
  {
    std::ofstream out(file, std::ios::binary);
    out << w32::Utf8ToCp1250(utf8);
  }
  return host.Run(file.string());
}

// An instrument of the running application by name: a top-level one or
// one registered below it.
inline qk_vinst::CInstrument* FindInstrument(view::CView* from, const std::string& name) {
  auto* i = dynamic_cast<qk_vinst::CInstrument*>(from);
  if (i != nullptr && name == i->Name.Text) return i;
  auto* node = dynamic_cast<view::CNodeView*>(from);
  if (node == nullptr) return nullptr;
  for (view::CView* child : node->Children())
    if (qk_vinst::CInstrument* found = FindInstrument(child, name)) return found;
  return nullptr;
}

}  // namespace vi_basic_test
