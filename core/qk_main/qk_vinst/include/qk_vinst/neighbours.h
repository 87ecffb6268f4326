// What the instrument base and the compiler's instrument sections ask of
// neighbours built elsewhere: the instrument manager (class lookup, making
// and ending instruments), the timer classes (registration in order,
// selector cases) and instrument groups. Each is an interface; the classes
// that implement it register with the base or derive from it.
//
// Ownership: the registered manager belongs to whoever set it (it must
// outlive the instruments it made). Threads: GUI thread only.
#pragma once

#include "qk/types.h"

namespace qk_comp {
class CCompiler;
}

namespace qk_vinst {

using qk::DWORD;
using qk::INT;

class CInstrument;
class CLastListElem;

// Class information bit: the class works in the small-device runtime.
inline constexpr DWORD cfSmallDevice = 1u << 16;
// No class.
inline constexpr INT kNoClass = -1;

// The instrument manager: classes by name, instruments made and ended.
class IInstrumentManager {
 public:
  virtual ~IInstrumentManager() = default;
  // The handle of a class, kNoClass when the manager knows none of that name.
  virtual INT FindClass(DWORD high, const char* name) = 0;
  // A new instrument of the class for the compiler (its PCompiler and PRed
  // set) and the class's information bits; null when it cannot be made.
  virtual CInstrument* MakeInstrument(INT classHandle, qk_comp::CCompiler* compiler, DWORD& classFlags) = 0;
  // One instance of the class is gone.
  virtual void DoneInstrument(INT classHandle) = 0;
  // The handle of the selector class (kNoClass without one).
  virtual INT SelectorClassHandle() = 0;
  // The name of a class (the word of its sections); false for a handle
  // the manager does not know.
  virtual bool GetClassName(INT classHandle, DWORD high, char* name) {
    (void)classHandle, (void)high;
    if (name) name[0] = '\0';
    return false;
  }
};

// The manager in use (null: none registered).
IInstrumentManager* GetInstrumentManager();
void SetInstrumentManager(IInstrumentManager* manager);

// A timer instrument that places its subordinates in order.
class ITimerOwner {
 public:
  virtual ~ITimerOwner() = default;
  virtual void IRegisterSort(CInstrument* subordinate) = 0;
  // The timed subordinates in ring order (a selector's case by case):
  // cursor 0 starts; false after the last.
  virtual bool ITimedEnumerate(DWORD& cursor, CInstrument*& subordinate) {
    (void)cursor;
    subordinate = nullptr;
    return false;
  }
};

// A selector: its cases by name and the case being registered into.
class ISelector {
 public:
  virtual ~ISelector() = default;
  virtual bool SetCaseName(DWORD high, const char* name) = 0;
  virtual CLastListElem* GetCurrentCase() = 0;
  // Selects the case; false (and no case selected) when it is not one of
  // this selector's.
  virtual bool SetCase(CLastListElem* caseElem) = 0;
};

// An instrument group: its members and the exception batch over them.
class IInstrumentGroup {
 public:
  virtual ~IInstrumentGroup() = default;
  virtual void AddInstrument(CInstrument* member, DWORD place) = 0;
  virtual void RemoveInstrument(CInstrument* member) = 0;
  virtual bool GetMember(DWORD index, CInstrument*& member) = 0;
  virtual void StartSendingExceptions() = 0;
  virtual void StopSendingExceptions() = 0;
};

// An instrument that knows by which name it was addressed (the system
// and scheduler instruments, a module's remote-call handler).
class IAddressedReceiver {
 public:
  virtual ~IAddressedReceiver() = default;
  virtual void SetCurrentReceiver(INT handle) = 0;
};

}  // namespace qk_vinst
