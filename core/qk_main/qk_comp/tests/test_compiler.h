// Test doubles of the compiler and its scheduler instrument, for the tests
// of the modules that call them before the compiler proper exists.
//
// CTestCompiler compiles a text in memory (a link buffer on its source
// stack), records compile errors and warnings (position, name, text, code)
// instead of handing them to a project manager unless told to hand them
// over, and reads constant expressions with the compiler's own readers.
// CTestScheduler answers event procedure ids from a table keyed by
// section and name and records every question.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_err/status.h"
#include "qk_sys/scheduler.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"
#include "views/vtape.h"

namespace qk_test {

using qk::DWORD;
using qk::INT;

struct TCompileMessage {
  INT Position = -1;
  std::string Name;
  std::string Text;
  DWORD Code = 0;  // for ...Code reports
};

// The texts of compile messages, in order.
inline std::vector<std::string> Texts(const std::vector<TCompileMessage>& messages) {
  std::vector<std::string> r;
  for (const auto& m : messages) r.push_back(m.Text);
  return r;
}

class CTestScheduler : public qk_sys::CScheduler {
 public:
  struct TQuestion {
    qk_expr::CIdSection* Section;
    std::string Instrument;
    std::string Name;
    DWORD Flags;
    DWORD Strictness;
  };

  // One Invoke: the method id and the six argument values as they were.
  struct TInvocation {
    DWORD MethodId;
    qk_def::TValue Arguments[6];
  };

  std::map<std::pair<qk_expr::CIdSection*, std::string>, DWORD> Ids;
  std::vector<TQuestion> Questions;
  std::vector<TInvocation> Invocations;
  DWORD Notifying = 0;

  DWORD GetIdOfNameInternal(qk_expr::CIdSection* section, DWORD instrumentHigh, const char* instrumentName,
                            DWORD nameHigh, const char* name, DWORD flags, DWORD strictness,
                            qk_expr::CIdTreeElem*& elem) override {
    const std::string n(name, rtbase::StrLength(nameHigh, name));
    Questions.push_back(
        {section, std::string(instrumentName, rtbase::StrLength(instrumentHigh, instrumentName)), n, flags, strictness});
    elem = nullptr;
    const auto it = Ids.find({section, n});
    return it == Ids.end() ? qk_expr::kNoHandle : it->second;
  }
  // The double evaluates nothing: every result is "not a value".
  void EvaluateExpression(qk_expr::TExprTreeRecord*, DWORD, qk_def::TValue& value) override {
    value.Type = qk_def::vtNotAValue;
  }
  // Records the call (the argument values are copied as they are: a
  // by-reference value keeps pointing to its parameter) and succeeds.
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue&, DWORD, char*) override {
    TInvocation call{methodId, {}};
    for (int i = 0; i < 6 && arguments; ++i) call.Arguments[i] = arguments[i];
    Invocations.push_back(call);
    return true;
  }
  DWORD GetIdOfName(DWORD, const char*, bool, DWORD, char*) override { return qk_expr::kNoHandle; }
  // Lists nothing; records which section it was asked for.
  void DescribeProcedures(DWORD, qk_desc::CProcedureEnumerator*) override { DescribedSections.push_back(CurrentSection); }
  std::vector<qk_expr::CIdSection*> DescribedSections;
  void StartDENotifying(DWORD, bool, void*) override { ++Notifying; }
  void DENotified(DWORD) override { --Notifying; }

  // Procedures of data sections: the name and the body's tokens up to
  // end_procedure and its ";", kept by section in reading order and
  // written back through the compiler's source output.
  struct TProcedure {
    qk_expr::CIdSection* Section;
    std::string Name;
    std::string Body;  // the tokens' texts joined by blanks
  };
  std::vector<TProcedure> Procedures;
  qk_comp::CCompiler* Compiler = nullptr;

  bool ReadProcedure(DWORD high, char* errBuf, qk_expr::CIdSection* section) override {
    vtape::TToken t;
    if (!Compiler->ReadToken(high, errBuf, t, false)) return false;
    if (t.Kind != vtape::tkIdentifier) {
      rtbase::StrAssign(high, errBuf, qk_err::High(qk_err_::_Expected_identifier), qk_err_::_Expected_identifier);
      return false;
    }
    TProcedure p{section, std::string(t.Text, t.Length), {}};
    for (;;) {
      if (!Compiler->ReadToken(high, errBuf, t, false)) return false;
      const std::string text(t.Text, t.Length);
      if (t.Kind == vtape::tkIdentifier && text == "end_procedure") break;
      p.Body += (p.Body.empty() ? "" : " ") + (t.Kind == vtape::tkString ? "'" + text + "'" : text);
    }
    if (!Compiler->ReadSomeToken(high, errBuf, vtape::tkSemicolon)) return false;
    Procedures.push_back(p);
    return true;
  }
  void WriteProcedures(qk_expr::CIdSection* section, bool) override {
    for (const TProcedure& p : Procedures) {
      if (p.Section != section) continue;
      for (const std::string& line : {std::string(), "    procedure " + p.Name, "      " + p.Body,
                                      std::string("    end_procedure;")})
        Compiler->AddLine(DWORD(line.size()), line.c_str());
    }
  }
};

class CTestCompiler : public qk_comp::CCompiler {
 public:
  explicit CTestCompiler(std::string_view source = {}) {
    PScheduler = &Scheduler;
    Scheduler.Compiler = this;
    SetSource(source);
  }

  CTestScheduler Scheduler;
  std::vector<TCompileMessage> Errors;
  std::vector<TCompileMessage> Warnings;
  // Index expressions of the tests: a tree pointer stands for its value
  // and its source text; other trees are the engine's own.
  std::map<const qk_expr::TExprTreeRecord*, qk_def::TValue> ExpressionValues;
  std::map<const qk_expr::TExprTreeRecord*, std::string> ExpressionTexts;

  void EvaluateExpression(qk_expr::TExprTreeRecord* tree, DWORD wanted, qk_def::TValue& value, void* caller,
                          void* procedure) override {
    const auto it = ExpressionValues.find(tree);
    if (it == ExpressionValues.end()) return CCompiler::EvaluateExpression(tree, wanted, value, caller, procedure);
    value = qk_def::TValue{};
    qk_def::CopyValue(&value, it->second);
  }
  void RebuildExpressionInternal(qk_expr::TExprTreeRecord* tree, bool append, DWORD high, char* text) override {
    const auto it = ExpressionTexts.find(tree);
    if (it == ExpressionTexts.end()) return CCompiler::RebuildExpressionInternal(tree, append, high, text);
    if (!append) text[0] = '\0';
    rtbase::StrAppend(high, text, DWORD(it->second.size()), it->second.c_str());
  }

  ~CTestCompiler() override {
    while (SourceDepth() > 0) StopCompileText();
  }

  // Compiles text from its start (the text before is dropped).
  void SetSource(std::string_view text) {
    while (SourceDepth() > 0) StopCompileText();
    text_.assign(text.data(), text.size());
    buffer_.Init(text_.data(), DWORD(text_.size()));
    StartCompileText(&buffer_, false, nullptr);
  }
  // Offset of the next character of the source.
  DWORD Offset() const { return buffer_.GetTapePosition().Offset; }

  // A global name resolved in the compiler's own tree, or null.
  qk_expr::CIdTreeElem* Resolve(const std::string& name) {
    qk_expr::CIdTreeElem* e = nullptr;
    return GlobalTree.SearchId(DWORD(name.size()), name.c_str(), e) ? e : nullptr;
  }

  // Messages go to the project manager as in the compiler proper instead of
  // being recorded here.
  bool HandOver = false;

  void AddCompileError(INT position, DWORD nameHigh, const char* name, DWORD textHigh, const char* text) override {
    if (HandOver) return CCompiler::AddCompileError(position, nameHigh, name, textHigh, text);
    ++CompileErrorCount;
    Errors.push_back({Where(position), Text(nameHigh, name), Text(textHigh, text), 0});
    CheckErrorLimit();
  }
  void AddCompileErrorCode(INT position, DWORD code) override {
    if (HandOver) return CCompiler::AddCompileErrorCode(position, code);
    ++CompileErrorCount;
    Errors.push_back({Where(position), "", CodeText(code), code});
    CheckErrorLimit();
  }
  void AddCompileWarning(INT position, DWORD nameHigh, const char* name, DWORD msgHigh, const char* msg) override {
    if (HandOver) return CCompiler::AddCompileWarning(position, nameHigh, name, msgHigh, msg);
    Warnings.push_back({Where(position), Text(nameHigh, name), Text(msgHigh, msg), 0});
  }
  void AddCompileWarningCode(INT position, DWORD code) override {
    if (HandOver) return CCompiler::AddCompileWarningCode(position, code);
    Warnings.push_back({Where(position), "", CodeText(code), code});
  }

 private:
  std::string text_;
  qk_comp::CLinkBuffer buffer_;

  // An unknown position is where the token read last starts.
  INT Where(INT position) const {
    return position >= 0 ? position : INT(buffer_.GetTokenPosition().Offset);
  }
  static std::string Text(DWORD high, const char* text) {
    return text ? std::string(text, rtbase::StrLength(high, text)) : std::string();
  }
  static std::string CodeText(DWORD code) {
    char buf[256] = {};
    qk_err::GetErrorMessage(code, sizeof buf - 1, buf);
    return buf;
  }
};

}  // namespace qk_test
