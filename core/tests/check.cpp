// The check of one application source (check.h).
#include "check.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "check_compiler.h"
#include "qk/cp1250.h"
#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_comp/instrument_sections.h"
#include "qk_data/module.h"
#include "qk_err/status.h"
#include "qk_main/project.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/neighbours.h"
#include "rtbase/str.h"
#include "w32/path.h"

namespace qk_check {

namespace {

using qk::DWORD;
using qk::INT;

// CP1250 text as UTF-8.
std::string Utf8(std::string_view cp1250) {
  // Three branches are enough because every CP1250 character lies below U+10000. Byte 0x8A is
  // U+0160 and becomes C5 A0; byte 0x80 is U+20AC and takes the last branch, giving E2 82 AC.
  std::string out;
  for (unsigned char b : cp1250) {
    const char32_t u = qk::Cp1250ToUnicode(b);
    if (u < 0x80) {
      out += char(u);
    } else if (u < 0x800) {
      out += char(0xC0 | (u >> 6));
      out += char(0x80 | (u & 0x3F));
    } else {
      out += char(0xE0 | (u >> 12));
      out += char(0x80 | ((u >> 6) & 0x3F));
      out += char(0x80 | (u & 0x3F));
    }
  }
  return out;
}

// Null gives an empty string, since building a std::string from a null pointer is undefined.
std::string Bounded(DWORD high, const char* text) {
  return text ? std::string(text, rtbase::StrLength(high, text)) : std::string();
}

// Position stays a raw offset, and Label and Text stay CP1250 copies, until CheckText prints them.
// The copies let a message outlive the compiler that reported it.
struct TMessage {
  bool Error;
  INT Position;
  std::string Label, Text;
};

// Files every message of the compile in order.
class CCheckProjectManager : public qk_main::CProjectManager {
 public:
  std::vector<TMessage> Messages;

  void AddCompileWarning(qk_main::CProjectElement*, INT position, DWORD code, DWORD labelHigh, const char* label,
                         DWORD messageHigh, const char* message) override {
    File(false, position, code, labelHigh, label, messageHigh, message);
  }
  void AddCompileError(qk_main::CProjectElement*, INT position, DWORD code, DWORD labelHigh, const char* label,
                       DWORD messageHigh, const char* message) override {
    File(true, position, code, labelHigh, label, messageHigh, message);
  }
  bool GetTopElement(qk_main::CProjectElement*&) override { return false; }
  bool GetTopCompiler(qk_comp::CCompiler*&) override { return false; }
  // Answering false here and in CheckStopRequest means the manager never asks a compile to stop
  // early.
  bool CompileShouldStop() override { return false; }
  bool CheckStopRequest() override { return false; }
  void ProgressBarInit(DWORD, const char*, DWORD, const char*, DWORD, const char*, DWORD) override {}
  void ProgressBarUpdate(DWORD) override {}
  void ProgressBarDone() override {}
  DWORD SystemSettingsCompiled() override { return 0; }
  void RuntimeError(qk_expr::CExpressionEngine*, DWORD, const char*, DWORD, const char*) override {}

 private:
  void File(bool error, INT position, DWORD code, DWORD labelHigh, const char* label, DWORD messageHigh,
            const char* message) {
    // The passed message counts only when code is 0; any other code replaces it with the text
    // GetErrorMessage writes into buf.
    std::string text = Bounded(messageHigh, message);
    if (code != 0) {
      char buf[qk_vinst::kErrorTextHigh + 1] = {};
      qk_err::GetErrorMessage(code, qk_vinst::kErrorTextHigh, buf);
      text = buf;
    }
    Messages.push_back({error, position, Bounded(labelHigh, label), text});
  }
};

// The module's project element: its file.
class CCheckElement : public qk_main::CProjectElement {
 public:
  explicit CCheckElement(std::string path) : path_(std::move(path)) {}
  void GetFilePath(DWORD high, char* buf) override {
    rtbase::StrAssign(high, buf, DWORD(path_.size()), path_.c_str());
  }
  qk_comp::CCompiler* GetCompiler() override { return compiler_; }
  // Not owned. It points at a compiler local to an inner block of CheckText, so GetCompiler may be
  // used only while that block runs.
  qk_comp::CCompiler* compiler_ = nullptr;

 private:
  std::string path_;
};

// Line and column (from 1) of an offset of the text.
void LineColumn(const std::string& text, INT offset, INT& line, INT& column) {
  line = 1;
  column = 1;
  const INT end = std::min<INT>(offset, INT(text.size()));
  for (INT i = 0; i < end; ++i) {
    if (text[std::size_t(i)] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
}

}  // namespace

int CheckSource(const std::string& path, const std::string& shown, std::ostream& out, std::ostream& err) {
  const std::string native = w32::MapPathUtf8(path);
  std::ifstream in(native, std::ios::binary);
  if (!in) {
    err << shown << ": error: cannot read the file\n";
    return kCheckUnreadable;
  }
  // The stream is binary so that the text, and with it every message offset, matches the file byte
  // for byte.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    err << shown << ": error: cannot read the file\n";
    return kCheckUnreadable;
  }
  return CheckText(text, native, shown, out);
}

// Swaps in its own project manager for the length of the compile, so calls must not overlap. It
// returns kCheckClean or kCheckErrors, which the fuzz target relies on; kCheckUnreadable comes
// only from CheckSource.
int CheckText(const std::string& text, const std::string& path, const std::string& shown, std::ostream& out) {
  qk_data::Init_();

  CCheckProjectManager manager;
  qk_main::CProjectManager* previous = qk_main::GetProjectManager();
  qk_main::SetProjectManager(&manager);
  // The classes of an instrument manager already in place (the run
  // directory's, as the runtime host loads them), else the test classes.
  std::optional<qk_check::CCheckInstruments> instruments;
  // Filled only when no manager is in place. Being declared outside the compiler's block, the test
  // classes outlive the compiler.
  if (qk_vinst::GetInstrumentManager() == nullptr) instruments.emplace();
  // With an error code absolute() reports failure here, and the element then keeps the path as
  // given.
  std::error_code ec;
  const std::string full = std::filesystem::absolute(path, ec).string();
  CCheckElement element(ec ? path : full);

  qk_vinst::TErrorRecord error;
  bool ok = false;
  {
    qk_check::CCheckCompiler compiler;
    // Element and compiler must point at each other before the first phase starts.
    element.compiler_ = &compiler;
    compiler.PModuleElement = &element;
    // Init gets a writable pointer, so the compiler works on a copy, while text stays unchanged
    // for LineColumn.
    std::string source = text;
    qk_comp::CLinkBuffer buffer;
    buffer.Init(source.data(), DWORD(source.size()));
    // Each phase runs only if the one before it succeeded.
    ok = compiler.CompileData(error, qk_comp::kModeFullEdit, &buffer, nullptr) && compiler.CompileCode(error) &&
         compiler.RemapCode(error);
    // Phases that all return true still count as failed if the compiler counted errors.
    ok = ok && compiler.GetErrorCount() == 0;
  }
  // The compiler is already destroyed here, so the collecting manager was in place for its whole
  // life.
  qk_main::SetProjectManager(previous);

  bool errors = false;
  for (const TMessage& m : manager.Messages) {
    INT line = 0, column = 0;
    LineColumn(text, m.Position, line, column);
    errors = errors || m.Error;
    // A line reads like "app.qk:2:5: error: label: text", the label part being left out when
    // empty.
    out << shown << ':' << line << ':' << column << ": " << (m.Error ? "error" : "warning") << ": ";
    if (!m.Label.empty()) out << Utf8(m.Label) << ": ";
    out << Utf8(m.Text) << '\n';
  }
  // A record with a position holds the message of an abandoned block,
  // which was reported with the others; a summary has none.
  if (!ok && error.Message[0] && error.SourcePosition < 0) {
    out << shown << ": ";
    const std::string name = Bounded(qk_vinst::kErrorTextHigh, error.Name);
    out << (name.empty() ? "" : Utf8(name) + ": ") << Utf8(Bounded(qk_vinst::kErrorTextHigh, error.Message)) << '\n';
  }
  // Warnings alone leave the result clean; a failed phase gives errors even when no error message
  // was filed.
  return errors || !ok ? kCheckErrors : kCheckClean;
}

}  // namespace qk_check
