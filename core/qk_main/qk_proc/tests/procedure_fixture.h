// Test doubles for the procedure language: a compiler that builds the
// running application (its variables get run data) and reads local data
// sections of the simple form "name : type [= number] ;" up to their
// closing word, a data element whose values live in it (scalar or array,
// optionally fetched on demand, counting its marks), and an instrument
// that records what procedures ask of the run cycle.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "../../qk_vinst/tests/instrument_fixture.h"
#include "qk_comp/data_sections.h"
#include "qk_expr/convert.h"
#include "qk_expr/element.h"
#include "qk_expr/link.h"
#include "qk_expr/reference.h"
#include "qk_expr/signature.h"
#include "qk_main/log.h"
#include "qk_proc/parameters.h"
#include "qk_proc/procedure.h"
#include "utilkit/storage_new.h"

namespace qk_proc_test {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

// A data element of the tests: real, boolean or string values held in the
// element; an array when given several values. Marks and refused indexes
// are counted.
class CTestData : public qk_expr::CDataElement {
 public:
  std::vector<qk_def::TValue> Values;
  INT Low = 0;
  int Marks = 0;
  // Each mark's index and attribute, in order.
  std::vector<std::pair<INT, DWORD>> MarkedAt;
  std::vector<std::pair<INT, INT>> RangeMarks;
  int Refused = 0;

  bool Valid(INT i) const { return i >= Low && i < Low + INT(Values.size()); }
  qk_def::TValue& At(INT i) { return Values[std::size_t(IsArray() ? i - Low : 0)]; }

  double GetReal(DWORD&) override { return qk_expr::ValueToLongReal(At(0)); }
  bool GetBoolean(DWORD&) override { return qk_expr::ValueToBoolean(At(0)) != 0; }
  void GetString(vdstr::TDStringA*& str, DWORD&) override { qk_expr::ValueToDString(At(0), str); }
  double GetArrayIndexReal(INT i, DWORD&) override { return Valid(i) ? qk_expr::ValueToLongReal(At(i)) : 0; }
  bool GetArrayIndexBoolean(INT i, DWORD&) override { return Valid(i) && qk_expr::ValueToBoolean(At(i)); }
  void GetArrayIndexString(INT i, vdstr::TDStringA*& str, DWORD&) override {
    if (Valid(i)) qk_expr::ValueToDString(At(i), str);
  }
  void GetArrayRange(INT& low, INT& high) override {
    low = Low;
    high = Low + INT(Values.size()) - 1;
  }
  bool IsValidIndex(INT i) override { return !IsArray() || Valid(i); }
  bool GetValueErrorString(DWORD, char*, qk_def::TValue& value, INT index) override {
    if (IsArray() && !Valid(index)) return ++Refused, false;
    qk_def::DoneValue(&value);
    value = qk_def::TValue{};
    qk_def::CopyValue(&value, At(index));
    return true;
  }
  bool SetValueErrorString(DWORD, char*, const qk_def::TValue& value, INT index, DWORD, bool*) override {
    if (IsArray() && !Valid(index)) return ++Refused, false;
    qk_expr::AssignValue(&At(index), value);
    return true;
  }
  bool MarkErrorString(DWORD, char*, INT index, DWORD attribute, BYTE& marked) override {
    ++Marks;
    MarkedAt.push_back({index, attribute});
    marked = 1;
    return true;
  }
  bool MarkArrayErrorString(DWORD, char*, INT from, INT to, DWORD, BYTE& marked) override {
    RangeMarks.push_back({from, to});
    marked = 1;
    return true;
  }
  void Done() override {
    for (auto& v : Values) qk_def::DoneValue(&v);
    Values.clear();
    Values.shrink_to_fit();
    RangeMarks.clear();
    RangeMarks.shrink_to_fit();
    MarkedAt.clear();
    MarkedAt.shrink_to_fit();
    qk_expr::CDataElement::Done();
  }
};

inline constexpr DWORD kScalar = 1u << 15;
inline constexpr DWORD kVariable = 0x200 | qk_expr::dkInput | qk_expr::dkOutput;

// A compiler building the running application, with a global section.
class CProcCompiler : public qk_test::CKitCompiler {
 public:
  explicit CProcCompiler(bool runBuild = true) {
    if (runBuild) Flags |= qk_expr::efRunTime;
    Global = GlobalTree.AddSection(0, 0x20, 0, 0, "");
    GlobalTree.SetSection(Global);
  }
  qk_expr::CIdSection* Global = nullptr;
  // Sections read by ReadDataSection: kind word and flags; the text that
  // WriteDataSections writes lists the names of the sections not hidden.
  struct TSection {
    DWORD Kind;
    DWORD Flags;
    std::vector<std::string> Names;
  };
  std::vector<TSection> Sections;
  std::string Written;

  CTestData* Add(const std::string& name, DWORD type, std::vector<qk_def::TValue> values, bool array = false,
                 DWORD kind = kVariable | kScalar) {
    auto* e = utilkit::StorageNew<CTestData>();
    e->Kind = kind | (array ? qk_expr::dkArray : 0);
    if (array) e->Kind &= ~kScalar;
    e->Type = type;
    e->Values = std::move(values);
    e->SetIdAddress(name.c_str(), DWORD(name.size()));
    GlobalTree.AddElementToSection(DWORD(name.size()), name.c_str(), Global, e);
    return e;
  }
  CTestData* AddReal(const std::string& name, double x, DWORD kind = kVariable | kScalar) {
    qk_def::TValue v{};
    qk_def::SetValueLongReal(&v, x);
    return Add(name, qk_def::vtLongReal, {v}, false, kind);
  }
  CTestData* AddRealArray(const std::string& name, std::vector<double> xs, INT low = 0) {
    std::vector<qk_def::TValue> vs;
    for (double x : xs) {
      qk_def::TValue v{};
      qk_def::SetValueLongReal(&v, x);
      vs.push_back(v);
    }
    CTestData* e = Add(name, qk_def::vtLongReal, std::move(vs), true);
    e->Low = low;
    return e;
  }
  CTestData* AddString(const std::string& name, const std::string& s) {
    qk_def::TValue v{};
    qk_def::SetValueString(&v, DWORD(s.size()), s.c_str());
    return Add(name, qk_def::vtString, {v});
  }

  // The engine reads, evaluates and rebuilds here, not the kit's stand-ins.
  void EvaluateExpression(qk_expr::TExprTreeRecord* tree, DWORD wanted, qk_def::TValue& value, void* caller,
                          void* procedure) override {
    qk_expr::CExpressionEngine::EvaluateExpression(tree, wanted, value, caller, procedure);
  }
  qk_expr::CDataElement* IdentifyDataElement(DWORD errHigh, char* errBuf, DWORD nameHigh, const char* name,
                                             DWORD& nameFlags) override {
    qk_expr::CIdTreeElem* e = nullptr;
    if (SearchId(nameHigh, name, e) && e && (e->GetIdKind() & qk_expr::ikDataElement) != 0)
      return static_cast<qk_expr::CDataElement*>(e);
    return qk_comp::CCompiler::IdentifyDataElement(errHigh, errBuf, nameHigh, name, nameFlags);
  }

  // "name : type [= number] ;" items up to an end word (end_const, end_var,
  // end_static), read when the flags ask for it (an instrument's local
  // section), or a declaration word; left unread as the compiler's reader
  // leaves them in a procedure.
  bool ReadDataSection(DWORD high, char* err, DWORD readingFlags, DWORD sectionFlags, DWORD kind) override {
    qk_expr::CIdTree& tree = TopFrame()->Identifiers;
    qk_expr::CIdSection* s = tree.AddSection(0, 0x20, kind | sectionFlags, 0, "");
    tree.SetSection(s);
    Sections.push_back({kind, sectionFlags, {}});
    for (;;) {
      vtape::TToken t;
      if (!ReadToken(high, err, t, true)) return false;
      const std::string word(t.Text, t.Length);
      if (word.rfind("end_", 0) == 0)
        return !(readingFlags & qk_comp::rdConsumeEnd) || ReadToken(high, err, t, false);
      for (const char* ends : {"begin", "var", "static", "const", "label"})
        if (word == ends) return true;
      if (!ReadToken(high, err, t, false)) return false;
      const std::string name = word;
      if (!ReadToken(high, err, t, false) || t.Kind != vtape::tkColon) return Put(high, err, qk_err_::_Expected_colon);
      if (!ReadToken(high, err, t, false)) return false;
      DWORD type = 0;
      if (!qk_expr::StringToType(high, err, t.Length - 1, t.Text, type)) return false;
      qk_def::TValue v{};
      qk_expr::SetValueType(&v, type, 0, nullptr);
      if (!ReadToken(high, err, t, false)) return false;
      if (t.Kind == vtape::tkEqual) {
        if (!ReadToken(high, err, t, false)) return false;
        qk_def::TValue x{};
        qk_def::SetValueLongReal(&x, std::stod(t.Text));
        qk_expr::AssignValue(&v, x);
        if (!ReadToken(high, err, t, false)) return false;
      }
      if (t.Kind != vtape::tkSemicolon) return Put(high, err, qk_err_::_Expected_semicolon);
      const DWORD h = kind == 0x100 ? AddConstInternal(high, err, DWORD(name.size()), name.c_str(), v, true)
                                    : AddVarInternal(high, err, DWORD(name.size()), name.c_str(), v, false, false);
      qk_def::DoneValue(&v);
      if (h == qk_expr::kNoHandle) return false;
      Sections.back().Names.push_back(name);
    }
  }
  bool WriteDataSections(DWORD, char*, bool, bool, bool) override {
    for (const TSection& s : Sections)
      if (!(s.Flags & 0x10000000))
        for (const std::string& n : s.Names) Written += n + ";";
    return true;
  }

 private:
  template <size_t N>
  static bool Put(DWORD h, char* e, const char (&text)[N]) {
    rtbase::StrAssign(h, e, N - 1, text);
    return false;
  }
};

// An instrument that records what its procedures ask of the run cycle;
// calls from other instruments reach its procedures through the base's
// GetIdOfName and Invoke.
class CProcInstrument : public qk_test::CKitInstrument {
 public:
  std::vector<DWORD> Continuations;          // ProcedureException delays
  std::vector<std::pair<std::uintptr_t, INT>> Activations;  // SingleInstrumentException
  int StopQuestions = 0;
  bool StopAnswer = false;

  void ProcedureException(DWORD delay) override { Continuations.push_back(delay); }
  void SingleInstrumentException(std::uintptr_t module, INT receiver, DWORD) override {
    Activations.push_back({module, receiver});
  }
  bool CheckStopRequest() override {
    ++StopQuestions;
    return StopAnswer;
  }

  qk_proc::CProcedure* Procedure(int i) {
    vlist::CListElem* e = Procedures.first;
    while (e && i-- > 0) e = e->next;
    return e ? static_cast<qk_proc::CProcedureListElem*>(e)->Procedure : nullptr;
  }
  qk_proc::CProcedureListElem* Element(int i) {
    vlist::CListElem* e = Procedures.first;
    while (e && i-- > 0) e = e->next;
    return static_cast<qk_proc::CProcedureListElem*>(e);
  }
};

// Reads procedures (and other entries) of one instrument section body.
inline bool ReadProcedures(CProcCompiler& c, CProcInstrument& i, const std::string& body,
                           std::string* message = nullptr) {
  return qk_test::ReadBody(c, i, body, message);
}

// Error texts of a compiler, in order.
inline std::vector<std::string> MessageTexts(const std::vector<qk_test::TCompileMessage>& messages) {
  std::vector<std::string> r;
  for (const auto& m : messages) r.push_back(m.Text);
  return r;
}

// Binds and runs a procedure to its end (data-driven operation).
inline void RunDataDriven(CProcInstrument& i, qk_proc::CProcedure* p) {
  p->Initialize(&i);
  p->Prepare(true, &i);
  p->Action(&i);
}

inline double ValueReal(const qk_def::TValue& v) { return qk_expr::ValueToLongReal(v); }

}  // namespace qk_proc_test
