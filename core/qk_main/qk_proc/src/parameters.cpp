// Procedure headers: reading the parameter list and result type, the
// signature strings, the declaration text, and the event procedure tables.
#include "qk_proc/parameters.h"

#include <cstring>
#include <string_view>

#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_expr/messages.h"
#include "qk_expr/reference.h"
#include "qk_keyw/keywords.h"
#include "qk_proc/messages.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace qk_proc {

// --- Event procedure tables ---------------------------------------------------------------

const TProcedureNameArray ProcedureNames = {
    {"OnActivate"},       {"OnStartup"},          {"OnTerminate"}, {"OnDriverException"}, {"OnMouseDown"},
    {"OnMouseDoubleClick"}, {"OnMouseUp"},        {"OnMouseMove"}, {"OnKeyDown"},         {"OnKeyRepeat"},
    {"OnKeyUp"},          {"OnSelect"},           {"OnDeselect"},  {"OnShow"},            {"OnHide"},
    {"OnNewPosition"},    {"OnWindowMinimize"},   {"OnWindowMaximize"}, {"OnWindowRestore"}, {"OnWindowClose"},
};

// Entries match ProcedureNames by position, and the letters are those of kDecorationLetters. Index
// 4, OnMouseDown, has "#IIlll": two longint values, then three booleans.
const TProcedureDecorationArray ProcedureDecoration = {
    {"#"}, {"#"}, {"#l"}, {"#"}, {"#IIlll"}, {"#IIlll"}, {"#IIlll"}, {"#IIlll"}, {"#C"}, {"#C"},
    {"#C"}, {"#"}, {"#"}, {"#"}, {"#"}, {"#IIII"}, {"#"}, {"#"}, {"#ll"}, {"#"},
};

// Parameter names separated by spaces, one for each letter after the # in ProcedureDecoration.
// Index 18 pairs "#ll" with two names, so both tables must change together.
const TProcedureDescriptionArray ProcedureDescriptions = {
    {""}, {""}, {"TerminatedDueToFailure"}, {""},
    {"MouseX MouseY LeftButton MiddleButton RightButton"}, {"MouseX MouseY LeftButton MiddleButton RightButton"},
    {"MouseX MouseY LeftButton MiddleButton RightButton"}, {"MouseX MouseY LeftButton MiddleButton RightButton"},
    {"Character"}, {"Character"}, {"Character"}, {""}, {""}, {""}, {""},
    {"RectX RectY RectW RectD"}, {""}, {""}, {"WasMinimized WasMaximized"}, {""},
};

// The single 0 is at index 3, OnDriverException.
const TProcedureVisibilityArray ProcedureVisibility = {1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// Two further parameter forms of OnActivate, besides the plain "#" in the table. The array sizes
// count the terminating zero, so they must grow with the text: "#C" needs 3.
const char OnActivateDecoration2[3] = "#C";
const char OnActivateDescription2[13] = "ActivateMode";
const char OnActivateDecoration3[6] = "#llll";
const char OnActivateDescription3[37] = "ByTimer ByInstrument ByDriver ByData";

// --- Elements -----------------------------------------------------------------------------------

CParameterListElem::CParameterListElem(const CParameterListElem& other) : vlist::CListElem() { *this = other; }

// Copies the payload but not the list links, so an element keeps its own place in its list. The
// copy constructor starts from a fresh base and relies on this too. A new field has to be added
// here or copies will lose it.
CParameterListElem& CParameterListElem::operator=(const CParameterListElem& other) {
  TypeWord = other.TypeWord;
  LocalElement = other.LocalElement;
  Name = other.Name;
  SourceOffset = other.SourceOffset;
  FollowedByComma = other.FollowedByComma;
  return *this;
}

CProcedureListElem::CProcedureListElem(const CProcedureListElem& other) : vlist::CListElem() { *this = other; }

CProcedureListElem& CProcedureListElem::operator=(const CProcedureListElem& other) {
  Procedure = other.Procedure;
  SourceOffset = other.SourceOffset;
  EventNumber = other.EventNumber;
  // Decoration is an array, so its whole storage is copied, not just the text up to the zero.
  std::memcpy(Decoration, other.Decoration, sizeof Decoration);
  OnActivateForm = other.OnActivateForm;
  OwnerWord = other.OwnerWord;
  EventFlag = other.EventFlag;
  HiddenFlag = other.HiddenFlag;
  CalledFlag = other.CalledFlag;
  return *this;
}

// --- Reading ----------------------------------------------------------------------------------

namespace {

constexpr char kVarWord[] = "var";
constexpr char kArrayWord[] = "array";
constexpr char kOfWord[] = "of";

// N counts the terminating zero, so N - 1 is the last index of the record. The result is false in
// every case, which lets a caller report and fail in one statement.
template <std::size_t N>
bool Refuse(DWORD high, char* buf, const char (&record)[N]) {
  rtbase::StrAssign(high, buf, DWORD(N - 1), record);
  return false;
}

// Compares by the token's length and so does not depend on a terminating zero in its text.
bool IsWord(const vtape::TToken& t, std::string_view word) {
  return t.Kind == vtape::tkIdentifier && std::string_view(t.Text, t.Length) == word;
}

// A type name to its code; a failure leaves "Neznámý typ".
bool TypeOfName(DWORD high, char* buf, const vtape::TToken& t, DWORD& type) {
  // An empty token must stop here, because Length - 1 below would wrap to a huge last index.
  if (t.Length == 0) return Refuse(high, buf, qk_expr_::_Unknown_type);
  return qk_expr::StringToType(high, buf, t.Length - 1, t.Text, type);
}

}  // namespace

// Reads a header from its optional parenthesis to the closing semicolon. Names are appended to the
// list as they come, and their type is filled in once the group's colon and type have been read. A
// true last argument to ReadToken looks at a token and leaves it for the next read, while false
// consumes it.
bool ReadParameters(DWORD errHigh, char* errBuf, vlist::CList& parameters, DWORD& resultType,
                    qk_comp::CCompiler& compiler) {
  if (errBuf) errBuf[0] = '\0';
  // Stays in force when the header has no parenthesis; after a parameter list, even an empty one,
  // it becomes kResultNone or the type read.
  resultType = kResultAny;
  vtape::TToken t;
  // Frees what was read and fails (the message is already in errBuf).
  const auto drop = [&] {
    parameters.DisposeList();
    return false;
  };
  const auto semicolon = [&] { return compiler.ReadSomeToken(errHigh, errBuf, vtape::tkSemicolon) || drop(); };

  if (!compiler.ReadToken(errHigh, errBuf, t, true)) return drop();
  // The token was only looked at, so semicolon() can still read it. A result type is accepted only
  // after a parameter list.
  if (t.Kind != vtape::tkLParen) return semicolon();
  compiler.ReadToken(errHigh, errBuf, t, false);
  if (!compiler.ReadToken(errHigh, errBuf, t, true)) return drop();
  if (t.Kind == vtape::tkRParen) {
    compiler.ReadToken(errHigh, errBuf, t, false);
  } else {
    for (;;) {  // one group a pass
      // Marks where the group starts in the list, so that the type can later be given to its
      // names.
      CParameterListElem* first = nullptr;
      bool byReference = false;
      for (;;) {  // one name a pass
        if (!compiler.ReadToken(errHigh, errBuf, t, false)) return drop();
        if (t.Kind != vtape::tkIdentifier) {
          Refuse(errHigh, errBuf, qk_proc_::_Expected_identifier_or_rparen);
          return drop();
        }
        auto* p = utilkit::StorageNew<CParameterListElem>();
        // The list owns the element from here, before its name is known to be valid, so drop()
        // frees it as well.
        parameters.Append(p);
        // Taken after the first word of the pass; with var, that is before the name itself is
        // read. Without a source text it is -1.
        p->SourceOffset = compiler.PSourceText ? INT(compiler.PSourceText->GetReadOutPos()) : -1;
        // The word var counts only at the head of a group and covers all the names in it.
        if (first == nullptr && IsWord(t, kVarWord)) {
          byReference = true;
          if (!compiler.ReadToken(errHigh, errBuf, t, false)) return drop();
          if (t.Kind != vtape::tkIdentifier) {
            Refuse(errHigh, errBuf, qk_proc_::_Expected_identifier_or_rparen);
            return drop();
          }
        }
        rtbase::StrAssign(kParamNameHigh, p->Name.Text, t.Length, t.Text);
        if (first == nullptr) first = p;
        if (!compiler.ReadToken(errHigh, errBuf, t, false)) return drop();
        if (t.Kind == vtape::tkComma) {
          // Keeps the grouping of the source, which ParametersToString needs to write "a, b :
          // integer" again.
          p->FollowedByComma = 1;
          continue;
        }
        if (t.Kind != vtape::tkColon) return Refuse(errHigh, errBuf, qk_proc_::_Expected_colon_or_comma);
        break;
      }
      // The group's type.
      if (!compiler.ReadToken(errHigh, errBuf, t, false)) return drop();
      if (t.Kind != vtape::tkIdentifier) {
        Refuse(errHigh, errBuf, qk_err_::_Expected_identifier);
        return drop();
      }
      DWORD typeWord = byReference ? kParamByReference : 0;
      if (IsWord(t, kArrayWord)) {
        if (!compiler.ReadToken(errHigh, errBuf, t, false)) return drop();
        if (!IsWord(t, kOfWord)) {
          Refuse(errHigh, errBuf, qk_err_::_Expected_OF);
          return drop();
        }
        if (!compiler.ReadToken(errHigh, errBuf, t, false)) return drop();
        if (t.Kind != vtape::tkIdentifier) {
          Refuse(errHigh, errBuf, qk_err_::_Expected_identifier);
          return drop();
        }
        // An array drops the by-reference flag, so "var x : array of integer" and the same without
        // var give one type word.
        typeWord = (typeWord | kParamArray) & ~kParamByReference;
      }
      DWORD type = 0;
      if (!TypeOfName(errHigh, errBuf, t, type)) return drop();
      typeWord |= type;
      // The group's names are the tail of the list at this moment, so walking from first to the
      // end reaches them and no earlier group.
      for (vlist::CListElem* e = first; e; e = e->next) static_cast<CParameterListElem*>(e)->TypeWord = typeWord;
      if (!compiler.ReadToken(errHigh, errBuf, t, false)) return drop();
      if (t.Kind == vtape::tkRParen) break;
      // A semicolon promises another group: in "(a : integer;)" the next pass meets the
      // parenthesis and refuses it.
      if (t.Kind != vtape::tkSemicolon) return Refuse(errHigh, errBuf, qk_proc_::_Expected_semicolon_or_rparen);
    }
  }
  // The result type.
  resultType = kResultNone;
  // Only looked at, since without a colon this token must be the semicolon read at the end.
  if (!compiler.ReadToken(errHigh, errBuf, t, true)) return drop();
  if (t.Kind == vtape::tkColon) {
    compiler.ReadToken(errHigh, errBuf, t, false);
    if (!compiler.ReadToken(errHigh, errBuf, t, false)) return drop();
    if (t.Kind != vtape::tkIdentifier) {
      Refuse(errHigh, errBuf, qk_err_::_Expected_identifier);
      return drop();
    }
    DWORD type = 0;
    if (!TypeOfName(errHigh, errBuf, t, type)) return drop();
    // A buffer can be a parameter but not a result; it is refused with the text for an unknown
    // type.
    if (type == kBufferType) {
      Refuse(errHigh, errBuf, qk_expr_::_Unknown_type);
      return drop();
    }
    resultType = type;
  }
  return semicolon();
}

// --- Texts ---------------------------------------------------------------------------------------

namespace {

// Indexed by type code: 2 gives l, 7 gives i, 10 gives R. The string has 15 letters, so
// kLastLetterType is 14 and must follow its length.
constexpr char kDecorationLetters[] = "??lbcCjiIrR!u*s";
// Codes 3 to 10, the numeric types, share the letter n, so integer and real parameters both give
// "#n".
constexpr char kWildLetters[] = "??lnnnnnnnn!u*s";
constexpr DWORD kLastLetterType = 14;

void Append(DWORD high, char* buffer, const char* text) {
  rtbase::StrAppend(high, buffer, DWORD(std::strlen(text)), text);
}

void AppendLetter(DWORD high, char* buffer, const char* letters, DWORD type) {
  // Keeps the index inside the letter strings; a code above 14, such as 23 for data, adds no
  // letter.
  if (type > kLastLetterType) return;
  const char letter[2] = {letters[type], '\0'};
  Append(high, buffer, letter);
}

// Writes #, then a letter per parameter with [ for an array or & for by reference, then a second #
// and the result letter if there is a result. Two by-reference integers, an array of real and a
// boolean result give "#&i&i[R#l".
void Signature(const vlist::CList& parameters, DWORD resultType, DWORD high, char* buffer, const char* letters) {
  rtbase::StrAssign(high, buffer, 1, "#");
  for (vlist::CListElem* e = parameters.first; e; e = e->next) {
    const DWORD w = static_cast<CParameterListElem*>(e)->TypeWord;
    if (w & kParamArray)
      Append(high, buffer, "[");
    else if (w & kParamByReference)
      Append(high, buffer, "&");
    AppendLetter(high, buffer, letters, w & kParamTypeMask);
  }
  if (resultType != kResultNone) {
    Append(high, buffer, "#");
    AppendLetter(high, buffer, letters, resultType);
  }
}

// Type codes without a case, such as 11 and 13, give an empty text, so appending the result needs
// no null check.
const char* TypeName(DWORD type) {
  switch (type) {
    case 2: return qk_keyw::kwBOOLEAN;
    case 3: return "shortcard";
    case 4: return "cardinal";
    case 5: return "longcard";
    case 6: return "shortint";
    case 7: return "integer";
    case 8: return "longint";
    case 9: return "shortreal";
    case 10: return "real";
    case 12: return "buffer";
    case 14: return "string";
    case 23: return "data";
    default: return "";
  }
}

}  // namespace

void ParametersToDecoration(const vlist::CList& parameters, DWORD resultType, DWORD high, char* buffer) {
  Signature(parameters, resultType, high, buffer, kDecorationLetters);
}

void ParametersToWildDecoration(const vlist::CList& parameters, DWORD resultType, DWORD high, char* buffer) {
  Signature(parameters, resultType, high, buffer, kWildLetters);
}

// Rebuilds a declaration from the list, for example "( var a, b : integer; c : array of real ):
// cardinal;". An empty list without a result gives "();".
void ParametersToString(const vlist::CList& parameters, DWORD resultType, DWORD high, char* buffer) {
  rtbase::StrAssign(high, buffer, 1, "(");
  if (parameters.first == nullptr) {
    Append(high, buffer, ")");
  } else {
    Append(high, buffer, " ");
    bool startsGroup = true;
    for (vlist::CListElem* e = parameters.first; e; e = e->next) {
      auto* p = static_cast<CParameterListElem*>(e);
      // Written once per group, since ReadParameters gives all names of a group the same flags.
      if (startsGroup && (p->TypeWord & kParamByReference)) Append(high, buffer, "var ");
      rtbase::StrAppend(high, buffer, kParamNameHigh, p->Name.Text);
      // The test of next makes the last element get its type even if its comma mark is set.
      if (p->FollowedByComma && e->next) {
        Append(high, buffer, ", ");
        startsGroup = false;
        continue;
      }
      Append(high, buffer, " : ");
      if (p->TypeWord & kParamArray) Append(high, buffer, "array of ");
      Append(high, buffer, TypeName(p->TypeWord & kParamTypeMask));
      Append(high, buffer, e->next ? "; " : " )");
      startsGroup = true;
    }
  }
  if (resultType != kResultNone) {
    Append(high, buffer, ": ");
    Append(high, buffer, TypeName(resultType));
  }
  Append(high, buffer, ";");
}

}  // namespace qk_proc
