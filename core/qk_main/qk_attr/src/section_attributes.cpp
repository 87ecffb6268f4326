// Reading and writing the section attributes scope, required and
// importance (members of the identifier element, whose compiler supplies
// the tokens).
#include <cstring>

#include "qk_attr/attributes.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_expr/idtree.h"
#include "qk_keyw/keywords.h"
#include "rtbase/str.h"

namespace qk_expr {

namespace {

using qk_err::TRecordRef;

struct TWordBits {
  TRecordRef Word;
  DWORD Bits;
};

// Compares two bounded strings: the copied token goes in with the token text limit, the keyword
// with the bound held in its record.
bool Is(const char* ident, const TRecordRef& word) {
  return rtbase::StrEqual(qk_comp::kTokenTextHigh, ident, word.High, word.Text);
}

// N is deduced from the array, so the bound passed on is its last index. This needs a real array;
// a plain pointer would not match the parameter.
template <std::size_t N>
void Append(DWORD high, char* buf, const char (&record)[N]) {
  rtbase::StrAppend(high, buf, DWORD(N - 1), record);
}

// "  " × indent, the attribute's keyword and " = " (unless valueOnly).
template <std::size_t N>
void Opening(DWORD indent, bool valueOnly, DWORD high, char* buf, const char (&keyword)[N]) {
  // Leaves before the buffer is reset, so a bare value is added to what the caller already has
  // there: "x: " becomes "x: shared_locally". The indent is ignored in this form.
  if (valueOnly) return;
  // The full form starts the text afresh and drops the old content of the buffer; the appends
  // below need a terminated string to add to.
  buf[0] = 0;
  // Bounds are last indexes, not lengths: 1 stands for the two blanks and 2 for the three
  // characters of " = ". An indent of 2 gives four blanks.
  for (DWORD i = 0; i < indent; ++i) rtbase::StrAppend(high, buf, 1, "  ");
  Append(high, buf, keyword);
  rtbase::StrAppend(high, buf, 2, " = ");
}

}  // namespace

// Common start of the three readers. A framed attribute has the form "= word ;" and an unframed
// one is the word alone; the closing semicolon is left to the caller, which must first judge the
// word.
bool CIdTreeElem::ReadAttributeOpening(DWORD high, char* errBuf, bool framed, DWORD identHigh, char* ident) {
  // Without a compiler there are no tokens to read; this failure leaves errBuf as it was.
  if (PExpressionEngine == nullptr) return false;
  if (framed && !PExpressionEngine->ReadSomeToken(high, errBuf, vtape::tkEqual)) return false;
  if (!PExpressionEngine->ReadSomeToken(high, errBuf, vtape::tkIdentifier)) return false;
  // The word is copied out, so that the caller compares its own buffer and not the text of the
  // compiler's current token.
  rtbase::StrAssign(identHigh, ident, qk_comp::kTokenTextHigh, PExpressionEngine->TokenText());
  return true;
}

// False means that a token is missing or of the wrong kind. A word that is an identifier but no
// accepted scope still gives true: it is recorded through AddError and reading goes on, so callers
// must look at the recorded errors too.
bool CIdTreeElem::ReadScopeAttribute(DWORD high, char* errBuf, bool allScopes, bool sharingScopes, bool framed,
                                     DWORD& flags) {
  using namespace qk_attr;
  char ident[qk_comp::kTokenTextHigh + 1];
  if (!ReadAttributeOpening(high, errBuf, framed, sizeof ident - 1, ident)) return false;
  // Cleared only once a word has been read, so a failed opening leaves flags alone. An unknown
  // word then leaves no scope bits, the same as private.
  flags &= ~kScopeBits;
  // Neither switch set selects the imported module's case, where just the two imported scopes are
  // accepted.
  const bool neither = !allScopes && !sharingScopes;
  // Each row joins a keyword, whether this call accepts it, and the bits it sets. Private has no
  // bits, which is why a match is tracked in a separate variable and not read from flags.
  const struct {
    TRecordRef Word;
    bool Accepted;
    DWORD Bits;
  } words[] = {
      {QK_RECORD_REF(qk_keyw::kwPRIVATE), allScopes || sharingScopes, 0},
      {QK_RECORD_REF(qk_keyw::kwSHARED_LOCALLY), allScopes, sfScopeShared},
      {QK_RECORD_REF(qk_keyw::kwIMPORTED_LOCALLY), allScopes || neither, sfScopeImported},
      {QK_RECORD_REF(qk_keyw::kwSHARED_REMOTELY), allScopes, sfScopeShared | sfScopeRemote},
      {QK_RECORD_REF(qk_keyw::kwIMPORTED_REMOTELY), allScopes || neither, sfScopeImported | sfScopeRemote},
      {QK_RECORD_REF(qk_keyw::kwSYNCHRONIZED), allScopes,
       sfScopeImported | sfScopeShared | sfScopeRemote | sfImportance},
  };
  bool known = false;
  for (const auto& w : words)
    if (w.Accepted && Is(ident, w.Word)) {
      flags |= w.Bits;
      known = true;
      break;
    }
  // The message follows the same switches as the table, with allScopes taking precedence over
  // sharingScopes.
  if (!known) {
    if (allScopes)
      AddError(qk_err::High(qk_err_::_Expected_scope_keyword), qk_err_::_Expected_scope_keyword);
    else if (neither)
      AddError(qk_err::High(qk_err_::_Expected_imported_module_scope_keyword),
               qk_err_::_Expected_imported_module_scope_keyword);
    else
      AddError(qk_err::High(qk_err_::_Expected_module_scope_keyword), qk_err_::_Expected_module_scope_keyword);
  }
  // The semicolon is read even after an unknown word, so the next token belongs to whatever
  // follows the attribute. If it is missing the result is false, though flags has already been
  // changed.
  return !framed || PExpressionEngine->ReadSomeToken(high, errBuf, vtape::tkSemicolon);
}

bool CIdTreeElem::ReadRequiredAttribute(DWORD high, char* errBuf, bool framed, DWORD& flags) {
  using namespace qk_attr;
  char ident[qk_comp::kTokenTextHigh + 1];
  if (!ReadAttributeOpening(high, errBuf, framed, sizeof ident - 1, ident)) return false;
  // Both bits go first, so a new word replaces the old setting and does not add to it.
  flags &= ~kRequiredBits;
  // The two words share one bit, so "default" is written back as "on_startup".
  if (Is(ident, QK_RECORD_REF(qk_keyw::kwDEFAULT)) || Is(ident, QK_RECORD_REF(qk_keyw::kwON_STARTUP)))
    flags |= sfRequiredOnStartup;
  else if (Is(ident, QK_RECORD_REF(qk_keyw::kwCONTINUOUSLY)))
    flags |= sfRequiredContinuously;
  else if (!Is(ident, QK_RECORD_REF(qk_keyw::kwNOT_REQUIRED)))
    AddError(qk_err::High(qk_err_::_Expected_required_keyword), qk_err_::_Expected_required_keyword);
  return !framed || PExpressionEngine->ReadSomeToken(high, errBuf, vtape::tkSemicolon);
}

// Each accepted word sets the general sfImportance bit along with its own; an unknown word is
// recorded as an error and leaves the importance bits cleared.
bool CIdTreeElem::ReadImportanceAttribute(DWORD high, char* errBuf, bool framed, DWORD& flags) {
  using namespace qk_attr;
  char ident[qk_comp::kTokenTextHigh + 1];
  if (!ReadAttributeOpening(high, errBuf, framed, sizeof ident - 1, ident)) return false;
  flags &= ~kImportanceBits;
  if (Is(ident, QK_RECORD_REF(qk_keyw::kwPRIMARY)))
    flags |= sfImportance | sfImportancePrimary;
  else if (Is(ident, QK_RECORD_REF(qk_keyw::kwSIBLING)))
    flags |= sfImportance | sfImportanceSibling;
  else if (Is(ident, QK_RECORD_REF(qk_keyw::kwBACKUP)))
    flags |= sfImportance | sfImportanceBackup;
  else
    AddError(qk_err::High(qk_err_::_Expected_importance_keyword), qk_err_::_Expected_importance_keyword);
  return !framed || PExpressionEngine->ReadSomeToken(high, errBuf, vtape::tkSemicolon);
}

// The inverse of ReadScopeAttribute. With no scope bits no word is written, so private comes out
// as "scope = " with nothing after it.
void CIdTreeElem::ScopeAttributeToString(DWORD flags, DWORD indent, bool valueOnly, DWORD high, char* buf) {
  using namespace qk_attr;
  Opening(indent, valueOnly, high, buf, qk_keyw::kwSCOPE);
  // Shared must be tested before imported, because synchronized sets both; the other order would
  // write it as imported_remotely.
  if (flags & sfScopeShared) {
    // Synchronized and shared_remotely both have the shared and remote bits; sfImportance alone
    // tells them apart. So 0x2007000 gives the synchronized word and 0x6000 gives shared_remotely.
    if (!(flags & sfScopeRemote))
      Append(high, buf, qk_keyw::kwSHARED_LOCALLY);
    else if (flags & sfImportance)
      Append(high, buf, qk_keyw::kwSYNCHRONIZED);
    else
      Append(high, buf, qk_keyw::kwSHARED_REMOTELY);
  } else if (flags & sfScopeImported) {
    if (flags & sfScopeRemote)
      Append(high, buf, qk_keyw::kwIMPORTED_REMOTELY);
    else
      Append(high, buf, qk_keyw::kwIMPORTED_LOCALLY);
  }
}

// Here, unlike for scope and importance, a word is written even with no bits set: not_required. If
// both bits were set, on_startup would win.
void CIdTreeElem::RequiredAttributeToString(DWORD flags, DWORD indent, bool valueOnly, DWORD high, char* buf) {
  using namespace qk_attr;
  Opening(indent, valueOnly, high, buf, qk_keyw::kwREQUIRED);
  if (flags & sfRequiredOnStartup)
    Append(high, buf, qk_keyw::kwON_STARTUP);
  else if (flags & sfRequiredContinuously)
    Append(high, buf, qk_keyw::kwCONTINUOUSLY);
  else
    Append(high, buf, qk_keyw::kwNOT_REQUIRED);
}

void CIdTreeElem::ImportanceAttributeToString(DWORD flags, DWORD indent, bool valueOnly, DWORD high, char* buf) {
  using namespace qk_attr;
  Opening(indent, valueOnly, high, buf, qk_keyw::kwIMPORTANCE);
  // Only the specific bits choose a word. The general sfImportance bit by itself, as a
  // synchronized scope sets it, writes none.
  if (flags & sfImportancePrimary)
    Append(high, buf, qk_keyw::kwPRIMARY);
  else if (flags & sfImportanceSibling)
    Append(high, buf, qk_keyw::kwSIBLING);
  else if (flags & sfImportanceBackup)
    Append(high, buf, qk_keyw::kwBACKUP);
}

}  // namespace qk_expr
