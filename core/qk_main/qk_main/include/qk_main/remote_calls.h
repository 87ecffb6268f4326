// A remote call received by a local module (one record of the project
// manager's call queue) and the procedures a module has matched for its
// clients.
//
// A call record keeps four parameter slots of its own and grows by four
// when a call has more; its values are owned and released by
// FreeRPCServerStackElem. The granted set remembers each (instrument
// handle, procedure id) that the module's procedure query answered, so
// that a call from a peer names only those.
//
// Threads: a record is filled on the thread that delivers the client's
// requests and then handed to the GUI thread with the queue; the granted
// set takes its own lock.
#pragma once

#include <mutex>
#include <set>
#include <utility>

#include "qk/types.h"
#include "qk_net/value.h"
#include "utilkit/list.h"

namespace qk_main {

using qk::DWORD;
using qk::INT;

class CLocalModule;
class CLogInADPHandler;

// The most parameters a peer may announce for one call: far above any
// procedure's, checked before anything is allocated.
inline constexpr DWORD kMaxCallParameters = 1024;
// Slots a record holds itself; larger calls grow by this many.
inline constexpr DWORD kBuiltInParameters = 4;
// The kind of a call received by a local module.
inline constexpr DWORD kCallOfModule = 2;

// States of a call record.
enum TRPCCallState : DWORD { rcsNew = 0, rcsStarted = 1, rcsParametersStored = 2, rcsQueued = 3 };

class CRPCServerStackElem final : public vlist::CListElem {
 public:
  DWORD Kind = kCallOfModule;
  DWORD State = rcsNew;
  CLogInADPHandler* Handler = nullptr;
  CLocalModule* Module = nullptr;
  void* Section = nullptr;
  DWORD RequestId = 0;
  INT ReceiverHandle = -1;
  DWORD MethodId = 0xFFFFFFFF;
  DWORD CountWord = 0;  // low 31 bits the parameters, bit 31 a result
  DWORD Capacity = 0;   // slots allocated outside the record (0: the built-in ones)
  qk_def::TValue BuiltIn[kBuiltInParameters] = {};
  qk_def::TValue* Parameters = BuiltIn;
  qk_def::TValue Result = {};

  // Stores the fields, grows the slots to the count rounded up to four
  // (new ones empty); state started.
  void Init(DWORD kind, CLocalModule* module, void* section, CLogInADPHandler* handler, DWORD requestId, INT handle,
            DWORD method, DWORD countWord);
  DWORD Count() const;
  // Releases every value and the allocated slots.
  void Done();
};

// Ends and frees a record (null: nothing); the pointer becomes null.
void FreeRPCServerStackElem(CRPCServerStackElem*& call);

class CGrantedMethods {
 public:
  void Grant(INT handle, DWORD method);
  bool Granted(INT handle, DWORD method) const;
  void Clear();

 private:
  mutable std::mutex lock_;
  std::set<std::pair<INT, DWORD>> granted_;
};

}  // namespace qk_main
