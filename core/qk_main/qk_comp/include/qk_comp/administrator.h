// The instrument administrator of a module: which instruments bear a name
// (several may share one), the receiver names that procedures and
// `receivers` lists address turned into handles, who calls or sends
// exceptions to whom, the check of these relations after the code was
// compiled, the walk over all instruments, and at run time the delivery of
// an exception (an activation request by name) through the kernel. Beside
// it the compiler keeps trees of its timers, panels and groups by name
// (CInstrumentsIdTree).
//
// Handles: rhNone, rhSelf, rhEmpty, rhChildren, or a positive number that
// names an entry of some administrator. Entries live in one process-wide
// table so that a handle stays a 32-bit word (it is stored in receiver
// lists and instruction code) and a handle of an entry that is gone
// resolves to nothing instead of to freed memory.
//
// Ownership: the administrator owns its entries, their name texts and
// records; instruments stay their owners'. The kernel and module links are
// borrowed. Threads: registration, lookup and the check on the GUI thread;
// Exception, Holds and the lookups that change nothing (GetInstrument
// without remembering, GetReceiverHandle, GetReceiverName) from any thread
// while the entries stand still (run time: a module's peers ask on their
// connection's thread); the handle table takes a lock of its own.
#pragma once

#include <atomic>
#include <vector>

#include "qk/types.h"
#include "qk_expr/idtree.h"
#include "utilkit/tree.h"

namespace qk_vinst {
class CInstrument;
}

namespace qk_comp {

using qk::DWORD;
using qk::INT;

class CCompiler;
class CInstrumentAdministrator;

// Receiver handles.
inline constexpr INT rhNone = -1;
inline constexpr INT rhSelf = -2;
inline constexpr INT rhEmpty = -3;
inline constexpr INT rhChildren = -4;

// Receiver kinds (GetReceiverKind).
enum TReceiverKind : DWORD {
  rkNone = 0,
  rkSelf = 1,
  rkEmpty = 2,
  rkChildren = 3,
  rkBuiltIn = 4,
  rkSection = 5,
  rkInstrument = 6,
  rkRemote = 7,
};

// Entry flags. Bits 7 to 11: the built-in receiver name of system class 7 to 11.
inline constexpr DWORD efSystemClassShift = 7;
inline constexpr DWORD efBuiltIn = 1u << 16;
inline constexpr DWORD efSection = 1u << 17;
inline constexpr DWORD efCalled = 1u << 24;
inline constexpr DWORD efReceivesExceptions = 1u << 25;
inline constexpr DWORD efSecondFlag = 1u << 26;
inline constexpr DWORD efRemote = 1u << 27;
inline constexpr DWORD efRemoteMethods = 1u << 28;
inline constexpr DWORD efInstruments = 1u << 29;
inline constexpr DWORD efSystemInstrument = 1u << 30;
inline constexpr DWORD efNameNotOwned = 1u << 31;
// Flags of AddInstrumentInternal.
inline constexpr DWORD kInstrumentEntry = efInstruments;
inline constexpr DWORD kSystemInstrumentEntry = efInstruments | efSystemInstrument;

// Transmitter record flags.
inline constexpr DWORD trCall = 0x1000000;
inline constexpr DWORD trException = 0x2000000;
inline constexpr DWORD trSecondFlag = 1u << 26;

// The built-in receiver names and their system classes.
inline constexpr DWORD kFirstSystemClass = 7;
inline constexpr const char* kBuiltInReceivers[] = {"system", "core", "files", "printer", "date"};

// Engine mode bits the administrator reads.
inline constexpr DWORD kModeKeepStructures = 1u << 4;
inline constexpr DWORD kModeStrictReceivers = 1u << 18;
inline constexpr DWORD kModeNoTransmitters = 1u << 28;

// Names of 63 characters; qualified names of 128.
inline constexpr DWORD kInstrumentNameHigh = 63;
inline constexpr DWORD kQualifiedNameHigh = 128;

// The kernel's side of exception delivery.
class IActivationKernel {
 public:
  virtual ~IActivationKernel() = default;
  virtual void EnterActivationLock() = 0;
  virtual void LeaveActivationLock() = 0;
  virtual void WakeUp() = 0;
  virtual void ActivateInstrument(INT runtimeIndex, DWORD reasons, bool locked) = 0;
  virtual void ActivateInstrumentAfter(INT runtimeIndex, DWORD delayMs, DWORD reasons, bool locked) = 0;
};

// An imported module as the administrator needs it.
class IModuleLink {
 public:
  virtual ~IModuleLink() = default;
  virtual CInstrumentAdministrator* GetAdministrator() = 0;
  virtual void GetModuleId(DWORD high, char* buf) = 0;
  // The module's remote-call handler instrument.
  virtual qk_vinst::CInstrument* GetCallHandler() = 0;
  // Registers a procedure name with the remote-call handler; a status code.
  virtual DWORD AddMethod(DWORD high, const char* name) = 0;
};

struct TReceiverRecord {
  INT Handle = rhNone;
  DWORD Count = 1;
  bool IsCall = false;
};

struct TInstrumentRecord {
  TInstrumentRecord* Next = nullptr;
  qk_vinst::CInstrument* Instrument = nullptr;
  std::vector<TReceiverRecord>* Receivers = nullptr;  // only with kModeKeepStructures
};

struct TTransmitterRecord {
  qk_vinst::CInstrument* Caller = nullptr;
  char Name[kInstrumentNameHigh + 1] = {};
  CInstrumentAdministrator* Registrar = nullptr;
  INT SourceOffset = -1;
  DWORD Flags = 0;
};

class CInstrumentsTreeElem : public vtree::CAVLTreeElem {
 public:
  CInstrumentAdministrator* Administrator = nullptr;
  TInstrumentRecord* First = nullptr;  // null: no instrument bears the name
  TInstrumentRecord* Last = nullptr;
  char* NameText = nullptr;            // while the chain is empty (owned unless efNameNotOwned)
  std::vector<TTransmitterRecord>* Transmitters = nullptr;
  // The flags and a remote entry's server handle are set by the remote
  // module's matching on its connection's thread while the kernel's thread
  // looks the entry up for a call: both are atomic.
  std::atomic<DWORD> Flags{0};
  INT Handle = rhNone;
  IModuleLink* Module = nullptr;       // a remote entry's module
  std::atomic<INT> RemoteHandle{-1};

  // System instruments first, then by name (128 characters, byte order).
  INT Compare(vtree::CAVLTreeElem* other) override;
  void Done() override;
  const char* Key() const;
  // The name, qualified by the owning module's id when asked.
  void GetName(bool qualified, DWORD high, char* buf);
  qk_expr::TStr128_ GetName2(bool qualified);
  DWORD ChainLength() const;
  bool HaveSomeMethods() const { return (Flags & efRemoteMethods) != 0; }
};

class CInstrumentAdministrator {
 public:
  explicit CInstrumentAdministrator(CCompiler* compiler) : PCompiler(compiler) {}
  virtual ~CInstrumentAdministrator();
  CInstrumentAdministrator(const CInstrumentAdministrator&) = delete;
  CInstrumentAdministrator& operator=(const CInstrumentAdministrator&) = delete;

  CCompiler* PCompiler;
  IActivationKernel* PKernel = nullptr;          // while a running module has a kernel
  qk_vinst::CInstrument* PSystem = nullptr;      // the module's system instrument
  IModuleLink* PSelfModule = nullptr;            // this module as others see it (its id)

  // --- Registration and lookup (GUI thread) -------------------------------------------
  // beforeData: the built-in receiver names; beforeCode: the module's named
  // data sections (names given by the caller, or taken from the engine).
  void Init(bool beforeData, bool beforeCode);
  void AddSectionName(DWORD high, const char* name);
  void AddInstrument(qk_vinst::CInstrument* instrument);
  void AddSystemInstrument(qk_vinst::CInstrument* instrument);
  void AddInstrumentInternal(qk_vinst::CInstrument* instrument, DWORD flags);
  void RemoveInstrument(qk_vinst::CInstrument* instrument);
  void DoneData();
  DWORD Items() const { return entries_ - nonInstrumentEntries_; }
  bool GetFirst(qk_vinst::CInstrument*& instrument);
  bool GetNext(qk_vinst::CInstrument*& instrument);
  // Find makes the instrument the walk's current one (GetNext goes on from
  // it); Holds only tells whether the administrator knows it.
  bool Find(qk_vinst::CInstrument* instrument);
  bool Holds(qk_vinst::CInstrument* instrument);
  bool GetReceiverHandle(DWORD high, const char* name, bool instrumentsOnly, INT& handle);
  void GetReceiverName(INT handle, DWORD high, char* buf);
  DWORD GetReceiverKind(INT handle);
  qk_vinst::CInstrument* GetInstrument(INT handle, qk_vinst::CInstrument* caller, bool remember);
  qk_vinst::CInstrument* GetInstrumentAndCountInternal(INT handle, qk_vinst::CInstrument* caller, bool remember,
                                                       DWORD& count);
  qk_vinst::CInstrument* GetInstrumentByName(DWORD high, const char* name);
  bool GetFirstInstrumentByName(DWORD high, const char* name, qk_vinst::CInstrument*& instrument);
  bool GetNextInstrumentByName(qk_vinst::CInstrument*& instrument);
  DWORD GetNumberOfInstrumentsOfName(DWORD high, const char* name);
  DWORD RegisterReceiver(void* element, qk_vinst::CInstrument* caller, DWORD callerNameHigh, const char* callerName,
                         INT sourceOffset, IModuleLink* module, DWORD nameHigh, const char* name, bool isCall,
                         bool secondFlag, INT& handle);
  DWORD RegisterCalledMethod(INT handle, DWORD high, const char* name);
  bool GetFirstReceiver(qk_vinst::CInstrument* instrument, qk_vinst::CInstrument*& receiver, DWORD high,
                        char* name, DWORD& count, bool& isCall, bool& newEntry);
  bool GetNextReceiver(qk_vinst::CInstrument*& receiver, DWORD high, char* name, DWORD& count, bool& isCall,
                       bool& newEntry);
  bool GetFirstTransmitter(qk_vinst::CInstrument* instrument, qk_vinst::CInstrument*& transmitter, DWORD high,
                           char* name, bool& isCall);
  bool GetNextTransmitter(qk_vinst::CInstrument*& transmitter, DWORD high, char* name, bool& isCall);
  bool CheckStructures();

  // --- Run time (virtual) ----------------------------------------------------------------
  virtual void Synchronize();
  virtual void Leave(bool wake);
  virtual void Exception(INT handle, qk_vinst::CInstrument* self, DWORD reasons, DWORD delayMs, bool locked);

  // The entry a handle names (null for the special handles and stale ones).
  static CInstrumentsTreeElem* EntryOf(INT handle);
  // The entry of a name in this administrator (null when absent).
  CInstrumentsTreeElem* FindEntry(DWORD high, const char* name);

 protected:
  CInstrumentsTreeElem* NewEntry(DWORD high, const char* name, DWORD flags, bool owned);
  void DisposeEntry(CInstrumentsTreeElem* entry);
  // The names of the module's named data sections, from the engine's
  // global identifiers.
  void AddDataSectionNames();
  void ActivateChain(CInstrumentsTreeElem* entry, DWORD reasons, DWORD delayMs, bool locked);
  TInstrumentRecord* RecordOf(qk_vinst::CInstrument* instrument, CInstrumentsTreeElem*& entry);
  void GiveReceiver(DWORD high, char* name, qk_vinst::CInstrument*& receiver);

  DWORD Flags = 0;  // bit 0: the tree is being disposed
  vtree::CAVLTree tree_;
  DWORD entries_ = 0;
  DWORD nonInstrumentEntries_ = 0;
  // Iterations.
  CInstrumentsTreeElem* iterEntry_ = nullptr;
  TInstrumentRecord* iterRecord_ = nullptr;
  CInstrumentsTreeElem* nameEntry_ = nullptr;
  TInstrumentRecord* nameRecord_ = nullptr;
  std::vector<TReceiverRecord>* recvList_ = nullptr;
  size_t recvIndex_ = 0;
  TInstrumentRecord* recvInstrument_ = nullptr;
  CInstrumentsTreeElem* transEntry_ = nullptr;
  size_t transIndex_ = 0;
};

// Instruments by name (timers, panels, groups).
class CInstrumentIdTreeElem : public vtree::CAVLTreeElem {
 public:
  qk_vinst::CInstrument* Instrument = nullptr;
  INT Compare(vtree::CAVLTreeElem* other) override;
};

class CInstrumentsIdTree : public vtree::CAVLTree {
 public:
  CInstrumentsIdTree() = default;
  ~CInstrumentsIdTree() { DisposeTree(); }
  void Add(qk_vinst::CInstrument* instrument);
  bool SearchIdInstrument(DWORD high, const char* name, qk_vinst::CInstrument*& instrument);
  bool SearchIdElement(DWORD high, const char* name, CInstrumentIdTreeElem*& element);
};

}  // namespace qk_comp
