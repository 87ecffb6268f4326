// The reading kit of the frame libraries' classes (vi_frame/reading.h).
#include "vi_frame/reading.h"

#include <cstring>
#include <string>

#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_expr/signature.h"
#include "rtbase/str.h"

namespace vi_frame {

// The constant false lets a reader report and fail in one statement, as the helpers below do.
bool Refuse(DWORD high, char* err, DWORD textHigh, const char* text) {
  rtbase::StrAssign(high, err, textHigh, text);
  return false;
}

bool RefuseIdentifierExpected(DWORD high, char* err) {
  return Refuse(high, err, qk_err::High(qk_err_::_Expected_identifier), qk_err_::_Expected_identifier);
}

bool RefuseUnknownIdentifier(DWORD high, char* err) {
  return Refuse(high, err, qk_err::High(qk_err_::_Unknown_identifier), qk_err_::_Unknown_identifier);
}

bool RefuseUnknownKeyword(DWORD high, char* err) {
  return Refuse(high, err, qk_err::High(qk_err_::_Unknown_keyword), qk_err_::_Unknown_keyword);
}

bool RefuseRedefined(DWORD high, char* err) {
  return Refuse(high, err, qk_err::High(qk_err_::_Expression_redefined), qk_err_::_Expression_redefined);
}

// Looks at the kind of the token first, so that anything but an identifier gets its own message,
// and only then takes the word through ReadIdentifier.
TNextWord ReadNextWord(qk_vinst::CInstrument& instrument, DWORD high, char* err, char (&word)[kWordHigh + 1]) {
  vtape::TToken t;
  if (!instrument.ReadToken(high, err, t, true)) {
    // The reader stops at the section's closing word: that is the end.
    const qk_comp::CCompiler* compiler = instrument.PCompiler;
    // A failed read alone does not tell the end of the section from an error; the compiler's flag
    // decides. Without a compiler it counts as Failed.
    return compiler != nullptr && compiler->ProtectedEndReached ? TNextWord::End : TNextWord::Failed;
  }
  if (t.Kind != vtape::tkIdentifier) {
    RefuseIdentifierExpected(high, err);
    return TNextWord::Failed;
  }
  word[0] = '\0';
  return instrument.ReadIdentifier(high, err, kWordHigh, word) ? TNextWord::Word : TNextWord::Failed;
}

// Folds End and Failed into false; a caller that may meet the end of the section needs
// ReadNextWord.
bool ReadBlockWord(qk_vinst::CInstrument& instrument, DWORD high, char* err, char (&word)[kWordHigh + 1]) {
  return ReadNextWord(instrument, high, err, word) == TNextWord::Word;
}

bool MatchSignature(const char* own, DWORD nameHigh, const char* signature, DWORD sigHigh, char* declared) {
  // This is the full length, so the terminating zero is counted in: "abc" gives 3, where TextHigh
  // would give 2.
  const DWORD ownHigh = DWORD(std::strlen(own));
  if (!qk_expr::Match(ownHigh, own, nameHigh, signature)) return false;
  // Written only on a match, so the entries FindProcedure passes over leave the caller's buffer
  // alone.
  if (declared != nullptr) rtbase::StrAssign(sigHigh, declared, ownHigh, own);
  return true;
}

bool ReadIgnoredIcon(qk_vinst::CInstrument& instrument, DWORD high, char* err, const char* className,
                     const char* text) {
  constexpr DWORD kFileHigh = 259;
  char file[kFileHigh + 1] = "";
  DWORD ref = qk_vinst::kLiteralConst;
  // On failure nothing is logged, and err is left as the read set it.
  if (!instrument.ReadEquFile(high, err, kFileHigh, file, ref)) return false;
  const std::string line =
      std::string(className) + " " + instrument.Name.Text + " : " + text + " (icon = " + file + ")";
  // The text belongs to the local string, which lives until the function returns.
  instrument.AddLogMessage(qk_vinst::lkMessage, false, TextHigh(line.c_str()), line.c_str());
  return true;
}

DWORD TextHigh(const char* text) {
  const std::size_t n = std::strlen(text);
  // The highest index is one less than the length: "abc" gives 2. Zero is kept apart because n - 1
  // would wrap round to a huge value. Both "" and "a" therefore give 0, so the result cannot tell
  // an empty text from one character.
  return n != 0 ? DWORD(n - 1) : 0;
}

}  // namespace vi_frame
