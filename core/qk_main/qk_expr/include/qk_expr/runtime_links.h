// What the data elements, their sections and the notifier need of the
// runtime around the engine: the kernel (activation of instruments, its
// critical section, the remote-data server worker), the project manager
// (remote procedure calls, remote sections, measuring), and the backup
// storage of retained values. Each is an abstract link that the owner of
// the running application sets in the engine (CExpressionEngine::Links);
// until one is set the element operations that need it do nothing.
//
// Ownership: the engine does not own its links. Threads: the kernel link's
// Enter/Leave guard the instruments' activation records and may be called
// from any thread; the others are called on the thread of the engine.
// Errors: the backup storage answers the system's status codes (0 success,
// both top bits an error, bit 30 a warning).
#pragma once

#include "qk/types.h"
#include "qk_err/codes.h"
#include "qk_net/utc.h"
#include "qk_net/value.h"
#include "utilkit/dstring.h"

namespace qk_clnt {
struct TAttributeSet;
}

namespace qk_comp {
class CInstrumentAdministrator;
}

namespace qk_expr {

using qk::DWORD;
using qk::INT;

class CDataElement;
class CDataElementSection;
class CHistoricalValueInfo;
struct TSequentialState;

// Activation reasons of instruments woken by data changes.
inline constexpr DWORD kActivateByScheduler = 1;
inline constexpr DWORD kActivateByChange = 16;
inline constexpr DWORD kActivateByRemoteChange = 16 + 1024;

// The runtime kernel as the notifier and the elements use it.
class CKernelLink {
 public:
  virtual ~CKernelLink() = default;
  virtual void Enter() = 0;  // the kernel's critical section
  virtual void Leave() = 0;
  virtual void WakeUp() = 0;
  // Marks the instrument's activation record; the lock is held.
  virtual void ActivateInstrument(void* instrument, DWORD reason) = 0;
  virtual void ActivateInstrumentAfter(void* instrument, DWORD delay, DWORD reason) = 0;
  // Tells the remote-data server worker that changes are pending (no wait).
  virtual void SignalClientsPending() = 0;
  // Whether a time step of the kernel is under way.
  virtual bool StepUnderWay() { return false; }
};

// The link of the kernel that runs an instrument (null: none).
class CInstrumentKernels {
 public:
  virtual ~CInstrumentKernels() = default;
  virtual CKernelLink* KernelOf(void* instrument) = 0;
};

// Server flags of a server list entry.
inline constexpr DWORD kServerPrimary = 1u << 26;
inline constexpr DWORD kServerBackup = 1u << 28;
inline constexpr DWORD kServerDependencyMask = (1u << 22) | (1u << 23) | (1u << 24);
inline constexpr DWORD kServerDependent = (1u << 22) | (1u << 24);
inline constexpr DWORD kServerStartIfNeeded = 1u << 23;

// A server of a remote section as its server list entry holds it.
struct TServerDescription {
  DWORD Flags = 0;
  const vdstr::TDStringA* Address = nullptr;
  const vdstr::TDStringA* ModulePath = nullptr;
  const vdstr::TDStringA* RemoteName = nullptr;
  const vdstr::TDStringA* LoginName = nullptr;
  const vdstr::TDStringA* Password = nullptr;
  bool AllowInteractiveLogon = false;
};

// A remote section record of the project manager.
class CRemoteSectionLink {
 public:
  virtual ~CRemoteSectionLink() = default;
  virtual bool IsConnected() = 0;
  // The server the connection uses: its index in the section's server list
  // (-1: none) and its text as the server attribute writes it, login part
  // included.
  virtual INT CurrentServerItem() = 0;
  // The server the connection uses (false: none); the strings stay the
  // link's.
  virtual bool CurrentServer(TServerDescription& server) = 0;
  virtual DWORD dbGetHistoricalValue(CDataElement* element, qk_def::TValue* value, INT index, DWORD request,
                                     const qk_def::CUTC& time, TSequentialState* state, DWORD& count,
                                     CHistoricalValueInfo* info) = 0;
  // Alarm history of an alarmed expression through the remote section
  // (request: history request bits with the remote bit added; hint: the
  // requester word handed back with an asynchronous answer). A link that
  // carries no alarm history answers "no data".
  virtual DWORD dbGetAlarmEvent(CDataElement* element, DWORD request, const qk_def::CUTC& time,
                                TSequentialState* state, DWORD hint, CHistoricalValueInfo* info) {
    (void)element, (void)request, (void)time, (void)state, (void)hint, (void)info;
    return qk_err::ecDBNoData;
  }
  // Links an element of the imported section to the data area of the
  // module the section refers to (the compiler's RemapData, once per
  // element); false when that module holds none for it. A record that
  // links nothing answers false.
  virtual bool LinkElementData(CDataElement* element) {
    (void)element;
    return false;
  }
  // Attributes of the section's elements that the application reads
  // (instruments, viewers) and so wants from the server; check: only those
  // the section's elements have. A record that connects nothing ignores
  // them.
  virtual void RegisterInternallyUsedAttributes(bool check, const qk_clnt::TAttributeSet& attributes) {
    (void)check, (void)attributes;
  }
  // An expression of the application reads the attribute of the section's
  // element: it is asked of the server for that element (with its
  // changes, or once, by the attribute). A record that connects nothing
  // ignores it.
  virtual void RecordUsedAttribute(CDataElement* element, DWORD attribute) { (void)element, (void)attribute; }
  // The instruments of the module an imported module's record mirrors
  // (its instrument administrator, the record's); none for a data section.
  virtual qk_comp::CInstrumentAdministrator* GetInstruments() { return nullptr; }
};

// The project manager: remote procedure calls and profiling counters.
class CProjectManagerLink {
 public:
  virtual ~CProjectManagerLink() = default;
  virtual void RegisterRPC(DWORD kind, void* module, CDataElementSection* section, DWORD flags, DWORD methodId,
                           DWORD count, qk_def::TValue* arguments) = 0;
  virtual void StartSingleMeasuring(DWORD measurement, CDataElement* element) = 0;
  virtual void StopSingleMeasuring(DWORD measurement, bool success) = 0;
};

// The retained-value storage of sections.
class CBackupStorageLink {
 public:
  virtual ~CBackupStorageLink() = default;
  virtual DWORD OpenSection(DWORD handle, CDataElementSection* section, bool read, bool create,
                            DWORD& position) = 0;
  virtual DWORD StartFetchingData(DWORD handle, DWORD position) = 0;
  virtual DWORD FetchData(DWORD index, qk_def::TValue& value) = 0;
  virtual DWORD StopFetchingData() = 0;
  virtual DWORD AllOpened(DWORD handle) = 0;
};

// The history database server as its readers use it.
class CHistoryServerLink {
 public:
  virtual ~CHistoryServerLink() = default;
  // Executes the queued read requests; their answers come back as element
  // notifications of kinds 2 and 3 with the requesters' hints.
  virtual void ExecuteReadRequests(bool flag) = 0;
};

struct TRuntimeLinks {
  CKernelLink* Kernel = nullptr;
  CInstrumentKernels* InstrumentKernels = nullptr;
  CProjectManagerLink* ProjectManager = nullptr;
  CBackupStorageLink* BackupStorage = nullptr;
  CHistoryServerLink* HistoryServer = nullptr;
};

}  // namespace qk_expr
