// The remote-call handler: the built-in instrument through which an
// application calls procedures of instruments that live in another module
// of a distributed application. The compiler registers every method it
// calls on a remote instrument (AddMethod); the call is resolved to a
// handler method id (method index * 4 + result kind) by GetIdOfName while
// the administrator has recorded the remote instrument addressed, and
// Invoke2 hands the call to the module that serves the remote instrument.
//
// Ownership: the handler owns its method tree and the method array (both
// hold the same elements). It does not own its module, nor the compiler's
// identifier elements of the remote instruments. Threads: GUI thread only.
// Errors: GetIdOfName answers kNoMethod (-1) for an unknown method and for
// a result letter other than l, R and s; Invoke2 answers the module's
// status code, or 0xE1201509 for an id that names no registered method or
// a result kind without a signature, with the code's message in errBuf.
//
// A module that may run without its server (not required) binds, until a
// server has answered its methods query, each registered method to the
// call's own signature: the application starts, and its calls fail with
// the module's reason (UnmatchedCallCode) until a server lists the method
// with a declaration that takes the call as it was bound; one that does
// not take it never gets the server's id, and its calls fail with
// 0xE1201509. A call bound so carries its values in the types it was
// written with; Invoke2 gives each value passed for a declared number the
// declared type, as the compile does where the server answered first, so
// that the server gets what it declares (by-reference values keep theirs).
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "qk/types.h"
#include "qk_err/codes.h"
#include "qk_net/value.h"
#include "qk_sys/system.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/neighbours.h"
#include "utilkit/tree.h"

namespace qk_comp {
class CInstrumentsTreeElem;
}

namespace qk_sys {

using qk::DWORD;
using qk::INT;

// Result kinds of a remote call and the letters that select them.
inline constexpr DWORD rkBoolean = 0;   // l
inline constexpr DWORD rkLongReal = 1;  // R
inline constexpr DWORD rkString = 2;    // s
inline constexpr DWORD rkNoResult = 3;  // no result part
inline constexpr DWORD kResultKinds = 4;
// The method array grows by this many entries.
inline constexpr DWORD kMethodArrayStep = 6;
// A method id for "no method".
inline constexpr DWORD kNoRemoteMethod = 0xFFFFFFFF;

// The module that serves the remote instruments: it performs a call over
// the remote-data protocol and answers a status code (0: success).
class IRemoteCallModule {
 public:
  virtual ~IRemoteCallModule() = default;
  virtual DWORD cliCall(INT remoteInstrumentId, DWORD remoteMethodId, DWORD argumentCount,
                        qk_def::TValue* arguments, qk_def::TValue& result) = 0;
  // Whether a method no server has listed yet may be bound to the call's
  // own signature (above). Compiler's thread.
  virtual bool BindsBeforeItsServer() { return false; }
  // What a call of a method without the server's id is told (the call
  // handler's thread).
  virtual DWORD UnmatchedCallCode() { return qk_err::ecQueryMethodsMethodUnknown; }
};

// One called method of one remote instrument.
class CMethodTreeElem : public vtree::CAVLTreeElem {
 public:
  struct TTypeEntry {
    // The signature after the name's "#"; empty: none. Written by the
    // matching under the element's lock; a call reads it through
    // DeclaredTail.
    std::string Tail;
    // The method's id on the remote side: the remote module's matching sets
    // it on its connection's thread while calls read it.
    std::atomic<DWORD> RemoteId{kNoRemoteMethod};
  };

  qk_comp::CInstrumentsTreeElem* RemoteInstrument = nullptr;
  std::string MethodName;  // name, "#" and parameter letters; no result part
  TTypeEntry Types[kResultKinds];
  // The call signature a kind was bound to before any server listed the
  // method (empty: bound to the server's declaration, or not at all).
  // Written by the compiler before the run, read by the matching.
  std::string Bound[kResultKinds];
  INT MethodIndex = -1;

  // By remote instrument, then by method name.
  qk::INT Compare(vtree::CAVLTreeElem* other) override;
  void Done() override;
  // Empties the four type entries (the module's methods query failed).
  void ClearMethodTypes();
  // The remote module fills an entry when the server lists the method;
  // the id is kept only where the declaration (the name, "#" and tail)
  // takes the call the kind was bound to before.
  void SetMethodType(DWORD kind, const char* tail, DWORD remoteId);
  // A copy of a kind's declared tail, safe beside the matching.
  std::string DeclaredTail(DWORD kind) const;

 private:
  mutable std::mutex typesLock_;
};

class CRemoteCallHandler : public CAbstractSystemInstrument {
 public:
  IRemoteCallModule* RemoteModule = nullptr;
  vtree::CAVLTree Methods;
  CMethodTreeElem** MethodArray = nullptr;
  DWORD Capacity = 0;
  INT LastIndex = -1;

  CRemoteCallHandler();

  void Init(IRemoteCallModule* module) { RemoteModule = module; }
  // Registers a method called on the remote instrument; the key is the
  // instrument and the signature cut before its result part. Answers the
  // method's index.
  INT AddMethod(qk_comp::CInstrumentsTreeElem* remoteInstrument, DWORD sigHigh, const char* signature);
  // The element of a method index (null when none).
  CMethodTreeElem* MethodAt(INT index) const;

  DWORD GetIdOfName(DWORD sigHigh, const char* signature, bool strict, DWORD outHigh, char* out) override;
  DWORD Invoke2(DWORD methodId, DWORD argumentCount, qk_def::TValue* arguments, qk_def::TValue& result,
                DWORD errHigh, char* errBuf) override;
  void Done() override;

  // The result kind of a call signature: the letter after its second "#";
  // rkNoResult without one; false for any other letter.
  static bool ResultKindOf(DWORD sigHigh, const char* signature, DWORD& kind);
};

}  // namespace qk_sys
