// Stored database passwords and the text of a value written into an
// archive record.
//
// A stored password is two capital hexadecimal digits a byte of the
// password enciphered under the stored-password key. There is one
// implementation and one key in the system: these forward to odbclink's
// (the setting QK_ODBC_PASSWORD_KEY), so every file that keeps a password
// reads in every library. The password never reaches a log or error text.
//
// Texts are bounded CP1250 strings (highest index and characters), cut at
// their capacity. No state; callable from any thread.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_net/value.h"

namespace qk_odbc {

using qk::DWORD;

// True with the stored form in out; false (out empty) when the cipher
// refuses. An empty password is an empty text.
bool EncryptPassword(DWORD passwordHigh, const char* password, DWORD outHigh, char* out);
// True with the password in out (out filled with zeros first); false (out
// empty) when the cipher refuses, a single digit among them.
bool DecryptPassword(DWORD storedHigh, const char* stored, DWORD outHigh, char* out);

// The fixed-point text of a real of 1e18 or more (rtbase::FixLngRealToStr):
// no number, so a numeric field or column never takes it.
inline constexpr char kNoNumberText[] = "?";

// The value's text in an archive record: booleans as the true or false
// text ("TRUE"/"FALSE" when empty), integers in decimal, reals with
// decimals places (-1: the general form, at most 15 significant digits),
// strings as they are, any other type empty.
void GetValueString(const qk_def::TValue& value, std::int32_t decimals, DWORD trueHigh, const char* trueText,
                    DWORD falseHigh, const char* falseText, DWORD outHigh, char* out);

}  // namespace qk_odbc
