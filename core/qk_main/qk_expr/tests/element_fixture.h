// Test doubles of the data element tests: a value element holding one value
// per index behind the value and typed-reader slots and recording the mode
// words its slots are called with, an instrument to act as the caller, the
// runtime links (kernels, project manager, remote section, backup storage)
// recording what they are asked, and a compiler with a data element tree.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../../qk_comp/tests/test_compiler.h"
#include "qk_expr/convert.h"
#include "qk_expr/element.h"
#include "qk_expr/notifier.h"
#include "qk_expr/runtime_links.h"
#include "qk_expr/section.h"
#include "qk_main/log.h"
#include "qk_vinst/instrument.h"
#include "utilkit/storage_new.h"

namespace qk_test {

using qk_def::TValue;
using qk_expr::CDataElement;

inline TValue Real(double x) {
  TValue v{};
  qk_def::SetValueLongReal(&v, x);
  return v;
}

// The first argument of ValueToString is followed by the highest usable index, 511 for this buffer
// of 512, not by its size. The buffer starts out as an empty string, so a conversion that writes
// nothing gives an empty text.
inline std::string Text(const TValue& v) {
  char buf[512] = "";
  qk_expr::ValueToString(v, sizeof buf - 1, buf);
  return buf;
}

// One slot call of the value element.
struct TSlotCall {
  // 50 for StoreValueErrorString and 51 for SetValueErrorString, the numbers these two pass to
  // Write.
  int Slot;
  DWORD Mode;
  INT Index;
  // Tells whether the caller passed a changed pointer, not whether the value changed.
  bool AskedChanged;
};

// Both write slots end in Write, which logs the call and updates Values; the readers look the
// value up again through Key. The map owns its values, so each one has to be released with
// DoneValue before its entry is dropped or overwritten.
class CTestValueElement : public CDataElement {
 public:
  INT Low = 0;
  // With Low at 0 this is an empty range: an array accepts no index but kWholeElement until its
  // bounds are set.
  INT High = -1;
  std::map<INT, TValue> Values;  // by index; a scalar keeps index 0
  std::vector<TSlotCall> Calls;
  std::vector<INT> Offered;
  std::string ReadFailure;  // a read failing with this reason when not empty
  DWORD Period = qk_expr::kUndefinedTime;  // of the first schedule, in milliseconds
  DWORD HistoryResult = 0;                // what the element's own history answers
  qk_def::CUTC HistoryTime;               // the time it was last asked for

  // A tree ends its elements by Done alone (no destructor): the double's
  // own containers are released here.
  void Done() override {
    // The values are released while the map still holds them; emptying the map first would lose
    // the only access to them.
    for (auto& [i, v] : Values) qk_def::DoneValue(&v);
    // Swapping with a temporary frees the memory at the end of the statement, where clear() on the
    // vectors would keep their capacity allocated.
    std::map<INT, TValue>().swap(Values);
    std::vector<TSlotCall>().swap(Calls);
    std::vector<INT>().swap(Offered);
    std::string().swap(ReadFailure);
    CDataElement::Done();
  }

  // An array of 0 to 9 maps index 4 to 4 and kWholeElement to 0, so access to the whole array
  // shares the entry of index 0. A scalar maps every index to 0.
  INT Key(INT index) const { return IsArray() && index != qk_expr::kWholeElement ? index : 0; }

  void GetArrayRange(INT& low, INT& high) override {
    // For a scalar both bounds keep what the caller put in them.
    if (!IsArray()) return;
    low = Low;
    high = High;
  }
  bool IsValidIndex(INT index) override {
    return !IsArray() || index == qk_expr::kWholeElement || (index >= Low && index <= High);
  }
  bool GetValueErrorString(DWORD high, char* msg, TValue& value, INT index) override {
    // A scripted failure returns before the value is touched, so the caller keeps its old content
    // and gets the reason in msg.
    if (!ReadFailure.empty()) {
      rtbase::StrAssign(high, msg, DWORD(ReadFailure.size()), ReadFailure.c_str());
      return false;
    }
    // The caller's value must be initialised, because its old content is released here before the
    // copy is made.
    qk_def::DoneValue(&value);
    value = TValue{};
    const auto it = Values.find(Key(index));
    // An index that was never written still reads successfully, as an empty value bearing the
    // element's type.
    if (it != Values.end()) qk_def::CopyValue(&value, it->second);
    else value.Type = Type;
    return true;
  }
  bool StoreValueErrorString(DWORD high, char* msg, const TValue& value, INT index, DWORD mode, bool* changed,
                             bool) override {
    return Write(50, high, msg, value, index, mode, changed);
  }
  bool SetValueErrorString(DWORD high, char* msg, const TValue& value, INT index, DWORD mode,
                           bool* changed) override {
    return Write(51, high, msg, value, index, mode, changed);
  }
  // The numeric readers leave their DWORD argument unchanged and give 0 where nothing is stored.
  // For an array, GetReal and GetBoolean read index 0.
  double GetReal(DWORD&) override { return Number(0); }
  bool GetBoolean(DWORD&) override { return Number(0) != 0; }
  double GetArrayIndexReal(INT index, DWORD&) override { return Number(index); }
  void OfferAttributeChange(INT index) override { Offered.push_back(index); }
  bool GetPeriod1(DWORD& period, DWORD& offset) override {
    period = Period;
    offset = 0;
    return Period != qk_expr::kUndefinedTime;
  }
  DWORD GetHistoricalValue(TValue*, INT, DWORD, const qk_def::CUTC& time, qk_expr::TSequentialState*, DWORD&,
                           qk_expr::CHistoricalValueInfo*) override {
    HistoryTime = time;
    return HistoryResult;
  }

 private:
  double Number(INT index) {
    const auto it = Values.find(Key(index));
    return it == Values.end() ? 0.0 : qk_expr::ValueToLongReal(it->second);
  }
  // Never fails and leaves the message alone. Example: the element holds 5 and 5 is written again.
  // Without smCompare it counts as changed and is stored; with smCompare alone changed is false
  // and the old value stays; with smCompare and smAssign changed is false but the value is stored
  // all the same.
  bool Write(int slot, DWORD, char*, const TValue& value, INT index, DWORD mode, bool* changed) {
    // Logged before the comparison, so writes that change nothing are recorded too.
    Calls.push_back({slot, mode, index, changed != nullptr});
    // The conversion works in place and the input is const, hence the copy. An element of type
    // vtUnknown takes the value with the type it came with.
    TValue v{};
    qk_def::CopyValue(&v, value);
    if (Type != qk_def::vtUnknown && v.Type != Type) qk_expr::ConvertValue(Type, &v);
    // The first write to an index creates an empty entry here, and smCompare then compares against
    // that.
    TValue& old = Values[Key(index)];
    bool differs = true;
    if (mode & qk_expr::smCompare) CompareValuesUsingDeadBand(v, old, differs);
    if (changed) *changed = differs;
    if (differs || (mode & qk_expr::smAssign)) {
      // The assignment hands the content of v over to the entry, so v is released only in the
      // branch that does not store it.
      qk_def::DoneValue(&old);
      old = v;
    } else {
      qk_def::DoneValue(&v);
    }
    return true;
  }
};

class CTestInstrument : public qk_vinst::CInstrument {
 public:
  std::map<void*, std::string> Signatures;
  // An instrument with this set is registered with a null entry in the receivers, as the
  // InstrumentsToNotify test expects.
  bool OwnTimer = false;

  explicit CTestInstrument(const char* name = "panel") { rtbase::StrAssign(63, Name.Text, 63, name); }
  void EvaluateExpression(qk_expr::TExprTreeRecord*, DWORD, TValue& value) override {
    value.Type = qk_def::vtNotAValue;
  }
  bool Invoke(DWORD, TValue*, TValue&, DWORD, char*) override { return false; }
  DWORD GetIdOfName(DWORD, const char*, bool, DWORD, char*) override { return qk_expr::kNoHandle; }
  void StartDENotifying(DWORD, bool, void*) override {}
  void DENotified(DWORD) override {}
  bool GetProcedureSignature(void* procedure, DWORD high, char* signature) override {
    const auto it = Signatures.find(procedure);
    if (it == Signatures.end()) return false;
    rtbase::StrAssign(high, signature, DWORD(it->second.size()), it->second.c_str());
    return true;
  }
  bool IsDrivenByOwnTimer() const override { return OwnTimer; }
};

// A kernel that logs what it is asked, in order, as words.
class CTestKernel : public qk_expr::CKernelLink {
 public:
  std::string Name;
  // Not owned. Kernels given the same log write into one sequence, which shows the order of calls
  // between them.
  std::vector<std::string>* Log;
  int Depth = 0;
  DWORD Signals = 0;

  CTestKernel(std::string name, std::vector<std::string>* log) : Name(std::move(name)), Log(log) {}
  void Enter() override {
    ++Depth;
    Log->push_back(Name + ".enter");
  }
  void Leave() override {
    --Depth;
    Log->push_back(Name + ".leave");
  }
  void WakeUp() override { Log->push_back(Name + ".wake"); }
  void ActivateInstrument(void* instrument, DWORD reason) override {
    // Exactly one level is required: a nested Enter fails this check just as a missing one does.
    EXPECT_EQ(Depth, 1) << "activated without the lock";
    Log->push_back(Name + ".activate " + static_cast<qk_vinst::CInstrument*>(instrument)->Name.Text + " " +
                   std::to_string(reason));
  }
  void ActivateInstrumentAfter(void* instrument, DWORD delay, DWORD reason) override {
    // The pointer is only tested for null, never used as an instrument. Kernel k with a null
    // pointer, delay 100 and reason 3 logs "k.after none 100 3".
    Log->push_back(Name + ".after " + (instrument ? "scheduler" : "none") + " " + std::to_string(delay) + " " +
                   std::to_string(reason));
  }
  // Counted but not logged, so the signals do not show up in a compared log.
  void SignalClientsPending() override { ++Signals; }
};

class CTestKernels : public qk_expr::CInstrumentKernels {
 public:
  std::map<void*, qk_expr::CKernelLink*> Of;
  qk_expr::CKernelLink* KernelOf(void* instrument) override {
    const auto it = Of.find(instrument);
    // An instrument that was not entered in the map has no kernel.
    return it == Of.end() ? nullptr : it->second;
  }
};

// Calls are recorded and nothing is run, so a procedure queued here does not appear among the
// scheduler's invocations. Of the arguments only the count is kept.
class CTestProjectManager : public qk_expr::CProjectManagerLink {
 public:
  struct TRPC {
    DWORD Kind;
    qk_expr::CDataElementSection* Section;
    DWORD MethodId;
    DWORD Count;
  };
  std::vector<TRPC> Calls;
  std::vector<std::string> Measuring;

  void RegisterRPC(DWORD kind, void*, qk_expr::CDataElementSection* section, DWORD, DWORD methodId, DWORD count,
                   TValue*) override {
    Calls.push_back({kind, section, methodId, count});
  }
  void StartSingleMeasuring(DWORD measurement, CDataElement*) override {
    Measuring.push_back("start " + std::to_string(measurement));
  }
  void StopSingleMeasuring(DWORD measurement, bool success) override {
    Measuring.push_back("stop " + std::to_string(measurement) + (success ? " ok" : " failed"));
  }
};

class CTestRemoteSection : public qk_expr::CRemoteSectionLink {
 public:
  bool Connected = true;
  INT Item = 0;
  qk_expr::TServerDescription Server;
  DWORD HistoryResult = 0;
  DWORD HistoryReads = 0;

  bool IsConnected() override { return Connected; }
  INT CurrentServerItem() override { return Item; }
  bool CurrentServer(qk_expr::TServerDescription& server) override {
    // Answers whatever Connected says.
    server = Server;
    return true;
  }
  DWORD dbGetHistoricalValue(CDataElement*, TValue*, INT, DWORD, const qk_def::CUTC&, qk_expr::TSequentialState*,
                             DWORD&, qk_expr::CHistoricalValueInfo*) override {
    ++HistoryReads;
    return HistoryResult;
  }
};

// A retained-value storage answering from a script: the code of OpenSection
// and the values (or codes) fetched by item, in the order asked.
class CTestBackupStorage : public qk_expr::CBackupStorageLink {
 public:
  DWORD OpenResult = 0;
  std::map<DWORD, double> Items;        // item -> value
  std::map<DWORD, DWORD> ItemCodes;     // item -> a failing code
  std::vector<std::string> Log;

  DWORD OpenSection(DWORD handle, qk_expr::CDataElementSection*, bool, bool, DWORD& position) override {
    Log.push_back("open " + std::to_string(handle));
    // A recognisable position: a caller that passes it on to StartFetchingData leaves "start 7" in
    // the log. It is set even when OpenResult reports a failure.
    position = 7;
    return OpenResult;
  }
  DWORD StartFetchingData(DWORD, DWORD position) override {
    Log.push_back("start " + std::to_string(position));
    return 0;
  }
  DWORD FetchData(DWORD index, TValue& value) override {
    Log.push_back("fetch " + std::to_string(index));
    // A scripted code wins over a value for the same item. An item found in neither map returns 0
    // and leaves the value as the caller passed it.
    if (const auto c = ItemCodes.find(index); c != ItemCodes.end()) return c->second;
    const auto it = Items.find(index);
    if (it == Items.end()) return 0;
    qk_def::SetValueLongReal(&value, it->second);
    return 0;
  }
  DWORD StopFetchingData() override {
    Log.push_back("stop");
    return 0;
  }
  DWORD AllOpened(DWORD handle) override {
    Log.push_back("all " + std::to_string(handle));
    return 0;
  }
};

// A compiler whose element factory makes value elements and whose backup
// is switchable, with a data element tree.
class CElementCompiler : public CTestCompiler {
 public:
  bool Backup = false;
  bool CreateFails = false;
  CTestProjectManager ProjectManager;

  CElementCompiler() {
    Tree.SetEngine(qk_expr::itkInstrument, this);
    Links.ProjectManager = &ProjectManager;
  }
  // The tree is disposed of in the body, while the project manager and the other members still
  // exist.
  ~CElementCompiler() override { Tree.DisposeTree(); }

  bool HaveBackup() override { return Backup; }
  bool CreateElement(DWORD rtFlags, DWORD stateFlags, DWORD kind, bool, CDataElement*& element) override {
    // Returns before anything is allocated and leaves the element pointer unchanged.
    if (CreateFails) return false;
    auto* e = utilkit::StorageNew<CTestValueElement>();
    // The flags are added to those the element was constructed with. Type and name are not set
    // here.
    e->RTFlags |= rtFlags;
    e->StateFlags |= stateFlags;
    e->Kind |= kind;
    element = e;
    return true;
  }

  qk_expr::CDataElementTree Tree;

  qk_expr::CDataElementSection* Section(const char* name, DWORD kind = qk_expr::skHasAttributes) {
    qk_expr::CIdSection* s = Tree.AddSection(0, kind, 0, DWORD(std::strlen(name)), name);
    // Null when the added section is not a data element section, so callers check the result.
    return dynamic_cast<qk_expr::CDataElementSection*>(s);
  }
  // Type, array range and name are set before the element joins the section. The bounds count only
  // for an array: true, 0, 9 gives the valid indexes 0 to 9. The tree ends the element, so tests
  // do not delete it.
  CTestValueElement* Element(qk_expr::CDataElementSection* s, const char* name, DWORD type, bool array = false,
                             INT low = 0, INT high = -1) {
    auto* e = utilkit::StorageNew<CTestValueElement>();
    e->Type = type;
    if (array) {
      e->Kind |= qk_expr::dkArray;
      e->Low = low;
      e->High = high;
    }
    e->SetId(DWORD(std::strlen(name)), name);
    EXPECT_TRUE(Tree.AddElementToSection(0, nullptr, s, e));
    return e;
  }
};

}  // namespace qk_test
