// Test doubles of the data element tests: a compiler whose global tree
// holds the elements, a communicator that records what is marked for input
// and output and its wake-ups, a channel map filled from a table, a driver
// that accepts or refuses buffers, a scripted high-resolution counter, and
// a kernel link that is inside a time step or not, as the test says.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../qk_comp/tests/test_compiler.h"
#include "qk_data/channel.h"
#include "qk_data/module.h"
#include "qk_data/reading.h"
#include "qk_err/codes.h"
#include "qk_data/value.h"
#include "qk_expr/convert.h"
#include "qk_expr/runtime_links.h"
#include "utilkit/storage_new.h"

namespace qk_test {

using qk_core::CCommunicatedValue;
using qk_def::TValue;

inline TValue Num(double x) {
  TValue v{};
  qk_def::SetValueLongReal(&v, x);
  return v;
}

inline TValue Bool(bool b) {
  TValue v{};
  qk_def::SetValueBoolean(&v, b);
  return v;
}

inline TValue Str(const char* s) {
  TValue v{};
  qk_def::SetValueString(&v, DWORD(std::strlen(s)), s);
  return v;
}

// Message buffers of the tests (highest index).
inline constexpr DWORD kMsgHigh = 255;

inline std::string AsText(const TValue& v) {
  char buf[256] = "";
  qk_def::GetValueString(v, sizeof buf - 1, buf);
  return buf;
}

// Marks and queued outputs, by record; wake-ups counted.
class CRecordingCommunicator : public qk_core::CDataCommunicator {
 public:
  std::vector<CCommunicatedValue*> Outputs;
  std::vector<CCommunicatedValue*> Inputs;
  int WakeUps = 0;
  bool RefuseOutputs = false;
  w32::CRITICAL_SECTION OwnDataLock{};

  CRecordingCommunicator() {
    w32::InitializeCriticalSection(&ListLock);
    w32::InitializeCriticalSection(&OwnDataLock);
    DataLock = &OwnDataLock;
  }
  ~CRecordingCommunicator() override { Release(); }
  // Released by its driver entry (Done, then delete) or by the test.
  void Done() override { Release(); }

  bool MarkOutput(CCommunicatedValue* value, DWORD, bool, bool) override {
    if (RefuseOutputs) return false;
    Outputs.push_back(value);
    return true;
  }
  DWORD MarkInputs(CCommunicatedValue* const* values, DWORD, DWORD count, bool, bool, bool) override {
    DWORD marked = 0;
    for (DWORD i = 0; i < count; ++i)
      if (values[i]) {
        Inputs.push_back(values[i]);
        ++marked;
      }
    return marked;
  }
  void WakeUp(bool, bool) override { ++WakeUps; }

 private:
  bool released_ = false;
  void Release() {
    if (released_) return;
    released_ = true;
    w32::DeleteCriticalSection(&ListLock);
    w32::DeleteCriticalSection(&OwnDataLock);
  }
};

// A driver that accepts buffers unless told to refuse them with a code.
class CScriptedDriver : public qk_drv::CDriver {
 public:
  DWORD RefuseWith = 0;
  std::vector<DWORD> BufferChannels;
  bool BufferInfo(DWORD& error, DWORD channel, DWORD, DWORD) override {
    BufferChannels.push_back(channel);
    error = RefuseWith;
    return RefuseWith == 0;
  }
  bool SetBufferAddr(DWORD& error, DWORD, void* address) override {
    error = address ? 0 : qk_err::ecGenericRuntimeError;
    return address != nullptr;
  }
};

// A map that "loads" from a table and counts its loads.
class CTableMap : public qk_drv::CChannelMap {
 public:
  static inline int Loads = 0;
  bool LoadFromFile(DWORD, char*, DWORD, const char*) override {
    ++Loads;
    Done();
    Add(1, qk_def::vtLongReal, qk_drv::cdInput);
    return true;
  }
};

// The counter of validity times: ticks are milliseconds.
inline qk::LONGLONG gScriptedTicks = 0;
inline qk::LONGLONG ScriptedCounter() { return gScriptedTicks; }

class CDataCompiler : public CTestCompiler {
 public:
  explicit CDataCompiler(std::string_view source = {}) : CTestCompiler(source) { qk_data::Init_(); }
  ~CDataCompiler() override { GlobalTree.DisposeTree(); }

  // A data section of the global tree.
  qk_expr::CDataElementSection* Section(const char* name, DWORD kind = qk_expr::skHasAttributes) {
    qk_expr::CIdSection* s = GlobalTree.AddSection(0, kind, 0, DWORD(std::strlen(name)), name);
    return dynamic_cast<qk_expr::CDataElementSection*>(s);
  }
  // A driver entry named in the global tree, with a map and a driver.
  qk_data::CDriversTreeElem* Driver(const char* name) {
    auto* d = utilkit::StorageNew<qk_data::CDriversTreeElem>();
    d->SetId(DWORD(std::strlen(name)), name);
    EXPECT_TRUE(GlobalTree.AddElementToSection(0, nullptr, &GlobalTree.RootSection, d));
    d->PDriver = new CScriptedDriver();
    return d;
  }
  template <class T>
  T* Element(qk_expr::CDataElementSection* s, const char* name, DWORD type) {
    auto* e = utilkit::StorageNew<T>();
    qk_data::SetElementType(e, type);
    e->SetId(DWORD(std::strlen(name)), name);
    EXPECT_TRUE(GlobalTree.AddElementToSection(DWORD(std::strlen(name)), name, s, e));
    return e;
  }
};

// A kernel that activates nothing and is inside a time step while Stepping.
class CSteppingKernel : public qk_expr::CKernelLink {
 public:
  bool Stepping = false;
  void Enter() override {}
  void Leave() override {}
  void WakeUp() override {}
  void ActivateInstrument(void*, DWORD) override {}
  void ActivateInstrumentAfter(void*, DWORD, DWORD) override {}
  void SignalClientsPending() override {}
  bool StepUnderWay() override { return Stepping; }
};

}  // namespace qk_test
