// The scheduler instrument as the core sees it: the compiler keeps one, and
// identifier elements ask it for the method ids of event procedures. Its
// operations are pure virtual until the runtime services build it.
//
// Threads: GUI thread only.
#pragma once

#include "qk/types.h"
#include "qk_vinst/instrument.h"

namespace qk_desc {
class CProcedureEnumerator;
}
namespace qk_expr {
class CDataElement;
class CIdSection;
class CIdTreeElem;
}

namespace qk_sys {

using qk::DWORD;

class CScheduler : public qk_vinst::CInstrument {
 public:
  // The method id of the event procedure of that name declared in the
  // section (flags and strictness as the caller gives them); kNoHandle
  // (all bits set) when there is none.
  virtual DWORD GetIdOfNameInternal(qk_expr::CIdSection* section, DWORD instrumentHigh,
                                    const char* instrumentName, DWORD nameHigh, const char* name,
                                    DWORD flags, DWORD strictness, qk_expr::CIdTreeElem*& elem) = 0;
  // The section whose event procedures DescribeProcedures lists.
  qk_expr::CIdSection* CurrentSection = nullptr;
  virtual void DescribeProcedures(DWORD kinds, qk_desc::CProcedureEnumerator* enumerator) = 0;
  // Reads a procedure of a data section (the word `procedure` already
  // read) from the compiler's source and ties it to the section; false
  // with the message.
  virtual bool ReadProcedure(DWORD high, char* errBuf, qk_expr::CIdSection* section) = 0;
  // Writes the section's procedures back as source text through the
  // compiler's source output.
  virtual void WriteProcedures(qk_expr::CIdSection* section, bool humanReadable) = 0;
  // After an alarm evaluation with events: builds the alarm event record
  // from the alarmed expression's state word, runs its event procedures
  // and notifies the receivers (kind 4); with null, walks the alarm chain.
  // The runtime services' scheduler does it; this base does nothing.
  virtual void RealizeNotificationOfAlarmEvents(qk_expr::CDataElement* alarmed) { (void)alarmed; }
  // A section whose elements the scheduler evaluates in a running module
  // (a scheduled section, a chained one, or a driver's in a data-driven
  // module). The runtime services' scheduler keeps it; this base does not.
  virtual void RegisterSection(qk_expr::CIdSection* section) { (void)section; }
};

}  // namespace qk_sys
