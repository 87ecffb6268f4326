// The compiler's token reader with the protected closing word of an
// instrument section, the recovery operations that skip to a safe token
// after an error, the expected-token checks, and the source output into the
// active buffer.
#include <string>
#include <string_view>

#include "qk_comp/compiler.h"
#include "bounded.h"
#include "qk_comp/messages.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_expr/reference.h"
#include "qk_sys/scheduler.h"
#include "qk_vinst/instrument.h"
#include "rtbase/str.h"

namespace qk_comp {

namespace {

using bounded::Put;
using bounded::View;

// Flags of CheckAndReadOutDataSectionIdentifier and RecoverDataSectionId.
constexpr DWORD kDsInProcedure = 1u << 1;
// Without this flag the expected word is recognised but stays unread for the caller.
constexpr DWORD kDsConsumeExpected = 1u << 29;
// Lets the opening word of another data section end the current one, besides the end words.
constexpr DWORD kDsSectionWordsEnd = 1u << 30;
constexpr DWORD kDsReport = 1u << 31;

// The longest reader message RecoverDataSectionId hands back.
constexpr DWORD kReaderMessageHigh = 255;

// The words of the data sections.
constexpr std::string_view kDataSectionWords[] = {"const",    "var",   "static", "channel", "expression",
                                                  "schedule", "archive", "alarm", "alarm_and_archive"};
constexpr std::string_view kEndData = "end_data";
constexpr std::string_view kClosing = "end_";
// Words that end the declarations of a procedure.
constexpr std::string_view kProcedureWords[] = {"begin", "var", "static", "const", "label", "end_procedure"};

bool IsDataSectionWord(std::string_view w) {
  for (std::string_view d : kDataSectionWords)
    if (w == d) return true;
  return false;
}

// The expectation message of a token kind; empty for kinds without one.
qk_err::TRecordRef Expected(DWORD kind) {
  using namespace qk_err_;
  switch (kind) {
    case vtape::tkIdentifier: return QK_RECORD_REF(_Expected_identifier);
    case vtape::tkString: return QK_RECORD_REF(_Expected_string);
    case vtape::tkNumber: return QK_RECORD_REF(_Expected_number);
    case vtape::tkPoint: return QK_RECORD_REF(_Expected_point);
    case vtape::tkComma: return QK_RECORD_REF(_Expected_comma);
    case vtape::tkSemicolon: return QK_RECORD_REF(_Expected_semicolon);
    case vtape::tkColon: return QK_RECORD_REF(_Expected_colon);
    case vtape::tkLParen: return QK_RECORD_REF(_Expected_LParenthesis);
    case vtape::tkRParen: return QK_RECORD_REF(_Expected_RParenthesis);
    case vtape::tkLBracket: return QK_RECORD_REF(_Expected_LSquareBracket);
    case vtape::tkRBracket: return QK_RECORD_REF(_Expected_RSquareBracket);
    case vtape::tkLBrace: return QK_RECORD_REF(_Expected_LCurlyBracket);
    case vtape::tkRBrace: return QK_RECORD_REF(_Expected_RCurlyBracket);
    case vtape::tkEqual: return QK_RECORD_REF(_Expected_equ);
    case vtape::tkRange: return QK_RECORD_REF(_Expected_DoublePoint);
    // An empty reference makes CheckSomeToken fail with an empty error text for such a kind.
    default: return {"", 0};
  }
}

}  // namespace

// Reads without looking at the protected closing word. The Recover functions use it directly, so
// they can skip beyond that word, while ReadToken adds the check on top.
bool CCompiler::ReadUnprotectedToken(DWORD high, char* errorText, vtape::TToken& token, bool peek) {
  if (!PSourceText) {
    Put(high, errorText, qk_comp_::_Cannot_read_text);
    return false;
  }
  return PSourceText->ReadToken(high, errorText, token, peek);
}

// Peeks before consuming, so the protected closing word is noticed while it is still unread in the
// source. From then on ProtectedEndReached makes each further call fail with the same message,
// whether it peeks or reads. A ProtectedEndLength of 0 switches the comparison off.
bool CCompiler::ReadToken(DWORD high, char* errorText, vtape::TToken& token, bool peek) {
  if (ProtectedEndReached) {
    Put(high, errorText, qk_comp_::_Read_past_instrument_end);
    return false;
  }
  if (!ReadUnprotectedToken(high, errorText, token, true)) return false;
  if (ProtectedEndLength != 0 && token.Kind == vtape::tkIdentifier && token.Length == ProtectedEndLength &&
      std::string_view(token.Text, token.Length) == std::string_view(ProtectedEnd, ProtectedEndLength)) {
    ProtectedEndReached = true;
    Put(high, errorText, qk_comp_::_Read_past_instrument_end);
    return false;
  }
  if (peek) return true;
  // Reads the token that was just peeked and found not to be the closing word.
  return ReadUnprotectedToken(high, errorText, token, false);
}

// Records the error before skipping, because a failing read may put its own message into
// errorText. On success the stopping token has been consumed and stands in Token. On false the
// reader failed before a wanted kind was found.
bool CCompiler::Recover(qk::ULONGLONG kinds, DWORD titleHigh, const char* title, DWORD high, char* errorText) {
  AddCompileError(-1, titleHigh, title, high, errorText);
  for (;;) {
    if (!ReadUnprotectedToken(high, errorText, Token, false)) return false;
    // The set is 64 bits wide, so a kind of 64 or more cannot be a member and is skipped.
    if (Token.Kind < 64 && (kinds & TokenSet(Token.Kind))) return true;
  }
}

// Stops either at one of two names or at a token of the given kinds, and the two differ in what is
// consumed: a name stays unread, a token of the set is read out. With the set holding the
// semicolon and name1 "stop", the text "a b ; c" resumes at c, while "a stop ;" resumes at stop.
bool CCompiler::RecoverId2(qk::ULONGLONG kinds, DWORD name1High, const char* name1, DWORD name2High,
                           const char* name2, DWORD titleHigh, const char* title, DWORD high, char* errorText) {
  AddCompileError(-1, titleHigh, title, high, errorText);
  const std::string_view n1 = View(name1High, name1), n2 = View(name2High, name2);
  for (;;) {
    if (!ReadUnprotectedToken(high, errorText, Token, true)) return false;
    if (Token.Kind == vtape::tkIdentifier) {
      const std::string_view id(Token.Text, Token.Length);
      // An empty name is a slot that is not in use and must not match.
      if ((!n1.empty() && id == n1) || (!n2.empty() && id == n2)) return true;
    }
    if (!ReadUnprotectedToken(high, errorText, Token, false)) return false;
    if (Token.Kind < 64 && (kinds & TokenSet(Token.Kind))) return true;
  }
}

bool CCompiler::RecoverId(qk::ULONGLONG kinds, DWORD nameHigh, const char* name, DWORD titleHigh, const char* title,
                          DWORD high, char* errorText) {
  return RecoverId2(kinds, nameHigh, name, 0, "", titleHigh, title, high, errorText);
}

// Null means that errors go to the compiler itself: either no instrument is being compiled, or the
// current one is the scheduler. The cast brings PScheduler to the same base type before the
// pointers are compared.
qk_vinst::CInstrument* CCompiler::SingleCompiledInstrument() const {
  if (!PCompiledInstrument || PCompiledInstrument == static_cast<qk_vinst::CInstrument*>(PScheduler)) return nullptr;
  return PCompiledInstrument;
}

// Decides whether the peeked word id ends the data section being skipped, and returns true if it
// does. The word is read out only when it is the expected one and kDsConsumeExpected is set; other
// ending words stay for the caller. In a procedure the list of declaration words applies and
// nothing is reported.
bool CCompiler::CheckAndReadOutDataSectionIdentifier(DWORD high, char* errorText, DWORD idHigh, const char* id,
                                                     DWORD titleHigh, const char* title, DWORD expectedHigh,
                                                     const char* expected, DWORD flags) {
  const std::string_view word = View(idHigh, id);
  const std::string_view want = View(expectedHigh, expected);
  if (flags & kDsInProcedure) {
    // A local section of a procedure ends at the next declaration word or
    // at the body, or with its own end word (end_var ...), which the
    // procedure compiler reads when it is left here.
    if (!want.empty() && word == want) {
      if (flags & kDsConsumeExpected) ReadToken(high, errorText, Token, false);
      return true;
    }
    for (std::string_view w : kProcedureWords)
      if (word == w) return true;
    return false;
  }
  if (word == want) {
    if (flags & kDsConsumeExpected) ReadToken(high, errorText, Token, false);
    return true;
  }
  bool ends = word == kEndData || ((flags & kDsSectionWordsEnd) && IsDataSectionWord(word));
  // The word "end_var" splits into "end_" and the section word "var", so it ends the section and
  // also sets kModeEndOfData. A word such as "end_foo" does not end it. The prefix comparison must
  // come first, because substr throws when the start lies beyond the end of a shorter word.
  if (!ends && word.substr(0, kClosing.size()) == kClosing && IsDataSectionWord(word.substr(kClosing.size()))) {
    ends = true;
    Flags |= kModeEndOfData;
  }
  if (!ends) return false;
  // Reached for an ending word other than the expected one. The text becomes the expectation
  // followed by the wanted word, and replaces what errorText held.
  if (flags & kDsReport) {
    if (!want.empty()) {
      Put(high, errorText, qk_err_::_Expected_);
      rtbase::StrAppend(high, errorText, DWORD(want.size()), want.data());
    }
    if (qk_vinst::CInstrument* instrument = SingleCompiledInstrument())
      instrument->AddCompileError(-1, high, errorText);
    else
      AddCompileError(-1, titleHigh, title, high, errorText);
  }
  return true;
}

// Records the error in errorText, then skips to the end of the statement or of the section. A
// semicolon outside braces is consumed, whereas an ending word is left or read as
// CheckAndReadOutDataSectionIdentifier decides. Unlike Recover it goes through ReadToken, so it
// cannot run past the protected closing word.
bool CCompiler::RecoverDataSectionId(DWORD high, char* errorText, DWORD titleHigh, const char* title,
                                     DWORD expectedHigh, const char* expected, DWORD flags) {
  // Taken before skipping starts, so that the error points to where reading stood when it was
  // found.
  const INT at = PRootSource ? INT(PRootSource->GetReadOutPos()) : -1;
  if (qk_vinst::CInstrument* instrument = SingleCompiledInstrument())
    instrument->AddCompileError(at, high, errorText);
  else
    AddCompileError(at, titleHigh, title, high, errorText);
  // The reads in the loop report into their own buffer, so errorText is replaced by a reader
  // message only when reading fails.
  char message[kReaderMessageHigh + 1] = {};
  int depth = 0;
  for (;;) {
    if (!ReadToken(kReaderMessageHigh, message, Token, true)) {
      rtbase::StrAssign(high, errorText, kReaderMessageHigh, message);
      return false;
    }
    if (Token.Kind == vtape::tkIdentifier) {
      // A copy, because the check may read the word out into Token while it still works with the
      // text.
      const std::string id(Token.Text, Token.Length);
      if (CheckAndReadOutDataSectionIdentifier(high, errorText, DWORD(id.size()), id.c_str(), titleHigh, title,
                                               expectedHigh, expected, flags))
        return true;
    }
    if (!ReadToken(kReaderMessageHigh, message, Token, false)) {
      rtbase::StrAssign(high, errorText, kReaderMessageHigh, message);
      return false;
    }
    // In "{ a; b; } c;" the depth is 1 at the first two semicolons and 0 at the last, where the
    // skipping stops. A closing brace without an opening one takes the depth below zero, and the
    // next semicolon still stops it. Ending words are checked before this and count at any depth.
    if (Token.Kind == vtape::tkLBrace) ++depth;
    else if (Token.Kind == vtape::tkRBrace) --depth;
    else if (Token.Kind == vtape::tkSemicolon && depth < 1) return true;
  }
}

// A token of the wrong kind only fills errorText, while an identifier that names no type is also
// recorded as a compile error.
bool CCompiler::TokenToType(DWORD high, char* errorText, const vtape::TToken& token, DWORD& type) {
  if (token.Kind != vtape::tkIdentifier) {
    Put(high, errorText, qk_err_::_Expected_identifier);
    return false;
  }
  if (qk_expr::StringToType(high, errorText, token.Length, token.Text, type)) return true;
  AddCompileError2(-1, 0, 0, "", high, errorText);
  return false;
}

// Only peeks: the token stays unread and is left in Token on success and on a mismatch, so a
// caller can go on to examine it.
bool CCompiler::CheckSomeToken(DWORD high, char* errorText, DWORD kind) {
  if (!ReadToken(high, errorText, Token, true)) return false;
  if (Token.Kind == kind) return true;
  const qk_err::TRecordRef m = Expected(kind);
  rtbase::StrAssign(high, errorText, m.High, m.Text);
  return false;
}

bool CCompiler::ReadSomeToken(DWORD high, char* errorText, DWORD kind) {
  if (!CheckSomeToken(high, errorText, kind)) return false;
  if (!ReadToken(high, errorText, Token, false)) return false;
  // Keeps the text of the accepted token in the compiler, cut to kTokenTextHigh, apart from Token,
  // which the next read overwrites.
  rtbase::StrAssign(kTokenTextHigh, tokenText_, Token.Length, Token.Text);
  return true;
}

// --- Source output -------------------------------------------------------------------------

void CCompiler::SetAddLine(DWORD line) {
  // Without an active buffer this and the output methods below do nothing.
  if (PSourceText) PSourceText->SetStoreLine(line);
}

void CCompiler::AddString(DWORD high, const char* text) {
  // The length is measured within high, so the text may fill its array without a closing zero.
  if (PSourceText) PSourceText->StoreTextBlock(text, rtbase::StrLength(high, text));
}

void CCompiler::AddText(const char* text, DWORD length) {
  if (PSourceText) PSourceText->StoreTextBlock(text, length);
}

void CCompiler::AddLine(DWORD high, const char* text) {
  AddString(high, text);
  AddEOL();
}

// The indentation must be stored before the text, since each store continues where the previous
// one ended.
void CCompiler::AddIndentedLine(DWORD high, const char* text) {
  if (PSourceText) PSourceText->StoreIndentation();
  AddLine(high, text);
}

void CCompiler::AddEOL() {
  if (PSourceText) PSourceText->StoreEOL();
}

}  // namespace qk_comp
