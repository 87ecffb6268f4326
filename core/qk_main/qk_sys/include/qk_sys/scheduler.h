// The scheduler: the built-in instrument of every compiled application that
// owns what is timed or callable in data sections rather than in
// instruments. It times the elements of scheduled sections (evaluation
// periods and offsets) and, in data-driven operation, the data time-outs
// of channels; backs up the retained values of sections with a backup
// period; turns alarm events into notifications and alarm event procedure
// calls; brackets each time step so that data notifications are batched;
// and hosts the procedures written in data sections together with the
// section methods (section_methods.h, section_procedures.cpp).
//
// Times: T0 is the run's start on the millisecond tick count, A the same
// instant on the kernel's day clock, B = T0 - A (qk_core::CCore). Next
// times are 64-bit milliseconds on the tick count; kNeverDue is "none".
//
// Ownership: the scheduler owns its queues' links only (the chains own no
// element), its procedures (the instrument base's list) and its merger.
// It does not own the compiler, the kernel, the backup storage or the
// sections. Threads: GUI thread only. Errors: backup failures go to
// qk_main::RuntimeError with one of the three prefixes and end the backup
// sequence, except a close that could not write the backup file (a full
// disk): the storage keeps the last good file and the values, the next
// period's close writes them again, and the failure is logged as an error
// (once while its cause stays the same) with the run going on; source errors of section procedures are compile errors and
// warnings; section methods that do not apply answer false or do nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "qk/types.h"
#include "qk_data/expression.h"
#include "qk_data/merger.h"
#include "qk_expr/section.h"
#include "qk_sys/system.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/neighbours.h"

namespace qk_bckp {
class CBackupStorage;
}
namespace qk_core {
class CCore;
}
namespace qk_data {
class CAlarmedExpression;
}
namespace qk_desc {
class CProcedureEnumerator;
}
namespace qk_expr {
class CDataElement;
class CIdSection;
class CIdTreeElem;
struct TAlarmEventNotify;
}  // namespace qk_expr
namespace qk_proc {
class CProcedureListElem;
}

namespace qk_sys {

using qk::DWORD;
using qk::INT;
using qk::LONGLONG;

class CScheduler;

// Instrument state bit set at construction (read by the instrument's
// callers outside the scheduler).
inline constexpr DWORD sfSchedulerInstrument = qk_vinst::sfScheduler;

// Reasons of Prepare and Action.
inline constexpr DWORD srTimer = 1u << 0;        // timed activation: the step's time is now
inline constexpr DWORD srInstrument = 1u << 1;
inline constexpr DWORD srPrepareOnly = 1u << 4;  // marked prepared, nothing else
// Modes handed to scheduled elements' activation events and evaluations.
inline constexpr DWORD kActivationModeMask = 0x320;
inline constexpr DWORD kFirstPeriodDueMode = 0x801;
inline constexpr DWORD kSecondPeriodDueMode = 0x1001;
inline constexpr DWORD kEvaluationFlagsMask = 0x370000;
inline constexpr DWORD kArchiveAndAlarmNow = 0x800000;
inline constexpr DWORD kEvaluateNow = 0x400000;
// Re-arming the timed activation: at once, never.
inline constexpr DWORD kArmNow = 0;
inline constexpr DWORD kArmNever = 0xFFFFFFFF;
// Periods and offsets of sections and elements.
inline constexpr DWORD kNoPeriodA = 0xFFFFFFFE;
inline constexpr DWORD kNoPeriodB = 0xFFFFFFFF;
inline constexpr DWORD kNoOffset = 0xFFFFFFFE;  // -2
inline constexpr DWORD kEvaluateOnce = 0xFFFFFFFF;
// The scheduler's queues: chain selectors.
inline constexpr DWORD kRegisteredChain = 0;
inline constexpr DWORD kBackupQueueChain = 1;
inline constexpr DWORD kAlarmEventChain = 3;
// Error kind marked on elements whose time-out passed.
inline constexpr DWORD kTimeoutErrorKind = 3;
// Receivers of alarmed expressions: kinds 5 and 4, element kind mask and
// kind bits.
inline constexpr DWORD kAlarmedElementMask = 0x800;
inline constexpr DWORD kAlarmedKindBits = 0x400000;
// The remote sections whose elements StartTiming times: the engine's
// section search masks.
inline constexpr DWORD kRemoteTimingKind = 0x20000020;
inline constexpr DWORD kRemoteTimingAny = 0x800;
inline constexpr DWORD kRemoteTimingAll = 0x100000;
// Backup storage: the application's backup, write mode, its period word.
inline constexpr DWORD kBackupOpenId = 1;
inline constexpr DWORD kBackupOpenMode = 3;
inline constexpr DWORD kBackupOpenPeriod = 0xFFFFFFFE;
// Step bracket notification kinds.
inline constexpr DWORD kStepNotifyKinds[2] = {1, 4};

// The local section of a redundant pair and the remote element of an
// imported module, as the section methods reach them: the local section
// gives up the active state; the remote element closes its connection.
// The project manager's sections answer it.
class ISectionSynchronizer {
 public:
  virtual ~ISectionSynchronizer() = default;
  // False when the section has no local side.
  virtual bool SyncForsake(qk_expr::CDataElementSection* section, DWORD code) = 0;
  // False when the section is not an imported module with a remote element.
  virtual bool CloseRemoteElement(qk_expr::CDataElementSection* section) = 0;
};

// The kernel as the scheduler uses it: the run's times, the corrections
// of the time base and the activation of the scheduler's record. The
// compiler's kernel (qk_core::CCore) answers it through CKernelTiming.
class IKernelTiming {
 public:
  virtual ~IKernelTiming() = default;
  virtual LONGLONG StartTick() = 0;      // T0
  virtual LONGLONG StartDayClock() = 0;  // A
  virtual LONGLONG StepTime() = 0;       // the current time step's time (tick count)
  virtual LONGLONG FirstCorrection() = 0;   // timings without period or offset
  virtual LONGLONG SecondCorrection() = 0;  // timings with an offset
  virtual void ActivateAfter(DWORD index, DWORD delayMs, DWORD reasons) = 0;
  virtual void WakeUp() = 0;
};

// The kernel timing of a running module: T0 and A are the run's start on
// the tick count and on the kernel timer, the corrections those the timing
// thread applies to relative (first) and day-aligned (second) due times.
// Threads: the GUI thread; the corrections, which the timing thread
// writes, are read under the core's flags lock.
class CKernelTiming : public IKernelTiming {
 public:
  qk_core::CCore* Core = nullptr;  // not owned

  LONGLONG StartTick() override;
  LONGLONG StartDayClock() override;
  LONGLONG StepTime() override;
  LONGLONG FirstCorrection() override;
  LONGLONG SecondCorrection() override;
  void ActivateAfter(DWORD index, DWORD delayMs, DWORD reasons) override;
  void WakeUp() override;
};

// The history reader of GetFirstHistoricalValue: runs the section's
// OnHistoricalValueRead when a late value arrives (notification kind 2)
// for an element a section read, apart from the element the merger reads
// now, whose answers the merger gives.
class CGHV : public qk_expr::CDataElementNotifyReceiver {
 public:
  qk_data::CMergerValueInfo Info;
  qk_expr::CDataElement* Element = nullptr;
  qk_expr::TExprTreeRecord* IndexExpression = nullptr;
  bool Active = false;  // the sequential read state is live
  qk_expr::CDataElement* MergedElement = nullptr;  // answered by the merger
  void DENotify(qk_expr::TDENotifyKind kind, qk_expr::CDataElement* element, void* data) override;
};

// The merger of merged history reading. Its instrument is the scheduler,
// which runs the section's OnHistoricalValueRead when the merger tells it
// of a late answer.
class CMRG : public qk_data::CHistoricalValueMerger {
 public:
  CMRG() { QuietReads = true; }
  qk_data::CMergerValueInfo Info;            // the sequential read state and value
  qk_expr::CDataElement* LastElement = nullptr;
};

// The scheduler as a receiver of the notifier: passes each round on to
// the scheduler's StartDENotifying, DENotifyData and DENotified.
class CSchedulerReceiver : public qk_expr::CDataElementNotifyReceiver {
 public:
  explicit CSchedulerReceiver(CScheduler* scheduler) : Scheduler(scheduler) {}
  void StartDENotifying(qk_expr::TDENotifyKind kind, bool immediate, void* data) override;
  void DENotify(qk_expr::TDENotifyKind kind, qk_expr::CDataElement* element, void* data) override;
  void DENotified(qk_expr::TDENotifyKind kind) override;
  CScheduler* Scheduler;
};

class CScheduler : public CAbstractSystemInstrument {
 public:
  LONGLONG NextTime = qk_data::kNeverDue;
  qk_expr::CDataSectionChain Registered;
  qk_expr::CDataSectionChain BackupQueue;
  // The elements to evaluate in the next action, in queue order (the
  // scheduler's own list: no link in the elements; its capacity is kept
  // from step to step).
  std::vector<qk_expr::CDataElement*> EvaluationQueue;
  qk_expr::CDataElementNotifier* PNotifier = nullptr;
  qk_expr::TReceiverHandle Receivers[2] = {qk_expr::kNoReceiver, qk_expr::kNoReceiver};
  DWORD IdShift = 0;                 // b
  DWORD SectionMask = 0;             // 0xFFFFFFFF >> (32 - b)
  qk_expr::CDataElementSection* ReadSection = nullptr;
  qk_expr::CDataElementSection* DescribedSection = nullptr;
  qk_expr::CIdSection* CurrentSection = nullptr;
  qk_expr::CDataElementChain AlarmEventQueue;
  bool MergedReading = false;
  CGHV HistoryReader;
  CMRG Merger;
  CSchedulerReceiver Receiver{this};
  // ClassElement (the system instrument's) is the administrator's handle
  // of the section name a call addresses (rhSelf or rhEmpty: the current
  // section).
  // The kernel while the application runs (null: none).
  IKernelTiming* Kernel = nullptr;
  // The running module's core as Kernel, when the core starts the timing.
  CKernelTiming CoreTiming;
  // The history reader's registrations for late values: one for each
  // element a section read its own history of, kept to the end, so that
  // every section that asked hears its answer, whichever asked last.
  std::vector<std::pair<qk_expr::CDataElement*, qk_expr::TReceiverHandle>> HistoryReceivers;
  // The local and remote sides of sections (null: none in this process).
  ISectionSynchronizer* Synchronizer = nullptr;

  CScheduler();
  ~CScheduler() override;

  // --- Instrument operations -------------------------------------------------------------
  void Done() override;
  void InitInstrument() override;
  void Prepare(DWORD reasons) override;
  void Action(DWORD reasons) override;
  void RemapRPC() override;
  bool Initialize(DWORD& state, DWORD errHigh, char* errBuf) override;
  void Run() override;
  void Stop(bool failure) override;
  void CheckEventProcedureRemapping() override;
  bool IdentifyEventProcedure(DWORD nameHigh, const char* name, DWORD sigHigh, char* signature, DWORD& event,
                              bool& sorted, bool& second, DWORD& form) override;
  DWORD GetIdOfName(DWORD sigHigh, const char* signature, bool strict, DWORD outHigh, char* out) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errBuf) override;
  void WriteLine(DWORD high, const char* text) override;
  // The merger's late answers of merged history reading (kind 2).
  void StartDENotifying(DWORD kind, bool immediate, void* data) override;

  // --- Timing ------------------------------------------------------------------------------
  // The kernel starts the scheduler's timing (all sections, neither
  // restart nor now); ChangeTime re-runs it with restart. The core's
  // forms time the elements through CoreTiming.
  void StartTiming(qk_core::CCore* core) override;
  void ChangeTime(qk_core::CCore* core) override;
  void StartTiming(IKernelTiming* kernel);
  void ChangeTime(IKernelTiming* kernel);
  // section null: every registered section.
  void InitializeElementsTiming(IKernelTiming* kernel, qk_expr::CDataElementSection* section, bool restart,
                                bool useNow);
  // The tick count (tests script it).
  virtual LONGLONG TickNow();

  // --- Step brackets -----------------------------------------------------------------------
  virtual void TimeStepBegin();
  virtual void TimeStepEnd();

  // --- Sections and elements ---------------------------------------------------------------
  virtual void RegisterSection(qk_expr::CIdSection* section);
  void QueueEvaluatedElement(qk_expr::CDataElement* element);

  // --- Backup, archive, alarms -------------------------------------------------------------
  // open/write/close select the steps; element null: the section's backup
  // list; index -1: an array's whole range. False after a failure (the
  // runtime error has been raised).
  bool RealizeBackupOfSection(bool open, bool write, bool close, qk_expr::CDataElementSection* section,
                              qk_expr::CDataElement* element, INT index, DWORD& handle);
  bool RealizeArchiveOfSection(qk_expr::CDataElementSection* section, qk_expr::CDataElement* element);
  bool RealizeEvaluationOfAlarmsOfSection(qk_expr::CDataElementSection* section, qk_expr::CDataElement* element);
  // One alarmed expression (called by it when its alarms change), or with
  // null every expression queued for alarm events, in one batch of kind 4.
  virtual void RealizeNotificationOfAlarmEvents(qk_expr::CDataElement* alarmed);
  // Queues an alarmed expression for the next batch of alarm events.
  void QueueAlarmEvents(qk_expr::CDataElement* alarmed);
  // The alarm-event record of an alarmed expression's pending events, in
  // kind order; false when it has none.
  static bool AlarmEventRecord(qk_data::CAlarmedExpression* alarmed, qk_expr::TAlarmEventNotify& record);

  // --- Notifications -----------------------------------------------------------------------
  // The notifier's deliveries to the scheduler (kinds 4 and 6 carry an
  // alarm event record, 5 an alarm record): an alarmed expression's event
  // procedures run for kind 6 and for confirmations.
  virtual void DENotifyData(DWORD kind, qk_expr::CDataElement* element, void* data);

  // --- Section procedures and methods (section_procedures.cpp) -------------------------------
  // The method id of a procedure or method of the section (given, or found
  // by name); kNoHandle when nothing matches.
  virtual DWORD GetIdOfNameInternal(qk_expr::CIdSection* section, DWORD instrumentHigh, const char* instrumentName,
                                    DWORD nameHigh, const char* name, DWORD flags, DWORD strictness,
                                    qk_expr::CIdTreeElem*& elem);
  void DescribeProcedures(DWORD kinds, qk_desc::CProcedureEnumerator* enumerator) override;
  virtual bool ReadProcedure(DWORD high, char* errBuf, qk_expr::CIdSection* section);
  virtual void WriteProcedures(qk_expr::CIdSection* section, bool humanReadable);
  // Whether a table entry (44 to 105) may be used in the section.
  bool IsProcedureAllowed(qk_expr::CDataElementSection* section, DWORD number, bool forDescription) const;
  // b and the mask for the compiler's current sections.
  void ComputeIdShift();
  DWORD ProcedureId(DWORD procedureNumber, DWORD sectionIndex) const;
  DWORD MethodId(DWORD methodNumber, DWORD sectionIndex) const;
  // The section of a top-level index of the compiler's tree (null: none),
  // and a section's index (false: not a top-level section).
  qk_expr::CDataElementSection* SectionAt(DWORD index) const;
  bool SectionIndex(qk_expr::CIdSection* section, DWORD& index) const;
  // The section a procedure was read in, by its number.
  qk_expr::CDataElementSection* SectionOfProcedure(DWORD number) const;
  // After a caller moved, inserted or removed elements of Procedures (the
  // data inspector's procedure editing): the section of every procedure is
  // taken again from the sections' runs FirstProcedure .. LastProcedure, and
  // each section's FirstProcedureIndex renewed. A procedure outside every
  // run belongs to no section.
  void RenumberProcedures();

  // History reading (methods 98 and 99); the code is the call's result,
  // never a run-time error. An element's own reading starts at its first
  // row: the first read is the next value from before every row.
  DWORD GetFirstHistoricalValue(qk_expr::CDataElementSection* section, qk_def::TValue* arguments);
  DWORD GetNextHistoricalValue(qk_expr::CDataElementSection* section, qk_def::TValue* arguments);

 protected:
  // The compiler's backup storage (null: none).
  qk_bckp::CBackupStorage* BackupStorage() const;
  bool DataDriven() const { return (StateFlags & qk_vinst::sfDataDriven) != 0; }
  ISectionSynchronizer* SectionSynchronizer() const { return Synchronizer; }
  bool InvokeSectionMethod(qk_expr::CDataElementSection* section, DWORD number, qk_def::TValue* arguments,
                           qk_def::TValue& result);
  void ArmTimedActivation();

 private:
  std::vector<qk_expr::CDataElementSection*> procedureSections_;  // by procedure number
  std::vector<qk_expr::CDataElementSection*> initialized_;        // sections Initialize has run
  std::string lastDeclared_;  // the declaration the last resolution matched
  bool nativeCall_ = false;   // a section's own method is being called
  bool stackFramePushed_ = false;
  // The part of EvaluationQueue the running action has taken (an element
  // queued again while the action runs is evaluated again).
  std::size_t evaluated_ = 0;

  // The scheduler's copy of what the due check needs of the elements of
  // its scheduled and channel sections: per element the tick at which the
  // earliest of its timings falls due, as the element last answered it
  // (its correction included; 0: to be asked). A preparation reads these
  // ticks and asks only the elements whose tick has come, in slot order.
  // The elements are listed again when the registered sections or a
  // section's slots change (ListRevision) and when timing starts again; a
  // section's ticks are asked again when a writer of its elements' periods
  // or offsets moved its TimingRevision, all of them when the kernel's
  // corrections change.
  struct TTimedSection {
    qk_expr::CDataElementSection* Section = nullptr;
    std::size_t First = 0, Count = 0;  // its entries in dueAt_ and timed_
    DWORD ListRevision = 0, TimingRevision = 0;
  };
  std::vector<TTimedSection> timedSections_;  // the registered ones, in chain order
  std::vector<qk_expr::TTime64> dueAt_;
  std::vector<qk_expr::CDataElement*> timed_;
  std::vector<std::uint32_t> visits_;  // the entries the section's preparation visits (capacity kept)
  bool relist_ = true;
  LONGLONG listedCorrections_[2] = {0, 0};
  void ListTimedSections(LONGLONG firstCorrection, LONGLONG secondCorrection);
  // Clears the due marks stored in the expressions of entries [first, end).
  void ClearStoredDueMarks(std::size_t first, std::size_t end);

  void RunTimingOfSection(IKernelTiming* kernel, qk_expr::CDataElementSection* s, bool restart, bool useNow);
  bool StoreBackupData(qk_expr::CDataElementSection* section, qk_expr::CDataElement* element, INT index,
                       DWORD handle);
  DWORD backupCloseFailure_ = 0;  // the cause of the last close that failed (0: it succeeded)
};

// The scheduler's timing over a running kernel core.
class CCoreKernelTiming : public IKernelTiming {
 public:
  explicit CCoreKernelTiming(qk_core::CCore* core) : core_(core) {}
  LONGLONG StartTick() override;
  LONGLONG StartDayClock() override;
  LONGLONG StepTime() override;
  LONGLONG FirstCorrection() override;
  LONGLONG SecondCorrection() override;
  void ActivateAfter(DWORD index, DWORD delayMs, DWORD reasons) override;
  void WakeUp() override;

 private:
  qk_core::CCore* core_;
};

// Whether an element is a data element of the given section kind family.
bool IsScheduledSection(const qk_expr::CIdSection* section);
bool IsChannelSection(const qk_expr::CIdSection* section);
bool IsRemoteSection(const qk_expr::CIdSection* section);
bool IsPassiveSection(const qk_expr::CIdSection* section);

}  // namespace qk_sys
