// The procedure enumerator and the kind conversions.
#include "qk_desc/procedures.h"
#include "qk_desc/module.h"

#include <atomic>
#include <vector>

#include "qk_expr/signature.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"

namespace qk_desc {

namespace {

// Turns a signature and its parameter names into a readable description and hands it to the
// receiver. Signature and SystemSignature are the entries. They end in EnumeratedSignature2, which
// by default forwards to the shorter EnumeratedSignature, so a receiver overrides whichever of the
// two it needs. The description lives only for the length of that call. The one shared state is
// the installed text function, which SystemSignature uses for procedure objects that come without
// names.
std::atomic<TParametersToString> gParametersToString{nullptr};

constexpr char kOpenParen = '(';

// The description of a signature, or null with the names text as the
// description when it cannot be built (names are not a parameter list).
vdstr::TDStringA* ProcDescribe(DWORD sigHigh, const char* signature, DWORD namesHigh, const char* names) {
  vdstr::TDStringA* d = nullptr;
  // The search for "(" comes first, so a finished text such as "OnIndex(ix)" never reaches the
  // description builder. The caller owns the result and frees it.
  if (rtbase::StrFindChar(namesHigh, names, kOpenParen) >= 0 ||
      !qk_expr::CreateProcedureDescription(sigHigh, signature, namesHigh, names, d))
    utilkit::DStrAssignArray(d, namesHigh, names);
  return d;
}

}  // namespace

// The remainder keeps the shift below 32, where it is defined: kind 33 gives bit 1, the value 2.
DWORD PEKToPEKSet(TDescribeProcedureKind kind) { return DWORD(1) << (DWORD(kind) % 32); }

TDescribeProcedureKind PEKSetToPEK(DWORD set) {
  // The order decides when several bits are set: method wins over private, private over event. Set
  // 6 (bits 1 and 2) gives pekPrivate. Other bits are ignored.
  if (set & PEKToPEKSet(pekMethod)) return pekMethod;
  if (set & PEKToPEKSet(pekPrivate)) return pekPrivate;
  if (set & PEKToPEKSet(pekEvent)) return pekEvent;
  return pekNone;
}

void SetParametersToString(TParametersToString fn) { gParametersToString.store(fn); }

void CProcedureEnumerator::EnumeratedSignature2(bool implemented, DWORD kinds, DWORD sigHigh, const char* signature,
                                                DWORD, const char*, const vdstr::TDStringA* description,
                                                void* procedure) {
  EnumeratedSignature(implemented, kinds, sigHigh, signature, description, procedure);
}

void CProcedureEnumerator::EnumeratedSignature(bool, DWORD, DWORD, const char*, const vdstr::TDStringA*, void*) {}

void CProcedureEnumerator::Signature(bool implemented, TDescribeProcedureKind kind, DWORD sigHigh,
                                     const char* signature, DWORD namesHigh, const char* names) {
  SignatureEx(implemented, kind, sigHigh, signature, namesHigh, names, 0);
}

void CProcedureEnumerator::SignatureEx(bool implemented, TDescribeProcedureKind kind, DWORD sigHigh,
                                       const char* signature, DWORD namesHigh, const char* names,
                                       DWORD extraFlags) {
  vdstr::TDStringA* d = ProcDescribe(sigHigh, signature, namesHigh, names);
  EnumeratedSignature2(implemented, PEKToPEKSet(kind) | extraFlags, sigHigh, signature, namesHigh, names, d,
                       nullptr);
  // The string is freed as soon as the receiver returns, so a receiver must copy what it wants to
  // keep.
  if (d != nullptr) rtbase::StorageFree(d);
}

void CProcedureEnumerator::SystemSignature(bool implemented, TDescribeProcedureKind kind, DWORD sigHigh,
                                           const char* signature, DWORD namesHigh, const char* names,
                                           void* procedure) {
  vdstr::TDStringA* d = nullptr;
  if (names != nullptr && rtbase::StrLength(namesHigh, names) != 0) {
    d = ProcDescribe(sigHigh, signature, namesHigh, names);
  } else if ((kind == pekEvent || kind == pekPrivate) && procedure != nullptr) {
    // One load into a local, so the null test and the call use the same pointer even if it is
    // replaced meanwhile.
    const TParametersToString toString = gParametersToString.load();
    // The name (the signature before "#", at most 255 characters), then
    // the parameter list without its last character.
    const int sep = rtbase::StrFindChar(sigHigh, signature, qk_expr::kSigSeparator);
    const DWORD nameLength = sep >= 0 ? DWORD(sep) : rtbase::StrLength(sigHigh, signature);
    utilkit::DStrAssignChars(d, signature, nameLength < kProcedureNameMax ? nameLength : kProcedureNameMax);
    if (toString != nullptr) {
      std::vector<char> text(kProcedureTextSize, 0);
      toString(procedure, kProcedureTextSize - 1, text.data());
      const DWORD length = rtbase::StrLength(kProcedureTextSize - 1, text.data());
      // The bound is a last index, so length - 2 copies all but the last character: "( x : real
      // );" has 13, and index 11 takes 12. The test for more than 1 keeps the unsigned subtraction
      // from wrapping.
      if (length > 1) utilkit::DStrAppendArray(d, length - 2, text.data());
    }
  }
  EnumeratedSignature2(implemented, PEKToPEKSet(kind), sigHigh, signature, namesHigh, names, d, procedure);
  if (d != nullptr) rtbase::StorageFree(d);
}

// The module's initialiser: its counter only.
void Init_() {
  static int runs = 0;
  ++runs;
}

}  // namespace qk_desc
