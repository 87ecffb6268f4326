// The small reading kit the classes of the frame libraries share: the next word of
// a section (an identifier, or the end of the section's text), messages
// copied into the caller's buffer, and the highest index of a text for the
// description kit.
//
// Threads: the GUI thread (compile time). Errors: false with the core's
// message in the caller's buffer.
#pragma once

#include "qk/types.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/methods.h"

namespace vi_frame {

using qk::DWORD;

// The text of the inspector's equal-sign rules.
inline constexpr char kEqualSign[] = " = ";

// Words of a section are at most this long (highest index).
inline constexpr DWORD kWordHigh = 63;

// Copies a message record into the caller's buffer; false.
bool Refuse(DWORD high, char* err, DWORD textHigh, const char* text);
// "Očekáván identifikátor", "Neznámý identifikátor", "Neznámé klíčové slovo".
bool RefuseIdentifierExpected(DWORD high, char* err);
bool RefuseUnknownIdentifier(DWORD high, char* err);
bool RefuseUnknownKeyword(DWORD high, char* err);
// "Výraz redefinován".
bool RefuseRedefined(DWORD high, char* err);

// What the next entry of a section starts with.
enum class TNextWord { Word, End, Failed };
// Reads the next word of the section into word: End when the section's
// text has ended (the read then succeeds), Failed when the token cannot
// be read or is not an identifier ("Očekáván identifikátor").
TNextWord ReadNextWord(qk_vinst::CInstrument& instrument, DWORD high, char* err, char (&word)[kWordHigh + 1]);
// The next word inside a block, where the end of the text is a failure.
bool ReadBlockWord(qk_vinst::CInstrument& instrument, DWORD high, char* err, char (&word)[kWordHigh + 1]);

// "= file ;" of an icon entry the class reads and ignores: the line
// "<class> <name> : <text> (icon = <file>)" goes to the instrument's
// messages.
bool ReadIgnoredIcon(qk_vinst::CInstrument& instrument, DWORD high, char* err, const char* className,
                     const char* text);

// The highest index of a text for the description kit (0 for an empty one).
DWORD TextHigh(const char* text);

// Whether a call's signature fits a class's own (qk_expr::Match); the own
// one is then copied into declared (when given).
bool MatchSignature(const char* own, DWORD nameHigh, const char* signature, DWORD sigHigh, char* declared);
// The id (the index) of the first entry of a procedure table whose
// Signature the call fits, or qk_vinst::kNoMethod.
template <class T>
DWORD FindProcedure(const T* table, DWORD count, DWORD nameHigh, const char* signature, DWORD sigHigh,
                    char* declared) {
  for (DWORD i = 0; i < count; ++i)
    if (MatchSignature(table[i].Signature, nameHigh, signature, sigHigh, declared)) return i;
  return qk_vinst::kNoMethod;
}

}  // namespace vi_frame
