// The procedure enumerator: how instruments, sections and the system report
// their procedures, one signature at a time, with a readable declaration.
//
// Ownership: the description a receiver is given lives only for the call;
// the receiver copies what it keeps. Threads: the caller's (the GUI
// thread). Errors: none; a declaration that cannot be built is replaced by
// the names text.
#pragma once

#include "qk/types.h"
#include "utilkit/dstring.h"

namespace qk_desc {

using qk::DWORD;

// Kind of a reported procedure.
enum TDescribeProcedureKind : DWORD {
  pekNone = 0,
  pekEvent = 1,    // called by the system, written in the application's source
  pekPrivate = 2,  // an instrument's own procedure in the application's source
  pekMethod = 3,   // callable from application code on the object
};

// Flags the instrument base adds to the kind set.
inline constexpr DWORD pekfBuiltInMethods = 32;
inline constexpr DWORD pekfBuiltInEvents = 64;

DWORD PEKToPEKSet(TDescribeProcedureKind kind);
TDescribeProcedureKind PEKSetToPEK(DWORD set);

// Writes a procedure object's parameter list as source text (at most high
// + 1 characters). The procedure language installs it; until then
// SystemSignature has no procedure text to show.
using TParametersToString = void (*)(void* procedure, DWORD high, char* text);
void SetParametersToString(TParametersToString fn);

// Capacity of the parameter text of a procedure object.
inline constexpr DWORD kProcedureTextSize = 8192;
inline constexpr DWORD kProcedureNameMax = 255;

class CProcedureEnumerator {
 public:
  virtual ~CProcedureEnumerator() = default;

  // The base passes everything but the names on to EnumeratedSignature.
  virtual void EnumeratedSignature2(bool implemented, DWORD kinds, DWORD sigHigh, const char* signature,
                                    DWORD namesHigh, const char* names, const vdstr::TDStringA* description,
                                    void* procedure);
  // The base does nothing.
  virtual void EnumeratedSignature(bool implemented, DWORD kinds, DWORD sigHigh, const char* signature,
                                   const vdstr::TDStringA* description, void* procedure);

  void Signature(bool implemented, TDescribeProcedureKind kind, DWORD sigHigh, const char* signature,
                 DWORD namesHigh, const char* names);
  void SignatureEx(bool implemented, TDescribeProcedureKind kind, DWORD sigHigh, const char* signature,
                   DWORD namesHigh, const char* names, DWORD extraFlags);
  // As Signature, passing the procedure object on; with no names text the
  // declaration of an event or private procedure comes from the object.
  void SystemSignature(bool implemented, TDescribeProcedureKind kind, DWORD sigHigh, const char* signature,
                       DWORD namesHigh, const char* names, void* procedure);
};

}  // namespace qk_desc
