// Stored passwords (forwarded to odbclink) and archive value texts.
#include "qk_odbc/common.h"

#include "odbclink/filedsn.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"

namespace qk_odbc {

namespace {

// Turns a typed archive value into text by its type code, and wraps the odbclink password calls so
// that a failed call leaves an empty string. Booleans take the caller's words, integers go out in
// base 10, reals in fixed or general form. No state is kept between calls. A High argument is the
// last index of a buffer, so the buffer holds High + 1 characters.
constexpr std::int32_t kGeneralDigits = 15;

void Assign(DWORD high, char* out, DWORD srcHigh, const char* src) { rtbase::StrAssign(high, out, srcHigh, src); }

}  // namespace

bool EncryptPassword(DWORD passwordHigh, const char* password, DWORD outHigh, char* out) {
  // The output is cleared on failure, so a caller that ignores the result reads an empty text and
  // not a partial one.
  if (!odbclink::EncryptPassword(passwordHigh, password, outHigh, out)) {
    out[0] = 0;
    return false;
  }
  return true;
}

bool DecryptPassword(DWORD storedHigh, const char* stored, DWORD outHigh, char* out) {
  if (!odbclink::DecryptPassword(storedHigh, stored, outHigh, out)) {
    out[0] = 0;
    return false;
  }
  return true;
}

void GetValueString(const qk_def::TValue& value, std::int32_t decimals, DWORD trueHigh, const char* trueText,
                    DWORD falseHigh, const char* falseText, DWORD outHigh, char* out) {
  // A type code without a case below leaves this empty string as the result.
  out[0] = 0;
  bool ok = true;
  switch (value.Type) {
    case qk_def::vtBoolean:
      if (value.Boolean != 0) {
        // A null or empty caller text falls back to the fixed word, whose high 4 is the index of
        // its closing zero.
        if (trueText != nullptr && rtbase::StrLength(trueHigh, trueText) != 0) Assign(outHigh, out, trueHigh, trueText);
        else Assign(outHigh, out, 4, "TRUE");
      } else {
        if (falseText != nullptr && rtbase::StrLength(falseHigh, falseText) != 0)
          Assign(outHigh, out, falseHigh, falseText);
        else Assign(outHigh, out, 5, "FALSE");
      }
      return;
    case qk_def::vtCard8: rtbase::CardToStr(value.Card8, outHigh, out, 10, ok); return;
    case qk_def::vtCard16: rtbase::CardToStr(value.Card16, outHigh, out, 10, ok); return;
    case qk_def::vtCard32: rtbase::CardToStr(value.Card32, outHigh, out, 10, ok); return;
    case qk_def::vtInt8: rtbase::IntToStr(value.Int8, outHigh, out, 10, ok); return;
    case qk_def::vtInt16: rtbase::IntToStr(value.Int16, outHigh, out, 10, ok); return;
    case qk_def::vtInt32: rtbase::IntToStr(value.Int32, outHigh, out, 10, ok); return;
    case qk_def::vtReal:
    case qk_def::vtLongReal: {
      const double x = value.Type == qk_def::vtReal ? double(value.Real) : value.LongReal;
      // Decimals of -1 asks for the general form; another value is passed on as the number of
      // fixed places.
      if (decimals == -1) rtbase::LngRealToStr(kGeneralDigits, false, x, outHigh, out, ok);
      else rtbase::FixLngRealToStr(decimals, x, outHigh, out, ok);
      return;
    }
    case qk_def::vtString: qk_def::GetValueString(value, outHigh, out); return;
    default: return;
  }
}

}  // namespace qk_odbc
