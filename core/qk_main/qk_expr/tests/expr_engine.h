// A test engine for the expression tests: a compiler stand-in that reads
// expressions from a text through the engine's own source buffer, resolves
// names in its global tree, and calls test procedures (counted, matched by
// name) in place of instrument procedures.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../../qk_comp/tests/test_compiler.h"
#include "qk_comp/buffers.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/tree.h"
#include "utilkit/storage_new.h"

namespace qk_expr_test {

using qk::DWORD;
using qk::INT;

class CExprEngine : public qk_test::CTestCompiler {
 public:
  // A test procedure: its result type and what it does with its arguments.
  struct TProc {
    DWORD ResultType = qk_def::vtLongReal;
    std::function<bool(std::vector<qk_def::TValue>&, qk_def::TValue&)> Body;
    int Calls = 0;
  };
  std::map<std::string, TProc> Procs;
  std::vector<std::string> CompileErrors;
  bool ExternalInstruments = false;      // every instrument counts as external
  std::vector<std::string> Registered;   // signatures of registered calls

  explicit CExprEngine(bool runTime = false) {
    if (runTime) Flags |= qk_expr::efRunTime;
    PSourceText = &buffer_;
  }
  ~CExprEngine() override { PSourceText = nullptr; }

  void SetText(const std::string& text) {
    text_ = text;
    buffer_.Init(text_.data(), DWORD(text_.size()));
    buffer_.StartReading(false);
  }
  // The tree of a text, or null with the message.
  qk_expr::TExprTreeRecord* Read(const std::string& text, std::string& msg, DWORD wanted = qk_def::vtUnknown) {
    SetText(text);
    char buf[256] = {};
    qk_expr::TExprTreeRecord* t = ReadExpression(sizeof buf - 1, buf, wanted);
    msg = buf;
    if (t != nullptr) {
      DWORD offset = 0;
      char err[256] = {};
      if (InitializeExpression(sizeof err - 1, err, offset, t, nullptr) == qk_def::vtNotAValue) {
        msg = err;
        FreeExpression(t);
        return nullptr;
      }
    }
    return t;
  }
  std::string Rebuilt(qk_expr::TExprTreeRecord* t) {
    char buf[1024] = {};
    RebuildExpression(t, sizeof buf - 1, buf);
    return buf;
  }

  // The engine's own reading, evaluation and rebuilding are under test,
  // not the test compiler's stand-ins for them.
  bool ReadToken(DWORD high, char* msg, vtape::TToken& token, bool peek) override {
    return qk_expr::CExpressionEngine::ReadToken(high, msg, token, peek);
  }
  void EvaluateExpression(qk_expr::TExprTreeRecord* tree, DWORD wanted, qk_def::TValue& value, void* caller,
                          void* procedure) override {
    qk_expr::CExpressionEngine::EvaluateExpression(tree, wanted, value, caller, procedure);
  }
  void RebuildExpressionInternal(qk_expr::TExprTreeRecord* tree, bool append, DWORD high, char* text) override {
    qk_expr::CExpressionEngine::RebuildExpressionInternal(tree, append, high, text);
  }
  qk_expr::CDataElement* IdentifyDataElement(DWORD errHigh, char* errBuf, DWORD nameHigh, const char* name,
                                             DWORD& nameFlags) override {
    qk_expr::CIdTreeElem* e = nullptr;
    if (GlobalTree.SearchId(nameHigh, name, e) && e != nullptr && (e->GetIdKind() & qk_expr::ikDataElement) != 0)
      return static_cast<qk_expr::CDataElement*>(e);
    (void)nameFlags;
    const std::string m = "unknown " + std::string(name, rtbase::StrLength(nameHigh, name));
    rtbase::StrAssign(errHigh, errBuf, DWORD(m.size() - 1), m.c_str());
    return nullptr;
  }
  // The owner handle of the last instrument remapped.
  DWORD RemappedOwner = qk_expr::kNoHandle;
  DWORD RemapInstrument(DWORD owner, DWORD, const char*, bool, void*, DWORD, const char*, DWORD& id) override {
    RemappedOwner = owner;
    id = qk_expr::kOwnInstrument;
    return 0;
  }
  bool IsInstrumentExternal(DWORD) override { return ExternalInstruments; }
  DWORD RegisterCalledMethod(DWORD, DWORD sigHigh, const char* signature) override {
    Registered.emplace_back(signature, rtbase::StrLength(sigHigh, signature));
    return 0;
  }
  bool GetInstrumentName(DWORD, qk_expr::TStr63_& name) override {
    rtbase::StrAssign(sizeof name.Text - 1, name.Text, 3, "inst");
    return true;
  }
  // The declared signature is the call's own (every test procedure takes
  // what it is given).
  bool RemapMethod(DWORD, void*, DWORD nameHigh, const char* name, const DWORD* types, DWORD count,
                   DWORD& resultType, bool, DWORD& methodId, DWORD sigHigh, char* signature, DWORD errHigh,
                   char* errBuf) override {
    const std::string n(name, rtbase::StrLength(nameHigh, name));
    auto it = Procs.find(n);
    if (it == Procs.end()) {
      rtbase::StrAssign(errHigh, errBuf, 6, "no proc");
      return false;
    }
    methodId = DWORD(std::distance(Procs.begin(), it));
    if (resultType == qk_def::vtUnknown) resultType = it->second.ResultType;
    if (!qk_expr::Encode(sigHigh, signature, nameHigh, name, 0, types, count, resultType, false)) return false;
    return resultType == it->second.ResultType;
  }
  bool EvalAndCall(DWORD, DWORD methodId, qk_def::TValueArray values, void* parameters, INT*, DWORD count,
                   qk_def::TValue& result, void* caller, void* procedure, DWORD errHigh, char* errBuf) override {
    auto it = std::next(Procs.begin(), methodId);
    ++it->second.Calls;
    auto* params = static_cast<qk_expr::TParameterArray>(parameters);
    std::vector<qk_def::TValue> args(count);
    for (DWORD i = 0; i < count; ++i) {
      if (params[i].Flag == qk_expr::pfExpression) {
        EvaluateExpression(params[i].Expression, qk_def::vtUnknown, values[i], caller, procedure);
      } else if (params[i].Flag == qk_expr::pfConstant) {
        qk_def::CopyValue(&values[i], params[i].Constant);
      }
      args[i] = values[i];
    }
    if (!it->second.Body(args, result)) {
      rtbase::StrAssign(errHigh, errBuf, 10, "proc failed");
      return false;
    }
    return true;
  }
  void AddCompileError2(INT, DWORD, DWORD, const char*, DWORD msgHigh, const char* msg) override {
    CompileErrors.emplace_back(msg, rtbase::StrLength(msgHigh, msg));
  }

 private:
  std::string text_;
  qk_comp::CLinkBuffer buffer_;
};

}  // namespace qk_expr_test

namespace qk_expr_test {

// Kind bits the tests give their elements.
inline constexpr DWORD kScalar = 1u << 15;
inline constexpr DWORD kVariable = 1u << 9;
inline constexpr DWORD kConstant = 1u << 30;

// A real variable (scalar or array) whose values live in the element; its
// reads count, and a read of index kFailingIndex fails the evaluation.
class CTestElement : public qk_expr::CDataElement {
 public:
  std::vector<qk_def::TValue> Values;
  INT Low = 0;
  int Reads = 0;

  double GetReal(DWORD&) override {
    ++Reads;
    return Values.at(0).LongReal;
  }
  bool GetBoolean(DWORD&) override {
    ++Reads;
    return Values.at(0).Boolean != 0;
  }
  void GetString(vdstr::TDStringA*& str, DWORD&) override {
    ++Reads;
    utilkit::DStrAssign(str, Values.at(0).String);
  }
  double GetArrayIndexReal(INT i, DWORD&) override {
    ++Reads;
    return Values.at(std::size_t(i - Low)).LongReal;
  }
  void GetArrayRange(INT& low, INT& high) override {
    low = Low;
    high = Low + INT(Values.size()) - 1;
  }
  bool IsValidIndex(INT i) override { return i >= Low && i < Low + INT(Values.size()); }
  bool GetPValue(INT i, qk_def::TValue*& p, bool&) override {
    if (i < 0 || std::size_t(i) >= Values.size()) return false;
    p = &Values[std::size_t(i)];
    return true;
  }
  void Done() override {
    for (auto& v : Values) qk_def::DoneValue(&v);
    // Trees release their elements without running destructors.
    Values.clear();
    Values.shrink_to_fit();
    qk_expr::CDataElement::Done();
  }
};

// Adds a real element named name to the section (array: count values from
// low); kind bits as given.
inline CTestElement* AddReal(qk_expr::CExpressionEngine& e, qk_expr::CIdSection* section, const std::string& name,
                             DWORD kind, std::vector<double> values, INT low = 0) {
  auto* el = utilkit::StorageNew<CTestElement>();
  el->Kind = kind;
  el->Type = qk_def::vtLongReal;
  el->Low = low;
  for (double x : values) {
    qk_def::TValue v{};
    qk_def::SetValueLongReal(&v, x);
    el->Values.push_back(v);
  }
  el->SetId(DWORD(name.size() - 1), name.c_str());
  e.GlobalTree.AddElementToSection(DWORD(name.size() - 1), name.c_str(), section, el);
  return el;
}

}  // namespace qk_expr_test
