// Application text of the instrument tests: compiled the way the
// development environment checks a source (built, not run) on a started
// test host, whose instrument manager holds vi_basic, to see what the
// readers of the instrument sections answer and the instruments as read;
// or run on the host from a file of its run directory. The instruments
// of a running application are found by name below its top panel.
//
// Write gives the application back as the development environment writes
// it after an edit (copying, the inspector's apply, saving): through the
// core's source writer, each instrument describing its own properties.
//
// Sources are written in UTF-8 and compiled as code page 1250; messages
// come back in UTF-8, the compile errors in the order they were raised.
//
// Threads: the GUI thread (the test's). Errors: Compile answers false
// when the compiler refused the text; RunText as CTestHost::Run.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "../../../core/qk_main/qk_comp/tests/string_output.h"
#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_comp/instrument_sections.h"
#include "qk_main/project.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/instrument.h"
#include "rtbase/str.h"
#include "test_host.h"
#include "w32/codepage.h"

namespace vi_basic_test {

// The compiler's edit mode: data and instruments are read, nothing runs.
inline constexpr qk::DWORD kCheckMode = 0;
// The built-in class of the graphical editor's background.
inline constexpr char kPanelClass[] = "panel";
// The writer's mode of a saved application: the data blocks and the
// instruments, both halves of the source.
inline constexpr qk::DWORD kWriteData = 1u << 7;
inline constexpr qk::DWORD kWriteInstruments = 1u << 8;

class CSectionCompiler : public qk_comp::CCompiler {
 public:
  std::vector<std::string> Errors;
  std::vector<std::string> ErrorLabels;  // the instrument each error names
  qk_vinst::TErrorRecord Error;

  ~CSectionCompiler() override { Clear(); }

  void AddCompileError(qk::INT position, qk::DWORD labelHigh, const char* label, qk::DWORD messageHigh,
                       const char* message) override {
    if (message != nullptr) Errors.push_back(w32::Cp1250ToUtf8(std::string(message, ::strnlen(message, messageHigh + 1))));
    if (message != nullptr)
      ErrorLabels.push_back(label != nullptr ? w32::Cp1250ToUtf8(std::string(label, ::strnlen(label, labelHigh + 1))) : "");
    CCompiler::AddCompileError(position, labelHigh, label, messageHigh, message);
  }

  // editing: compiled as the graphical editor compiles a module, on a
  // background panel of the built-in class and in the full edit mode, so
  // that it can be written back (Write).
  bool Compile(const std::string& utf8, bool editing = false) {
    text_ = w32::Utf8ToCp1250(utf8);
    source_.Init(text_.data(), qk::DWORD(text_.size()));
    qk_vinst::CInstrument* background = nullptr;
    if (editing) {
      qk_vinst::IInstrumentManager* instruments = qk_vinst::GetInstrumentManager();
      const qk::INT panel =
          instruments ? instruments->FindClass(qk::DWORD(sizeof kPanelClass - 2), kPanelClass) : qk_vinst::kNoClass;
      qk::DWORD flags = 0;
      if (panel != qk_vinst::kNoClass) background = instruments->MakeInstrument(panel, this, flags);
      if (background == nullptr) {
        Errors.push_back("no panel class");
        return false;
      }
      background->PCompiler = this;
    }
    // The data blocks first, then the code: timers and instruments. The
    // host's project manager compiles nothing and would ask this compile
    // to stop: it is out of the way meanwhile.
    qk_main::CProjectManager* manager = qk_main::GetProjectManager();
    qk_main::SetProjectManager(nullptr);
    const bool ok = CompileData(Error, editing ? qk_comp::kModeFullEdit : kCheckMode, &source_, background) &&
                    CompileCode(Error);
    qk_main::SetProjectManager(manager);
    return ok;
  }

  // The compiled application written back (UTF-8, human-readable); false
  // with Error.Message when the writer refused.
  bool Write(std::string& utf8) {
    qk_test::CStringOutput out;
    char err[qk_vinst::kErrorTextHigh + 1] = "";
    const bool ok = Generate(sizeof err - 1, err, kWriteData | kWriteInstruments, &out);
    if (!ok) rtbase::StrAssign(sizeof Error.Message - 1, Error.Message, sizeof err - 1, err);
    utf8 = w32::Cp1250ToUtf8(out.Text);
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

// An application through the development environment's round: compiled,
// written back, the written text compiled and written again. Ok when both
// compiles went through without a message and both writings were made;
// else Message says what failed (the text that failed with it).
struct TWrittenBack {
  bool Ok = false;
  std::string First, Second, Message;
};

inline TWrittenBack WriteBack(const std::string& utf8) {
  TWrittenBack trip;
  {
    CSectionCompiler c;
    if (!c.Compile(utf8, true) || !c.Errors.empty()) {
      trip.Message = "the source: " + (c.ErrorLabels.empty() ? "" : c.ErrorLabels[0] + ": ") + c.FirstMessage();
      return trip;
    }
    if (!c.Write(trip.First)) {
      trip.Message = "writing: " + w32::Cp1250ToUtf8(c.Error.Message);
      return trip;
    }
  }
  CSectionCompiler c;
  if (!c.Compile(trip.First, true) || !c.Errors.empty()) {
    trip.Message = "the written text: " + (c.ErrorLabels.empty() ? "" : c.ErrorLabels[0] + ": ") + c.FirstMessage() +
                   "\n" + trip.First;
    return trip;
  }
  if (!c.Write(trip.Second)) {
    trip.Message = "writing again: " + w32::Cp1250ToUtf8(c.Error.Message);
    return trip;
  }
  trip.Ok = true;
  return trip;
}

// Whether some line of the text, blanks aside, is the word alone (the
// writer's form of a block's head).
inline bool HasLineOf(const std::string& text, const std::string& word) {
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    const std::size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos && line.substr(first) == word) return true;
    from = end + 1;
  }
  return false;
}

// The round trip's checks on an application (UTF-8) that uses the given
// blocks: both compiles without a message, each block's keyword written
// alone on its line, and the values read back those written (the second
// writing is the first).
inline void ExpectWrittenBackWithTheSameValues(const std::string& utf8, std::initializer_list<const char*> blocks) {
  const TWrittenBack trip = WriteBack(utf8);
  ASSERT_TRUE(trip.Ok) << trip.Message;
  for (const char* word : blocks) EXPECT_TRUE(HasLineOf(trip.First, word)) << word << "\n" << trip.First;
  EXPECT_EQ(trip.First, trip.Second);
}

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
