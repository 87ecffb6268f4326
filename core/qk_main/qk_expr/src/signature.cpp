// Procedure signatures: Encode, the matching rules, the application of a
// declaration to a call's arguments and the readable declaration.
#include "qk_expr/signature.h"

#include <cstring>

#include "qk_err/record.h"
#include "qk_expr/engine.h"
#include "qk_expr/messages.h"
#include "qk_keyw/keywords.h"
#include "rtbase/convert.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"

namespace qk_expr {

// Builds, compares, applies and prints procedure signatures, texts of the form
// name#parameters#result with one letter per type. Encode makes the text for a call, and Match and
// Match2 test such a text against a declared one. UpdateParameterArray then carries the
// declaration's letters over to the call's arguments, and CreateProcedureDescription turns a
// signature into a readable heading. Encode picks its letter from this table by type number while
// EncodeCharToType maps letters back to types, so the two must change together. Buffer sizes are
// passed as the highest index, not as a count.
const TStr14_ EncodeTable = {"??lbcCjiIrR!u*s"};
const TStr14_ EncodeTable2 = {"??lnnnnnnnn!u*s"};

namespace {

// True when the signature has ended at i: past its highest index or at the
// terminator.
bool SigEndsAt(DWORD high, const char* s, DWORD i) { return i > high || s[i] == 0; }

// The character at i, or 0 past the end.
char SigAt(DWORD high, const char* s, DWORD i) { return SigEndsAt(high, s, i) ? 0 : s[i]; }

// Position of the first "#", or -1.
INT SigFindSeparator(DWORD high, const char* s) {
  // A text may fill its buffer without a terminator, so SigEndsAt is asked before s[i] is read.
  for (DWORD i = 0; !SigEndsAt(high, s, i); ++i)
    if (s[i] == kSigSeparator) return INT(i);
  return -1;
}

// strchr also finds the terminator of the set, so without the first test a 0 character would
// belong to every set.
bool SigIsOneOf(char ch, const char* set) { return ch != 0 && std::strchr(set, ch) != nullptr; }

// Letter classes of the matching rules.
constexpr const char* kNumericCallLetters = "CIRbcijr";
// Numeric letters are interchangeable here: a call with i fits a declared R. The * is accepted for
// parameters but is absent from the result set below, so a declared result of * matches no call.
constexpr const char* kNumericDeclaredParams = "CIRbcijnr*";
constexpr const char* kNumericDeclaredResults = "CIRbcijnr";
// A call with one of these letters needs the same letter in the declaration, or * for a parameter.
// The type letter u is in neither call group, so a call that contains it does not match.
constexpr const char* kExactLetters = "lns";

// Bounds the index into EncodeTable, so it has to come before each lookup.
bool SigValidEncodeType(DWORD type) { return type >= qk_def::vtBoolean && type <= kEncodeMaxType; }

void SigMessage(DWORD msgHigh, char* msg, qk_err::TRecordRef rec) { rtbase::StrAssign(msgHigh, msg, rec.High, rec.Text); }

}  // namespace

// The result part, with its own #, is added only when resultType is not 0. For F with a 32-bit
// integer, an array of long reals and a Boolean result the text becomes F#I[R#l. The buffer is
// filled in place, so after a false result it holds an unfinished text and must not be used.
bool Encode(DWORD high, char* buffer, DWORD nameHigh, const char* name, DWORD, const DWORD* types, DWORD count,
            DWORD resultType, bool) {
  static const char kSep[] = {kSigSeparator, 0};
  rtbase::StrAssign(high, buffer, nameHigh, name);
  rtbase::StrAppend(high, buffer, 1, kSep);
  DWORD pos = rtbase::StrLength(high, buffer);  // high + 1 when the name filled the buffer
  for (DWORD k = 0; k < count; ++k) {
    if (pos > high) return false;
    DWORD type = types[k];
    if (type & kEncodeArrayFlag) {
      // The flag is removed before the range check, which knows plain types only.
      type &= ~kEncodeArrayFlag;
      buffer[pos++] = kSigArray;
      if (pos > high) return false;
    }
    if (!SigValidEncodeType(type)) return false;
    buffer[pos++] = EncodeTable.Text[type];
  }
  // Without a result there must still be one free place for the terminator.
  if (pos > high) return false;
  if (resultType != 0) {
    // Room is needed for #, the letter and the terminator: with pos 5 they take places 5, 6 and 7,
    // so high must be at least 7.
    if (!SigValidEncodeType(resultType) || pos + 2 > high) return false;
    buffer[pos++] = kSigSeparator;
    buffer[pos++] = EncodeTable.Text[resultType];
  }
  if (pos <= high) buffer[pos] = 0;
  return true;
}

// type is set on every path, and the return value tells whether the letter itself decided it. A
// caller may therefore ignore the return value and let defaultType stand for * and for unknown
// letters.
bool EncodeCharToType(bool numberAsReal, char letter, DWORD defaultType, DWORD& type) {
  switch (letter) {
    case 'l': type = qk_def::vtBoolean; return true;
    case 'b': type = qk_def::vtCard8; return true;
    case 'c': type = qk_def::vtCard16; return true;
    case 'C': type = qk_def::vtCard32; return true;
    case 'j': type = qk_def::vtInt8; return true;
    case 'i': type = qk_def::vtInt16; return true;
    case 'I': type = qk_def::vtInt32; return true;
    case 'r': type = qk_def::vtReal; return true;
    case 'R': type = qk_def::vtLongReal; return true;
    case 'u': type = qk_def::vtBuffer; return true;
    case 's': type = qk_def::vtString; return true;
    case kSigNumber:
      // n names no single type: it becomes long real on request and otherwise takes the default.
      if (numberAsReal) {
        type = kTypeLongReal;
        return true;
      }
      break;
    default:
      break;
  }
  type = defaultType;
  return false;
}

// The lenient form: a & in the declaration need not be repeated in the call.
bool Match(DWORD declHigh, const char* decl, DWORD callHigh, const char* call) {
  return Match2(declHigh, decl, callHigh, call, false);
}

bool Match2(DWORD declHigh, const char* decl, DWORD callHigh, const char* call, bool strict) {
  const INT sep = SigFindSeparator(declHigh, decl);
  // Equal separator positions mean names of equal length, so the memcmp over p characters covers
  // both names completely.
  if (sep < 0 || SigFindSeparator(callHigh, call) != sep) return false;
  const DWORD p = DWORD(sep);
  if (std::memcmp(decl, call, p) != 0) return false;
  DWORD i = p + 1;
  DWORD j = p + 1;
  for (;;) {
    const bool dEnd = SigEndsAt(declHigh, decl, i);
    const bool cEnd = SigEndsAt(callHigh, call, j);
    // The texts must end together. This is also the successful exit for two signatures without a
    // result.
    if (dEnd || cEnd) return dEnd && cEnd;
    const char d = decl[i];
    const char c = call[j];
    // Only a & in the declaration is handled here; one that stands in the call alone fails below,
    // as it belongs to no letter group.
    if (d == kSigByRef) {
      ++i;
      if (c == kSigByRef)
        ++j;
      else if (strict)
        return false;
      continue;
    }
    if (c == kSigSeparator) break;
    bool fits;
    if (SigIsOneOf(c, kNumericCallLetters))
      fits = SigIsOneOf(d, kNumericDeclaredParams);
    else if (c == kSigArray)
      fits = d == kSigArray;
    else if (SigIsOneOf(c, kExactLetters))
      fits = d == c || d == kSigAny;
    else
      fits = false;
    if (!fits) return false;
    ++i;
    ++j;
  }
  // Both at "#": exactly one result letter must follow on each side.
  if (decl[i] != kSigSeparator) return false;
  if (SigEndsAt(declHigh, decl, i + 1) || !SigEndsAt(declHigh, decl, i + 2)) return false;
  if (SigEndsAt(callHigh, call, j + 1) || !SigEndsAt(callHigh, call, j + 2)) return false;
  const char d = decl[i + 1];
  const char c = call[j + 1];
  if (SigIsOneOf(c, kNumericCallLetters)) return SigIsOneOf(d, kNumericDeclaredResults);
  if (SigIsOneOf(c, kExactLetters)) return d == c;
  return false;
}

bool UpdateParameterArray(DWORD msgHigh, char* msg, INT& errorOffset, TParameterArray params, DWORD count,
                          DWORD sigHigh, const char* signature) {
  const INT sep = SigFindSeparator(sigHigh, signature);
  if (sep < 0) {
    // No argument is to blame here, so msg stays as it was and the offset says that there is no
    // position.
    errorOffset = kNoErrorOffset;
    return false;
  }
  auto fail = [&](const TParameter& arg, qk_err::TRecordRef rec) {
    SigMessage(msgHigh, msg, rec);
    errorOffset = arg.SourceOffset;
    return false;
  };
  DWORD k = 0;
  bool byRef = false;
  // k < count is tested before each pass, so params[k] exists even when the declaration lists more
  // parameters than the call passes.
  for (DWORD i = DWORD(sep) + 1; !SigEndsAt(sigHigh, signature, i) && signature[i] != kSigSeparator && k < count;
       ++i) {
    const char ch = signature[i];
    TParameter& arg = params[k];
    if (ch == kSigArray) {
      // The argument is not used up by this check: the element letter after [ sets its expected
      // type.
      if (arg.Flag != pfArray) return fail(arg, qk_err::RecordRef(qk_expr_::_Expected_array));
      continue;
    }
    if (ch == kSigByRef) {
      byRef = true;
      continue;
    }
    // The return value is ignored, so n and * leave the argument with kTypeAny.
    EncodeCharToType(false, ch, kTypeAny, arg.ExpectedType);
    if (byRef) {
      switch (arg.Flag) {
        case pfConstant:
          return fail(arg, qk_err::RecordRef(qk_expr_::_Constant_cannot_be_passed_as_var));
        case pfDataElement:
        case pfRefDataElement:
          if (arg.Attribute != 0) return fail(arg, qk_err::RecordRef(qk_expr_::_Attributes_cannot_be_passed_as_var));
          // Later steps depend on this flag: CreateCallTypesArray adds kByRefElement for it, and
          // GetExpressionInfo and MarkCall pass over such an argument.
          arg.Flag = pfVarDataElement;
          break;
        case pfExpression:
          return fail(arg, qk_err::RecordRef(qk_expr_::_Expression_cannot_be_passed_as_var));
        default:
          break;
      }
    }
    // The mark counts for one parameter, but it survives a [ between the & and the type letter.
    byRef = false;
    ++k;
  }
  return true;
}

// Releases constants and expression trees held by the entries; the storage of the array itself is
// left to FreeParameterArray.
void FreeParameterArray2(TParameterArray params, DWORD count, CExpressionEngine* engine) {
  for (DWORD k = 0; k < count; ++k) {
    TParameter& arg = params[k];
    if (arg.Flag == pfConstant) {
      qk_def::DoneValue(&arg.Constant);
    } else if (arg.Flag == pfExpression && arg.Expression != nullptr) {
      if (engine != nullptr) engine->FreeExpression(arg.Expression);
      // Cleared so that a second pass over the same array does not free the tree again.
      arg.Expression = nullptr;
    }
  }
}

void FreeParameterArray(TParameterArray& params, DWORD count, CExpressionEngine* engine) {
  if (params == nullptr) return;
  // The contents go first, because the entries can no longer be read once the storage is returned.
  FreeParameterArray2(params, count, engine);
  rtbase::StorageFree(params);
}

namespace {

// One item of a signature read for its description.
struct TSigItem {
  char Marker = 0;  // 0, "#", "&" or "["
  DWORD Type = 0;   // value type; kTypeAny for "*"
  // Marker and type must both agree, so R and &R never share one type name in the description.
  bool operator==(const TSigItem&) const = default;
};

void DescAppend(vdstr::TDStringA*& d, qk_err::TRecordRef rec) { utilkit::DStrAppendArray(d, rec.High, rec.Text); }

void DescAppendText(vdstr::TDStringA*& d, const char* text) {
  utilkit::DStrAppendArray(d, DWORD(std::strlen(text)), text);
}

void DescAppendTypeName(vdstr::TDStringA*& d, const TSigItem& item) {
  using namespace qk_keyw;
  if (item.Marker == kSigArray) {
    DescAppend(d, qk_err::RecordRef(kwARRAY));
    DescAppendText(d, " ");
    DescAppend(d, qk_err::RecordRef(kwOF));
    DescAppendText(d, " ");
  }
  // The keyword does not always follow the name of the constant: vtReal prints kwSHORTREAL and
  // vtLongReal prints kwREAL. A type without a case prints nothing.
  switch (item.Type) {
    case qk_def::vtBoolean: DescAppend(d, qk_err::RecordRef(kwBOOLEAN)); break;
    case qk_def::vtCard8: DescAppend(d, qk_err::RecordRef(kwSHORTCARD)); break;
    case qk_def::vtCard16: DescAppend(d, qk_err::RecordRef(kwCARDINAL)); break;
    case qk_def::vtCard32: DescAppend(d, qk_err::RecordRef(kwLONGCARD)); break;
    case qk_def::vtInt8: DescAppend(d, qk_err::RecordRef(kwSHORTINT)); break;
    case qk_def::vtInt16: DescAppend(d, qk_err::RecordRef(kwINTEGER)); break;
    case qk_def::vtInt32: DescAppend(d, qk_err::RecordRef(kwLONGINT)); break;
    case qk_def::vtReal: DescAppend(d, qk_err::RecordRef(kwSHORTREAL)); break;
    case qk_def::vtLongReal: DescAppend(d, qk_err::RecordRef(kwREAL)); break;
    case qk_def::vtBuffer: DescAppend(d, qk_err::RecordRef(kwBUFFER)); break;
    case kTypeAny: DescAppendText(d, "any"); break;
    case qk_def::vtString: DescAppend(d, qk_err::RecordRef(kwSTRING)); break;
    default: break;
  }
}

// The k-th run of non-blank characters of names, as (start, length).
bool DescNameWord(DWORD namesHigh, const char* names, DWORD k, DWORD& start, DWORD& length) {
  // For the names "a bc" and k = 1 the first word is passed over and start 2 with length 2 is
  // returned. A word found has at least one character, which the caller needs when it passes
  // length - 1.
  DWORD i = 0;
  DWORD word = 0;
  for (;;) {
    while (!SigEndsAt(namesHigh, names, i) && names[i] == ' ') ++i;
    if (SigEndsAt(namesHigh, names, i)) return false;
    const DWORD s = i;
    while (!SigEndsAt(namesHigh, names, i) && names[i] != ' ') ++i;
    if (word == k) {
      start = s;
      length = i - s;
      return true;
    }
    ++word;
  }
}

bool DescIsMarker(char ch) { return ch == kSigSeparator || ch == kSigByRef || ch == kSigArray; }

}  // namespace

// For F#RR&I#l with the names "a b" the text is F( a, b : REAL; VAR p3 : LONGINT ) : BOOLEAN, if
// the keyword records are read by their names. Each type is written after its run of names, so the
// loop always works one item behind. The result is false only when the signature has no #.
bool CreateProcedureDescription(DWORD sigHigh, const char* signature, DWORD namesHigh, const char* names,
                                vdstr::TDStringA*& description) {
  const INT sep = SigFindSeparator(sigHigh, signature);
  if (sep < 0) return false;
  utilkit::DStrAssignChars(description, signature, DWORD(sep));
  DescAppendText(description, "(");
  TSigItem prev;
  bool havePrev = false;
  DWORD written = 0;
  for (DWORD i = DWORD(sep) + 1; !SigEndsAt(sigHigh, signature, i);) {
    TSigItem item;
    char ch = signature[i];
    if (DescIsMarker(ch)) {
      item.Marker = ch;
      ++i;
      ch = SigAt(sigHigh, signature, i);
      // An item has at most one marker. A marker at the end or two in a row stop the reading, and
      // the description is closed with the items read so far.
      if (ch == 0 || DescIsMarker(ch)) break;
    }
    if (ch == kSigNumber)
      item.Type = kTypeLongReal;
    else if (ch == kSigAny)
      item.Type = kTypeAny;
    else if (!EncodeCharToType(true, ch, 0, item.Type))
      break;
    ++i;
    const bool isResult = item.Marker == kSigSeparator;
    // Equal neighbours are joined by a comma, and their type waits until a different item or the
    // end of the signature is reached.
    const bool same = havePrev && item == prev;
    if (same) {
      DescAppendText(description, ", ");
    } else if (!havePrev) {
      if (!isResult) DescAppendText(description, " ");
    } else {
      DescAppendText(description, " : ");
      DescAppendTypeName(description, prev);
      if (!isResult) DescAppendText(description, "; ");
    }
    // VAR stands once, before the first name of its run.
    if (!same && item.Marker == kSigByRef) {
      DescAppend(description, qk_err::RecordRef(qk_keyw::kwVAR));
      DescAppendText(description, " ");
    }
    if (!isResult) {
      DWORD start = 0;
      DWORD length = 0;
      if (DescNameWord(namesHigh, names, written, start, length)) {
        // The word is not terminated inside names, so its exact highest index is passed.
        utilkit::DStrAppendArray(description, length - 1, names + start);
      } else {
        // With too few names the parameter is called p and its position counted from 1.
        char number[16];
        bool ok = false;
        rtbase::CardToStr(written + 1, sizeof number - 1, number, 10, ok);
        DescAppendText(description, "p");
        DescAppendText(description, number);
      }
      ++written;
    }
    prev = item;
    havePrev = true;
  }
  // Without parameters the parenthesis closes at once, as in F().
  if (written == 0) {
    DescAppendText(description, ")");
  } else if (prev.Marker == kSigSeparator) {
    // The result item already wrote the type of the last parameters inside the loop, so only the
    // parenthesis is left to write.
    DescAppendText(description, " )");
  } else {
    DescAppendText(description, " : ");
    DescAppendTypeName(description, prev);
    DescAppendText(description, " )");
  }
  if (havePrev && prev.Marker == kSigSeparator) {
    DescAppendText(description, " : ");
    DescAppendTypeName(description, prev);
  }
  return true;
}

bool CreateProcedureDescriptionString(DWORD sigHigh, const char* signature, DWORD namesHigh, const char* names,
                                      DWORD textHigh, char* text) {
  // The dynamic string belongs to this function and is freed on both outcomes. Without a
  // description the caller gets an empty text, so text needs room for at least one character.
  vdstr::TDStringA* d = nullptr;
  const bool ok = CreateProcedureDescription(sigHigh, signature, namesHigh, names, d);
  if (ok)
    utilkit::DStrToArray(textHigh, text, d);
  else
    text[0] = 0;
  if (d != nullptr) rtbase::StorageFree(d);
  return ok;
}

}  // namespace qk_expr
