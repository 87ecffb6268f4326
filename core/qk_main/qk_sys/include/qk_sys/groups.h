// The instrument group: an instrument that holds a list of member
// instruments. The compiler adds every instrument whose `grouped_in` list
// names the group; an activation addressed to the group goes to each
// member in list order inside one batch (the instrument administrator);
// an instrument leaves its groups when it is disposed.
//
// Ownership: the group does not own its members. Threads: GUI thread only.
// Errors: none; a group has no procedures (GetIdOfName answers kNoMethod,
// Invoke false).
#pragma once

#include <vector>

#include "qk/types.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/neighbours.h"

namespace qk_sys {

using qk::DWORD;
using qk::INT;

// All fourteen system method groups.
inline constexpr DWORD kAllSystemMethodGroups = 0x3FFF;

class CInstrumentGroup : public qk_vinst::CInstrument,
                         public qk_vinst::IInstrumentGroup,
                         public qk_vinst::IAddressedReceiver {
 public:
  std::vector<qk_vinst::CInstrument*> Members;
  INT ClassElement = -1;

  CInstrumentGroup();

  bool Empty() const { return Members.empty(); }
  // Appends; with unique an instrument already a member is not added again
  // (the compiler adds with 0).
  void AddInstrument(qk_vinst::CInstrument* instrument, DWORD unique) override;
  // Removes the first occurrence, if any.
  void RemoveInstrument(qk_vinst::CInstrument* instrument) override;
  bool GetInstrument(DWORD index, qk_vinst::CInstrument*& instrument) const;
  bool GetMember(DWORD index, qk_vinst::CInstrument*& member) override { return GetInstrument(index, member); }
  // Replaces the first occurrence of old.
  void ReplaceInstrument(qk_vinst::CInstrument* old, qk_vinst::CInstrument* replacement);
  void StartSendingExceptions() override { CInstrument::StartSendingExceptions(); }
  void StopSendingExceptions() override { CInstrument::StopSendingExceptions(); }

  // Every member's group information leaves this group, then the list goes.
  void Done() override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* procedures) override;
  DWORD GetIdOfName(DWORD sigHigh, const char* signature, bool strict, DWORD outHigh, char* out) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errBuf) override;
  void SetCurrentReceiver(INT handle) override { ClassElement = handle; }
};

}  // namespace qk_sys
