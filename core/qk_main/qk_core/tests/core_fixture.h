// Test doubles of the core's neighbours and a player of the timing thread:
// a host with settings and instruments, scripted instruments, element
// services over an in-memory value memory, and a communicator whose data
// source completes values at once or later from a thread of its own.
// Every call the core makes is written to one shared call log.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dbgcon/dbgcon.h"
#include "qk_core/core.h"
#include "qk_main/log.h"
#include "rtbase/timing.h"
#include "testkit/time_scale.h"
#include "w32/message.h"
#include "w32/sync.h"
#include "w32/thread.h"

namespace qk_core_test {

using namespace qk_core;

// The calls made by the core, in order (GUI thread only).
struct TCallLog {
  std::vector<std::string> calls;
  void Add(std::string s) { calls.push_back(std::move(s)); }
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(calls);
    return out;
  }
};

class TTestInstrument : public CKernelInstrument {
 public:
  TTestInstrument(TCallLog& log, std::string name, DWORD index) : log_(log), name_(std::move(name)), index_(index) {}
  const char* KernelName() override { return name_.c_str(); }
  utilkit::TSharedBits& KernelStateFlags() override { return stateFlags; }
  DWORD RuntimeIndex() override { return index_; }
  DWORD TimerFlags() override { return timerFlags; }
  void SetTimerStep(DWORD step, DWORD step2) override {
    timerSteps.push_back({step, step2});
    timerFlags |= tifTimerEntry;
  }
  void PrepareActivate(DWORD reasons) override {
    log_.Add("P:" + name_);
    lastReasons = reasons;
    if (onPrepare) onPrepare(*this);
  }
  void Activate(DWORD reasons) override {
    log_.Add("A:" + name_);
    lastReasons = reasons;
    ++activations;
    if (onActivate) onActivate(*this);
  }
  DWORD DriverExceptionMethod() override { return exceptionMethod; }
  bool Invoke(DWORD methodId, qk_def::TValue*, qk_def::TValue*, DWORD errHigh, char* errText) override {
    log_.Add("X:" + name_ + ":" + std::to_string(methodId));
    if (invokeError.empty()) return true;
    std::snprintf(errText, errHigh + 1, "%s", invokeError.c_str());
    return false;
  }

  utilkit::TSharedBits stateFlags = 0;
  DWORD timerFlags = 0;
  DWORD exceptionMethod = kNoMethod;
  DWORD lastReasons = 0;
  int activations = 0;
  std::string invokeError;
  std::vector<std::pair<DWORD, DWORD>> timerSteps;
  std::function<void(TTestInstrument&)> onPrepare;
  std::function<void(TTestInstrument&)> onActivate;

 private:
  TCallLog& log_;
  std::string name_;
  DWORD index_;
};

class TTestHost : public CCoreHost {
 public:
  qk_expr::CExpressionEngine* Engine() override { return engine; }
  const TCoreSettings& CoreSettings() override { return settings; }
  const char* FilePath() override { return "/apps/plant.qk"; }
  DWORD InstrumentCount() override { return fakeCount ? fakeCount : static_cast<DWORD>(instruments.size()); }
  CKernelInstrument* Instrument(DWORD ordinal) override {
    return ordinal < instruments.size() ? instruments[ordinal].get() : nullptr;
  }
  TStepTimeVariables StepTimeVariables() override { return {&stepTime, &stepJD, &stepUTC, &stepZonal}; }
  DWORD ProjectManagerState() override { return pmState; }
  void IsAliveResult(LPARAM) override {}

  TTestInstrument& Add(TCallLog& log, const std::string& name) {
    instruments.push_back(
        std::make_unique<TTestInstrument>(log, name, static_cast<DWORD>(instruments.size())));
    return *instruments.back();
  }

  TCoreSettings settings;
  qk_expr::CExpressionEngine* engine = nullptr;  // the application's identifiers
  std::vector<std::unique_ptr<TTestInstrument>> instruments;
  DWORD fakeCount = 0;
  DWORD pmState = 0;
  LONGLONG stepTime = 0;
  double stepJD = 0;
  qk_def::TDateTime stepUTC{}, stepZonal{};
};

// Element services over a value memory; records the data events.
class TTestElements : public CElementServices {
 public:
  struct TEvent {
    INT index;
    DWORD event;
    DWORD code;
  };
  CCommunicatedValue* ValueMemGetC2(DWORD memIndex) override {
    return memIndex < memory.size() ? memory[memIndex].get() : nullptr;
  }
  void NotifyDataEvent(qk_expr::CDataElement*, DWORD event, INT index, DWORD code) override {
    {
      std::lock_guard g(lock);
      events.push_back({index, event, code});
    }
    if (onEvent) onEvent(index, event);
  }
  bool StoreValue(qk_expr::CDataElement*, INT index, qk_def::TValue& value, DWORD errHigh, char* err) override {
    if (refuseStore || refuseIndexes.count(index)) {
      std::snprintf(err, errHigh + 1, "nesprávný typ");
      return false;
    }
    auto& slot = stored[index];
    if (slot != value.Int32) {
      slot = value.Int32;
      ++memory.at(static_cast<std::size_t>(index))->ChangeMark;
    }
    return true;
  }
  void DisplayName(qk_expr::CDataElement*, INT index, DWORD high, char* text) override {
    std::snprintf(text, high + 1, "kanal%d", index);
  }
  void AppendSpaceAndName(qk_expr::CDataElement*, DWORD high, char* text) override {
    std::string s = std::string(text) + " kanal";
    std::snprintf(text, high + 1, "%s", s.c_str());
  }
  CCommunicatedValue* FindReadableChannel(qk_expr::CIdSection*, DWORD channel) override {
    auto it = readable.find(channel);
    return it == readable.end() ? nullptr : it->second;
  }
  CCommunicatedValue* CommunicatedValue(qk_expr::CDataElement* element, INT index) override {
    auto it = communicated.find({element, index});
    return it == communicated.end() ? nullptr : it->second;
  }
  CDataCommunicator* Communicator(qk_expr::CDataElement* element) override {
    auto it = communicators.find(element);
    return it == communicators.end() ? nullptr : it->second;
  }
  // Communicated values by element and index, and the elements' communicators.
  std::map<std::pair<qk_expr::CDataElement*, INT>, CCommunicatedValue*> communicated;
  std::map<qk_expr::CDataElement*, CDataCommunicator*> communicators;

  // A new value at the next memory index, its element index the same.
  CCommunicatedValue* NewValue(DWORD timeoutMS = 1000) {
    memory.push_back(std::make_unique<CCommunicatedValue>());
    CCommunicatedValue* v = memory.back().get();
    v->Index = static_cast<INT>(memory.size() - 1);
    v->TimeoutMS = timeoutMS;
    qk_def::SetValueInt32(&v->Value, 0);
    return v;
  }
  std::vector<TEvent> TakeEvents() {
    std::lock_guard g(lock);
    std::vector<TEvent> out;
    out.swap(events);
    return out;
  }
  int Count(INT index, DWORD event, DWORD code = 0) {
    std::lock_guard g(lock);
    int n = 0;
    for (const auto& e : events)
      if (e.index == index && e.event == event && e.code == code) ++n;
    return n;
  }

  std::mutex lock;
  std::vector<std::unique_ptr<CCommunicatedValue>> memory;
  std::vector<TEvent> events;
  std::map<INT, std::int32_t> stored;
  std::map<DWORD, CCommunicatedValue*> readable;
  bool refuseStore = false;
  std::set<INT> refuseIndexes;  // the stores of these indexes are refused
  // Called after an event is recorded (on the thread that raised it).
  std::function<void(INT index, DWORD event)> onEvent;
};

// A communicator whose data source answers every requested value with
// Value.Int32 + 1 (or the value's scripted error), at once or, with
// `later`, from its own thread when the test releases it.
class TTestCommunicator : public CDataCommunicator {
 public:
  TTestCommunicator(TCallLog* log, std::string name) : log_(log), name_(std::move(name)) {}
  ~TTestCommunicator() override { StopSource(); }

  void GetName(DWORD high, char* buffer) override { std::snprintf(buffer, high + 1, "%s", name_.c_str()); }
  bool GetErrorCodeText(DWORD code, DWORD high, char* buffer) override {
    if (driverText.empty() || code <= 0xFFFF) return false;
    std::snprintf(buffer, high + 1, "%s", driverText.c_str());
    return true;
  }
  bool InputRequestStart() override {
    Log("InStart");
    return true;
  }
  void InputRequest(CCommunicatedValue* v) override {
    std::lock_guard g(lock_);
    pendingIn_.push_back(v);
  }
  void InputRequestCompleted() override {
    Log("InDone");
    if (!later) CompleteInputs();
    std::lock_guard g(lock_);
    requestComplete_ = true;
  }
  bool InputFinalized(CCommunicatedValue* v, DWORD& error) override {
    std::lock_guard g(lock_);
    auto it = finishedIn_.find(v);
    if (it == finishedIn_.end()) return false;
    error = it->second;
    finishedIn_.erase(it);
    return true;
  }
  bool GetInput(DWORD& error, qk_def::TValue& value, CCommunicatedValue* v) override {
    if (getInputError) {
      error = getInputError;
      return false;
    }
    qk_def::SetValueInt32(&value, v->Value.Int32 + 1);
    v->Value.Int32 += 1;
    return true;
  }
  bool OutputRequestStart() override {
    Log("OutStart");
    return true;
  }
  bool OutputRequest(DWORD& error, CCommunicatedValue* v, bool) override {
    if (outputError) {
      error = outputError;
      return false;
    }
    std::lock_guard g(lock_);
    pendingOut_.push_back(v);
    return true;
  }
  void OutputRequestCompleted() override {
    Log("OutDone");
    if (!later) CompleteOutputs();
  }
  bool OutputFinalized(CCommunicatedValue* v, DWORD& error) override {
    std::lock_guard g(lock_);
    auto it = finishedOut_.find(v);
    if (it == finishedOut_.end()) return false;
    error = it->second;
    finishedOut_.erase(it);
    return true;
  }
  bool InputOOBDataQuery(DWORD& position, DWORD& channel) override {
    if (position >= oobChannels.size()) return false;
    channel = oobChannels[position++];
    return true;
  }
  void TimeStepBegin() override { Log("Begin"); }
  void DataPrepared() override { Log("Prepared"); }
  void DataMeasured(bool timedOut) override { Log(std::string("Measured") + (timedOut ? "(T)" : "")); }
  void DataWritten(bool timedOut) override { Log(std::string("Written") + (timedOut ? "(T)" : "")); }
  void TimeStepEnd() override { Log("End"); }

  // The data source finishes the requested inputs (errors by value) and
  // notifies.
  void CompleteInputs() {
    {
      std::lock_guard g(lock_);
      for (CCommunicatedValue* v : pendingIn_) finishedIn_[v] = errors.count(v) ? errors[v] : 0;
      pendingIn_.clear();
    }
    NotifyInputFinalized();
  }
  // The data source finishes only the requested inputs picked, without
  // notifying.
  void CompleteInputsWhere(const std::function<bool(CCommunicatedValue*)>& pick) {
    std::lock_guard g(lock_);
    std::deque<CCommunicatedValue*> rest;
    for (CCommunicatedValue* v : pendingIn_) {
      if (pick(v)) finishedIn_[v] = errors.count(v) ? errors[v] : 0;
      else rest.push_back(v);
    }
    pendingIn_.swap(rest);
  }
  void CompleteOutputs() {
    {
      std::lock_guard g(lock_);
      for (CCommunicatedValue* v : pendingOut_) finishedOut_[v] = errors.count(v) ? errors[v] : 0;
      pendingOut_.clear();
    }
    NotifyOutputFinalized();
  }
  size_t PendingInputs() {
    std::lock_guard g(lock_);
    return pendingIn_.size();
  }
  // A thread of the data source that completes each input request once
  // the core has issued all of it and notifies twice, until stopped.
  void StartSource() {
    stop_ = false;
    source_ = std::thread([this] {
      while (!stop_) {
        bool done = false;
        {
          std::lock_guard g(lock_);
          if (requestComplete_) {
            requestComplete_ = false;
            for (CCommunicatedValue* v : pendingIn_) finishedIn_[v] = 0;
            pendingIn_.clear();
            done = true;
          }
        }
        if (done) {
          NotifyInputFinalized();
          NotifyInputFinalized();
        } else {
          std::this_thread::yield();
        }
      }
    });
  }
  void StopSource() {
    stop_ = true;
    if (source_.joinable()) source_.join();
  }

  bool later = false;
  DWORD outputError = 0;
  DWORD getInputError = 0;
  std::string driverText;
  std::map<CCommunicatedValue*, DWORD> errors;
  std::vector<DWORD> oobChannels;

 private:
  void Log(const std::string& s) {
    if (log_) log_->Add(name_ + "." + s);
  }
  TCallLog* log_;
  std::string name_;
  std::mutex lock_;
  std::deque<CCommunicatedValue*> pendingIn_, pendingOut_;
  std::map<CCommunicatedValue*, DWORD> finishedIn_, finishedOut_;
  bool requestComplete_ = false;
  std::atomic<bool> stop_{false};
  std::thread source_;
};

// Dispatches the test thread's messages until pred holds; false after a
// bounded time (times the suite's time scale) without it.
inline bool PumpUntil(const std::function<bool()>& pred, int timeoutMs = 10000) {
  const auto end = std::chrono::steady_clock::now() + testkit::Scaled(std::chrono::milliseconds(timeoutMs));
  for (;;) {
    w32::MSG msg{};
    bool any = false;
    while (w32::PeekMessageW(&msg, nullptr, 0, 0, w32::PM_REMOVE)) {
      w32::DispatchMessageW(&msg);
      any = true;
      if (pred()) return true;
    }
    if (pred()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    if (!any) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// Dispatches every message now in the queue.
inline void PumpAll() {
  w32::MSG msg{};
  while (w32::PeekMessageW(&msg, nullptr, 0, 0, w32::PM_REMOVE)) w32::DispatchMessageW(&msg);
}

inline bool Signalled(w32::HANDLE h) { return w32::WaitForSingleObject(h, 0) == w32::WAIT_OBJECT_0; }

// A running core on the test thread with the test's host and element
// services; the test plays the timing thread.
class CoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    qk_main::TakeLogEntries();
    qk_main::TakeStopRequests();
    previousServices = ElementServices();
    SetElementServices(&elements);
  }
  void TearDown() override {
    for (auto& c : comms) {
      c->StopSource();
      if (c->Core.load()) core.ForgetTimeStepTracker(c.get());
      c->Done();
    }
    core.Done();
    SetElementServices(previousServices);  // the process's own again
    PumpAll();
  }
  CElementServices* previousServices = nullptr;

  TTestCommunicator& AddComm(const std::string& name, bool log = true) {
    comms.push_back(std::make_unique<TTestCommunicator>(log ? &calls : nullptr, name));
    comms.back()->Init(true, nullptr);
    return *comms.back();
  }

  // Init, register the communicators, resolve, (the compiler's
  // initialisation,) Initialize, and start the run as the timing thread
  // does.
  void Start(const std::function<void()>& initialisation = {}) {
    core.Init(&host);
    for (auto& c : comms) core.RegisterDataCommunicator(c.get());
    core.ResolveAllLists();
    if (initialisation) initialisation();
    char err[256] = {};
    ASSERT_TRUE(core.Initialize(255, err)) << err;
    core.DropInitialOutputs();
    core.ChangeFlags(cfThreadStarted | cfRunning, 0);
  }

  // Queues an instrument by index as a request from another instrument.
  void Queue(DWORD index, DWORD reasons = arReasonInstrument) { core.ActivateInstrument(index, reasons, false); }

  // Posts a time-step message as the timing thread does and dispatches
  // until the step finishes or the core rests waiting for I/O.
  void PostStep(UINT msg = WM_TIMEISON, LONGLONG stepTime = 1000) {
    w32::ResetEvent(core.StepFinishedEvent);
    w32::ResetEvent(core.WaitIOEvent);
    core.SequenceNumber.fetch_add(1);
    core.StepTime = stepTime;
    w32::EnterCriticalSection(&core.ActivationLock);
    core.PassEnd = core.QueueTail;
    w32::LeaveCriticalSection(&core.ActivationLock);
    w32::PostMessageW(core.GetHWnd(), msg, 0, 0);
  }
  bool Step(UINT msg = WM_TIMEISON, LONGLONG stepTime = 1000) {
    PostStep(msg, stepTime);
    return PumpUntil([&] { return Signalled(core.StepFinishedEvent) || Signalled(core.WaitIOEvent); });
  }
  bool Finished() { return Signalled(core.StepFinishedEvent) && core.State == clsIdle; }
  // Plays the timing thread's time-out of the current wait.
  void PostTimeout() {
    w32::ResetEvent(core.WaitIOEvent);
    w32::PostMessageW(core.GetHWnd(), WM_IOTIMEOUT, 0, 0);
  }

  TCallLog calls;
  TTestHost host;
  TTestElements elements;
  std::vector<std::unique_ptr<TTestCommunicator>> comms;
  CCore core;
};

// Captures the debug output while it lives.
class TTraceCapture {
 public:
  TTraceCapture() : was_(dbgcon::Enabled()) {
    dbgcon::Enable(true);
    dbgcon::SetSink([this](const std::string& line) {
      std::lock_guard g(lock_);
      lines_.push_back(line);
    });
  }
  ~TTraceCapture() {
    dbgcon::SetSink({});
    dbgcon::Enable(was_);
  }
  bool Has(const std::string& line) {
    std::lock_guard g(lock_);
    for (const auto& l : lines_)
      if (l == line) return true;
    return false;
  }
  size_t Size() {
    std::lock_guard g(lock_);
    return lines_.size();
  }
  std::vector<std::string> Lines() {
    std::lock_guard g(lock_);
    return lines_;
  }

 private:
  bool was_;
  std::mutex lock_;
  std::vector<std::string> lines_;
};

// The texts of the log entries made since the last call.
inline std::vector<std::string> TakeLogTexts() {
  std::vector<std::string> out;
  for (auto& e : qk_main::TakeLogEntries()) out.push_back(e.Text);
  return out;
}

}  // namespace qk_core_test
