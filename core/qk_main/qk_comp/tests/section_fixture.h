// Test doubles for the compiler's instrument sections: an instrument
// manager with a registry of test classes (it counts the instruments it
// made and those that ended, so that a test sees each one end exactly
// once), a sequencer that keeps its subordinates in order and ends the
// timers among them, a selector with two cases, an instrument group, and a
// helper that reads the sections of a text the way a block does.
#pragma once

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../qk_vinst/tests/instrument_fixture.h"
#include "qk_comp/instrument_sections.h"
#include "qk_vinst/neighbours.h"

namespace qk_test {

using qk_vinst::CInstrument;

// A panel that also places subordinates first.
class CSectionPanel : public CTestPanel {
 public:
  void IRegisterFirst(CInstrument* sub) override {
    CInstrument::IRegisterFirst(sub);
    RegisterFirst(sub);
  }
};

// Keeps its subordinates in a ring ordered by their order number; ends the
// timers among them and forgets the others when it ends.
class CTestSequencer : public CKitInstrument, public qk_vinst::ITimerOwner {
 public:
  std::vector<CInstrument*> Ring;

  CTestSequencer() {
    InstrumentOptions |= qk_vinst::ioTimer | qk_vinst::ioSequencer | qk_vinst::ioInvisible;
  }
  void IRegister(CInstrument* sub) override {
    if (sub->PTOwner == this) return;
    Ring.push_back(sub);
    sub->ISetTOwner(this);
  }
  void IRegisterSort(CInstrument* sub) override {
    auto at = std::find_if(Ring.begin(), Ring.end(),
                           [&](CInstrument* r) { return r->TimerInfo.Offset > sub->TimerInfo.Offset; });
    Ring.insert(at, sub);
    sub->ISetTOwner(this);
  }
  bool ITimedEnumerate(DWORD& cursor, CInstrument*& sub) override {
    if (cursor >= Ring.size()) return false;
    sub = Ring[cursor++];
    return true;
  }
  void IForget(CInstrument* sub) override {
    const auto at = std::find(Ring.begin(), Ring.end(), sub);
    if (at == Ring.end()) return;
    Ring.erase(at);
    sub->PTNext = nullptr;
    sub->ISetTOwner(nullptr);
  }
  void Done() override {
    while (!Ring.empty()) {
      CInstrument* last = Ring.back();
      if (last->InstrumentOptions & qk_vinst::ioTimer)
        qk_vinst::DestroyInstrument(last);  // leaves the ring by its own end
      else
        IForget(last);
      if (!Ring.empty() && Ring.back() == last) Ring.pop_back();
    }
    CKitInstrument::Done();
  }
};

// A selector with the cases "fast" and "slow".
class CTestSelector : public CTestSequencer, public qk_vinst::ISelector {
 public:
  qk_vinst::CLastListElem Cases[2];
  qk_vinst::CLastListElem* Current = nullptr;
  std::map<CInstrument*, std::string> CaseOf;

  bool SetCaseName(DWORD high, const char* name) override {
    const std::string n(name, rtbase::StrLength(high, name));
    if (n != "fast" && n != "slow") return false;
    Current = &Cases[n == "fast" ? 0 : 1];
    return true;
  }
  qk_vinst::CLastListElem* GetCurrentCase() override { return Current; }
  bool SetCase(qk_vinst::CLastListElem* c) override {
    Current = c;
    return c != nullptr;
  }
  void IRegisterSort(CInstrument* sub) override {
    CTestSequencer::IRegisterSort(sub);
    CaseOf[sub] = Current == &Cases[0] ? "fast" : "slow";
  }
  // Case by case: the ring of "fast", then that of "slow".
  bool ITimedEnumerate(DWORD& cursor, CInstrument*& sub) override {
    std::vector<CInstrument*> order;
    for (const char* c : {"fast", "slow"})
      for (CInstrument* r : Ring)
        if (CaseOf[r] == c) order.push_back(r);
    if (cursor >= order.size()) return false;
    sub = order[cursor++];
    return true;
  }
};

// An instrument group: members in the order they were added. When it ends
// its members forget it.
class CTestGroup : public CKitInstrument, public qk_vinst::IInstrumentGroup {
 public:
  std::vector<CInstrument*> Members;

  CTestGroup() { InstrumentOptions |= qk_vinst::ioGroup | qk_vinst::ioInvisible; }
  void AddInstrument(CInstrument* member, DWORD) override { Members.push_back(member); }
  void RemoveInstrument(CInstrument* member) override { std::erase(Members, member); }
  bool GetMember(DWORD index, CInstrument*& member) override {
    if (index >= Members.size()) return false;
    member = Members[index];
    return true;
  }
  void StartSendingExceptions() override {}
  void StopSendingExceptions() override {}
  void Done() override {
    for (CInstrument* m : Members)
      if (m->PGroups) std::erase(m->PGroups->Groups, static_cast<CInstrument*>(this));
    Members.clear();
    CKitInstrument::Done();
  }
};

// An invisible instrument.
class CTestCalc : public CKitInstrument {
 public:
  CTestCalc() { InstrumentOptions |= qk_vinst::ioInvisible; }
};

// An instrument that does nothing when it is activated.
class CTestLamp : public CKitInstrument {
 public:
  bool NeedsTiming() override { return false; }
};

// The registry of test classes: meter, panel, calc, lamp, sequencer,
// selector, group. Only meter and calc work in the small-device runtime.
class CSectionManager : public qk_vinst::IInstrumentManager {
 public:
  struct TClass {
    std::string Name;
    std::function<CInstrument*()> Make;
    DWORD Flags;
  };
  std::vector<TClass> Classes;
  int Made = 0;
  int Ended = 0;

  CSectionManager() {
    Classes = {
        {"meter", [] { return new CKitInstrument; }, qk_vinst::cfSmallDevice},
        {"panel", [] { return new CSectionPanel; }, 0},
        {"calc", [] { return new CTestCalc; }, qk_vinst::cfSmallDevice},
        {"lamp", [] { return new CTestLamp; }, 0},
        {"sequencer", [] { return new CTestSequencer; }, 0},
        {"selector", [] { return new CTestSelector; }, 0},
        {"group", [] { return new CTestGroup; }, 0},
    };
    qk_vinst::SetInstrumentManager(this);
  }
  ~CSectionManager() override { qk_vinst::SetInstrumentManager(nullptr); }

  INT FindClass(DWORD high, const char* name) override {
    const std::string n(name, rtbase::StrLength(high, name));
    for (size_t i = 0; i < Classes.size(); ++i)
      if (Classes[i].Name == n) return INT(i);
    return qk_vinst::kNoClass;
  }
  CInstrument* MakeInstrument(INT handle, qk_comp::CCompiler* compiler, DWORD& flags) override {
    if (handle < 0 || size_t(handle) >= Classes.size()) return nullptr;
    CInstrument* i = Classes[handle].Make();
    i->PCompiler = compiler;
    flags = Classes[handle].Flags;
    ++Made;
    return i;
  }
  void DoneInstrument(INT) override { ++Ended; }
  INT SelectorClassHandle() override { return FindClass(8, "selector"); }
  bool GetClassName(INT handle, DWORD high, char* name) override {
    if (handle < 0 || size_t(handle) >= Classes.size()) return false;
    rtbase::StrAssign(high, name, DWORD(Classes[handle].Name.size()), Classes[handle].Name.c_str());
    return true;
  }
};

// One section as ReadInstrument gave it back.
struct TSectionResult {
  bool Ok = false;
  CInstrument* Instrument = nullptr;
  std::string Message;
  std::string Name;
};

// Reads sections until the block's closing word (or a failure).
inline std::vector<TSectionResult> ReadSections(qk_comp::CCompiler& compiler, DWORD flags) {
  std::vector<TSectionResult> results;
  for (;;) {
    vtape::TToken t;
    char err[256] = "";
    if (!compiler.ReadToken(sizeof err - 1, err, t, true) || t.Kind == vtape::tkEnd) break;
    if (t.Kind == vtape::tkIdentifier && (std::string_view(t.Text) == "end_instrument" ||
                                          std::string_view(t.Text) == "end_timer"))
      break;
    qk_vinst::TErrorRecord error;
    TSectionResult r;
    r.Ok = compiler.ReadInstrument(error, flags, DWORD(results.size()), r.Instrument);
    r.Message = error.Message;
    r.Name = error.Name;
    results.push_back(r);
    if (!r.Ok) break;
  }
  return results;
}

// A fixture file of the tests' data folder.
inline std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(QK_TEST_DATA_DIR) + "/sections/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace qk_test
