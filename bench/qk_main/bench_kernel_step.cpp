// One time step of the runtime core reading 10,000 channel values into
// 10,000 variables (one instrument marks them all, the data source
// completes at once), beside a plain loop copying the same values into
// the same variables; and the same step reading the channels of a driver
// library through the driver communicator (the test driver, which
// completes each cycle from a thread of its own).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "qk_core/core.h"
#include "qk_data/communicators.h"
#include "qk_drv_impl/core_driver.h"
#include "w32/module.h"
#include "ratio.h"
#include "w32/message.h"
#include "w32/sync.h"

namespace kernel_step_bench {

using namespace qk_core;

constexpr int kValues = 10000;

// The variables the values are stored into, and the value memory.
class CVariables final : public CElementServices {
 public:
  CVariables() : values(kValues), variables(kValues) {
    for (int i = 0; i < kValues; ++i) {
      values[i].Index = i;
      values[i].TimeoutMS = 1000;
      qk_def::SetValueInt32(&values[i].Value, i);
      qk_def::SetValueInt32(&variables[i], 0);
    }
  }
  CCommunicatedValue* ValueMemGetC2(DWORD i) override { return i < values.size() ? &values[i] : nullptr; }
  void NotifyDataEvent(qk_expr::CDataElement*, DWORD, INT, DWORD) override {}
  bool StoreValue(qk_expr::CDataElement*, INT index, qk_def::TValue& value, DWORD, char*) override {
    qk_def::TValue& var = variables[static_cast<std::size_t>(index)];
    if (var.Int32 != value.Int32) ++values[static_cast<std::size_t>(index)].ChangeMark;
    var = value;
    return true;
  }
  DWORD StoreInputs(TCollectedInput* run, DWORD count, DWORD errHigh, char* err) override {
    return StoreInputRun(*this, run, count, errHigh, err);
  }
  void DisplayName(qk_expr::CDataElement*, INT, DWORD, char* text) override { text[0] = 0; }
  void AppendSpaceAndName(qk_expr::CDataElement*, DWORD, char*) override {}
  CCommunicatedValue* FindReadableChannel(qk_expr::CIdSection*, DWORD) override { return nullptr; }

  std::vector<CCommunicatedValue> values;
  std::vector<qk_def::TValue> variables;
};

// Serves every requested value at once and notifies, as a driver does.
class CSource : public CDataCommunicator {
 public:
  bool GetInput(DWORD&, qk_def::TValue& value, CCommunicatedValue* v) override {
    value = v->Value;
    return true;
  }
  void InputRequestCompleted() override { NotifyInputFinalized(); }
};

class CReader : public CKernelInstrument {
 public:
  CReader(CDataCommunicator& source, CVariables& vars) : source_(source), vars_(vars) {}
  const char* KernelName() override { return "reader"; }
  utilkit::TSharedBits& KernelStateFlags() override { return flags_; }
  DWORD RuntimeIndex() override { return 0; }
  DWORD TimerFlags() override { return 0; }
  void SetTimerStep(DWORD, DWORD) override {}
  void PrepareActivate(DWORD) override {
    flags_ |= isfPrepared;
    // A run of values at a time, as an element marks its array.
    constexpr int kRun = 64;
    CCommunicatedValue* run[kRun];
    w32::EnterCriticalSection(&source_.ListLock);
    for (int first = 0; first < kValues; first += kRun) {
      const int count = kValues - first < kRun ? kValues - first : kRun;
      for (int i = 0; i < count; ++i) run[i] = &vars_.values[static_cast<std::size_t>(first + i)];
      source_.MarkInputs(run, static_cast<DWORD>(first), static_cast<DWORD>(count), true, false, true);
    }
    w32::LeaveCriticalSection(&source_.ListLock);
  }
  void Activate(DWORD) override { flags_ &= ~isfPrepared; }
  DWORD DriverExceptionMethod() override { return kNoMethod; }
  bool Invoke(DWORD, qk_def::TValue*, qk_def::TValue*, DWORD, char*) override { return true; }

 private:
  CDataCommunicator& source_;
  CVariables& vars_;
  utilkit::TSharedBits flags_ = 0;
};

class CHost : public CCoreHost {
 public:
  explicit CHost(CReader& reader) : reader_(reader) {}
  qk_expr::CExpressionEngine* Engine() override { return nullptr; }
  const TCoreSettings& CoreSettings() override { return settings_; }
  const char* FilePath() override { return "bench.qk"; }
  DWORD InstrumentCount() override { return 1; }
  CKernelInstrument* Instrument(DWORD) override { return &reader_; }
  TStepTimeVariables StepTimeVariables() override { return {}; }
  DWORD ProjectManagerState() override { return 0; }
  void IsAliveResult(LPARAM) override {}

 private:
  CReader& reader_;
  TCoreSettings settings_;
};

// The channels of the test driver library: channel i answers i * 1000 +
// the driver's request cycle.
struct TDriverSource {
  qk_data::CDriverCommunicator comm;
  qk_drv_impl::CCoreDriver driver;
  w32::HMODULE lib = nullptr;

  TDriverSource() {
    lib = w32::LoadLibraryA((w32::RunDirectory() + "/qkt_drv_narrow.so").c_str());
    char err[256] = "";
    DWORD line = 0, column = 0;
    comm.Init(nullptr);
    if (lib == nullptr || !driver.Init(255, err, 0, 0, 63, "bench", nullptr, nullptr, &comm, lib) ||
        !driver.ReadParameters(259, "", 255, err, line, column, 255, err)) {
      std::fprintf(stderr, "test driver not bound: %s\n", err);
      std::abort();
    }
    comm.PDriver = &driver;
  }
};

struct TKernel {
  CVariables vars;
  CSource plain;
  TDriverSource* drv = nullptr;
  CDataCommunicator& source;
  CReader reader{source, vars};
  CHost host{reader};
  CCore core;

  explicit TKernel(bool throughDriver)
      : drv(throughDriver ? new TDriverSource() : nullptr), source(drv ? static_cast<CDataCommunicator&>(drv->comm) : plain) {
    SetElementServices(&vars);
    if (!drv) plain.Init(true, nullptr);
    core.Init(&host);
    core.RegisterDataCommunicator(&source);
    core.ResolveAllLists();
    char err[256];
    core.Initialize(255, err);
    core.ChangeFlags(cfThreadStarted | cfRunning, 0);
    // The step must read every value into its variable.
    Step();
    for (int i = 0; i < kValues; ++i) {
      const std::int32_t want = drv ? i * 1000 + 1 : vars.values[static_cast<std::size_t>(i)].Value.Int32;
      if (vars.variables[static_cast<std::size_t>(i)].Int32 != want) {
        std::fprintf(stderr, "kernel step did not read value %d\n", i);
        std::abort();
      }
    }
  }
  ~TKernel() {
    core.ForgetTimeStepTracker(&source);
    if (drv) drv->driver.Done();
    source.Done();
    core.Done();
    SetElementServices(nullptr);
  }

  // One time step as the timing thread starts it, run to its end.
  void Step() {
    if (!drv)
      for (auto& v : vars.values) v.Value.Int32 += 1;
    core.ActivateInstrument(0, arReasonTimer, false);
    w32::ResetEvent(core.StepFinishedEvent);
    core.SequenceNumber.fetch_add(1);
    w32::EnterCriticalSection(&core.ActivationLock);
    core.PassEnd = core.QueueTail;
    w32::LeaveCriticalSection(&core.ActivationLock);
    w32::PostMessageW(core.GetHWnd(), WM_TIMEISON, 0, 0);
    w32::MSG msg{};
    while (w32::WaitForSingleObject(core.StepFinishedEvent, 0) != w32::WAIT_OBJECT_0) {
      if (w32::PeekMessageW(&msg, nullptr, 0, 0, w32::PM_REMOVE))
        w32::DispatchMessageW(&msg);
      else if (!drv)
        break;
    }
  }
};

TKernel& Kernel() {
  static auto* kernel = new TKernel(false);  // lives until the program ends
  return *kernel;
}

// The plain side: the same values copied into the same variables.
void CopyRound() {
  CVariables& vars = Kernel().vars;
  for (auto& v : vars.values) v.Value.Int32 += 1;
  for (int i = 0; i < kValues; ++i) vars.variables[static_cast<std::size_t>(i)] = vars.values[static_cast<std::size_t>(i)].Value;
  qkbench::Keep(vars.variables[kValues - 1].Int32);
}

void KernelRound() {
  Kernel().Step();
  qkbench::Keep(Kernel().vars.variables[kValues - 1].Int32);
}

void BM_KernelStep(benchmark::State& state) {
  for (auto _ : state) KernelRound();
}
BENCHMARK(BM_KernelStep)->Unit(benchmark::kMicrosecond);

void BM_CopyValues(benchmark::State& state) {
  for (auto _ : state) CopyRound();
}
BENCHMARK(BM_CopyValues)->Unit(benchmark::kMicrosecond);

QK_RATIO("kernel_step_vs_copy", KernelRound, CopyRound);

// The kernel (and its driver) made only when the driver case runs.
TKernel& DriverKernel() {
  static auto* kernel = new TKernel(true);  // lives until the program ends
  return *kernel;
}

void BM_KernelStepThroughDriver(benchmark::State& state) {
  for (auto _ : state) {
    DriverKernel().Step();
    qkbench::Keep(DriverKernel().vars.variables[kValues - 1].Int32);
  }
}
BENCHMARK(BM_KernelStepThroughDriver)->Unit(benchmark::kMicrosecond);

}  // namespace kernel_step_bench
