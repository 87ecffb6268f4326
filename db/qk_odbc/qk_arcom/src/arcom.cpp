// Value texts of the instruments, the value-type test, dBase date texts and
// the tool-bar controls with replaceable contexts.
#include "qk_arcom/arcom.h"

#include <cstring>

#include "qk_ardt/ardt.h"
#include "qk_expr/convert.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vini.h"

namespace qk_arcom {

namespace {

constexpr char kDbfDatePicture[] = "yyyymmdd";
constexpr char kShownDatePicture[] = "dd.mm.yyyy";

void Assign(DWORD high, char* out, const char* text) {
  rtbase::StrAssign(high, out, rtbase::StrLength(0xFFFF, text), text);
}

void Fixed(double x, std::int32_t decimals, DWORD outHigh, char* out) {
  bool ok = true;
  rtbase::FixLngRealToStr(decimals, x, outHigh, out, ok);
  if (!ok) out[0] = 0;
}

// Moves a date text from one picture to the other, in place.
void Repicture(DWORD high, char* text, const char* from, const char* to) {
  rtbase::StrTrim(high, text);
  if (text[0] == 0) return;
  qk_ardt::TDate day = qk_ardt::DateStringToDate(DWORD(std::strlen(from)), from, high, text);
  Assign(high, text, to);
  qk_ardt::DateToDateString(high, text, day);
}

// The own context for 24 or 25 when set, else null.
vgr::TGContext* Own(std::uint32_t kind, vgr::TGContext* c24, vgr::TGContext* c25) {
  if (kind == kContextFace) return c24;
  if (kind == kContextFrame) return c25;
  return nullptr;
}

}  // namespace

void GetValueString(const qk_def::TValue& value, std::int32_t decimals, DWORD trueHigh, const char* trueText,
                    DWORD falseHigh, const char* falseText, DWORD outHigh, char* out) {
  out[0] = 0;
  switch (value.Type) {
    case qk_def::vtBoolean: {
      const bool on = value.Boolean != 0;
      const DWORD h = on ? trueHigh : falseHigh;
      const char* t = on ? trueText : falseText;
      if (t != nullptr && rtbase::StrLength(h, t) != 0) rtbase::StrAssign(outHigh, out, h, t);
      else qk_expr::ValueToString(value, outHigh, out);
      return;
    }
    case qk_def::vtReal:
    case qk_def::vtLongReal:
      if (decimals == -1) qk_expr::ValueToString(value, outHigh, out);
      else Fixed(value.Type == qk_def::vtReal ? double(value.Real) : value.LongReal, decimals, outHigh, out);
      return;
    default:
      qk_expr::ValueToString(value, outHigh, out);
  }
}

bool IsNumericValueType(DWORD type) { return type >= qk_def::vtCard8 && type <= qk_def::vtLongReal; }

void ConvertToDateFormat(DWORD high, char* text) {
  rtbase::StrTrim(high, text);
  if (rtbase::StrEqual(high, text, 1, "0")) {
    text[0] = 0;
    return;
  }
  Repicture(high, text, kDbfDatePicture, kShownDatePicture);
}

void ConvertDateTodBaseFormat(DWORD high, char* text) { Repicture(high, text, kShownDatePicture, kDbfDatePicture); }

CToolButton::CToolButton() { Options |= view::ofSelectable; }

vgr::TGContext* CToolButton::GetPGContext(std::uint32_t kind) {
  if (vgr::TGContext* c = Own(kind, Context24, Context25)) return c;
  return vtool::CToolButton::GetPGContext(kind);
}

CToolCheckBox::CToolCheckBox() { Options |= view::ofSelectable; }

vgr::TGContext* CToolCheckBox::GetPGContext(std::uint32_t kind) {
  if (vgr::TGContext* c = Own(kind, Context24, Context25)) return c;
  return vtool::CToolCheckBox::GetPGContext(kind);
}

void Init_() {
  static int calls = 0;
  if (calls++ != 0) return;
  vcore::Init_();
  (void)vgr::Init_();
  (void)view::Init_();
  vtool::Init_();
  qk_ardt::Init_();
}

}  // namespace qk_arcom
