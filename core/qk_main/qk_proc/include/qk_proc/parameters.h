// Procedure headers: the parameter list and result type read after a
// procedure's name, the two signature strings built from them (exact and
// with every number written "n"), the declaration text written back, the
// element that records one procedure of an instrument, and the tables of
// the twenty system event procedures every instrument may implement.
//
// Ownership: a parameter list is a vlist::CList of CParameterListElem made
// with utilkit::StorageNew; whoever holds it frees it with DisposeList.
// A CProcedureListElem owns its CProcedure only through the instrument
// (qk_vinst), which ends the procedure before it disposes the list.
// Threads: GUI thread (the compiler's). Errors: ReadParameters answers
// false with one Czech message in the caller's buffer; the text builders
// cannot fail and cut their output at the buffer's capacity.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_expr/idtree.h"
#include "utilkit/list.h"

namespace qk_comp {
class CCompiler;
}

namespace qk_proc {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

class CProcedure;

// --- Type words ------------------------------------------------------------------------
// Low byte: the value type; these two bits mark how the parameter is passed.
inline constexpr DWORD kParamByReference = 0x10000;  // `var`
inline constexpr DWORD kParamArray = 0x20000;        // `array of`
inline constexpr DWORD kParamTypeMask = 0xFF;
// Result types: none, and any (a header without parentheses).
inline constexpr DWORD kResultNone = 0;
inline constexpr DWORD kResultAny = 13;
// The type code the result may not have.
inline constexpr DWORD kBufferType = 12;
// A pointer word that holds no element yet.
inline qk_expr::CIdTreeElem* const kNoLocalElement = reinterpret_cast<qk_expr::CIdTreeElem*>(~std::uintptr_t(0));
// Longest parameter name (characters).
inline constexpr DWORD kParamNameHigh = 63;
// The decoration of a procedure (name and signature).
inline constexpr DWORD kDecorationHigh = 127;

// One parameter of a procedure, in source order.
class CParameterListElem : public vlist::CListElem {
 public:
  CParameterListElem() = default;
  // Copies every field; the copy is in no list.
  CParameterListElem(const CParameterListElem& other);
  CParameterListElem& operator=(const CParameterListElem& other);

  DWORD TypeWord = kResultAny;
  qk_expr::CIdTreeElem* LocalElement = kNoLocalElement;  // set when the procedure is compiled
  qk_expr::TStr63_ Name{};
  INT SourceOffset = -1;   // just after the parameter's first token
  BYTE FollowedByComma = 0;
};

// One procedure of an instrument.
class CProcedureListElem : public vlist::CListElem {
 public:
  CProcedureListElem() = default;
  // Copies every field (the procedure pointer too); the copy is in no list.
  CProcedureListElem(const CProcedureListElem& other);
  CProcedureListElem& operator=(const CProcedureListElem& other);

  CProcedure* Procedure = nullptr;
  INT SourceOffset = -1;
  INT EventNumber = -1;               // 0 to 19, -1 an ordinary procedure
  char Decoration[kDecorationHigh + 1] = {};  // name and signature: Move#RR#l
  DWORD OnActivateForm = 0;           // 0, 1 or 4 parameters
  DWORD OwnerWord = 0;
  BYTE EventFlag = 0;
  BYTE HiddenFlag = 0;
  BYTE CalledFlag = 0;
};

// --- Event procedure tables ----------------------------------------------------------------
inline constexpr DWORD kEventProcedureCount = 20;
inline constexpr DWORD kOnActivate = 0;
struct TProcedureName {
  char Text[21];
};
struct TProcedureDecoration {
  char Text[9];
};
struct TProcedureDescription {
  char Text[129];
};
using TProcedureNameArray = TProcedureName[kEventProcedureCount];
using TProcedureDecorationArray = TProcedureDecoration[kEventProcedureCount];
using TProcedureDescriptionArray = TProcedureDescription[kEventProcedureCount];
using TProcedureVisibilityArray = BYTE[kEventProcedureCount];

extern const TProcedureNameArray ProcedureNames;
extern const TProcedureDecorationArray ProcedureDecoration;
extern const TProcedureDescriptionArray ProcedureDescriptions;
extern const TProcedureVisibilityArray ProcedureVisibility;
// The two further forms of OnActivate (one and four parameters).
extern const char OnActivateDecoration2[3];
extern const char OnActivateDescription2[13];
extern const char OnActivateDecoration3[6];
extern const char OnActivateDescription3[37];
// Parameter counts of the three OnActivate forms.
inline constexpr DWORD kOnActivatePlain = 0;
inline constexpr DWORD kOnActivateMode = 1;
inline constexpr DWORD kOnActivateReasons = 4;

// --- Operations ------------------------------------------------------------------------
// Reads "( groups ) : type ;" from the compiler's tokens into the empty
// list. After "Očekávána : ," and "Očekáváno ; )" the elements read stay in
// the list; after any other failure the list is emptied.
bool ReadParameters(DWORD errHigh, char* errBuf, vlist::CList& parameters, DWORD& resultType,
                    qk_comp::CCompiler& compiler);
// "#" and a letter a parameter ("&" by reference, "[" array), then "#" and
// the result's letter unless there is no result.
void ParametersToDecoration(const vlist::CList& parameters, DWORD resultType, DWORD high, char* buffer);
// The same with every numeric type written "n".
void ParametersToWildDecoration(const vlist::CList& parameters, DWORD resultType, DWORD high, char* buffer);
// The declaration text: "( a, b : integer; var c : real ): boolean;".
void ParametersToString(const vlist::CList& parameters, DWORD resultType, DWORD high, char* buffer);

}  // namespace qk_proc
