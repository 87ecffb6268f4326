// The compiler's readers of typed values: numbers, times, booleans,
// strings, file names and rectangles, each taken from the source at the
// read-out position with the grammar of every value of the language.
#include <string_view>

#include "bounded.h"
#include "qk_comp/compiler.h"
#include "qk_comp/messages.h"
#include "qk_err/messages.h"
#include "qk_tool/colors.h"
#include "views/vgr.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"

namespace qk_comp {

namespace {

using bounded::Put;

// Times are read in seconds and must stay below this many.
constexpr double kTimeSecondsLimit = 4294967.0;

}  // namespace

// The common pattern: the peeked token as a constant of the type, then
// consumed. value is left for the caller to take and release.
static bool ReadConstantToken(CCompiler& c, DWORD high, char* errorText, DWORD wanted, bool allowConstants,
                              qk_def::TValue& value, DWORD& constRef) {
  // Only a peek: if the conversion below fails, this function has not read the token out and the
  // caller can still report or recover at it.
  if (!c.ReadToken(high, errorText, c.Token, true)) return false;
  vtape::TToken token = c.Token;
  if (!c.TokenToConstantValue(high, errorText, token, wanted, allowConstants, value, constRef)) return false;
  vtape::TToken consumed;
  // Read into a token of its own, so c.Token still holds the constant's token afterwards.
  c.ReadToken(high, errorText, consumed, false);
  return true;
}

// One minus sign before a number: consumed, and true.
static bool ReadMinus(CCompiler& c, DWORD high, char* errorText) {
  vtape::TToken t;
  // A failed peek also counts as no minus, because the caller's next read deals with the source
  // itself.
  if (!c.ReadToken(high, errorText, t, true) || t.Kind != vtape::tkMinus) return false;
  c.ReadToken(high, errorText, t, false);
  return true;
}

// The sign is read apart from the number, so "-2.5" arrives as a minus token and 2.5 and is
// negated at the end.
bool CCompiler::ReadReal(DWORD high, char* errorText, bool allowConstants, double& value, DWORD& constRef) {
  const bool negative = ReadMinus(*this, high, errorText);
  qk_def::TValue v{};
  if (!ReadConstantToken(*this, high, errorText, qk_def::vtLongReal, allowConstants, v, constRef)) return false;
  value = v.Type == qk_def::vtLongReal ? v.LongReal : 0.0;
  // The number has been copied out by now, so the value can be released before the checks below
  // that may return early.
  qk_def::DoneValue(&v);
  if (negative) {
    // A minus is refused before a named constant when references are allowed, because the negated
    // number would no longer be the value constRef refers to. "-2.5" is a literal and passes.
    if (allowConstants && constRef != kLiteral) {
      Put(high, errorText, qk_err_::_Constant_wo_minus_required);
      return false;
    }
    value = -value;
  }
  return true;
}

// Reads a time in seconds and returns milliseconds. The word "infinite" is tested before the
// constant lookup, so it is not looked up as a constant's name. Other failures of the value are
// reported as a missing time value, in place of the more detailed message.
bool CCompiler::ReadTimeMS(DWORD high, char* errorText, bool allowConstants, DWORD& ms, DWORD& constRef) {
  vtape::TToken t;
  if (!ReadToken(high, errorText, t, true)) return false;
  if (t.Kind == vtape::tkIdentifier && std::string_view(t.Text, t.Length) == "infinite") {
    ReadToken(high, errorText, t, false);
    ms = kTimeInfinite;
    return true;
  }
  qk_def::TValue v{};
  if (!ReadConstantToken(*this, high, errorText, qk_def::vtLongReal, allowConstants, v, constRef)) {
    Put(high, errorText, qk_err_::_Expected_time_value);
    return false;
  }
  const double seconds = v.Type == qk_def::vtLongReal ? v.LongReal : 0.0;
  qk_def::DoneValue(&v);
  // Also refuses NaN: no comparison with it holds.
  if (!(seconds >= 0.0 && seconds < kTimeSecondsLimit)) {
    ms = kTimeInfinite;
    Put(high, errorText, qk_err_::_Expected_time_value);
    return false;
  }
  // The conversion cuts off the fraction, and the small addition makes up for binary rounding:
  // 1.005 * 1000 comes out just below 1005 and would otherwise give 1004. It does not round to the
  // nearest: 0.0019 s still gives 1 ms.
  ms = DWORD(seconds * 1000.0 + 0.0005);
  return true;
}

bool CCompiler::ReadInteger(DWORD high, char* errorText, bool allowConstants, INT& value, DWORD& constRef) {
  const bool negative = ReadMinus(*this, high, errorText);
  qk_def::TValue v{};
  if (!ReadConstantToken(*this, high, errorText, qk_def::vtInt32, allowConstants, v, constRef)) return false;
  value = v.Type == qk_def::vtInt32 ? v.Int32 : 0;
  qk_def::DoneValue(&v);
  // Negated as the 32-bit pattern it is (no overflow for the lowest number).
  if (negative) value = INT(0u - DWORD(value));
  return true;
}

bool CCompiler::ReadCardinal(DWORD high, char* errorText, bool allowConstants, DWORD& value, DWORD& constRef) {
  qk_def::TValue v{};
  if (!ReadConstantToken(*this, high, errorText, qk_def::vtCard32, allowConstants, v, constRef)) return false;
  value = v.Type == qk_def::vtCard32 ? v.Card32 : 0;
  qk_def::DoneValue(&v);
  return true;
}

bool CCompiler::ReadBoolean(DWORD high, char* errorText, bool allowConstants, BYTE& value, DWORD& constRef) {
  qk_def::TValue v{};
  if (!ReadConstantToken(*this, high, errorText, qk_def::vtBoolean, allowConstants, v, constRef)) return false;
  // Reduced to exactly 0 or 1, whatever non-zero byte the value may carry.
  value = v.Type == qk_def::vtBoolean && v.Boolean ? 1 : 0;
  qk_def::DoneValue(&v);
  return true;
}

bool CCompiler::ReadString(DWORD high, char* errorText, bool allowConstants, DWORD textHigh, char* text,
                           DWORD& constRef) {
  qk_def::TValue v{};
  if (!ReadConstantToken(*this, high, errorText, qk_def::vtString, allowConstants, v, constRef)) return false;
  // Copies at most textHigh characters, so text needs room for textHigh + 1. The copy must come
  // before DoneValue releases the string.
  if (v.Type == qk_def::vtString) utilkit::DStrToArray(textHigh, text, v.String);
  else text[0] = '\0';
  qk_def::DoneValue(&v);
  return true;
}

// The counterpart of ReadString for a dynamic string, without a length limit of its own. The
// string in text is replaced through the assign helpers, and only on success.
bool CCompiler::ReadDString(DWORD high, char* errorText, bool allowConstants, vdstr::TDStringA*& text,
                            DWORD& constRef) {
  qk_def::TValue v{};
  if (!ReadConstantToken(*this, high, errorText, qk_def::vtString, allowConstants, v, constRef)) return false;
  if (v.Type == qk_def::vtString) utilkit::DStrAssign(text, v.String);
  else utilkit::DStrAssignChars(text, "", 0);
  qk_def::DoneValue(&v);
  return true;
}

// Accepts three forms: a quoted string, the name of a string constant, or a bare name put together
// from tokens. constRef starts as literal and changes only for the second form.
bool CCompiler::ReadFileName(DWORD high, char* errorText, bool allowConstants, DWORD nameHigh, char* name,
                             DWORD& constRef) {
  name[0] = '\0';
  constRef = kLiteral;
  vtape::TToken t;
  if (!ReadToken(high, errorText, t, true)) return false;
  if (t.Kind == vtape::tkString) {
    rtbase::StrAssign(nameHigh, name, t.Length, t.Text);
    ReadToken(high, errorText, t, false);
  } else {
    bool fromConstant = false;
    if (t.Kind == vtape::tkIdentifier) {
      // A buffer of its own, since a failed lookup is no error here: the identifier is then the
      // start of a bare name.
      char lookupError[256] = "";
      DWORD found = 0;
      qk_expr::CDataElement* e = IdentifyDataElement(sizeof lookupError - 1, lookupError, t.Length, t.Text, found);
      qk_def::TValue v{};
      if (e && (e->Kind & qk_expr::dkConst) && e->GetValueIndex(v, qk_expr::kWholeElement, 0, nullptr) &&
          v.Type == qk_def::vtString) {
        // The error is recorded but the constant's text is still taken, so compilation can go on
        // and find further errors.
        if (!allowConstants)
          AddCompileError2(-1, 0, 0, nullptr, qk_err::High(qk_err_::_Constant_is_not_allowed),
                           qk_err_::_Constant_is_not_allowed);
        utilkit::DStrToArray(nameHigh, name, v.String);
        constRef = ConstantReference(e);
        ReadToken(high, errorText, t, false);
        fromConstant = true;
      }
      // Runs whether or not the element was accepted, since GetValueIndex may have filled v with a
      // value of another type.
      qk_def::DoneValue(&v);
    }
    if (!fromConstant) {
      // A name written without quotes: its tokens joined as written.
      bool first = true, colon = false, dot = false, lastIdentifier = false;
      // For c:\data\log.txt the loop joins c, the colon, the backslash, data, the backslash, log,
      // the point and txt. The first token of another kind ends the name and stays unread, and so
      // does a failed peek.
      for (;;) {
        if (!ReadToken(high, errorText, t, true)) break;
        const DWORD k = t.Kind;
        if (k != vtape::tkIdentifier && k != vtape::tkNumber && k != vtape::tkBackslash && k != vtape::tkColon &&
            k != vtape::tkPoint)
          break;
        // Refused are a point at the start or a second one ("a.b.c"), a second colon, a backslash
        // after a point ("a.b\c"), and two identifiers in a row ("my file"), because blanks
        // between tokens are not kept. Names that need these have to be quoted.
        const bool bad = (k == vtape::tkPoint && (first || dot)) || (k == vtape::tkColon && colon) ||
                         (k == vtape::tkBackslash && dot) || (k == vtape::tkIdentifier && lastIdentifier);
        if (bad) {
          Put(high, errorText, qk_comp_::_Bad_file_name);
          return false;
        }
        if (k == vtape::tkIdentifier || k == vtape::tkNumber) rtbase::StrAppend(nameHigh, name, t.Length, t.Text);
        else rtbase::StrAppend(nameHigh, name, 1, k == vtape::tkPoint ? "." : k == vtape::tkColon ? ":" : "\\");
        colon = colon || k == vtape::tkColon;
        dot = dot || k == vtape::tkPoint;
        lastIdentifier = k == vtape::tkIdentifier;
        first = false;
        ReadToken(high, errorText, t, false);
      }
    }
  }
  const std::string_view n = bounded::View(nameHigh, name);
  // Matches a drive path such as "c:\x" or a name starting with two backslashes. The length test
  // comes first so that the indexing stays inside the name. It covers the three forms alike and
  // only warns.
  if ((n.size() >= 3 && n[1] == ':' && n[2] == '\\') || n.starts_with("\\\\"))
    AddCompileWarning(-1, 0, nullptr, qk_err::High(qk_comp_::_Full_path_may_not_be_found),
                      qk_comp_::_Full_path_may_not_be_found);
  return true;
}

// Reads four integers with commas between them: "10, 20, 300, 200" sets x, y, width and height in
// that order. Named constants are not allowed. On failure the parts read before the fault have
// already been stored.
bool CCompiler::ReadXYWD(DWORD high, char* errorText, INT& x, INT& y, INT& width, INT& height) {
  DWORD ref = kLiteral;
  INT* parts[] = {&x, &y, &width, &height};
  for (int i = 0; i < 4; ++i) {
    if (i > 0 && !ReadSomeToken(high, errorText, vtape::tkComma)) return false;
    if (!ReadInteger(high, errorText, false, *parts[i], ref)) return false;
  }
  return true;
}

// Takes either a colour name or three numbers with commas, red first: "255, 0, 0" is red. A token
// of another kind is a syntax error and stays unread.
bool CCompiler::ReadColor(DWORD high, char* errorText, DWORD& color) {
  constexpr DWORD kWhite = 0xFFFFFF;
  vtape::TToken t;
  if (!ReadToken(high, errorText, t, true)) return false;
  if (t.Kind == vtape::tkIdentifier) {
    ReadToken(high, errorText, t, false);
    // An unknown name is recorded as an error but gives white and true. Its word has been read
    // out, so the caller continues after it.
    if (!qk_tool::StringToColor(t.Length, t.Text, color)) {
      color = kWhite;
      AddCompileError2(-1, 0, 0, nullptr, qk_err::High(qk_err_::_Unknown_keyword), qk_err_::_Unknown_keyword);
    }
    return true;
  }
  if (t.Kind != vtape::tkNumber) {
    Put(high, errorText, qk_err_::_Syntax_error);
    return false;
  }
  DWORD rgb[3] = {}, ref = kLiteral;
  for (int i = 0; i < 3; ++i) {
    if (i > 0 && !ReadSomeToken(high, errorText, vtape::tkComma)) return false;
    if (!ReadCardinal(high, errorText, false, rgb[i], ref)) return false;
  }
  color = vgr::MakeRGB(std::uint8_t(rgb[0]), std::uint8_t(rgb[1]), std::uint8_t(rgb[2]));
  return true;
}

}  // namespace qk_comp
