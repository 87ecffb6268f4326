// The value record's accessors and the conversions between values and
// texts.
#include "qk_pdt/value.h"

#include "rtbase/convert.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"

namespace qk_pdt {

// The number shares the byte buffer with the text, so it is copied out bytewise instead of being
// read through a cast pointer.
DWORD TParValue::Number() const {
  DWORD n;
  rtbase::MoveBytes(data, &n, sizeof n);
  return n;
}

void TParValue::SetNumber(DWORD n) { rtbase::MoveBytes(&n, data, sizeof n); }

TParValue NumberValue(DWORD n) {
  TParValue v;
  v.type = ptNumber;
  v.SetNumber(n);
  return v;
}

TParValue TextValue(DWORD high, const char* text) {
  TParValue v;
  v.type = ptText;
  rtbase::StrAssign(kTextHigh, v.Text(), high, text);
  return v;
}

TParValue BooleanValue(bool b) {
  TParValue v;
  v.type = ptBoolean;
  v.data[0] = b ? 1 : 0;
  return v;
}

TParValue TypedValue(DWORD type) {
  TParValue v;
  v.type = type;
  return v;
}

// Only texts and numbers have a text form. For other types the result is false and the text is
// left empty.
bool ValueToText(const TParValue& v, DWORD high, char* text) {
  text[0] = 0;
  if (v.type == ptText) {
    rtbase::StrAssign(high, text, kTextHigh, v.Text());
    return true;
  }
  if (v.type == ptNumber) {
    bool ok;
    rtbase::CardToStr(v.Number(), high, text, 10, ok);
    return true;
  }
  return false;
}

// Gives the index of the last character: "abc" gives 2. An empty text and a one-character text
// both give 0.
DWORD TextHigh(const char* text) {
  const DWORD n = rtbase::StrLength(kTextHigh, text);
  return n == 0 ? 0 : n - 1;
}

// "12" is converted, while "-5" and "12a" stop at the digit check with ok false and a result of 0.
DWORD TextToCard(DWORD high, const char* text, bool& ok) {
  ok = false;
  // Digits only: the conversion's sign is no part of an unsigned decimal.
  DWORD len = rtbase::StrLength(high, text);
  for (DWORD i = 0; i < len; ++i)
    if (text[i] < '0' || text[i] > '9') return 0;
  return rtbase::StrToCard(high, text, 10, ok);
}

}  // namespace qk_pdt
