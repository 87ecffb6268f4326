// The data element base class: an identifier of the identifier tree that
// carries a value type, an initial value and the attributes common to all
// elements, and the slots that the concrete element classes override.
// Slots whose base behaviour is plain (nothing, false, not to be called)
// are built here; value and attribute access, reading and describing are
// added by the classes that need them.
//
// Ownership: an element owns its initial value, its attribute strings and
// values, its run data and its edit data; its tree owns the element.
// Threads: GUI thread, except EnterDataArea/LeaveDataArea, which guard the
// value for network and communicator threads. Errors: operations that can
// fail answer false with one Czech message in the caller's buffer.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_expr/idtree.h"
#include "qk_net/value.h"
#include "utilkit/dstring.h"

namespace qk_expr {

// Kind bits of a data element (the kind itself is under kDEKindMask,
// qk_expr/reference.h).
inline constexpr DWORD dkArray = 1u << 16;
inline constexpr DWORD dkInput = 1u << 17;
inline constexpr DWORD dkOutput = 1u << 18;
inline constexpr DWORD dkRemote = 1u << 23;
inline constexpr DWORD dkSystem = 1u << 25;
inline constexpr DWORD dkInputOnly = 1u << 26;
inline constexpr DWORD dkDataFlow = 1u << 27;
inline constexpr DWORD dkDataFlowArray = 1u << 28;
inline constexpr DWORD dkReadableOnDemand = 1u << 29;

// The event procedures of an element, in the order of EventProcIds.
inline constexpr DWORD epActivate = 0;
inline constexpr DWORD epChange = 1;
inline constexpr DWORD epTimeout = 2;
inline constexpr DWORD epCommunicated = 3;
inline constexpr DWORD epWriteRequest = 4;
inline constexpr DWORD kEventProcCount = 5;

// Element chains and the link a chain kind uses.
inline constexpr DWORD dechActivate = 0;
inline constexpr DWORD dechChange = 2;
inline constexpr DWORD dechBackup = 4;

// A chain link that is in no chain.
inline CIdTreeElem* const kNotChained = reinterpret_cast<CIdTreeElem*>(~std::uintptr_t(0));

class CDEEditData;
class COnChangeActivatedReceivers;
class CDataElement;

// SetChainNext's value for "not in the chain".
inline CDataElement* const kNotChainedElement = reinterpret_cast<CDataElement*>(~std::uintptr_t(0));

class CDataElement : public CIdTreeElem {
 public:
  DWORD Type = 0;            // value type code; 0 not given yet, 13 untyped
  DWORD ChannelNumber = 0;
  qk_def::TValue InitValue{};  // for Type 12: element type (1 byte) and length (16 bits) in the data
  vdstr::TDStringA* Comment = nullptr;
  qk_def::TValue* DeadBand = nullptr;
  vdstr::TDStringA* Mask = nullptr;
  INT Color = -1;
  void* Font = nullptr;
  vdstr::TDStringA* User0 = nullptr;
  vdstr::TDStringA* User1 = nullptr;
  qk_def::TValue* LoRange = nullptr;
  qk_def::TValue* HiRange = nullptr;
  qk_def::TValue* LoLimit = nullptr;
  qk_def::TValue* HiLimit = nullptr;
  CDEEditData* PEditData = nullptr;
  INT BackupIndex = -1;
  COnChangeActivatedReceivers* PReceivers = nullptr;
  CIdTreeElem* PNextToActivateOrInitialize = kNotChained;
  CIdTreeElem* PNextInSectionToBackup = kNotChained;
  std::uintptr_t VSequence = 0;  // a number, or for an array a block of numbers
  std::uintptr_t ASequence = 0;
  DWORD EventProcIds[kEventProcCount] = {kNoHandle, kNoHandle, kNoHandle, kNoHandle, kNoHandle};

  CDataElement() = default;

  DWORD GetIdKind() override;
  // Releases the initial value and the attribute strings and values, then
  // the identifier's Done.
  void Done() override;

  // --- Slots with their base behaviour ------------------------------------------
  virtual void FillMandatoryAttributes() {}
  virtual void GetArrayRange(INT& low, INT& high) {
    (void)low;
    (void)high;
  }
  virtual bool IsValidIndex(INT) { return true; }
  // Whether the element has the attribute; 31 value and 133 write_value
  // give the element's type. A refusal assigns the reason to msg.
  virtual bool IsValidAttribute(DWORD high, char* msg, DWORD attribute, DWORD& type);
  virtual bool GetPeriod1(DWORD& period, DWORD& offset);
  virtual bool GetPeriod2(DWORD& period, DWORD& offset);
  virtual void EnterDataArea(bool) {}
  virtual void LeaveDataArea(bool) {}
  virtual void StartRTTCounting(DWORD) {}
  virtual void StopRTTCounting(DWORD) {}
  virtual DWORD ExternalsSolved(bool) { return 0; }
  // Element chains (TDEChain): chains 0 and 2 link through
  // PNextToActivateOrInitialize, chain 4 through PNextInSectionToBackup;
  // other chains have no link here. IsChained answers for chains 0 and 2
  // only. GetChainNext is false at the end of the chain and for an element
  // that is not in it.
  virtual bool IsChained(DWORD chain);
  virtual void SetChainNext(DWORD chain, CDataElement* next);
  virtual bool GetChainNext(DWORD chain, CDataElement*& next);
};

}  // namespace qk_expr
