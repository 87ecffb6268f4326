// Where the parts of a generated instrument source lie: a mark a stretch
// (start and exclusive end offsets in the generated text, and the compile
// message attached to it), the five marks of the local sections, the
// parameters and the procedures with the start of a copied editor text,
// and the compile messages the inspector maps back onto its data.
//
// Ownership: CSourceMarks owns its error list's elements (freed by
// ClearMarks and with the marks); a mark only refers to its message. The
// element and procedure a message points at belong to the inspector.
// Threads: the GUI thread. Errors: none.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "utilkit/list.h"

namespace qk_iprc {
class CEditorProcListElem;
}

namespace qk_sdi {

using qk::DWORD;

class CSyntaxListElem;

// The capacities of a message's texts (highest indices).
inline constexpr DWORD kErrorMessageHigh = 127;
inline constexpr DWORD kErrorDetailHigh = 254;

// One compile message of the inspector.
class CErrorListElem final : public vlist::CBListElem {
 public:
  DWORD Position = 0;  // offset in the generated text; 0 when unknown
  char Message[kErrorMessageHigh + 1] = {};
  char Detail[kErrorDetailHigh + 1] = {};
  qk::BYTE Warning = 0;
  CSyntaxListElem* Element = nullptr;
  qk_iprc::CEditorProcListElem* Procedure = nullptr;
};

class CMark {
 public:
  void Clear() {
    Start = End = 0;
    Error = nullptr;
  }
  bool IsSet() const { return Start != 0 && End != 0; }
  bool IsBetween(DWORD position) const { return IsSet() && Start <= position && position < End; }

  DWORD Start = 0;
  DWORD End = 0;
  CErrorListElem* Error = nullptr;
};

// The marks of CSourceMarks, in order.
enum TSourceMark : DWORD {
  smConstants = 0,
  smVariables = 1,
  smStatics = 2,
  smParameters = 3,
  smProcedures = 4,
  kSourceMarkCount = 5,
};

class CSourceMarks {
 public:
  CSourceMarks() = default;
  ~CSourceMarks() { ClearMarks(); }
  CSourceMarks(const CSourceMarks&) = delete;
  CSourceMarks& operator=(const CSourceMarks&) = delete;

  // Clears the five marks and the start; frees every message.
  void ClearMarks();

  CMark Marks[kSourceMarkCount];
  DWORD CopiedStart = 0;  // where a copied editor text starts
  vlist::CBList Errors;   // of CErrorListElem
};

}  // namespace qk_sdi
