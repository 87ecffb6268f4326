// Test doubles of the compiler and its scheduler instrument, for the tests
// of the modules that call them before the compiler proper exists.
//
// CTestCompiler reads tokens from a text in memory through the tape reader,
// records compile errors and warnings (position, name, text, code), reads
// constant expressions made of one literal (a number, optionally negative,
// a string, true or false) and resolves names in its own global tree. CTestScheduler answers
// event procedure ids from a table keyed by section and name and records
// every question.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
};

class CTestCompiler : public qk_comp::CCompiler {
 public:
  explicit CTestCompiler(std::string_view source = {}) {
    PScheduler = &Scheduler;
    SetSource(source);
  }

  CTestScheduler Scheduler;
  std::vector<TCompileMessage> Errors;
  std::vector<TCompileMessage> Warnings;
  std::string LastFont;
  // Index expressions of the tests: a tree pointer stands for its value
  // and its source text.
  std::map<const qk_expr::TExprTreeRecord*, qk_def::TValue> ExpressionValues;
  std::map<const qk_expr::TExprTreeRecord*, std::string> ExpressionTexts;

  void EvaluateExpression(qk_expr::TExprTreeRecord* tree, DWORD, qk_def::TValue& value, void*, void*) override {
    const auto it = ExpressionValues.find(tree);
    value = qk_def::TValue{};
    if (it == ExpressionValues.end())
      value.Type = qk_def::vtNotAValue;
    else
      qk_def::CopyValue(&value, it->second);
  }
  void RebuildExpressionInternal(qk_expr::TExprTreeRecord* tree, bool append, DWORD high, char* text) override {
    if (!append) text[0] = '\0';
    const auto it = ExpressionTexts.find(tree);
    if (it != ExpressionTexts.end()) rtbase::StrAppend(high, text, DWORD(it->second.size()), it->second.c_str());
  }

  void SetSource(std::string_view text) { tape_.InitString(text); }
  // Offset of the next character of the source.
  DWORD Offset() const { return tape_.GetPos(); }

  // A global name resolved in the compiler's own tree, or null.
  qk_expr::CIdTreeElem* Resolve(const std::string& name) {
    qk_expr::CIdTreeElem* e = nullptr;
    return GlobalTree.SearchId(DWORD(name.size()), name.c_str(), e) ? e : nullptr;
  }

  bool ReadToken(DWORD high, char* msg, vtape::TToken& token, bool peek) override {
    DWORD error = 0;
    if (tape_.ReadToken(error, token, peek)) return true;
    const qk_err::TRecordRef m = TapeMessage(error);
    rtbase::StrAssign(high, msg, m.High, m.Text);
    return false;
  }

  void AddCompileError(INT position, DWORD nameHigh, const char* name, DWORD textHigh, const char* text) override {
    ++CompileErrorCount;
    Errors.push_back({Where(position), Text(nameHigh, name), Text(textHigh, text), 0});
  }
  void AddCompileErrorCode(INT position, DWORD code) override {
    ++CompileErrorCount;
    Errors.push_back({Where(position), "", CodeText(code), code});
  }
  void AddCompileWarning(INT position, DWORD nameHigh, const char* name, DWORD msgHigh, const char* msg) override {
    Warnings.push_back({Where(position), Text(nameHigh, name), Text(msgHigh, msg), 0});
  }
  void AddCompileWarningCode(INT position, DWORD code) override {
    Warnings.push_back({Where(position), "", CodeText(code), code});
  }

  bool ReadConstantExpressionToValue(DWORD high, char* msg, qk_expr::TExprTreeRecord*& tree,
                                     qk_def::TValue& result) override {
    tree = nullptr;
    vtape::TToken t;
    if (!ReadToken(high, msg, t, false)) return false;
    // A negative number: a minus sign before the literal.
    const bool negative = t.Kind == vtape::tkMinus;
    if (negative && !ReadToken(high, msg, t, false)) return false;
    if (t.Kind == vtape::tkNumber) {
      qk_def::SetValueLongReal(&result, negative ? -std::stod(t.Text) : std::stod(t.Text));
      return true;
    }
    if (negative) {
      rtbase::StrAssign(high, msg, qk_err::High(qk_err_::_Expected_constant), qk_err_::_Expected_constant);
      return false;
    }
    if (t.Kind == vtape::tkString) {
      qk_def::SetValueString(&result, t.Length, t.Text);
      return true;
    }
    if (t.Kind == vtape::tkIdentifier && (std::string_view(t.Text) == "true" || std::string_view(t.Text) == "false")) {
      qk_def::SetValueBoolean(&result, std::string_view(t.Text) == "true");
      return true;
    }
    rtbase::StrAssign(high, msg, qk_err::High(qk_err_::_Expected_constant), qk_err_::_Expected_constant);
    return false;
  }
  bool ReadConstantExpressionToCardinal(DWORD high, char* msg, qk_expr::TExprTreeRecord*& tree,
                                        DWORD& result) override {
    double x = 0;
    if (!ReadNumber(high, msg, tree, x)) return false;
    result = x <= 0 ? 0 : x >= 4294967295.0 ? 0xFFFFFFFFu : DWORD(x);
    return true;
  }
  bool ReadConstantExpressionToInteger(DWORD high, char* msg, qk_expr::TExprTreeRecord*& tree,
                                       INT& result) override {
    double x = 0;
    if (!ReadNumber(high, msg, tree, x)) return false;
    result = x >= 2147483647.0 ? INT(0x7FFFFFFF) : x <= -2147483648.0 ? INT(-2147483647 - 1) : INT(x);
    return true;
  }
  bool ReadConstantExpressionToLongReal(DWORD high, char* msg, qk_expr::TExprTreeRecord*& tree,
                                        double& result) override {
    return ReadNumber(high, msg, tree, result);
  }
  bool ReadConstantExpressionToDString(DWORD high, char* msg, qk_expr::TExprTreeRecord*& tree,
                                       vdstr::TDStringA*& result) override {
    qk_def::TValue v{};
    if (!ReadConstantExpressionToValue(high, msg, tree, v)) return false;
    const bool ok = v.Type == qk_def::vtString;
    if (ok)
      utilkit::DStrAssign(result, v.String);
    else
      rtbase::StrAssign(high, msg, qk_err::High(qk_err_::_Expected_string), qk_err_::_Expected_string);
    qk_def::DoneValue(&v);
    return ok;
  }
  bool ReadBoolean(DWORD high, char* msg, bool, qk::BOOLEAN& value) override {
    qk_expr::TExprTreeRecord* tree = nullptr;
    qk_def::TValue v{};
    if (!ReadConstantExpressionToValue(high, msg, tree, v) || v.Type != qk_def::vtBoolean) {
      qk_def::DoneValue(&v);
      rtbase::StrAssign(high, msg, qk_err::High(qk_err_::_Expected_T_F), qk_err_::_Expected_T_F);
      return false;
    }
    value = v.Boolean;
    return true;
  }
  bool ReadColor(DWORD high, char* msg, DWORD& color) override {
    qk_expr::TExprTreeRecord* tree = nullptr;
    return ReadConstantExpressionToCardinal(high, msg, tree, color);
  }
  // A face name as a string literal; the font is the double's own record.
  bool ReadFontEx(DWORD high, char* msg, void*, void*& font) override {
    qk_expr::TExprTreeRecord* tree = nullptr;
    vdstr::TDStringA* s = nullptr;
    if (!ReadConstantExpressionToDString(high, msg, tree, s)) return false;
    const char* chars = nullptr;
    DWORD len = 0;
    utilkit::DStrGet(s, chars, len);
    LastFont.assign(chars ? chars : "", len);
    utilkit::DStrAssign(s, nullptr);
    font = &LastFont;
    return true;
  }
  // Adds ".qk" to a path without an extension; found when the file exists.
  void ExpandExtensionAndFindPath(DWORD high, char* path, bool& found) override {
    std::filesystem::path p(std::string(path, rtbase::StrLength(high, path)));
    if (!p.has_extension()) p += ".qk";
    const std::string s = p.string();
    rtbase::StrAssign(high, path, DWORD(s.size()), s.c_str());
    std::error_code ec;
    found = std::filesystem::exists(p, ec);
  }

 private:
  vtape::CStringTapeReader tape_;

  INT Where(INT position) const {
    return position >= 0 ? position : INT(tape_.GetTokenPosition().Offset);
  }
  static std::string Text(DWORD high, const char* text) {
    return text ? std::string(text, rtbase::StrLength(high, text)) : std::string();
  }
  static std::string CodeText(DWORD code) {
    char buf[256] = {};
    qk_err::GetErrorMessage(code, sizeof buf - 1, buf);
    return buf;
  }
  static qk_err::TRecordRef TapeMessage(DWORD error) {
    using namespace qk_err_;
    switch (error) {
      case vtape::teStringNotEnded: return QK_RECORD_REF(_String_not_terminated);
      case vtape::teStringTooLong: return QK_RECORD_REF(_String_too_long);
      case vtape::teBadNumber: return QK_RECORD_REF(_Wrong_number);
      case vtape::teEndOfText: return QK_RECORD_REF(_Unexpected_end_of_source);
      case vtape::teCommentNotEnded: return QK_RECORD_REF(_Comment_not_terminated);
      default: return QK_RECORD_REF(_Unrecognized_token);
    }
  }
  bool ReadNumber(DWORD high, char* msg, qk_expr::TExprTreeRecord*& tree, double& x) {
    qk_def::TValue v{};
    if (!ReadConstantExpressionToValue(high, msg, tree, v)) return false;
    const bool ok = v.Type == qk_def::vtLongReal;
    if (ok)
      x = v.LongReal;
    else
      rtbase::StrAssign(high, msg, qk_err::High(qk_err_::_Expected_number), qk_err_::_Expected_number);
    qk_def::DoneValue(&v);
    return ok;
  }
};

}  // namespace qk_test
