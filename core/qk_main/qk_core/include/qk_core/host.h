// What the runtime core needs of its neighbours: the compiler that runs the
// application (its settings, instruments, system time variables and the
// project manager's state), the instruments it activates, and the data
// elements whose communicated values the communicators move.
//
// These are interfaces: the compiler, the instrument base and the data
// elements implement them; the core and the communicators hold nothing else
// of them.
//
// Ownership: the core does not own its host or the instruments. The element
// services are installed once per process by the data element module and
// outlive every communicator.
// Threads: host and instrument operations are called on the GUI thread;
// element services on the GUI thread and, for ValueMemGetC2, on any thread
// that marks values.
#pragma once

#include "qk/types.h"
#include "qk_net/utc.h"
#include "qk_net/value.h"
#include "utilkit/shared_bits.h"
#include "w32/handle.h"

namespace qk_expr {
class CDataElement;
class CExpressionEngine;
class CIdSection;
}

namespace qk_core {

using qk::DWORD;
using qk::INT;
using qk::LONGLONG;
using qk::LPARAM;

struct CCommunicatedValue;
class CCore;
class CDataCommunicator;

// A time setting in ms that is not set (no limit) has one of these values.
inline constexpr DWORD kNoLimit = 0xFFFFFFFF;
inline constexpr DWORD kNoLimitToo = 0xFFFFFFFE;

// The settings of the compiled module that the core reads.
struct TCoreSettings {
  bool DataDriven = false;       // operation_mode is data_driven
  bool HardRealTime = false;
  bool SkipInitOutputs = false;
  bool ShowTimingInfo = false;
  DWORD TimeErrorLimit = kNoLimit;       // ms
  DWORD PaintTimeLimit = kNoLimit;       // ms
  DWORD InstrumentTimeLimit = kNoLimit;  // ms
};

// StateFlags bits of an instrument that the core reads or sets.
inline constexpr DWORD isfPrepared = 1u << 10;  // waits for its action / a procedure is suspended
inline constexpr DWORD isfStop = 1u << 13;
inline constexpr DWORD isfBlinkOn = 1u << 16;
inline constexpr DWORD isfStartup = 1u << 20;
inline constexpr DWORD isfTerminate = 1u << 21;

// Timer information flags: a timer entry exists (bit 0), it is a time step (bit 1).
inline constexpr DWORD tifTimerEntry = 1u << 0;
inline constexpr DWORD tifTimeStep = 1u << 1;

// A method id that names no procedure.
inline constexpr DWORD kNoMethod = 0xFFFFFFFF;
// Length of an instrument's error text (characters, terminator apart).
inline constexpr DWORD kErrorTextHigh = 255;

// An instrument as the core activates it.
class CKernelInstrument {
 public:
  virtual ~CKernelInstrument() = default;
  virtual const char* KernelName() = 0;      // CP1250
  virtual utilkit::TSharedBits& KernelStateFlags() = 0;  // StateFlags
  virtual DWORD RuntimeIndex() = 0;          // its activation record
  virtual DWORD TimerFlags() = 0;            // TimerInfo.Flags
  // TimerInfo.SetTimerStep without an expression engine.
  virtual void SetTimerStep(DWORD step, DWORD step2) = 0;
  virtual void PrepareActivate(DWORD reasons) = 0;
  virtual void Activate(DWORD reasons) = 0;
  // The OnDriverException procedure's method id, kNoMethod when none.
  virtual DWORD DriverExceptionMethod() = 0;
  virtual bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue* result, DWORD errHigh,
                      char* errText) = 0;

  // --- Timing (defaults: no timer entry, nothing to do) ----------------------------
  // TimerInfo.Step and Step2 (ms; 0xFFFFFFFF infinite, 0xFFFFFFFE none).
  virtual DWORD TimerStep() { return kNoLimitToo; }
  virtual DWORD TimerStep2() { return kNoLimitToo; }
  // The core starts timing the instrument / tells it of a system time change.
  virtual void StartTiming(CCore* core) { (void)core; }
  virtual void ChangeTime(CCore* core) { (void)core; }
  // Switches the instrument's blink phase on or off.
  virtual void Blink(bool on) { (void)on; }
  // A top-level timer instrument (InstrumentOptions bit 5 without a timer
  // owner) stays attached to its record when the run stops.
  virtual bool IsTopLevelTimer() { return false; }
  // The compiler's scheduler instrument.
  virtual bool IsScheduler() { return false; }
  // The instrument as the data elements name it when they ask for its
  // activation (the instrument object itself by default).
  virtual void* ElementIdentity() { return this; }
};

// The compiler's system time variables that the step's date and time fill.
struct TStepTimeVariables {
  LONGLONG* StepTime = nullptr;  // ms, never goes back
  double* StepJD = nullptr;
  qk_def::TDateTime* StepUTC = nullptr;
  qk_def::TDateTime* StepZonal = nullptr;
};

// The compiler that runs the application, as the core sees it.
class CCoreHost {
 public:
  virtual ~CCoreHost() = default;
  // The engine that run-time errors are reported for.
  virtual qk_expr::CExpressionEngine* Engine() = 0;
  virtual const TCoreSettings& CoreSettings() = 0;
  // The application's file path (CP1250).
  virtual const char* FilePath() = 0;
  // The instruments of the instrument administrator, in its own order.
  virtual DWORD InstrumentCount() = 0;
  virtual CKernelInstrument* Instrument(DWORD ordinal) = 0;
  virtual TStepTimeVariables StepTimeVariables() = 0;
  // The project manager's state word (bits 8 and 9: it stops the application).
  virtual DWORD ProjectManagerState() = 0;
  // The project manager's handling of an alive answer for a section.
  virtual void IsAliveResult(LPARAM section) = 0;

  // --- Timing (defaults for a host without a project manager) -----------------------
  // The project manager's run event (set when the project has been
  // started); null: the run starts at once.
  virtual w32::HANDLE RunEvent() { return nullptr; }
  // Bit 31 of the compiler's state word: a time step is under way.
  virtual void SetStepUnderWay(bool on) { (void)on; }
  // The compiler's step counter (twice the step number).
  virtual void SetStepCounter(DWORD counter) { (void)counter; }
  // Starts the timing of the system instrument and, unless the scheduler
  // is a timed instrument already started, of the scheduler.
  virtual void StartSystemTiming(CCore* core, bool schedulerStarted) {
    (void)core;
    (void)schedulerStarted;
  }
  // Shows the busy box of a stopping application (title, text) or updates
  // it; closes it.
  virtual void ShowBusyInfo(const char* title, const char* text) {
    (void)title;
    (void)text;
  }
  virtual void UpdateBusyInfo() {}
  virtual void CloseBusyInfo() {}
};

// The time base as the core reads it: a monotonic day clock and the
// drift correction of the tick count against it.
class CTimeBase {
 public:
  virtual ~CTimeBase() = default;
  // Milliseconds of the day clock.
  virtual LONGLONG DayClock() = 0;
  // A correction newer than version (version 0xFFFFFFFF: unconditionally):
  // true with the correction in ms and its version.
  virtual bool GetCorrection(DWORD& version, LONGLONG& correction) = 0;
};

// The process's time base (null: the local time of day, no correction).
void SetTimeBase(CTimeBase* timeBase);
CTimeBase* TimeBase();

// Project manager state bits that mean it is stopping the application.
inline constexpr DWORD pmsStopping = (1u << 8) | (1u << 9);

// One input a collecting pass has read from its data source, handed to
// the element services to store (CElementServices::StoreInputs). The pass
// fills every field (a run is kept without initialising it first).
struct TCollectedInput {
  CCommunicatedValue* Record;
  qk_def::TValue Value;  // what the data source answered (the pass owns it)
  bool Read;             // Value is to be stored (false: only the events)
};

// What the communicators need of data elements and value memory.
class CElementServices {
 public:
  virtual ~CElementServices() = default;
  // The communicated value at a value memory index (null when none).
  virtual CCommunicatedValue* ValueMemGetC2(DWORD memIndex) = 0;
  // The communicated value at an index of the given engine's value memory
  // (a communicator's own, CDataCommunicator::ValueMemory); null engine:
  // ValueMemGetC2's answer. Called on any thread, as ValueMemGetC2.
  virtual CCommunicatedValue* ValueMemGetC2Of(qk_expr::CExpressionEngine* engine, DWORD memIndex) {
    (void)engine;
    return ValueMemGetC2(memIndex);
  }
  // Raises a data event of the element for an index, with an error code.
  virtual void NotifyDataEvent(qk_expr::CDataElement* element, DWORD event, INT index, DWORD code) = 0;
  // Stores a value into the element at index; false with the element's
  // message in err.
  virtual bool StoreValue(qk_expr::CDataElement* element, INT index, qk_def::TValue& value, DWORD errHigh,
                          char* err) = 0;
  // Stores the values of a run of collected inputs into their elements
  // and raises their data events, value by value (StoreInputRun in
  // qk_core/communicator.h says how). The default runs over the per-value
  // operations above; services override it to run over their own.
  virtual DWORD StoreInputs(TCollectedInput* run, DWORD count, DWORD errHigh, char* err);
  // The element's display name with its index (kWholeElement: none).
  virtual void DisplayName(qk_expr::CDataElement* element, INT index, DWORD high, char* text) = 0;
  // Appends " " and the element's name to text.
  virtual void AppendSpaceAndName(qk_expr::CDataElement* element, DWORD high, char* text) = 0;
  // The read area value of the readable channel named by its decimal
  // channel number in the section; null when no such element or not a
  // readable channel.
  virtual CCommunicatedValue* FindReadableChannel(qk_expr::CIdSection* section, DWORD channel) = 0;
  // The communicated value of the element at index (what the element's
  // GetPValue gives) and the communicator that moves the element's values;
  // null when it has none.
  virtual CCommunicatedValue* CommunicatedValue(qk_expr::CDataElement* element, INT index) {
    (void)element;
    (void)index;
    return nullptr;
  }
  virtual CDataCommunicator* Communicator(qk_expr::CDataElement* element) {
    (void)element;
    return nullptr;
  }
};

// The process's element services (null until the data element module
// installs them).
void SetElementServices(CElementServices* services);
CElementServices* ElementServices();

}  // namespace qk_core
