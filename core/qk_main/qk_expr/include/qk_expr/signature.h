// Procedure signatures: the text that names a procedure and, letter by
// letter, the types of its parameters and its result ("SetRange#RR",
// "GetLowLimit##R", "GetRange#&R&R", "GetColor#s#C"), and the services on
// it: building a call's signature from argument types, matching a call
// against a declaration, applying a declaration to a call's arguments and
// writing a signature as a readable declaration.
//
// A signature is a bounded string (highest index, characters); every
// reading stops at the highest index or the terminator, whichever comes
// first, whatever the text holds.
//
// Ownership: parameter arrays belong to the call reader that built them;
// FreeParameterArray releases one. Descriptions are dynamic strings the
// caller frees. Threads: the thread of the compiler and the instruments;
// nothing here keeps state. Errors: flags; UpdateParameterArray writes one
// Czech message and the argument's source offset.
#pragma once

#include "qk/types.h"
#include "qk_expr/convert.h"
#include "utilkit/dstring.h"

namespace qk_expr {

class CExpressionEngine;

// A 15-character letter table indexed by value type (0 to 14).
struct TStr14_ {
  char Text[16];
};

// Letter by value type; the second writes every numeric type as "n".
extern const TStr14_ EncodeTable;
extern const TStr14_ EncodeTable2;

// Signature characters.
inline constexpr char kSigSeparator = '#';  // after the name, before the result
inline constexpr char kSigByRef = '&';
inline constexpr char kSigArray = '[';
inline constexpr char kSigNumber = 'n';
inline constexpr char kSigAny = '*';

// Type flags of Encode's argument types.
inline constexpr DWORD kEncodeArrayFlag = kByRefArray;  // whole array: "[" before the letter
inline constexpr DWORD kEncodeByRefFlag = kByRefElement;
inline constexpr DWORD kEncodeMaxType = qk_def::vtString;
// The type EncodeCharToType gives for "n" read as a real, and the one
// UpdateParameterArray uses for "n", "*" and unknown letters.
inline constexpr DWORD kTypeLongReal = qk_def::vtLongReal;
inline constexpr DWORD kTypeAny = qk_def::vtUnknown;

// Argument kinds of a TParameter (pfVarDataElement and pfArray in convert.h).
inline constexpr DWORD pfConstant = 0;
inline constexpr DWORD pfDataElement = 1;
inline constexpr DWORD pfRefDataElement = 2;
inline constexpr DWORD pfExpression = 4;

// The error offset of a declaration without "#".
inline constexpr INT kNoErrorOffset = -1;

using TParameterArray = TParameter*;

// Writes name + "#" + a letter per type (+ "#" + the result's letter when
// resultType is not 0). False when the buffer is too small or a type is 0,
// 1, above 14 or a by-reference type.
bool Encode(DWORD high, char* buffer, DWORD nameHigh, const char* name, DWORD reserved, const DWORD* types,
            DWORD count, DWORD resultType, bool reserved2);
// A letter's value type; "n" is 10 when numberAsReal. False (out := the
// default) for any other letter.
bool EncodeCharToType(bool numberAsReal, char letter, DWORD defaultType, DWORD& type);

// Does the call's signature fit the declared one; Match is the lenient
// mode (a by-reference declaration accepts a value).
bool Match(DWORD declHigh, const char* decl, DWORD callHigh, const char* call);
bool Match2(DWORD declHigh, const char* decl, DWORD callHigh, const char* call, bool strict);

// Writes the expected types of the declared parameters into the call's
// arguments and turns data elements given for by-reference parameters into
// by-reference arguments. False with a message and the argument's source
// offset when an argument cannot be passed as declared; false with offset
// -1 and no message when the declaration has no "#".
bool UpdateParameterArray(DWORD msgHigh, char* msg, INT& errorOffset, TParameterArray params, DWORD count,
                          DWORD sigHigh, const char* signature);

// Releases what the first count arguments own: constants, and expression
// trees through the engine's FreeExpression.
void FreeParameterArray2(TParameterArray params, DWORD count, CExpressionEngine* engine);
// FreeParameterArray2, then frees the array (made with rtbase::StorageAllocate)
// and clears the variable; null is ignored.
void FreeParameterArray(TParameterArray& params, DWORD count, CExpressionEngine* engine);

// The readable declaration "Name( a, b : real; var c : string ) : longcard"
// built from the signature and the blank-separated parameter names (missing
// names are p1, p2, ...). False only when the signature has no "#".
bool CreateProcedureDescription(DWORD sigHigh, const char* signature, DWORD namesHigh, const char* names,
                                vdstr::TDStringA*& description);
bool CreateProcedureDescriptionString(DWORD sigHigh, const char* signature, DWORD namesHigh, const char* names,
                                      DWORD textHigh, char* text);

}  // namespace qk_expr
